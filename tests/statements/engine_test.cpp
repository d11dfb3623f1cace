// The engine over real exercise databases: the scan, failures, captions and colours, and the
// subtotal identities of every statement on a generated year.
#include "statements/statement_ops.h"
#include "statements/statement_tables.h"

#include "schedule_identities.h"
#include "shown_amounts.h"
#include "store/amounts.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace statements;
using statements_testing::at;
using testing_support::addLine;
using testing_support::addSubAccount;

namespace {

// The error reporter is set before the exercise is opened, so any failure reported from then on
// lands in errors; tests end by checking that it is empty.
class Exercise : public ::testing::Test {
  protected:
    void SetUp() override {
        db.setErrorReporter([this](const std::string& text) { errors.push_back(text); });
        folder.openExercise(db);
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    std::vector<std::string> errors;
    Workspace workspace;
};

// Adds the amounts at(v, r, column) of the listed rows, in centimes.
std::int64_t sum(const StatementView& v, const std::vector<int>& rowList, int column) {
    std::int64_t s = 0;
    for (int r : rowList)
        s += at(v, r, column);
    return s;
}

const Period kYear2020 = periodOf("2020", "01/01/2020", "31/12/2020");

} // namespace

// Each sub-account in table order, its lines split around the period; the grouped sums and the pass
// in folio order agree, and the latter also gives the lines of the folios that move cash.
TEST_F(Exercise, FiguresOfThePeriodForEverySubAccount) {
    // Sub-accounts are added as 512000, 411000, 101000 and 701000, and they are reported in that
    // order, not by number.
    addSubAccount(db, "512000", "Banque", 100000, 0);
    addSubAccount(db, "411000", "Clients sans écriture", 0, 2500);
    addSubAccount(db, "101000", "Capital", 0, 3'000'000'000);
    addSubAccount(db, "701000", "Ventes");
    // 6,000,000,000 centimes exceed 2^31, so the figures cannot fit in 32 bits. This folio lies
    // before March and counts only in the before-period column.
    addLine(db, 1, "02/01/2020", "BQ", "1", 1, "512000", "Apport", 6'000'000'000, 0);
    addLine(db, 1, "02/01/2020", "BQ", "1", 2, "101000", "Apport", 0, 6'000'000'000);
    addLine(db, 2, "15/03/2020", "VT", "2", 1, "512000", "Vente", 1250, 0);
    addLine(db, 2, "15/03/2020", "VT", "2", 2, "701000", "Vente", 0, 1250);
    // Folio 3 pairs 701000 with an account that has no sub-account; 701000 still gets its 700, and
    // 999999 is reported as unknown.
    addLine(db, 3, "20/03/2020", "OD", "3", 1, "999999", "Compte inconnu", 700, 0);
    addLine(db, 3, "20/03/2020", "OD", "3", 2, "701000", "Compte inconnu", 0, 700);
    // This May line is outside the period, so its unknown account is not reported and the credit
    // of 1 on 512000 is in no total.
    addLine(db, 4, "20/05/2020", "OD", "4", 1, "888888", "Après la période", 1, 0);
    addLine(db, 4, "20/05/2020", "OD", "4", 2, "512000", "Après la période", 0, 1);
    const Period march = periodOf("2020", "01/03/2020", "31/03/2020");

    std::vector<std::pair<int, int>> progress;
    const YearFigures grouped = loadYearFigures(db, march, false, [&](int done, int total) {
        progress.push_back({done, total});
    });
    // 512000 opens at a debit of 100000, has 6,000,000,000 before the period and 1250 of debit in
    // March. The credits of 701000 are 1250 + 700 = 1950, and 411000 has only its opening.
    const std::vector<AccountRecord> expected = {
        {"512000", 100000, 0, 6'000'000'000, 1250, 0, 0, 0, "Banque"},
        {"411000", 0, 2500, 0, 0, 0, 0, 0, "Clients sans écriture"},
        {"101000", 0, 3'000'000'000, -6'000'000'000, 0, 0, 0, 0, "Capital"},
        {"701000", 0, 0, 0, 0, 1950, 0, 0, "Ventes"},
    };
    EXPECT_EQ(grouped.current, expected);
    EXPECT_EQ(grouped.unknownAccounts, std::vector<std::string>{"999999"}); // 888888 is after the period
    EXPECT_TRUE(grouped.previous.empty());
    EXPECT_FALSE(grouped.previousSaved);
    // Progress takes one step per sub-account, four here, against a fixed total of 22.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 22}, {2, 22}, {3, 22}, {4, 22}}));

    // Passing true reads folio by folio, which also fills the cash columns.
    YearFigures byFolio = loadYearFigures(db, march, true);
    EXPECT_EQ(byFolio.unknownAccounts, grouped.unknownAccounts);
    // Only folio 2 moves cash in March; the unknown account's line is in no statement.
    EXPECT_EQ(byFolio.current[0].cashDebit, 1250);
    EXPECT_EQ(byFolio.current[3].cashCredit, 1250);
    EXPECT_TRUE(byFolio.unbalancedCashFolios.empty());
    // Once the cash columns are cleared, the pass by folio must give the same records as the
    // grouped one.
    for (AccountRecord& r : byFolio.current)
        r.cashDebit = r.cashCredit = 0;
    EXPECT_EQ(byFolio.current, expected);
    EXPECT_TRUE(errors.empty());
}

// A folio that moves cash and does not balance is named by the cash flow, which then cannot
// reconcile; a transfer between two cash accounts moves no row.
TEST_F(Exercise, CashFlowNamesUnbalancedCashFolios) {
    addSubAccount(db, "512000", "Banque", 100000, 0);
    addSubAccount(db, "531000", "Caisse");
    addSubAccount(db, "411000", "Client", 50000, 0);
    addSubAccount(db, "101000", "Capital", 0, 150000);
    // Folio 7 debits the bank 30000 but credits the customer only 29000, so it is 1000 short.
    addLine(db, 7, "10/02/2020", "BQ", "1", 1, "512000", "Règlement", 30000, 0);
    addLine(db, 7, "10/02/2020", "BQ", "1", 2, "411000", "Règlement", 0, 29000); // one line short
    // Folio 8 moves 5000 from the bank to the till; both sides are cash, so no row takes it.
    addLine(db, 8, "11/02/2020", "CA", "1", 1, "531000", "Alimentation", 5000, 0);
    addLine(db, 8, "11/02/2020", "CA", "1", 2, "512000", "Alimentation", 0, 5000);
    const StatementView cash = computeCashFlow(workspace, db, kYear2020);
    EXPECT_EQ(cash.warning, "Folios déséquilibrés mouvementant la trésorerie : 7");
    // Row 1 shows the customer's 29000, and the total on row 24 follows it. The change in cash on
    // row 27 is the 30000 the bank received, so the 1000 gap is the missing line.
    EXPECT_EQ(at(cash, 1, 2), 29000);
    EXPECT_EQ(at(cash, 24, 2), 29000);
    EXPECT_EQ(at(cash, 27, 2), 30000);
    // Row 25, opening cash, is the bank's opening of 100000; row 27 is row 26 minus row 25, so
    // closing cash is 130000.
    EXPECT_EQ(at(cash, 25, 2), 100000);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Exercise, ProgressStopsAtItsRangeAndEndsThereWhateverTheAccountCount) {
    // Thirty sub-accounts, more than the range of 22, check that progress is scaled into that
    // range.
    for (int i = 0; i < 30; ++i)
        addSubAccount(db, std::to_string(401000 + i), "Fournisseur");
    std::vector<int> values;
    computeBalanceSheetAssets(workspace, db, kYear2020, [&](int done, int) { values.push_back(done); });
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 22);
    EXPECT_EQ(values.back(), 22);

    // Emptying fpcd leaves no sub-account, and progress then goes straight from 0 to 22.
    db.update(store::kTables, "delete from fpcd");
    values.clear();
    const StatementView v =
        computeEquityChanges(workspace, db, kYear2020, [&](int done, int) { values.push_back(done); });
    EXPECT_EQ(values, (std::vector<int>{0, 22}));
    ASSERT_EQ(v.rows.size(), 17u); // rows, captions and colours even without any sub-account
    // The last row keeps its caption, and its total column shows 0.00 rather than staying empty.
    EXPECT_EQ(v.rows[16].cell(0), " Solde au 31 décembre 2020");
    EXPECT_EQ(v.rows[16].cell(6), "0.00");
}

// A statement made of what could be read would be wrong without saying so: it shows its captions and
// no amount at all.
TEST_F(Exercise, AFailedQueryIsReportedAndTheStatementShowsNoFigures) {
    // The gross value of buildings is the 500000 opening plus 20000 of lines, 520000 centimes,
    // shown as 5 200.00.
    addSubAccount(db, "213000", "Bâtiments", 500000, 0);
    addLine(db, 1, "02/01/2020", "OD", "1", 1, "213000", "Travaux", 20000, 0);
    StatementView v = computeBalanceSheetAssets(workspace, db, kYear2020);
    ASSERT_EQ(v.rows[5].cell(2), "5 200.00");
    // Dropping the lines table of the entries database makes the next computation's query fail.
    db.update(store::kEntries, "drop table fimp");
    v = computeBalanceSheetAssets(workspace, db, kYear2020);
    ASSERT_GE(errors.size(), 1u);
    // The reported text carries the database's message and the database the query ran on, Db=1.
    EXPECT_NE(errors.back().find("no such table: fimp"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find("Db=1"), std::string::npos) << errors.back();
    // The failed statement keeps its 28 rows and captions, but columns 1 to 5 are empty on every
    // row.
    EXPECT_EQ(v.rows.size(), 28u);
    EXPECT_EQ(v.rows[0].cell(0), " ACTIF IMMOBILISÉ (NON COURANT)");
    for (const auto& row : v.rows)
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(row.cell(std::size_t(c)), "");
}

TEST(StatementLayouts, CaptionsAndRowColours) {
    using ui::Rgb;
    // rows is the caption count and gridColumns the grid's columns; the last three fields describe
    // one colour entry that the statement's colours must hold exactly.
    struct Case {
        const Statement& (*statement)();
        std::size_t rows;
        int gridColumns;
        const char* firstCaption;
        const char* lastCaption;
        std::vector<int> colouredRows;
        std::optional<Rgb> background;
        Rgb text;
    };
    const Rgb navy{0, 0, 128}, grey{211, 211, 211};
    // A statement with several colour groups appears once per group, as balanceSheetAssets and
    // balanceSheetLiabilities do; a nullopt background is an entry that sets the text colour only.
    const Case cases[] = {
        {balanceSheetAssets,
         28,
         6,
         " ACTIF IMMOBILISÉ (NON COURANT)",
         "             TOTAL GÉNÉRAL ACTIF",
         {15, 26},
         Rgb{69, 69, 69},
         Rgb{240, 240, 240}},
        {balanceSheetAssets,
         28,
         6,
         " ACTIF IMMOBILISÉ (NON COURANT)",
         "             TOTAL GÉNÉRAL ACTIF",
         {27},
         Rgb{152, 152, 152},
         Rgb{255, 250, 250}},
        {balanceSheetLiabilities,
         24,
         4,
         " CAPITAUX PROPRES",
         "    TOTAL GÉNÉRAL PASSIF",
         {10, 16, 22, 23},
         Rgb{69, 69, 69},
         Rgb{255, 255, 255}},
        {balanceSheetLiabilities,
         24,
         4,
         " CAPITAUX PROPRES",
         "    TOTAL GÉNÉRAL PASSIF",
         {0, 8, 9, 11, 17},
         std::nullopt,
         Rgb{0, 0, 139}},
        {incomeStatement,
         34,
         4,
         " Ventes et produits annexes",
         " Part du groupe (1)",
         {4, 7, 8, 11, 16, 19, 20, 23, 24, 25, 28, 29, 31},
         grey,
         navy},
        {cashFlowStatement,
         40,
         4,
         " 1. Flux de trésorerie provenant des activités opérationnelles",
         " Flux de trésorerie net provenant des activités opérationnelles (A)",
         {0, 7, 8, 15, 16, 22, 24, 27, 28, 39},
         grey,
         navy},
        {equityChangesStatement,
         17,
         7,
         " Solde au 31 décembre N-2",
         " Solde au 31 décembre N",
         {0, 8, 16},
         grey,
         navy},
        {fixedAssetEvolution,
         21,
         5,
         " Écart d'acquisition",
         " Total général",
         {1, 4, 10, 14, 20},
         grey,
         navy},
        {depreciationSchedule, 11, 6, " Écart d'acquisition", " Total général", {1, 4, 10}, grey, navy},
        {fixedAssetImpairments, 7, 6, " Écart d'acquisition (goodwill)", " Total", {6}, grey, navy},
        {provisionsSchedule,
         10,
         6,
         " Provisions passifs non courants",
         " Total général",
         {5, 8, 9},
         grey,
         navy},
        {currentAssetImpairments, 5, 8, " Stocks et encours", " Total", {4}, grey, navy},
        {globalIncomeStatement,
         5,
         6,
         " Résultat net de l'exercice",
         " RÉSULTAT GLOBAL DE L'EXERCICE",
         {4},
         grey,
         navy},
    };
    for (const Case& c : cases) {
        const Statement& s = c.statement();
        ASSERT_EQ(s.captions.size(), c.rows) << c.firstCaption;
        EXPECT_EQ(s.gridColumns, c.gridColumns);
        EXPECT_EQ(s.captions.front(), c.firstCaption);
        EXPECT_EQ(s.captions.back(), c.lastCaption);
        // An entry is found when it has exactly these rows, in this order, with the same
        // background and text.
        const bool found = std::any_of(s.colours.begin(), s.colours.end(), [&](const RowColour& rc) {
            return rc.rows == c.colouredRows && rc.background == c.background && rc.text == c.text;
        });
        EXPECT_TRUE(found) << c.firstCaption << " row " << c.colouredRows.front();
    }
    // The cash flow's section headings sit at rows 0, 8 and 16, and the identities in the year
    // test below sum the rows between them.
    EXPECT_EQ(cashFlowStatement().captions[8],
              " 2. Flux de trésorerie provenant des activités d'investissement");
    EXPECT_EQ(cashFlowStatement().captions[16],
              " 3. Flux de trésorerie provenant des activités de financement");
    // Both blocks of the changes in equity have the capital increase.
    EXPECT_EQ(equityChangesStatement().captions[6], " Augmentation de capital");
    EXPECT_EQ(equityChangesStatement().captions[14], " Augmentation de capital");
}

// A year over every prefix the statements read, amounts above 2^31 centimes included, balanced folio
// by folio against the bank; each statement must satisfy its own identities in every column, and
// the statements must agree with each other.
TEST_F(Exercise, SubtotalIdentitiesHoldInEveryColumn) {
    // Prefixes are padded to six digits, so 2051 becomes 205100 and 50 becomes 500000.
    const char* prefixes[] = {
        "101",  "103",  "104",  "105",   "106",  "107", "108",  "109", "11",   "12",   "131",  "134",
        "138",  "151",  "155",  "164",   "17",   "18",  "201",  "204", "2051", "207",  "211",  "213",
        "215",  "2182", "2181", "229",   "232",  "237", "238",  "261", "265",  "269",  "272",  "275",
        "2804", "2807", "2813", "28182", "2815", "291", "300",  "380", "39",   "401",  "404",  "409",
        "411",  "419",  "421",  "431",   "443",  "444", "445",  "446", "447",  "448",  "457",  "462",
        "467",  "486",  "491",  "50",    "509",  "519", "53",   "59",  "601",  "611",  "627",  "631",
        "641",  "651",  "661",  "671",   "681",  "692", "695",  "701", "72",   "74",   "75",   "761",
        "771",  "78",   "133",  "153",   "158",  "212", "2812", "221", "282",  "2913", "2915", "292",
        "293",  "296",  "297",  "455",   "456",  "481", "4456", "652", "752",  "685",  "762",  "767",
    };
    // A fixed seed makes every run post the same amounts.
    std::mt19937_64 random(20200615);
    // Amounts go up to 5,000,000,000 centimes, so many of them pass 2^31 = 2,147,483,648.
    auto amount = [&] { return std::int64_t(random() % 5'000'000'000ULL); };
    int folio = 0;
    std::int64_t openingDebit = 0, openingCredit = 0;
    db.update(store::kTables, "begin");
    db.update(store::kEntries, "begin");
    for (const char* p : prefixes) {
        std::string number = p;
        number.resize(6, '0');
        // Classes 6 and 7 open at zero, as after a closing.
        const bool income = number[0] == '6' || number[0] == '7';
        // Each side of an opening is drawn on its own, so an account may open with a debit, a
        // credit, both or neither; classes 6 and 7 always open at zero.
        const std::int64_t od = !income && random() % 2 ? amount() : 0;
        const std::int64_t oc = !income && random() % 2 ? amount() : 0;
        openingDebit += od;
        openingCredit += oc;
        addSubAccount(db, number, "Compte", od, oc);
        const std::int64_t d = amount(), c = amount();
        // Each account gets two folios against the bank, a debit and then a credit, each one
        // balanced, so every folio moves cash and the cash flow sees all of them.
        addLine(db, ++folio, "10/02/2020", "OD", "1", 1, number, "Mouvement", d, 0);
        addLine(db, folio, "10/02/2020", "OD", "1", 2, "512000", "Mouvement", 0, d);
        addLine(db, ++folio, "11/02/2020", "OD", "1", 1, number, "Mouvement", 0, c);
        addLine(db, folio, "11/02/2020", "OD", "1", 2, "512000", "Mouvement", c, 0);
    }
    // The bank balances the openings.
    addSubAccount(db, "512000", "Banque", std::max<std::int64_t>(openingCredit - openingDebit, 0),
                  std::max<std::int64_t>(openingDebit - openingCredit, 0));
    db.update(store::kTables, "commit");
    db.update(store::kEntries, "commit");

    const StatementView assets = computeBalanceSheetAssets(workspace, db, kYear2020);
    // These are the heading rows of the assets side, which must show no amount in any column.
    const std::vector<int> headings = {0, 3, 9, 16, 18, 23};
    for (int col : {2, 3, 4, 5}) {
        // Row 15 totals rows 1 to 14, row 26 totals rows 17 to 25, and row 27 adds both totals, in
        // each of columns 2 to 5.
        EXPECT_EQ(at(assets, 15, col), sum(assets, rows(1, 14), col));
        EXPECT_EQ(at(assets, 26, col), sum(assets, rows(17, 25), col));
        EXPECT_EQ(at(assets, 27, col), sum(assets, {15, 26}, col));
        for (int r : headings)
            EXPECT_EQ(assets.rows[std::size_t(r)].cell(std::size_t(col)), "") << r;
    }
    // Column 4 is gross (column 2) minus deductions (column 3) on every row.
    for (int r = 0; r < 28; ++r)
        EXPECT_EQ(at(assets, r, 4), at(assets, r, 2) - at(assets, r, 3)) << r;

    const StatementView liabilities = computeBalanceSheetLiabilities(workspace, db, kYear2020);
    for (int col : {2, 3}) {
        EXPECT_EQ(at(liabilities, 10, col), sum(liabilities, {1, 2, 3, 4, 5, 6, 7}, col));
        EXPECT_EQ(at(liabilities, 16, col), sum(liabilities, {12, 13, 14, 15}, col));
        EXPECT_EQ(at(liabilities, 22, col), sum(liabilities, {18, 19, 20, 21}, col));
        EXPECT_EQ(at(liabilities, 23, col), sum(liabilities, {10, 16, 22}, col));
        for (int r : {0, 8, 9, 11, 17})
            EXPECT_EQ(liabilities.rows[std::size_t(r)].cell(std::size_t(col)), "") << r;
    }
    // Every account is classified: the two sides balance, this year and at the opening.
    EXPECT_EQ(at(assets, 27, 4), at(liabilities, 23, 2));
    EXPECT_EQ(at(assets, 27, 5), at(liabilities, 23, 3));
    EXPECT_EQ(assets.warning, "");

    // Each subtotal as its caption reads, on the amounts shown; year N - 1 is not known.
    const StatementView income = computeIncomeStatement(workspace, db, kYear2020);
    // Rows 4, 7, 8, 11, 16, 19, 20 and 25 are the subtotals. Row 25 is reached two ways: from all
    // products minus all charges (row 23 minus row 24), and from the running subtotals.
    EXPECT_EQ(at(income, 4, 2), sum(income, {0, 1, 2, 3}, 2));
    EXPECT_EQ(at(income, 7, 2), sum(income, {5, 6}, 2));
    EXPECT_EQ(at(income, 8, 2), at(income, 4, 2) - at(income, 7, 2));
    EXPECT_EQ(at(income, 11, 2), at(income, 8, 2) - at(income, 9, 2) - at(income, 10, 2));
    EXPECT_EQ(at(income, 16, 2), at(income, 11, 2) + at(income, 12, 2) - at(income, 13, 2) -
                                     at(income, 14, 2) + at(income, 15, 2));
    EXPECT_EQ(at(income, 19, 2), at(income, 17, 2) - at(income, 18, 2));
    EXPECT_EQ(at(income, 20, 2), sum(income, {16, 19}, 2));
    EXPECT_EQ(at(income, 23, 2), sum(income, {4, 12, 15, 17}, 2));
    EXPECT_EQ(at(income, 24, 2), sum(income, {7, 9, 10, 13, 14, 18, 21, 22}, 2));
    EXPECT_EQ(at(income, 25, 2), at(income, 23, 2) - at(income, 24, 2));
    EXPECT_EQ(at(income, 25, 2), at(income, 20, 2) - at(income, 21, 2) - at(income, 22, 2));
    EXPECT_EQ(at(income, 28, 2), at(income, 26, 2) - at(income, 27, 2));
    EXPECT_EQ(at(income, 29, 2), sum(income, {25, 28}, 2));
    // Column 3, year N - 1, is empty on every row, and rows 30 to 33 are empty in column 2 too.
    for (int r = 0; r < 34; ++r) {
        EXPECT_EQ(income.rows[std::size_t(r)].cell(3), "") << r;
        if (r >= 30) {
            EXPECT_EQ(income.rows[std::size_t(r)].cell(2), "") << r;
        }
    }
    // A non-zero result keeps these checks from holding only on zeros; it must also be the amount
    // that row 6 of the liabilities shows.
    EXPECT_NE(at(income, 29, 2), 0);
    EXPECT_EQ(at(income, 29, 2), at(liabilities, 6, 2));

    const StatementView cash = computeCashFlow(workspace, db, kYear2020);
    // Row 5 sums rows 1 to 4, row 7 sums rows 5 and 6, row 15 sums rows 9 to 14 and row 22 sums
    // rows 17 to 21. Row 24 adds the three sections and the exchange row 23, and it must equal the
    // change in cash on row 27.
    EXPECT_EQ(at(cash, 5, 2), sum(cash, {1, 2, 3, 4}, 2));
    EXPECT_EQ(at(cash, 7, 2), sum(cash, {5, 6}, 2));
    EXPECT_EQ(at(cash, 15, 2), sum(cash, rows(9, 14), 2));
    EXPECT_EQ(at(cash, 22, 2), sum(cash, rows(17, 21), 2));
    EXPECT_EQ(at(cash, 24, 2), sum(cash, {7, 15, 22, 23}, 2));
    EXPECT_EQ(at(cash, 27, 2), at(cash, 26, 2) - at(cash, 25, 2));
    EXPECT_EQ(at(cash, 24, 2), at(cash, 27, 2));
    // The reconciliation, rows 29 and 31 to 38, starts from the income statement's result on row
    // 29.
    EXPECT_EQ(at(cash, 39, 2), sum(cash, {29, 31, 32, 33, 34, 35, 36, 37, 38}, 2));
    EXPECT_EQ(at(cash, 39, 2), at(cash, 7, 2)) << "the reconciliation ends on (A)";
    EXPECT_EQ(at(cash, 29, 2), at(income, 29, 2));
    for (int r = 0; r < 38; ++r)
        EXPECT_EQ(cash.rows[std::size_t(r)].cell(3), "") << r; // no closed year before this one
    EXPECT_EQ(cash.warning, "");

    const StatementView equity = computeEquityChanges(workspace, db, kYear2020);
    // In each component column, the balance at the end of N - 1 (row 8) plus the movements of rows
    // 9 to 15 gives the balance at the end of N (row 16). Rows 9 and 10 cancel out, and the N - 2
    // block, rows 0 to 7, stays empty.
    for (int col = 1; col <= 6; ++col) {
        EXPECT_EQ(at(equity, 8, col) + sum(equity, {9, 10, 11, 12, 13, 14, 15}, col), at(equity, 16, col))
            << col;
        EXPECT_EQ(sum(equity, {9, 10}, col), 0);
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(equity.rows[std::size_t(r)].cell(std::size_t(col)), "") << r;
    }
    // Column 6 is the sum of columns 1 to 5 on every row.
    for (int r = 0; r < 17; ++r)
        EXPECT_EQ(at(equity, r, 6), at(equity, r, 1) + at(equity, r, 2) + at(equity, r, 3) +
                                        at(equity, r, 4) + at(equity, r, 5))
            << r;
    // Closing equity equals the liabilities' equity subtotal (row 10) in column 2, the N - 1
    // balance equals its column 3, and row 15 is the year's result.
    EXPECT_EQ(at(equity, 16, 6), at(liabilities, 10, 2));
    EXPECT_EQ(at(equity, 8, 6), at(liabilities, 10, 3));
    EXPECT_EQ(at(equity, 15, 6), at(income, 29, 2));

    const StatementView evolution = computeFixedAssetEvolution(workspace, db, kYear2020);
    // Rows 1, 4, 10 and 14 are subtotals and row 20 is the grand total, in columns 1 to 4.
    for (int col = 1; col <= 4; ++col) {
        EXPECT_EQ(at(evolution, 1, col), sum(evolution, {2, 3}, col));
        EXPECT_EQ(at(evolution, 4, col), sum(evolution, {5, 6, 7, 8, 9}, col));
        EXPECT_EQ(at(evolution, 10, col), sum(evolution, {11, 12, 13}, col));
        EXPECT_EQ(at(evolution, 14, col), sum(evolution, {15, 16, 17, 18, 19}, col));
        EXPECT_EQ(at(evolution, 20, col), sum(evolution, {0, 1, 4, 10, 14}, col));
    }
    const StatementView depreciation = computeDepreciationSchedule(workspace, db, kYear2020);
    for (int col = 2; col <= 5; ++col) {
        EXPECT_EQ(at(depreciation, 1, col), sum(depreciation, {2, 3}, col));
        EXPECT_EQ(at(depreciation, 4, col), sum(depreciation, {5, 6, 7, 8, 9}, col));
        EXPECT_EQ(at(depreciation, 10, col), sum(depreciation, {0, 1, 4}, col));
    }
    for (int r = 0; r < 11; ++r)
        EXPECT_EQ(depreciation.rows[std::size_t(r)].cell(1), ""); // NOTE stays empty
    const StatementView impairments = computeFixedAssetImpairments(workspace, db, kYear2020);
    const StatementView current = computeCurrentAssetImpairments(workspace, db, kYear2020);
    for (int col = 2; col <= 5; ++col)
        EXPECT_EQ(at(impairments, 6, col), sum(impairments, rows(0, 5), col));
    for (int col = 2; col <= 7; ++col)
        EXPECT_EQ(at(current, 4, col), sum(current, rows(0, 3), col));
    // Every gross value and every deduction the balance sheet shows, detailed by the schedules.
    statements_testing::expectMovementsAddUp(evolution, 1);
    statements_testing::expectMovementsAddUp(depreciation, 2);
    statements_testing::expectMovementsAddUp(impairments, 2);
    // The deductions of assets rows 1 to 8, 11 and 13 equal closing depreciation plus closing
    // impairments. The gross values of rows 1 to 8 and 10 to 13 equal the evolution's closing
    // total, and the deductions on rows 17, 19, 20 and 24 equal column 6 of the current-asset
    // impairments.
    EXPECT_EQ(sum(assets, rows(1, 8), 3) + sum(assets, {11, 13}, 3),
              at(depreciation, 10, 5) + at(impairments, 6, 5));
    EXPECT_EQ(sum(assets, rows(1, 8), 2) + sum(assets, rows(10, 13), 2), at(evolution, 20, 4));
    EXPECT_EQ(sum(assets, {17, 19, 20, 24}, 3), at(current, 4, 6));
    EXPECT_TRUE(errors.empty());
}

// Right after a closing, before any entry: the balance sheet shows the balances brought forward,
// and without a saved year its N - 1 is the same opening balances.
TEST_F(Exercise, WithoutEntryLinesTheBalanceSheetShowsTheBalancesBroughtForward) {
    // One DA is 100 centimes.
    constexpr long long DA = 100;
    // The openings balance: debits of 23,000,000 + 2,160,000 and credits of 25,000,000 + 40,000 +
    // 100,000 + 5,000 + 7,000 + 8,000 both come to 25,160,000.
    addSubAccount(db, "101000", "Capital", 0, 25'000'000 * DA);
    addSubAccount(db, "164000", "Emprunt", 0, 40'000 * DA);
    addSubAccount(db, "213000", "Bâtiments", 23'000'000 * DA, 0);
    addSubAccount(db, "281300", "Amortissements", 0, 100'000 * DA);
    addSubAccount(db, "421000", "Personnel", 0, 5'000 * DA);
    addSubAccount(db, "445700", "TVA collectée", 0, 7'000 * DA);
    addSubAccount(db, "512000", "Banque", 2'160'000 * DA, 0);
    addSubAccount(db, "519000", "Concours bancaires", 0, 8'000 * DA);

    const StatementView liabilities = computeBalanceSheetLiabilities(workspace, db, kYear2020);
    // With no lines and no saved year, column 3 (N - 1) repeats column 2 on every row.
    for (int r = 0; r < 24; ++r)
        EXPECT_EQ(liabilities.rows[std::size_t(r)].cell(2), liabilities.rows[std::size_t(r)].cell(3)) << r;
    EXPECT_EQ(liabilities.rows[1].cell(2), "25 000 000.00");
    EXPECT_EQ(liabilities.rows[20].cell(2), "5 000.00");
    // The overdraft on 519000 shows apart on the liabilities side rather than being netted against
    // the bank's 2,160,000.
    EXPECT_EQ(liabilities.rows[21].cell(2), "8 000.00");
    // 25,000,000 + 40,000 + 5,000 + 7,000 + 8,000 = 25,060,000; the 100,000 of depreciation is not
    // a liability but a deduction from buildings.
    EXPECT_EQ(liabilities.rows[23].cell(2), "25 060 000.00");

    const StatementView assets = computeBalanceSheetAssets(workspace, db, kYear2020);
    EXPECT_EQ(assets.rows[5].cell(2), "23 000 000.00");
    EXPECT_EQ(assets.rows[5].cell(3), "100 000.00");
    // Net buildings are 23,000,000 minus 100,000 of depreciation.
    EXPECT_EQ(assets.rows[5].cell(4), "22 900 000.00");
    EXPECT_EQ(assets.rows[25].cell(2), "2 160 000.00");
    // 22,900,000 + 2,160,000 = 25,060,000, which matches the liabilities in both columns.
    EXPECT_EQ(assets.rows[27].cell(4), "25 060 000.00");
    EXPECT_EQ(assets.rows[27].cell(5), "25 060 000.00");
    EXPECT_TRUE(errors.empty());
}
