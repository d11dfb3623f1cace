/*
 * Checks, with gtest expectations, that the annex schedules computed for one period keep their own
 * movement arithmetic and close onto the balance sheet rows they detail. Every amount is read back
 * from the shown grid as centimes through at, so the comparisons are exact integers.
 * expectSchedulesDetailTheBalanceSheet computes all nine statements with one shared Workspace
 * before comparing them, and the two helpers above it serve those comparisons. Failures are
 * reported rather than thrown, so one run lists every mismatch.
 */
#pragma once
// What the annex schedules must agree with, on any books: each one's own arithmetic, and their
// closings against the balance sheet rows they detail.
#include "shown_amounts.h"
#include "statements/statement_ops.h"
#include "statements/statement_tables.h"

#include <gtest/gtest.h>

namespace statements_testing {

// Adds the centimes shown in the given column of each listed row; an empty list gives 0.
inline std::int64_t sumOf(const statements::StatementView& v, std::initializer_list<int> rows, int column) {
    std::int64_t s = 0;
    for (int r : rows)
        s += at(v, r, column);
    return s;
}

// Opening + increases - decreases = closing, in columns first..first + 3, on every row.
inline void expectMovementsAddUp(const statements::StatementView& v, int first) {
    // Every row of the view is checked, and a failure is labelled with the row's first cell.
    for (int r = 0; r < int(v.rows.size()); ++r)
        EXPECT_EQ(at(v, r, first) + at(v, r, first + 1) - at(v, r, first + 2), at(v, r, first + 3))
            << v.rows[std::size_t(r)].cell(0);
}

inline void expectSchedulesDetailTheBalanceSheet(store::Db& db, const statements::Period& period) {
    using namespace statements;
    using namespace statements::sheet;
    Workspace w;
    const StatementView assets = computeBalanceSheetAssets(w, db, period);
    const StatementView liabilities = computeBalanceSheetLiabilities(w, db, period);
    const StatementView evolution = computeFixedAssetEvolution(w, db, period);
    const StatementView depreciation = computeDepreciationSchedule(w, db, period);
    const StatementView impairments = computeFixedAssetImpairments(w, db, period);
    const StatementView provisions = computeProvisions(w, db, period);
    const StatementView current = computeCurrentAssetImpairments(w, db, period);
    const StatementView global = computeGlobalIncomeStatement(w, db, period);
    const StatementView income = computeIncomeStatement(w, db, period);
    // Gross and deducted index the assets grid; closing indexes the evolution and depreciated the
    // depreciation schedule.
    constexpr int kGross = 2, kDeducted = 3, kClosing = 4, kDepreciated = 5;

    // These three schedules open in column 2, so their closing is column 5. The evolution opens in
    // column 1, so its closing is column 4, the same as kClosing.
    for (const StatementView* v : {&depreciation, &impairments, &provisions})
        expectMovementsAddUp(*v, 2);
    expectMovementsAddUp(evolution, 1);
    // Only the first five rows are checked. Net (7) is gross (2) less closing impairment (6): for
    // example, gross 100 and impairment 30 give 70.
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(at(current, r, 3) + at(current, r, 4) - at(current, r, 5), at(current, r, 6)) << r;
        EXPECT_EQ(at(current, r, 2) - at(current, r, 6), at(current, r, 7)) << r;
    }

    // Gross values: the evolution's closing column.
    EXPECT_EQ(at(assets, kGoodwill, kGross), at(evolution, 0, kClosing));
    EXPECT_EQ(at(assets, kIntangible, kGross), at(evolution, 1, kClosing));
    EXPECT_EQ(at(assets, kLand, kGross), at(evolution, 5, kClosing));
    EXPECT_EQ(at(assets, kBuildings, kGross), at(evolution, 6, kClosing));
    // Evolution row 4 closes onto four balance sheet rows together, while land and buildings are
    // also matched alone through rows 5 and 6.
    EXPECT_EQ(sumOf(assets, {kLand, kBuildings, kOtherTangible, kConcession}, kGross),
              at(evolution, 4, kClosing));
    EXPECT_EQ(at(assets, kEquityAccounted, kGross), at(evolution, 16, kClosing));
    EXPECT_EQ(at(assets, kParticipations, kGross), sumOf(evolution, {15, 17}, kClosing));
    EXPECT_EQ(at(assets, kOtherSecurities, kGross), at(evolution, 18, kClosing));
    EXPECT_EQ(at(assets, kLoans, kGross), at(evolution, 19, kClosing));
    // Depreciation and impairments: what the balance sheet deducts.
    EXPECT_EQ(at(assets, kGoodwill, kDeducted), at(depreciation, 0, kDepreciated) + at(impairments, 0, 5));
    EXPECT_EQ(at(assets, kIntangible, kDeducted), at(depreciation, 1, kDepreciated) + at(impairments, 1, 5));
    EXPECT_EQ(sumOf(assets, {kLand, kBuildings, kOtherTangible, kConcession}, kDeducted),
              at(depreciation, 4, kDepreciated) + at(impairments, 2, 5));
    EXPECT_EQ(at(assets, kInProgress, kDeducted), at(impairments, 3, 5));
    EXPECT_EQ(at(assets, kParticipations, kDeducted), at(impairments, 4, 5));
    EXPECT_EQ(at(assets, kLoans, kDeducted), at(impairments, 5, 5));
    // Current assets, gross and impaired, row by row.
    const int detailed[] = {kStocks, kCustomers, kOtherDebtors, kInvestments};
    // Current rows 0 to 3 map in order onto these four balance sheet rows.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at(current, i, 2), at(assets, detailed[i], kGross)) << i;
        EXPECT_EQ(at(current, i, 6), at(assets, detailed[i], kDeducted)) << i;
    }
    // Provisions of non-current liabilities, those for taxes apart; current ones are other debts.
    EXPECT_EQ(at(provisions, 2, 5), 0) << "no provision for taxes in these books";
    // Taxes, row 2, is asserted to be zero first, so leaving it out of this sum drops nothing.
    EXPECT_EQ(sumOf(provisions, {1, 3, 4}, 5), at(liabilities, kProvisions, 2));
    // Only a bound, since other debts may hold more than this provision.
    EXPECT_LE(at(provisions, 7, 5), at(liabilities, kOtherDebts, 2));
    // The global result begins with the income statement's.
    EXPECT_EQ(at(global, 0, 2), at(income, 29, 2));
    // Global row 4 is the income statement's result plus rows 1 to 3, column 3.
    EXPECT_EQ(at(global, 4, 4), at(global, 0, 2) + sumOf(global, {1, 2, 3}, 3));
}

} // namespace statements_testing
