/*
 * Builds the centralised journal of one journal over a period, for display and for print.
 * centralisedJournal reads the journal's lines once, grouped by account, into a map, then walks
 * the chart fpcd in number order and keeps one row per account found there with non-zero sums,
 * adding each to the period totals. showCentralisedJournal refuses a bad period before any read
 * and runs the build through allOrNothing. printCentralisedJournal draws the displayed rows with
 * drawRows, repeating the header on each new page, then draws the totals box and the footer bar.
 */
#include "reports/centralised_journal_ops.h"

#include "print/print_page.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

#include <map>
#include <utility>

namespace reports {

using namespace printing;

namespace {

// a and b are datenum values as decimal text; both bounds are inclusive. The grouped sums are read
// on kEntries and the chart on kTables.
JournalDisplay centralisedJournal(store::Db& db, const std::string& code, const std::string& a,
                                  const std::string& b) {
    JournalDisplay out;
    // One pass over the journal's lines of the period instead of two sums per sub-account of the chart.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> sums;
    db.query(store::kEntries,
             "select numcpte, SUM(debit), SUM(credit) from fimp where jl=? And datenum>=? And datenum<=? "
             "group by numcpte",
             {code, a, b});
    while (db.next(store::kEntries))
        sums[db.text(store::kEntries, 0)] = {db.integer(store::kEntries, 1), db.integer(store::kEntries, 2)};

    store::Sum periodDebit, periodCredit;
    db.query(store::kTables, "select * from fpcd order by numcpte");
    while (db.next(store::kTables)) {
        // An account that has lines but no fpcd row is never shown, and its amounts stay out of
        // the totals. An fpcd number listed twice finds the same sums twice, so it gives two rows
        // and is counted twice.
        auto it = sums.find(db.text(store::kTables, 0));
        if (it == sums.end()) continue;
        const auto [debit, credit] = it->second;
        // Negative amounts are lines too: only an account whose sums are both zero is left out.
        if (debit == 0 && credit == 0) continue;
        periodDebit += debit;
        periodCredit += credit;
        out.rows.push_back(ui::GridRow({it->first, db.text(store::kTables, 1), store::formatCentimes(debit),
                                        store::formatCentimes(credit)}));
    }
    // journalTotals throws store::TotalTooLarge when the balance overflows; allOrNothing in the
    // caller then shows nothing.
    out.totals = journalTotals(periodDebit, periodCredit);
    return out;
}

} // namespace

JournalDisplay showCentralisedJournal(store::Db& db, ui::Dialogs& dialogs, const std::string& code,
                                      const Period& period) {
    JournalDisplay out;
    if (!checkReportPeriod(dialogs, period)) return out;
    const std::string a = std::to_string(store::dateToDatenum(period.start));
    const std::string b = std::to_string(store::dateToDatenum(period.end));
    // A read that breaks off, or a total too large, shows nothing rather than part of the journal.
    return store::allOrNothing<JournalDisplay>(db, [&] { return centralisedJournal(db, code, a, b); });
}

namespace {

const std::vector<double> kColumnsCm{1.2, 4, 12, 15, 18};
// Only one of the two page limits: drawRows closes a page at 25 rows or once y reaches 22.6 cm.
constexpr int kRowsPerPage = 25;
constexpr double kTitleLineCm = 0.4; // between the lines of a wrapped title

void drawCentralisedHeader(PrintJob& job, const JournalPrint& print) {
    PageCursor& at = job.cursor;
    job.beginPageHeader(kColumnsCm, 1.2, "JOURNAL CENTRALISÉ ");
    job.drawText(job.pageX(12), job.pageY(4.0), "Période du: " + print.start + " au " + print.end);
    job.drawText(job.pageX(1.2), job.pageY(5.4), "Journal  : " + print.journalTitle);
    at.y = job.pageY(6.4);
    job.drawHeadingBand(at.columns.front(), at.columns.back(), job.fonts().heading,
                        {{job.pageX(1.4), "N° DE COMPTE"},
                         {job.pageX(6.0), "INTITULÉ DU COMPTE"},
                         {job.pageX(12.9), "D É B I T"},
                         {job.pageX(15.8), "C R É D I T"}});
}

} // namespace

void printCentralisedJournal(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                             const JournalPrint& print) {
    printPages(dialogs, print.rows.size(), letterhead, [&](PrintJob& job) {
        PageCursor& at = job.cursor;
        at.linesOnPage = 0;
        const auto header = [&] {
            drawCentralisedHeader(job, print);
            job.selectFont(job.fonts().row);
        };
        header();
        const std::vector<int>& c = at.columns;
        drawRows(
            job, print.rows.size(), 0.6,
            [&](std::size_t i) {
                const ui::GridRow& row = print.rows[i];
                job.drawText(c[0] + job.pageX(0.2), at.y, row.cell(0));
                job.drawAmountRight(row.cell(2), c[3], kAmountMargin);
                job.drawAmountRight(row.cell(3), c[4], kAmountMargin);
                // A long title goes on more lines rather than into the debit column.
                const int x = c[1] + job.pageX(0.1);
                // The width runs from the title's start to the debit column boundary c[2], less
                // 0.1 cm.
                const std::vector<std::string> lines = job.wrapText(row.cell(1), c[2] - x - job.pageX(0.1));
                for (const std::string& line : lines) {
                    job.drawText(x, at.y, line);
                    // y moves only between the lines of a wrapped title, so a one-line title
                    // leaves at.y where the row began.
                    if (&line != &lines.back()) at.y += job.pageY(kTitleLineCm);
                }
            },
            [&] { return at.linesOnPage >= kRowsPerPage || at.y >= job.pageY(22.6); }, header);
        drawJournalTotals(job, print.totals, 1, at.columns[1] + job.pageX(5.0));
        job.drawFooterBar(at.columns.front(), job.pageX(19.0));
        job.endPrintJob();
    });
}

} // namespace reports
