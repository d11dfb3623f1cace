// The seven statements of a small company's year, worked out by hand (worked_year.h): every value
// cell is checked, the ones not listed must show the formatted zero. Negative amounts read as
// groupThousands writes them: the minus counts as a digit of the first group ("- 600 000.00").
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

TEST_F(WorkedYear, BalanceSheetAssets) {
    expectFigures(computeBalanceSheetAssets(workspace, db), 23, {1, 2, 3},
                  {
                      {3, {"32 000 000.00", "-3 800 000.00", "28 200 000.00"}},
                      {10, {"32 000 000.00", "-3 800 000.00", "28 200 000.00"}},
                      {12, {"1 000 000.00", "0.00", "1 000 000.00"}},
                      {14, {"4 900 000.00", "0.00", "4 900 000.00"}},
                      // bank and cash in debit: their total debits, brought forward included
                      {20, {"22 900 000.00", "0.00", "22 900 000.00"}},
                      {21, {"28 800 000.00", "0.00", "28 800 000.00"}},
                      {22, {"60 800 000.00", "-3 800 000.00", "57 000 000.00"}},
                  });
}

TEST_F(WorkedYear, BalanceSheetLiabilities) {
    expectFigures(computeBalanceSheetLiabilities(workspace, db), 24, {2, 3},
                  {
                      {1, {"-32 000 000.00", "-30 000 000.00"}},
                      {3, {"-1 500 000.00", "-2 000 000.00"}},
                      {8, {"-1 500 000.00", "-2 000 000.00"}},
                      {9, {"-32 000 000.00", "-30 000 000.00"}},
                      {10, {"-33 500 000.00", "-32 000 000.00"}},
                      {12, {"-4 000 000.00", "-5 000 000.00"}},
                      {16, {"-4 000 000.00", "-5 000 000.00"}},
                      {18, {"-2 340 000.00", "-1 200 000.00"}},
                      {19, {"3 040 000.00", "0.00"}},
                      {20, {"500 000.00", "0.00"}},
                      {21, {"14 560 000.00", "0.00"}},
                      {22, {"15 760 000.00", "-1 200 000.00"}},
                      {23, {"-21 740 000.00", "-38 200 000.00"}},
                  });
}

TEST_F(WorkedYear, IncomeStatement) {
    const std::vector<std::string> result = {"- 600 000.00", "-1 500 000.00"};
    expectFigures(computeIncomeStatement(workspace, db), 34, {2, 3},
                  {
                      {0, {"-10 000 000.00", "-8 000 000.00"}},
                      {4, {"-10 000 000.00", "-8 000 000.00"}},
                      {5, {"6 000 000.00", "5 000 000.00"}},
                      {7, {"6 000 000.00", "5 000 000.00"}},
                      {8, {"-4 000 000.00", "-3 000 000.00"}},
                      {9, {"1 800 000.00", "1 500 000.00"}},
                      {11, {"-2 200 000.00", "-1 500 000.00"}},
                      {14, {"1 300 000.00", "0.00"}},
                      {16, {"- 900 000.00", "-1 500 000.00"}},
                      {18, {"300 000.00", "0.00"}},
                      {19, {"300 000.00", "0.00"}},
                      {20, result},
                      {23, {"-10 000 000.00", "-8 000 000.00"}},
                      {24, {"9 400 000.00", "6 500 000.00"}},
                      {25, result},
                      {29, result},
                      {31, result},
                      {33, result},
                  });
}

TEST_F(WorkedYear, CashFlow) {
    expectFigures(computeCashFlow(workspace, db), 26, {2, 3},
                  {
                      {1, {"-7 100 000.00", "-6 000 000.00"}},
                      {2, {"6 660 000.00", "6 300 000.00"}},
                      {3, {"300 000.00", "0.00"}},
                      {6, {"- 140 000.00", "300 000.00"}},
                      {8, {"4 000 000.00", "28 000 000.00"}},
                      {9, {"-1 300 000.00", "-2 500 000.00"}},
                      {14, {"2 700 000.00", "25 500 000.00"}},
                      {17, {"500 000.00", "0.00"}},
                      {18, {"2 500 000.00", "37 000 000.00"}},
                      {19, {"1 000 000.00", "0.00"}},
                      {20, {"4 000 000.00", "37 000 000.00"}},
                      {22, {"6 560 000.00", "62 800 000.00"}},
                      // cash fell from 11 200 000.00 to 8 340 000.00: an outflow, positive here
                      {23, {"-11 200 000.00", "0.00"}},
                      {24, {"-8 340 000.00", "-11 200 000.00"}},
                      {25, {"2 860 000.00", "0.00"}},
                  });
}

TEST_F(WorkedYear, EquityChanges) {
    const StatementView view = computeEquityChanges(workspace, db);
    expectFigures(
        view, 16, {1, 2, 3, 4, 5, 6},
        {
            {7, {"-30 000 000.00", "0.00", "0.00", "0.00", "-2 000 000.00", "-32 000 000.00"}},
            {12, {"0.00", "0.00", "0.00", "0.00", "500 000.00", "500 000.00"}},
            {13, {"-2 000 000.00", "- 500 000.00", "0.00", "0.00", "0.00", "-2 500 000.00"}},
            {15, {"-32 000 000.00", "- 500 000.00", "0.00", "0.00", "-1 500 000.00", "-34 000 000.00"}},
        });
    // Total equity here and on the balance sheet differ by the share premium (103), which the
    // liabilities' rules do not take.
    EXPECT_EQ(computeBalanceSheetLiabilities(workspace, db).rows[10].cell(2), "-33 500 000.00");
}

TEST_F(WorkedYear, FixedAssetEvolution) {
    expectFigures(computeFixedAssetEvolution(workspace, db), 21, {1, 2, 3, 4},
                  {
                      {4, {"28 000 000.00", "4 000 000.00", "0.00", "32 000 000.00"}},
                      {6, {"25 000 000.00", "0.00", "0.00", "25 000 000.00"}},
                      {8, {"3 000 000.00", "4 000 000.00", "0.00", "7 000 000.00"}},
                      {20, {"28 000 000.00", "4 000 000.00", "0.00", "32 000 000.00"}},
                  });
}

TEST_F(WorkedYear, DepreciationSchedule) {
    expectFigures(computeDepreciationSchedule(workspace, db), 10, {2, 3, 4, 5},
                  {
                      {3, {"2 500 000.00", "1 300 000.00", "0.00", "3 800 000.00"}},
                      {5, {"2 500 000.00", "500 000.00", "0.00", "3 000 000.00"}},
                      {7, {"0.00", "800 000.00", "0.00", "800 000.00"}},
                      {9, {"2 500 000.00", "1 300 000.00", "0.00", "3 800 000.00"}},
                  });
}

TEST_F(WorkedYear, DisplayingAgainGivesTheSameFigures) {
    for (int tab = 0; tab < 7; ++tab) {
        const DisplayAction action = displayActionOf(tab);
        ASSERT_TRUE(action);
        const auto first = cellsOf(action(workspace, db, {}));
        EXPECT_EQ(cellsOf(action(workspace, db, {})), first) << tab;
        computeCashFlow(workspace, db); // another statement in between
        EXPECT_EQ(cellsOf(action(workspace, db, {})), first) << tab;
    }
    EXPECT_EQ(displayActionOf(7), nullptr);
}
