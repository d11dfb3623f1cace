#include "reports/report_exports.h"

namespace reports {

std::vector<ui::GridColumn> auxiliaryJournalColumns() {
    return {{"Folio", 60},
            {"Date", 80},
            {"JL", 50},
            {"Pce", 40},
            {"Ligne", 50},
            {"N° de cpte", 80},
            {"LIBELLE DE L'OPERATION", 270},
            {"Mnt DEBIT", 120},
            {"Mnt CREDIT", 120}};
}

std::vector<ui::GridColumn> centralisedJournalColumns() {
    return {{"N° DE COMPTE", 100}, {"INTITULE DU COMPTE", 400}, {"Mnt DEBIT", 120}, {"Mnt CREDIT", 120}};
}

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
