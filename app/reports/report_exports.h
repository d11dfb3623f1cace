#pragma once
// What the reports window and the exporter share about each report grid: its columns, and the rows
// that carry the totals shown in labels under the grid (written after the grid's rows in a CSV).
#include "reports/journal_ops.h"
#include "ui/grid.h"

#include <vector>

namespace reports {

std::vector<ui::GridColumn> auxiliaryJournalColumns();
std::vector<ui::GridColumn> centralisedJournalColumns();

// "TOTAUX" and "SOLDE" under the label column, their amounts in the last two columns (debit, credit).
ui::GridRows journalTotalRows(const JournalTotals& totals, std::size_t columns);

} // namespace reports
