// The statements and computed schedules of a small company's year, worked out by hand
// (worked_year.h): every value cell is checked, the ones not listed must show the formatted zero, or
// nothing in the rows that head a group and in year N - 1 when it is not known (no year was closed
// before). Equity, liabilities, products and charges read positive; in the cash flow receipts are
// positive and payments negative. Negative amounts read as groupThousands writes them, the minus
// against the first digit ("-600 000.00").
#include "statements/statement_ops.h"

#include "support/program_folder.h"
#include "worked_year.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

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

// Rows not listed show `otherwise` (one text per value column), blank rows nothing at all.
void expectFigures(const StatementView& view, std::size_t rowCount, const std::vector<int>& valueColumns,
                   const Expected& listed, const std::set<int>& blank = {},
                   std::vector<std::string> otherwise = {}) {
    ASSERT_EQ(view.rows.size(), rowCount);
    EXPECT_EQ(view.rightAligned, valueColumns);
    otherwise.resize(valueColumns.size(), "0.00");
    for (std::size_t r = 0; r < rowCount; ++r)
        for (std::size_t i = 0; i < valueColumns.size(); ++i) {
            auto it = listed.find(int(r));
            const std::string expected = it != listed.end()    ? it->second.at(i)
                                         : blank.count(int(r)) ? ""
                                                               : otherwise[i];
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
// The building less its depreciation and its impairment; the vehicles, one sold, less theirs.
TEST_F(WorkedYear, BalanceSheetAssets) {
    const StatementView view = computeBalanceSheetAssets(workspace, db, year);
    expectFigures(view, 28, {2, 3, 4, 5},
                  {
                      {4, {"2 500 000.00", "0.00", "2 500 000.00", "2 000 000.00"}},
                      {5, {"25 000 000.00", "3 250 000.00", "21 750 000.00", "22 500 000.00"}},
                      {6, {"6 000 000.00", "400 000.00", "5 600 000.00", "3 000 000.00"}},
                      {14, {"30 000.00", "0.00", "30 000.00", "0.00"}},
                      {15, {"33 530 000.00", "3 650 000.00", "29 880 000.00", "27 500 000.00"}},
                      {17, {"1 000 000.00", "0.00", "1 000 000.00", "1 000 000.00"}},
                      {19, {"4 900 000.00", "100 000.00", "4 800 000.00", "2 000 000.00"}},
                      {21, {"9 500.00", "0.00", "9 500.00", "0.00"}},
                      // bank 10 030 500.00 and cash 419 000.00
                      {25, {"10 449 500.00", "0.00", "10 449 500.00", "11 200 000.00"}},
                      {26, {"16 359 000.00", "100 000.00", "16 259 000.00", "14 200 000.00"}},
                      {27, {"49 889 000.00", "3 750 000.00", "46 139 000.00", "41 700 000.00"}},
                  },
                  {0, 3, 9, 16, 18, 23});
    EXPECT_EQ(view.rows[1].cell(1), ""); // NOTE
    EXPECT_EQ(view.warning, "");
}

// Equity and liabilities: the year's profit in "Résultat net", last year's in "Report à nouveau";
// the partner's current account with the other debts.
TEST_F(WorkedYear, BalanceSheetLiabilities) {
    expectFigures(computeBalanceSheetLiabilities(workspace, db, year), 24, {2, 3},
                  {
                      {1, {"32 800 000.00", "30 000 000.00"}},
                      {3, {"3 700 000.00", "2 000 000.00"}}, // share premium and reserves
                      {4, {"2 500 000.00", "2 000 000.00"}},
                      {6, {"280 000.00", "0.00"}},
                      {7, {"0.00", "1 500 000.00"}},
                      {10, {"39 280 000.00", "35 500 000.00"}},
                      {12, {"4 000 000.00", "5 000 000.00"}},
                      {15, {"200 000.00", "0.00"}},
                      {16, {"4 200 000.00", "5 000 000.00"}},
                      {18, {"2 340 000.00", "1 200 000.00"}},
                      {19, {"19 000.00", "0.00"}},
                      {20, {"300 000.00", "0.00"}},
                      {22, {"2 659 000.00", "1 200 000.00"}},
                      {23, {"46 139 000.00", "41 700 000.00"}},
                  },
                  {0, 8, 9, 11, 17});
}

// Products and charges positive, each subtotal as its caption reads: a profit of 280 000.00. The
// deferred tax asset is an income: a negative charge. Consolidated rows have no figure.
TEST_F(WorkedYear, IncomeStatement) {
    const std::vector<std::string> result = {"280 000.00", ""};
    expectFigures(computeIncomeStatement(workspace, db, year), 34, {2, 3},
                  {
                      {0, {"10 100 000.00", ""}},
                      {4, {"10 100 000.00", ""}},
                      {5, {"6 000 000.00", ""}},
                      {6, {"50 000.00", ""}},
                      {7, {"6 050 000.00", ""}},
                      {8, {"4 050 000.00", ""}}, // I - II
                      {9, {"1 800 000.00", ""}},
                      {11, {"2 250 000.00", ""}},
                      {12, {"150 000.00", ""}},
                      {14, {"1 850 000.00", ""}},
                      {16, {"550 000.00", ""}},
                      {18, {"300 000.00", ""}},
                      {19, {"-300 000.00", ""}},
                      {20, {"250 000.00", ""}}, // V + VI
                      {22, {"-30 000.00", ""}},
                      {23, {"10 250 000.00", ""}},
                      {24, {"9 970 000.00", ""}},
                      {25, result},
                      {29, result},
                  },
                  {30, 31, 32, 33}, {"0.00", ""});
}

// The folios that move cash: receipts positive, payments negative, customers and suppliers with
// their VAT; the capital paid in through 456 and the partner's loan in (C); the transfer from the
// bank to the cash box (folio 13) moves no row; cash fell from 11 200 000.00 to 10 449 500.00. The
// reconciliation ends on (A).
TEST_F(WorkedYear, CashFlow) {
    expectFigures(computeCashFlow(workspace, db, year), 40, {2, 3},
                  {
                      {1, {"9 119 000.00", ""}},  // 9 000 000.00 + the cash sale 119 000.00
                      {2, {"-8 619 500.00", ""}}, // suppliers, salaries, VAT settled, rent with its VAT
                      {3, {"-300 000.00", ""}},   // interest
                      {5, {"199 500.00", ""}},
                      {7, {"199 500.00", ""}},
                      {9, {"-4 000 000.00", ""}}, // the vehicle, paid to 404
                      {10, {"750 000.00", ""}},   // the vehicle sold
                      {15, {"-3 250 000.00", ""}},
                      {17, {"3 500 000.00", ""}}, // capital and premium, 1 000 000.00 through 456
                      {18, {"-500 000.00", ""}},  // dividends
                      {19, {"300 000.00", ""}},   // the partner's loan
                      {20, {"-1 000 000.00", ""}},
                      {22, {"2 300 000.00", ""}},
                      {24, {"-750 500.00", ""}},
                      {25, {"11 200 000.00", ""}},
                      {26, {"10 449 500.00", ""}},
                      {27, {"-750 500.00", ""}},
                      {29, {"280 000.00", ""}},
                      {31, {"1 850 000.00", ""}}, // depreciation, impairments, the provision
                      {32, {"-30 000.00", ""}},
                      {34, {"-2 909 500.00", ""}}, // customers and deductible VAT up
                      {35, {"1 159 000.00", ""}},  // suppliers and collected VAT up
                      {36, {"-150 000.00", ""}},   // the gain on the vehicle
                      {39, {"199 500.00", ""}},
                  },
                  {0, 8, 16, 28, 30}, {"0.00", ""});
}

// Each column: row 8 + the year's changes = row 16, whose total is the liabilities' TOTAL I. No year
// before: the block of year N - 1 has no figure. The balances name their days.
TEST_F(WorkedYear, EquityChanges) {
    const StatementView view = computeEquityChanges(workspace, db, year);
    expectFigures(
        view, 17, {1, 2, 3, 4, 5, 6},
        {
            {8, {"30 000 000.00", "0.00", "0.00", "2 000 000.00", "3 500 000.00", "35 500 000.00"}},
            {11, {"0.00", "0.00", "0.00", "500 000.00", "0.00", "500 000.00"}},
            {13, {"0.00", "0.00", "0.00", "0.00", "-500 000.00", "-500 000.00"}},
            {14, {"2 800 000.00", "700 000.00", "0.00", "0.00", "0.00", "3 500 000.00"}},
            {15, {"0.00", "0.00", "0.00", "0.00", "280 000.00", "280 000.00"}},
            {16, {"32 800 000.00", "700 000.00", "0.00", "2 500 000.00", "3 280 000.00", "39 280 000.00"}},
        },
        {0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(view.rows[0].cell(0), " Solde au 31 décembre 2018");
    EXPECT_EQ(view.rows[3].cell(0), " Réévaluation des immobilisations");
    EXPECT_EQ(view.rows[8].cell(0), " Solde au 31 décembre 2019");
    EXPECT_EQ(view.rows[16].cell(0), " Solde au 31 décembre 2020");
    const StatementView april =
        computeEquityChanges(workspace, db, periodOf("2020", "01/04/2020", "30/06/2020"));
    EXPECT_EQ(april.rows[8].cell(0), " Solde au 31 mars 2020");
    EXPECT_EQ(april.rows[16].cell(0), " Solde au 30 juin 2020");
    EXPECT_EQ(
        computeEquityChanges(workspace, db, periodOf("2020", "02/01/2020", "31/12/2020")).rows[8].cell(0),
        " Solde au 1er janvier 2020");
}

TEST_F(WorkedYear, FixedAssetEvolution) {
    expectFigures(computeFixedAssetEvolution(workspace, db, year), 21, {1, 2, 3, 4},
                  {
                      {4, {"30 000 000.00", "4 500 000.00", "1 000 000.00", "33 500 000.00"}},
                      {5, {"2 000 000.00", "500 000.00", "0.00", "2 500 000.00"}},
                      {6, {"25 000 000.00", "0.00", "0.00", "25 000 000.00"}},
                      {8, {"3 000 000.00", "4 000 000.00", "1 000 000.00", "6 000 000.00"}},
                      {20, {"30 000 000.00", "4 500 000.00", "1 000 000.00", "33 500 000.00"}},
                  });
}

TEST_F(WorkedYear, DepreciationSchedule) {
    expectFigures(computeDepreciationSchedule(workspace, db, year), 11, {2, 3, 4, 5},
                  {
                      {4, {"2 500 000.00", "1 300 000.00", "400 000.00", "3 400 000.00"}},
                      {6, {"2 500 000.00", "500 000.00", "0.00", "3 000 000.00"}},
                      {8, {"0.00", "800 000.00", "400 000.00", "400 000.00"}}, // the sold vehicle's
                      {10, {"2 500 000.00", "1 300 000.00", "400 000.00", "3 400 000.00"}},
                  });
}

// The schedules that detail the balance sheet: their closings are its AMORT. PROV. and provisions.
TEST_F(WorkedYear, ImpairmentsAndProvisions) {
    expectFigures(computeFixedAssetImpairments(workspace, db, year), 7, {2, 3, 4, 5},
                  {
                      {2, {"0.00", "250 000.00", "0.00", "250 000.00"}},
                      {6, {"0.00", "250 000.00", "0.00", "250 000.00"}},
                  });
    expectFigures(computeProvisions(workspace, db, year), 10, {2, 3, 4, 5},
                  {
                      {4, {"0.00", "200 000.00", "0.00", "200 000.00"}},
                      {5, {"0.00", "200 000.00", "0.00", "200 000.00"}},
                      {9, {"0.00", "200 000.00", "0.00", "200 000.00"}},
                  },
                  {0, 6});
    expectFigures(computeCurrentAssetImpairments(workspace, db, year), 5, {2, 3, 4, 5, 6, 7},
                  {
                      {0, {"1 000 000.00", "0.00", "0.00", "0.00", "0.00", "1 000 000.00"}},
                      {1, {"4 900 000.00", "0.00", "100 000.00", "0.00", "100 000.00", "4 800 000.00"}},
                      {4, {"5 900 000.00", "0.00", "100 000.00", "0.00", "100 000.00", "5 800 000.00"}},
                  });
}

// The result and what went straight to equity: the land's revaluation.
TEST_F(WorkedYear, GlobalIncomeStatement) {
    const StatementView view = computeGlobalIncomeStatement(workspace, db, year);
    expectFigures(view, 5, {2, 3, 4, 5},
                  {
                      {0, {"280 000.00", "", "280 000.00", ""}},
                      {1, {"", "0.00", "0.00", ""}},
                      {2, {"", "500 000.00", "500 000.00", ""}},
                      {3, {"", "0.00", "0.00", ""}},
                      {4, {"280 000.00", "500 000.00", "780 000.00", ""}},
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
    EXPECT_EQ(fromJune.rows[6].cell(2), "280 000.00");
    const StatementView june =
        computeIncomeStatement(workspace, db, periodOf("2020", "01/06/2020", "31/12/2020"));
    EXPECT_EQ(june.rows[29].cell(2), "0.00");
    const StatementView cash = computeCashFlow(workspace, db, periodOf("2020", "01/06/2020", "31/12/2020"));
    EXPECT_EQ(cash.rows[25].cell(2), "10 449 500.00"); // the day before the period
    EXPECT_EQ(cash.rows[26].cell(2), "10 449 500.00");
    EXPECT_EQ(cash.rows[24].cell(2), "0.00");
    const StatementView equity =
        computeEquityChanges(workspace, db, periodOf("2020", "01/06/2020", "31/12/2020"));
    EXPECT_EQ(equity.rows[8].cell(6), "39 280 000.00");
    EXPECT_EQ(equity.rows[16].cell(6), "39 280 000.00");
}

TEST_F(WorkedYear, DisplayingAgainGivesTheSameFigures) {
    for (int tab = 0; tab < 15; ++tab) {
        const DisplayAction action = displayActionOf(tab);
        ASSERT_TRUE(action);
        const auto first = cellsOf(action(workspace, db, year, {}));
        EXPECT_EQ(cellsOf(action(workspace, db, year, {})), first) << tab;
        computeCashFlow(workspace, db, year); // another statement in between
        EXPECT_EQ(cellsOf(action(workspace, db, year, {})), first) << tab;
    }
    EXPECT_EQ(displayActionOf(15), nullptr);
}
