#pragma once
// What the reports window and the exporter share about each report grid: its columns, and the rows
// that carry the totals shown in labels under the grid (written after the grid's rows in a CSV).
#include "reports/account_sums.h"
#include "reports/journal_ops.h"
#include "ui/grid.h"

#include <vector>

namespace reports {

std::vector<ui::GridColumn> auxiliaryJournalColumns();
std::vector<ui::GridColumn> centralisedJournalColumns();
std::vector<ui::GridColumn> ledgerColumns();
std::vector<ui::GridColumn> trialBalanceColumns();
std::vector<ui::GridColumn> classBalanceColumns();

// "TOTAUX" and "SOLDE" under the label column, their amounts in the last two columns (debit, credit).
ui::GridRows journalTotalRows(const JournalTotals& totals, std::size_t columns);
// The ledger's four summary frames: one row each, "TOTAUX ANCIEN SOLDE"... in the label column.
ui::GridRows ledgerTotalRows(const Totals& summary);
// The eight totals of a balance from column `firstAmount`, "TOTAUX" just before them.
ui::GridRow balanceTotalRow(const Totals& totals, std::size_t firstAmount);

} // namespace reports
