#include "print/grid_print.h"

#include "print/print_page.h"

namespace printing {

namespace {

void drawGridHeader(PrintJob& job, const GridPrint& print) {
    PageCursor& at = job.cursor;
    job.beginPageHeader(print.boundariesCm, 1.2, print.title);
    if (!print.periodLine.empty()) job.drawText(job.pageX(13.5), job.pageY(4.0), print.periodLine);
    int lastLineY = job.pageY(4.0);
    if (!print.subtitle.empty()) {
        lastLineY = job.pageY(5.4);
        job.drawText(job.pageX(1.2), lastLineY, print.subtitle);
    }
    at.y = lastLineY + job.pageY(1.5);
    std::vector<Heading> headings;
    for (std::size_t i = 0; i < print.columns.size(); ++i) {
        // Amount headings sit towards the right of their column, as the journals' "Débit" and "Crédit".
        const int left = at.columns[i];
        const int width = at.columns[i + 1] - left;
        headings.push_back(
            {print.columns[i].amount ? left + width / 3 : left + job.pageX(0.2), print.columns[i].heading});
    }
    job.drawHeadingBand(at.columns.front(), at.columns.back(), job.fonts().heading, headings);
}

} // namespace

void printGridReport(ui::Dialogs& dialogs, const Letterhead& letterhead, const GridPrint& print) {
    if (print.columns.size() < 3 || print.boundariesCm.size() != print.columns.size() + 1) return;
    printPages(dialogs, print.rows.size(), letterhead, [&](PrintJob& job) {
        PageCursor& at = job.cursor;
        at.linesOnPage = 0;
        const auto header = [&] {
            drawGridHeader(job, print);
            job.selectFont(job.fonts().row);
        };
        header();
        drawRows(
            job, print.rows.size(), 0.6,
            [&](std::size_t r) {
                for (std::size_t i = 0; i < print.columns.size(); ++i) {
                    const std::string text = print.rows.cell(r, std::size_t(print.columns[i].cell));
                    if (print.columns[i].amount)
                        job.drawAmountRight(text, at.columns[i + 1], kAmountMargin);
                    else
                        job.drawText(at.columns[i] + job.pageX(0.2), at.y, text);
                }
            },
            [&] { return at.y >= job.pageY(24.0); }, header);
        const std::size_t labelColumn = print.columns.size() - 3;
        drawJournalTotals(job, print.totals, labelColumn, at.columns[labelColumn] + job.pageX(1.5));
        job.drawFooterBar(at.columns.front(), at.columns.back() - at.columns.front());
        job.endPrintJob();
    });
}

void printFolio(ui::Dialogs& dialogs, const Letterhead& letterhead, const std::string& folio,
                const ui::GridRows& rows, const JournalTotals& totals) {
    printGridReport(dialogs, letterhead,
                    {"SAISIE DES ÉCRITURES ",
                     "",
                     "FOLIO N° : " + folio,
                     {1.2, 3.2, 4.3, 5.6, 6.7, 8.2, 14, 17, 20},
                     {{0, "Date"},
                      {1, "JL"},
                      {2, "Pièce"},
                      {3, "Ligne"},
                      {4, "N.Cpte"},
                      {5, "Libellé de l'opération"},
                      {6, "Débit", true},
                      {7, "Crédit", true}},
                     ui::HeldRows(rows),
                     totals});
}

void printConsultation(ui::Dialogs& dialogs, const Letterhead& letterhead, const std::string& start,
                       const std::string& end, const ui::RowSource& rows, const JournalTotals& totals) {
    printGridReport(dialogs, letterhead,
                    {"CONSULTATION DES ÉCRITURES ",
                     "Période du: " + start + " au " + end,
                     "",
                     {1.2, 2.5, 4.3, 5.5, 6.8, 8.2, 14, 17, 20},
                     {{0, "Folio"},
                      {1, "Date"},
                      {2, "JL"},
                      {3, "Pièce"},
                      {4, "N.Cpte"},
                      {5, "Libellé de l'opération"},
                      {6, "Débit", true},
                      {7, "Crédit", true}},
                     rows,
                     totals});
}

} // namespace printing
