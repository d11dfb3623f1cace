#pragma once
// A deterministic year of entries for the reports, and the reports computed the plain way (one set of
// statements per account), which the grouped queries of the operations must reproduce exactly.
#include "reports/account_sums.h"
#include "store/db.h"
#include "ui/grid_data.h"

#include <string>
#include <vector>

namespace testing_support {

// Sub-accounts across classes 1 to 9 (some without lines, some with lines only early in the year,
// openings above 2^31 centimes) and balanced folios of 2019 in four journals; a few lines go to an
// account missing from the chart.
void writeSampleYear(store::Db& db, int accounts, int folios);

using Cells = std::vector<std::vector<std::string>>;
Cells cellsOf(const ui::GridRows& rows);

struct PlainLedger {
    Cells rows;
    Cells printLines; // the fglprint rows it would write, all ten columns as text
    reports::Totals summary;
};
PlainLedger plainLedger(store::Db& db, const std::string& first, const std::string& last,
                        const std::string& start, const std::string& end, bool movedOnly);

struct PlainBalance {
    Cells rows;
    reports::Totals totals;
};
PlainBalance plainTrialBalance(store::Db& db, const std::string& first, const std::string& last,
                               const std::string& start, const std::string& end);

// fglprint as stored, in row order, all ten columns as text.
Cells ledgerPrintTable(store::Db& db);

} // namespace testing_support
