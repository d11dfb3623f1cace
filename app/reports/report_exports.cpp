/*
 * Builds the column lists of the report grids and the total rows that an export writes after a
 * grid's rows. The trial balance and class balance share one column builder, which puts one or two
 * heading columns first and then a DÉBIT/CRÉDIT pair for each entry of kBalanceGroups. The
 * total-row builders place their captions and amounts at fixed cells, so each has to agree with
 * the column list of the grid it follows.
 */
#include "reports/report_exports.h"

namespace reports {

std::vector<ui::GridColumn> auxiliaryJournalColumns() {
    return {{"Folio", 60},
            {"Date", 80},
            {"JL", 50},
            {"Pce", 40},
            {"Ligne", 50},
            {"N° de cpte", 80},
            {"LIBELLÉ DE L'OPÉRATION", 270},
            {"Mnt DÉBIT", 120, 0, true},
            {"Mnt CRÉDIT", 120, 0, true}};
}

std::vector<ui::GridColumn> centralisedJournalColumns() {
    return {{"N° DE COMPTE", 100},
            {"INTITULÉ DU COMPTE", 400},
            {"Mnt DÉBIT", 120, 0, true},
            {"Mnt CRÉDIT", 120, 0, true}};
}

std::vector<ui::GridColumn> ledgerColumns() {
    return {{"FOLIO", 70},
            {"DATE", 80},
            {"JL", 70},
            {"N° Pièce", 90},
            {"LIBELLÉ DE L'OPÉRATION", 340},
            {"D É B I T", 110, 0, true},
            {"C R É D I T", 110, 0, true}};
}

namespace {

// A null `second` leaves one heading column, as the class balance uses. Each amount column carries
// its group caption as its last field, so the two columns of a pair share a group.
std::vector<ui::GridColumn> balanceColumns(const QString& first, int firstWidth, const QString* second) {
    std::vector<ui::GridColumn> columns{{first, firstWidth, 2}};
    if (second) columns.push_back({*second, 200, 2});
    for (const char* group : kBalanceGroups) {
        columns.push_back({"DÉBIT", 85, 2, true, group});
        columns.push_back({"CRÉDIT", 85, 2, true, group});
    }
    return columns;
}

} // namespace

std::vector<ui::GridColumn> trialBalanceColumns() {
    const QString designation = "DÉSIGNATION";
    return balanceColumns("N° CPTE", 60, &designation);
}

std::vector<ui::GridColumn> classBalanceColumns() {
    return balanceColumns("CLASSE", 60, nullptr);
}

// Totals holds debit/credit pairs in frame order, so row i takes summary[2i] and summary[2i+1].
// For example, "TOTAUX MVTS DE LA PÉRIODE" gets cells 2 and 3. The caption goes in cell 4, which
// is the ledger's label column.
ui::GridRows ledgerTotalRows(const Totals& summary) {
    static const char* const captions[4] = {"TOTAUX ANCIEN SOLDE", "TOTAUX MVTS DE LA PÉRIODE",
                                            "TOTAUX MVTS CUMULÉS", "TOTAUX NOUVEAU SOLDE"};
    ui::GridRows rows;
    for (std::size_t i = 0; i < 4; ++i)
        rows.push_back(ui::GridRow({"", "", "", "", captions[i], summary[2 * i], summary[2 * i + 1]}));
    return rows;
}

// `firstAmount` must be at least 1. With 2 (trial balance) the row reads "", "TOTAUX", then the
// totals. With 1 (class balance) it reads "TOTAUX", then the totals.
ui::GridRow balanceTotalRow(const Totals& totals, std::size_t firstAmount) {
    ui::GridRow row{std::vector<std::string>(firstAmount)};
    row.cells[firstAmount - 1] = "TOTAUX";
    row.cells.insert(row.cells.end(), totals.begin(), totals.end());
    return row;
}

// `columns` must be at least 3. With the auxiliary journal's 9 columns, "TOTAUX" lands in cell 6
// (the label column) and the amounts in cells 7 and 8. With the centralised journal's 4 columns
// they land in cells 1, 2 and 3.
ui::GridRows journalTotalRows(const JournalTotals& totals, std::size_t columns) {
    ui::GridRow total{std::vector<std::string>(columns)}, balance{std::vector<std::string>(columns)};
    total.cells[columns - 3] = "TOTAUX";
    total.cells[columns - 2] = totals.debit;
    total.cells[columns - 1] = totals.credit;
    balance.cells[columns - 3] = "SOLDE";
    balance.cells[columns - 2] = totals.balanceDebit;
    balance.cells[columns - 1] = totals.balanceCredit;
    return {total, balance};
}

} // namespace reports
