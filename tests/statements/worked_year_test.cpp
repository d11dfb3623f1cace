// The seven statements of a small company's year, worked out by hand (worked_year.h): every value
// cell is checked, the ones not listed must show the formatted zero. Assets and charges of the
// income statement read as their readers expect: liabilities, equity and products positive, charges
// and payments negative. Negative amounts read as groupThousands writes them, the minus against the
// first digit ("-600 000.00"). No year was closed before: the flows' N - 1 is zero.
#include "statements/statement_ops.h"

#include "support/program_folder.h"
#include "worked_year.h"

#include <gtest/gtest.h>

#include <map>

using namespace statements;

namespace {

class WorkedYear : public ::testing::Test {
  protected:
    void SetUp() override {
        db.setErrorReporter([this](const std::string& text) { errors.push_back(text); });
        folder.openExercise(db);
        statements_testing::writeWorkedYear(db);
    }
    void TearDown() override { EXPECT_TRUE(errors.empty()) << errors.front(); }

    testing_support::ProgramFolder folder;
    store::Db db;
    std::vector<std::string> errors;
    Workspace workspace;
    const Period year = periodOf("2020", "01/01/2020", "31/12/2020");
};

using Expected = std::map<int, std::vector<std::string>>; // row -> value columns, left to right

void expectFigures(const StatementView& view, std::size_t rowCount, const std::vector<int>& valueColumns,
                   const Expected& nonZero) {
    ASSERT_EQ(view.rows.size(), rowCount);
    EXPECT_EQ(view.rightAligned, valueColumns);
    for (std::size_t r = 0; r < rowCount; ++r)
        for (std::size_t i = 0; i < valueColumns.size(); ++i) {
            auto it = nonZero.find(int(r));
            const std::string expected = it == nonZero.end() ? "0.00" : it->second.at(i);
            EXPECT_EQ(view.rows[r].cell(std::size_t(valueColumns[i])), expected)
                << "row " << r << " column " << valueColumns[i];
        }
}

std::vector<std::vector<std::string>> cellsOf(const StatementView& view) {
    std::vector<std::vector<std::string>> cells;
    for (const auto& row : view.rows)
        cells.push_back(row.cells);
    return cells;
}

} // namespace

// Assets at 31/12: BRUT, AMORT. PROV. deducted, NET, and NET (N-1) from the balances brought forward.
TEST_F(WorkedYear, BalanceSheetAssets) {
    const StatementView view = computeBalanceSheetAssets(workspace, db, year);
    expectFigures(view, 23, {1, 2, 3, 4},
                  {
                      {3, {"32 000 000.00", "3 800 000.00", "28 200 000.00", "25 500 000.00"}},
                      {10, {"32 000 000.00", "3 800 000.00", "28 200 000.00", "25 500 000.00"}},
                      {12, {"1 000 000.00", "0.00", "1 000 000.00", "1 000 000.00"}},
                      {14, {"4 900 000.00", "0.00", "4 900 000.00", "2 000 000.00"}},
                      // bank 8 040 000.00 and cash 300 000.00
                      {20, {"8 340 000.00", "0.00", "8 340 000.00", "11 200 000.00"}},
                      {21, {"14 240 000.00", "0.00", "14 240 000.00", "14 200 000.00"}},
                      {22, {"46 240 000.00", "3 800 000.00", "42 440 000.00", "39 700 000.00"}},
                  });
    EXPECT_EQ(view.warning, "");
}

// Equity and liabilities: the year's profit in "Résultat net", last year's in "Report à nouveau".
TEST_F(WorkedYear, BalanceSheetLiabilities) {
    expectFigures(computeBalanceSheetLiabilities(workspace, db, year), 24, {2, 3},
                  {
                      {1, {"32 000 000.00", "30 000 000.00"}},
                      {3, {"3 500 000.00", "2 000 000.00"}}, // share premium and reserves
                      {6, {"600 000.00", "0.00"}},
                      {7, {"0.00", "1 500 000.00"}},
                      {10, {"36 100 000.00", "33 500 000.00"}},
                      {12, {"4 000 000.00", "5 000 000.00"}},
                      {16, {"4 000 000.00", "5 000 000.00"}},
                      {18, {"2 340 000.00", "1 200 000.00"}},
                      {22, {"2 340 000.00", "1 200 000.00"}},
                      {23, {"42 440 000.00", "39 700 000.00"}},
                  });
}

// Products positive, charges negative: a profit of 600 000.00.
TEST_F(WorkedYear, IncomeStatement) {
    const std::vector<std::string> result = {"600 000.00", "0.00"};
    expectFigures(computeIncomeStatement(workspace, db, year), 34, {2, 3},
                  {
                      {0, {"10 000 000.00", "0.00"}},
                      {4, {"10 000 000.00", "0.00"}},
                      {5, {"-6 000 000.00", "0.00"}},
                      {7, {"-6 000 000.00", "0.00"}},
                      {8, {"4 000 000.00", "0.00"}},
                      {9, {"-1 800 000.00", "0.00"}},
                      {11, {"2 200 000.00", "0.00"}},
                      {14, {"-1 300 000.00", "0.00"}},
                      {16, {"900 000.00", "0.00"}},
                      {18, {"-300 000.00", "0.00"}},
                      {19, {"-300 000.00", "0.00"}},
                      {20, result},
                      {23, {"10 000 000.00", "0.00"}},
                      {24, {"-9 400 000.00", "0.00"}},
                      {25, result},
                      {29, result},
                      {31, result},
                      {33, result},
                  });
}

// The folios that move cash: receipts positive, payments negative; the transfer from the bank to the
// cash box (folio 13) moves no row; cash fell from 11 200 000.00 to 8 340 000.00.
TEST_F(WorkedYear, CashFlow) {
    expectFigures(computeCashFlow(workspace, db, year), 26, {2, 3},
                  {
                      {1, {"9 000 000.00", "0.00"}},
                      {2, {"-7 800 000.00", "0.00"}}, // suppliers and salaries
                      {3, {"-300 000.00", "0.00"}},   // interest
                      {5, {"-760 000.00", "0.00"}},   // VAT settled
                      {6, {"140 000.00", "0.00"}},
                      {8, {"-4 000 000.00", "0.00"}}, // the vehicle, paid to 404
                      {14, {"-4 000 000.00", "0.00"}},
                      {16, {"2 500 000.00", "0.00"}},  // capital and premium paid in
                      {17, {"-500 000.00", "0.00"}},   // dividends
                      {19, {"-1 000 000.00", "0.00"}}, // loan repaid
                      {20, {"1 000 000.00", "0.00"}},
                      {22, {"-2 860 000.00", "0.00"}},
                      {23, {"11 200 000.00", "0.00"}},
                      {24, {"8 340 000.00", "0.00"}},
                      {25, {"-2 860 000.00", "0.00"}},
                  });
}

// Each column: row 8 + the year's changes = row 16, whose total is the liabilities' TOTAL I.
TEST_F(WorkedYear, EquityChanges) {
    expectFigures(computeEquityChanges(workspace, db, year), 17, {1, 2, 3, 4, 5, 6},
                  {
                      {8, {"30 000 000.00", "0.00", "0.00", "0.00", "3 500 000.00", "33 500 000.00"}},
                      {13, {"0.00", "0.00", "0.00", "0.00", "-500 000.00", "-500 000.00"}},
                      {14, {"2 000 000.00", "500 000.00", "0.00", "0.00", "0.00", "2 500 000.00"}},
                      {15, {"0.00", "0.00", "0.00", "0.00", "600 000.00", "600 000.00"}},
                      {16, {"32 000 000.00", "500 000.00", "0.00", "0.00", "3 600 000.00", "36 100 000.00"}},
                  });
}

TEST_F(WorkedYear, FixedAssetEvolution) {
    expectFigures(computeFixedAssetEvolution(workspace, db, year), 21, {1, 2, 3, 4},
                  {
                      {4, {"28 000 000.00", "4 000 000.00", "0.00", "32 000 000.00"}},
                      {6, {"25 000 000.00", "0.00", "0.00", "25 000 000.00"}},
                      {8, {"3 000 000.00", "4 000 000.00", "0.00", "7 000 000.00"}},
                      {20, {"28 000 000.00", "4 000 000.00", "0.00", "32 000 000.00"}},
                  });
}

TEST_F(WorkedYear, DepreciationSchedule) {
    expectFigures(computeDepreciationSchedule(workspace, db, year), 10, {2, 3, 4, 5},
                  {
                      {3, {"2 500 000.00", "1 300 000.00", "0.00", "3 800 000.00"}},
                      {5, {"2 500 000.00", "500 000.00", "0.00", "3 000 000.00"}},
                      {7, {"0.00", "800 000.00", "0.00", "800 000.00"}},
                      {9, {"2 500 000.00", "1 300 000.00", "0.00", "3 800 000.00"}},
                  });
}

// The balance sheet on 14/03, before every entry of the year: the openings, no result; the other
// statements over a period that holds none of the year's lines show nothing but the balances.
TEST_F(WorkedYear, DatesChooseTheLinesRead) {
    const StatementView before =
        computeBalanceSheetLiabilities(workspace, db, periodOf("2020", "01/01/2020", "14/03/2020"));
    for (int r = 0; r < 24; ++r)
        EXPECT_EQ(before.rows[std::size_t(r)].cell(2), before.rows[std::size_t(r)].cell(3)) << r;
    // The balance sheet ignores the start of the period: its figures run from 01/01.
    const StatementView fromJune =
        computeBalanceSheetLiabilities(workspace, db, periodOf("2020", "01/06/2020", "31/12/2020"));
    EXPECT_EQ(fromJune.rows[6].cell(2), "600 000.00");
    const StatementView june =
        computeIncomeStatement(workspace, db, periodOf("2020", "01/06/2020", "31/12/2020"));
    EXPECT_EQ(june.rows[29].cell(2), "0.00");
    const StatementView cash = computeCashFlow(workspace, db, periodOf("2020", "01/06/2020", "31/12/2020"));
    EXPECT_EQ(cash.rows[23].cell(2), "8 340 000.00"); // the day before the period
    EXPECT_EQ(cash.rows[24].cell(2), "8 340 000.00");
    EXPECT_EQ(cash.rows[22].cell(2), "0.00");
    const StatementView equity =
        computeEquityChanges(workspace, db, periodOf("2020", "01/06/2020", "31/12/2020"));
    EXPECT_EQ(equity.rows[8].cell(6), "36 100 000.00");
    EXPECT_EQ(equity.rows[16].cell(6), "36 100 000.00");
}

TEST_F(WorkedYear, DisplayingAgainGivesTheSameFigures) {
    for (int tab = 0; tab < 7; ++tab) {
        const DisplayAction action = displayActionOf(tab);
        ASSERT_TRUE(action);
        const auto first = cellsOf(action(workspace, db, year, {}));
        EXPECT_EQ(cellsOf(action(workspace, db, year, {})), first) << tab;
        computeCashFlow(workspace, db, year); // another statement in between
        EXPECT_EQ(cellsOf(action(workspace, db, year, {})), first) << tab;
    }
    EXPECT_EQ(displayActionOf(7), nullptr);
}
