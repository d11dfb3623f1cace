/*
 * Turns the liasse's tables into printed statements. Each table's grid rows, with tableau 9's
 * proposal settings left out, become a statement print carrying the tab's title, columns and
 * amount columns. A table prints on its own, or the whole liasse prints as one job with one page
 * per table in liasseTabs() order. The professional-tax table is skipped after its last year.
 */
#include "declarations/liasse_print.h"

#include "print/print_page.h"

namespace declarations {

namespace {

// Liasses of later years leave the professional-tax table out of the whole print.
constexpr int kLastTapYear = 2023;

} // namespace

// Tableau 9's rows from the settings caption up to its first red line are dropped; the red line
// itself is kept, because settings is cleared before the push.
ui::GridRows printedRows(LiasseKey key, const ui::GridRows& rows) {
    ui::GridRows out;
    bool settings = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const ui::GridRow row = rows[r];
        if (key == LiasseKey::FiscalResult && row.cell(0) == kFiscalSettingsCaption) settings = true;
        // The red lines after them are printed.
        if (settings && row.text == kDifferenceInk) settings = false;
        if (!settings) out.push_back(row);
    }
    return out;
}

statements::StatementPrint liasseTablePrint(LiasseKey key, const std::string& dossier,
                                            const std::string& exercise, const ui::GridRows& printed) {
    const LiasseTab& tab = liasseTab(key);
    std::vector<bool> amounts(tab.columns.size());
    // Indices outside the tab's columns are ignored rather than marked.
    for (int c : tab.amountColumns)
        if (c >= 0 && c < int(amounts.size())) amounts[std::size_t(c)] = true;
    statements::StatementPrint print{tab.title, dossier, exercise, tab.columns, amounts, printed};
    // Tableau 9 and its IBS on one page.
    if (key == LiasseKey::FiscalResult) print.rowHeight = 0.34;
    return print;
}

bool printedInLiasse(LiasseKey key, int year) {
    return key != LiasseKey::ProfessionalTax || year <= kLastTapYear;
}

void printLiasseTable(ui::Dialogs& dialogs, const printing::Letterhead& letterhead, LiasseKey key,
                      const ui::GridRows& rows, const std::string& dossier, const std::string& exercise) {
    const ui::GridRows printed = printedRows(key, rows);
    statements::printStatement(dialogs, letterhead, liasseTablePrint(key, dossier, exercise, printed));
}

void printLiasse(ui::Dialogs& dialogs, const printing::Letterhead& letterhead, const Liasse& liasse,
                 const std::string& dossier, const std::string& exercise) {
    // Counts every table's rows, including a table that printedInLiasse then skips.
    std::size_t rows = 0;
    for (const LiasseTable& t : liasse.tables)
        rows += t.rows.size();
    printing::printPages(dialogs, rows, letterhead, [&](printing::PrintJob& job) {
        bool first = true;
        for (const LiasseTab& tab : liasseTabs()) {
            if (!printedInLiasse(tab.key, liasse.year)) continue;
            // Each printed table after the first starts on a new page.
            if (!first) job.newPage();
            first = false;
            const ui::GridRows printed =
                printedRows(tab.key, liasse.tables[std::size_t(tabIndex(tab.key))].rows);
            statements::drawStatement(job, liasseTablePrint(tab.key, dossier, exercise, printed));
        }
        job.endPrintJob();
    });
}

std::string liasseExportName(LiasseKey key) {
    return "liasse-tableau-" + liasseTab(key).name;
}

} // namespace declarations
