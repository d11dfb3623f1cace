// The accounting identities the statements must keep on any balanced books: actif = passif, one
// result in the income statement, the balance sheet and the equity statement, a cash flow that
// explains the change in cash, equity that is the balance sheet's; and, after a closing and the next
// year's sign-in, N - 1 columns that are the closed year's N columns and openings that balance.
// Generated years (the bench's generator, several seeds) and a hand-made pair of years with what the
// generator does not make.
#include "statements/statement_ops.h"

#include "schedule_identities.h"
#include "shown_amounts.h"
#include "store/amounts.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/locks.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "store/year_state.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "tools/closing_ops.h"
#include "year_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace fs = std::filesystem;
using namespace statements;
using statements_testing::at;
using testing_support::addLine;
using testing_support::addSubAccount;

namespace {

// One column of a grid, every row.
std::vector<std::string> column(const StatementView& v, int c, int first = 0, int last = -1) {
    std::vector<std::string> cells;
    for (int r = first; r <= (last < 0 ? int(v.rows.size()) - 1 : last); ++r)
        cells.push_back(v.rows[std::size_t(r)].cell(std::size_t(c)));
    return cells;
}

struct Statements {
    StatementView assets, liabilities, income, cash, equity;
};

Statements statementsOf(store::Db& db, const std::string& exercise, const std::string& end = "") {
    Workspace w;
    const Period p = periodOf(exercise, "01/01/" + exercise, end.empty() ? "31/12/" + exercise : end);
    return {computeBalanceSheetAssets(w, db, p), computeBalanceSheetLiabilities(w, db, p),
            computeIncomeStatement(w, db, p), computeCashFlow(w, db, p), computeEquityChanges(w, db, p)};
}

// The identities of one year's statements, in both years' columns; nothing left unclassified.
void expectSound(const Statements& s) {
    for (const StatementView* v : {&s.assets, &s.liabilities, &s.income, &s.cash, &s.equity})
        EXPECT_EQ(v->warning, "");
    const std::int64_t actif = at(s.assets, 27, 4), passif = at(s.liabilities, 23, 2);
    EXPECT_EQ(actif, passif) << "ACTIF = PASSIF";
    EXPECT_NE(actif, 0);
    EXPECT_EQ(at(s.assets, 27, 5), at(s.liabilities, 23, 3)) << "ACTIF = PASSIF in N - 1";
    const std::int64_t result = at(s.income, 29, 2);
    EXPECT_EQ(result, at(s.liabilities, 6, 2)) << "income statement = balance sheet";
    EXPECT_EQ(result, at(s.equity, 15, 6)) << "income statement = equity";
    EXPECT_EQ(result, at(s.cash, 29, 2)) << "income statement = the cash flow's reconciliation";
    for (int c : {2, 3}) {
        EXPECT_EQ(at(s.cash, 24, c), at(s.cash, 27, c)) << "A + B + C = closing - opening cash, column " << c;
        EXPECT_EQ(at(s.cash, 39, c), at(s.cash, 7, c)) << "the reconciliation ends on (A), column " << c;
    }
    EXPECT_EQ(at(s.equity, 16, 6), at(s.liabilities, 10, 2)) << "equity = TOTAL I";
    EXPECT_EQ(at(s.equity, 8, 6), at(s.liabilities, 10, 3)) << "opening equity = TOTAL I of N - 1";
    EXPECT_EQ(at(s.cash, 25, 2), at(s.assets, 25, 5) - at(s.liabilities, 21, 3)) << "opening cash";
}

// The next year's N - 1 columns are this year's N columns, cell for cell.
void expectPreviousYearIs(const Statements& next, const Statements& closed) {
    EXPECT_EQ(column(next.assets, 5), column(closed.assets, 4));
    EXPECT_EQ(column(next.liabilities, 3), column(closed.liabilities, 2));
    EXPECT_EQ(column(next.income, 3), column(closed.income, 2));
    EXPECT_EQ(column(next.cash, 3), column(closed.cash, 2));
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(column(next.equity, c, 0, 7), column(closed.equity, c, 8, 15)) << "equity column " << c;
    // And this year opens where the closed one ended.
    EXPECT_EQ(at(next.cash, 25, 2), at(closed.cash, 26, 2));
    EXPECT_EQ(column(next.equity, 6, 8, 8), column(closed.equity, 6, 16, 16));
}

void expectOpeningsBalance(store::Db& db) {
    EXPECT_EQ(db.scalar(store::kTables, "select sum(SoldeouvD) - sum(SoldeOuvC) from fpcd"), 0);
    EXPECT_EQ(db.scalar(store::kTables,
                        "select count(*) from fpcd where (numcpte like '6%' or numcpte like '7%') "
                        "and SoldeouvD + SoldeOuvC <> 0"),
              0);
}

class Books : public ::testing::Test {
  protected:
    void SetUp() override {
        db.setErrorReporter([this](const std::string& text) { errors.push_back(text); });
    }
    void TearDown() override { EXPECT_TRUE(errors.empty()) << errors.front(); }

    void open(const std::string& exercise) {
        db.closeAll();
        session = folder.openExercise(db, "1", exercise);
    }
    // The closing, on a day after the year's end.
    void close() {
        const int year = int(store::leadingInteger(session.exercise));
        testing_support::TodayIs after({year + 1, 1, 4});
        testing_support::ScriptedDialogs dialogs;
        dialogs.answerYesNoCancel(ui::Answer::Yes);
        testing_support::validateEveryFolio(db);
        ASSERT_TRUE(tools::closeExercise(
            db, dialogs, session, [](const std::string&) {}, [](int, int) {}));
    }
    // What the header and every printed page say of the open year's openings.
    std::string notice() { return store::provisionalOpeningsNotice(db); }

    testing_support::ProgramFolder folder;
    store::Db db;
    store::Session session;
    std::vector<std::string> errors;
};

} // namespace

// Years of the generator, a large chart's and the demo company's (a capital increase through 456, a
// disposal, a provision, impairments): their folios and openings balance; every identity holds, at
// the end of the year and on a day within it, and the schedules detail the balance sheet; the closed
// year shows the same statements; the next year's N - 1 is it.
TEST_F(Books, GeneratedYearsKeepEveryIdentityAcrossTheClosing) {
    const yeargen::Profile profiles[] = {
        {1, 2020, {2020, 12, 31}, 1500, 120},    {7, 2020, {2020, 12, 31}, 1500, 120},
        {2020, 2020, {2020, 12, 31}, 1500, 120}, yeargen::demoProfile(999, {2020, 12, 31}),
        yeargen::demoProfile(3, {2020, 12, 31}),
    };
    for (const yeargen::Profile& profile : profiles) {
        SCOPED_TRACE(std::to_string(profile.seed) + (profile.subAccounts ? " large" : " demo"));
        db.closeAll();
        fs::remove_all(folder.path() / "Dossier 1");
        std::string error;
        ASSERT_TRUE(yeargen::writeExercise(yeargen::generateYear(profile), folder.path() / "Data",
                                           folder.path() / "Dossier 1" / "2020", error))
            << error;
        open("2020");
        const Statements year = statementsOf(db, "2020");
        expectSound(year);
        EXPECT_GT(at(year.income, 0, 2), 0); // sales are positive
        statements_testing::expectSchedulesDetailTheBalanceSheet(
            db, periodOf("2020", "01/01/2020", "31/12/2020"));
        const Statements june = statementsOf(db, "2020", "30/06/2020");
        expectSound(june);
        EXPECT_NE(at(june.liabilities, 6, 2), at(year.liabilities, 6, 2));
        if (!profile.subAccounts) {
            // The demo's capital increase: subscribed through 456, paid in, in (C).
            EXPECT_EQ(at(year.cash, 17, 2), 200'000'000);
            EXPECT_EQ(at(year.equity, 14, 6), 200'000'000);
            Workspace w;
            const Period p = periodOf("2020", "01/01/2020", "31/12/2020");
            EXPECT_GT(at(computeProvisions(w, db, p), 9, 5), 0);
            EXPECT_GT(at(computeFixedAssetImpairments(w, db, p), 6, 5), 0);
            EXPECT_GT(at(computeCurrentAssetImpairments(w, db, p), 4, 6), 0);
            EXPECT_GT(at(computeFixedAssetEvolution(w, db, p), 20, 3), 0); // the disposal
        }
        // 2021 opened before 2020 is closed: its N - 1 is 2020 as it stands, and its openings too.
        {
            store::Db early;
            folder.openExercise(early, "1", "2021");
            expectOpeningsBalance(early);
            EXPECT_EQ(store::provisionalOpeningsNotice(early),
                      "Soldes d'ouverture provisoires (exercice 2020 non clôturé)");
            const Statements provisional = statementsOf(early, "2021");
            expectSound(provisional);
            expectPreviousYearIs(provisional, year);
        }

        close();
        const Statements closed = statementsOf(db, "2020");
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(column(closed.assets, c), column(year.assets, c));
        EXPECT_EQ(column(closed.liabilities, 2), column(year.liabilities, 2));
        EXPECT_EQ(column(closed.income, 2), column(year.income, 2));
        EXPECT_EQ(column(closed.cash, 2), column(year.cash, 2));
        EXPECT_EQ(column(closed.equity, 6), column(year.equity, 6));

        open("2021");
        expectOpeningsBalance(db);
        EXPECT_EQ(notice(), "");
        const Statements next = statementsOf(db, "2021");
        expectSound(next);
        expectPreviousYearIs(next, year);
    }
}

// Every account of the shipped chart (each as a sub-account of its own) with a random opening and a
// random movement of the year: nothing falls outside the statements, both sides balance, the three
// results agree, and every impairment (29x, 39x, 49x, 59x) is deducted in the balance sheet and shown in
// the schedules.
TEST(ShippedChart, EveryAccountHasItsPlace) {
    testing_support::ProgramFolder shipped(testing_support::ProgramFolder::Tables::Shipped);
    store::Db db;
    shipped.openExercise(db, "1", "2020");
    std::vector<std::string> numbers;
    ASSERT_TRUE(db.query(store::kTables, "select numcpte from fpcg order by numcpte"));
    while (db.next(store::kTables)) {
        std::string n = db.text(store::kTables, 0);
        n.resize(6, '0');
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    ASSERT_GT(numbers.size(), 700u);
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto amount = [&] { return std::int64_t(random() % 10'000'000) - 5'000'000; };
        ASSERT_TRUE(db.update(store::kEntries, "delete from fimp"));
        ASSERT_TRUE(db.update(store::kTables, "delete from fpcd"));
        db.update(store::kTables, "begin");
        db.update(store::kEntries, "begin");
        std::int64_t opened = 0, moved = 0, impairments = 0, currentImpairments = 0;
        int ligne = 0;
        for (const std::string& n : numbers) {
            // Classes 6 and 7 open at zero: a closing left nothing in them.
            const std::int64_t opening = n[0] == '6' || n[0] == '7' ? 0 : amount(), movement = amount();
            opened += opening;
            moved += movement;
            testing_support::addSubAccount(db, n, "Compte", std::max<std::int64_t>(opening, 0),
                                           std::max<std::int64_t>(-opening, 0));
            addLine(db, 1, "30/06/2020", "OD", "1", ++ligne, n, "Mouvement",
                    std::max<std::int64_t>(movement, 0), std::max<std::int64_t>(-movement, 0));
            if (n.starts_with("29"))
                impairments += opening + movement;
            else if (n[1] == '9' && n[0] >= '3' && n[0] <= '5')
                currentImpairments += opening + movement;
        }
        // Both balanced on the last account of the chart's class 1.
        testing_support::addSubAccount(db, "189999", "Equilibre", std::max<std::int64_t>(-opened, 0),
                                       std::max<std::int64_t>(opened, 0));
        addLine(db, 1, "30/06/2020", "OD", "1", ++ligne, "189999", "Equilibre",
                std::max<std::int64_t>(-moved, 0), std::max<std::int64_t>(moved, 0));
        db.update(store::kTables, "commit");
        db.update(store::kEntries, "commit");

        const Statements s = statementsOf(db, "2020");
        for (const StatementView* v : {&s.assets, &s.liabilities, &s.income, &s.equity})
            EXPECT_EQ(v->warning, "");
        EXPECT_EQ(at(s.assets, 27, 4), at(s.liabilities, 23, 2)) << "ACTIF = PASSIF";
        EXPECT_EQ(at(s.assets, 27, 5), at(s.liabilities, 23, 3)) << "ACTIF = PASSIF of the openings";
        EXPECT_EQ(at(s.income, 29, 2), at(s.liabilities, 6, 2));
        EXPECT_EQ(at(s.income, 29, 2), at(s.equity, 15, 6));
        EXPECT_EQ(at(s.income, 29, 2), at(s.cash, 29, 2));
        EXPECT_EQ(at(s.equity, 16, 6), at(s.liabilities, 10, 2)) << "equity = TOTAL I";
        EXPECT_EQ(at(s.cash, 24, 2), at(s.cash, 27, 2)) << "A + B + C = change in cash";
        EXPECT_EQ(at(s.cash, 39, 2), at(s.cash, 7, 2)) << "the reconciliation ends on (A)";
        Workspace w;
        const Period p = periodOf("2020", "01/01/2020", "31/12/2020");
        EXPECT_EQ(at(computeFixedAssetImpairments(w, db, p), 6, 5), -impairments);
        EXPECT_EQ(at(computeCurrentAssetImpairments(w, db, p), 4, 6), -currentImpairments);
    }
}

// What the generator does not make, on two years: mixed cash and non-cash folios, a client in credit,
// a supplier in debit, VAT settled, share premium and capital paid in cash, reserves turned into
// capital, an asset bought on 404 and paid later, a disposal through 462/752, an overdraft and 519,
// a transfer in transit on 31/12; then a dividend 12 -> 457 -> bank and a loss in the next year,
// which was opened before the first one was closed.
TEST_F(Books, HandMadeYearsKeepEveryIdentity) {
    open("2020");
    constexpr long long DA = 100;
    const struct {
        const char* number;
        long long debit, credit;
    } accounts[] = {
        {"101000", 0, 1'000'000}, {"103000", 0, 0},       {"106000", 0, 100'000}, {"213000", 400'000, 0},
        {"218200", 0, 0},         {"281300", 0, 100'000}, {"401001", 0, 0},       {"401002", 0, 0},
        {"404000", 0, 0},         {"411001", 0, 0},       {"411002", 0, 0},       {"445600", 0, 0},
        {"445700", 0, 0},         {"457000", 0, 0},       {"462000", 0, 0},       {"512001", 800'000, 0},
        {"512002", 0, 0},         {"519000", 0, 0},       {"531000", 0, 0},       {"581000", 0, 0},
        {"601000", 0, 0},         {"652000", 0, 0},       {"661000", 0, 0},       {"701000", 0, 0},
        {"752000", 0, 0},
    };
    for (const auto& a : accounts)
        addSubAccount(db, a.number, "Compte", a.debit * DA, a.credit * DA);
    struct Line {
        int folio;
        const char* date;
        const char* account;
        long long debit, credit;
    };
    auto post = [&](const std::vector<Line>& lines) {
        int ligne = 0;
        for (const Line& l : lines)
            addLine(db, l.folio, l.date, "OD", std::to_string(l.folio), ++ligne, l.account, "Opération",
                    l.debit * DA, l.credit * DA);
    };
    post({
        // A sale half paid at once, half on credit.
        {1, "10/01/2020", "512001", 119'000, 0},
        {1, "10/01/2020", "411001", 119'000, 0},
        {1, "10/01/2020", "701000", 0, 200'000},
        {1, "10/01/2020", "445700", 0, 38'000},
        // A client pays what it does not owe; a supplier is paid in advance.
        {2, "12/01/2020", "512001", 50'000, 0},
        {2, "12/01/2020", "411002", 0, 50'000},
        {3, "13/01/2020", "401001", 30'000, 0},
        {3, "13/01/2020", "512001", 0, 30'000},
        // A purchase on credit; the VAT settled, the rest paid.
        {4, "20/01/2020", "601000", 100'000, 0},
        {4, "20/01/2020", "445600", 19'000, 0},
        {4, "20/01/2020", "401002", 0, 119'000},
        {5, "20/02/2020", "445700", 38'000, 0},
        {5, "20/02/2020", "445600", 0, 19'000},
        {5, "20/02/2020", "512001", 0, 19'000},
        // Capital and share premium paid in; reserves turned into capital.
        {6, "01/03/2020", "512001", 300'000, 0},
        {6, "01/03/2020", "101000", 0, 200'000},
        {6, "01/03/2020", "103000", 0, 100'000},
        {7, "02/03/2020", "106000", 50'000, 0},
        {7, "02/03/2020", "101000", 0, 50'000},
        // A vehicle bought on 404, paid later.
        {8, "10/04/2020", "218200", 250'000, 0},
        {8, "10/04/2020", "404000", 0, 250'000},
        {9, "10/05/2020", "404000", 250'000, 0},
        {9, "10/05/2020", "512001", 0, 250'000},
        // The building sold: out at its net value, the price through 462, then cashed.
        {10, "01/06/2020", "281300", 100'000, 0},
        {10, "01/06/2020", "652000", 300'000, 0},
        {10, "01/06/2020", "213000", 0, 400'000},
        {10, "01/06/2020", "462000", 350'000, 0},
        {10, "01/06/2020", "752000", 0, 350'000},
        {11, "20/06/2020", "512001", 350'000, 0},
        {11, "20/06/2020", "462000", 0, 350'000},
        // The second bank overdrawn; short-term credit, partly repaid with its interest.
        {12, "01/07/2020", "601000", 80'000, 0},
        {12, "01/07/2020", "512002", 0, 80'000},
        {13, "02/07/2020", "512001", 100'000, 0},
        {13, "02/07/2020", "519000", 0, 100'000},
        {14, "02/10/2020", "519000", 40'000, 0},
        {14, "02/10/2020", "661000", 2'000, 0},
        {14, "02/10/2020", "512001", 0, 42'000},
        // Cash on its way from the bank to the cash box at the year's end.
        {15, "31/12/2020", "581000", 70'000, 0},
        {15, "31/12/2020", "512001", 0, 70'000},
    });
    // 2021 is opened before 2020 is closed: provisional openings, and its own first entries.
    {
        store::Db next;
        std::string error, information;
        const store::Session s = folder.session("1", "2021");
        ASSERT_TRUE(store::prepareExerciseFolder(s, error, &information)) << error;
        EXPECT_EQ(information,
                  "L'exercice 2020 n'est pas clôturé : les soldes d'ouverture de 2021 sont provisoires.");
        ASSERT_TRUE(store::openExerciseDatabases(next, s, error)) << error;
        expectOpeningsBalance(next);
    }

    const Statements y2020 = statementsOf(db, "2020");
    expectSound(y2020);
    const auto& a = y2020.assets;
    const auto& l = y2020.liabilities;
    const auto& c = y2020.cash;
    EXPECT_EQ(at(l, 6, 2), 68'000 * DA); // 550 000.00 of products, 482 000.00 of charges
    EXPECT_EQ(at(l, 1, 2), 1'250'000 * DA);
    EXPECT_EQ(at(l, 3, 2), 150'000 * DA);  // premium 100 000.00 and reserves 50 000.00
    EXPECT_EQ(at(l, 20, 2), 50'000 * DA);  // the client in credit
    EXPECT_EQ(at(l, 18, 2), 119'000 * DA); // the supplier owed
    EXPECT_EQ(at(l, 21, 2), 140'000 * DA); // the overdraft and 519
    EXPECT_EQ(at(a, 20, 4), 30'000 * DA);  // the supplier in debit
    EXPECT_EQ(at(a, 19, 4), 119'000 * DA);
    EXPECT_EQ(at(a, 25, 4), 1'378'000 * DA); // bank 1 308 000.00 and the transfer in transit
    EXPECT_EQ(at(a, 21, 4), 0);              // the VAT settled
    // Each line of a folio that moves cash, at its own amount, the VAT with the line it is paid
    // with: the sale's 238 000.00 including its tax less its 119 000.00 on credit, and the client's
    // payment.
    EXPECT_EQ(at(c, 1, 2), 169'000 * DA);
    // Advance to the supplier, the VAT settled (38 000.00 less 19 000.00), purchase paid by bank 2.
    EXPECT_EQ(at(c, 2, 2), -129'000 * DA);
    EXPECT_EQ(at(c, 3, 2), -2'000 * DA);
    EXPECT_EQ(at(c, 7, 2), 38'000 * DA);
    EXPECT_EQ(at(c, 9, 2), -250'000 * DA); // the vehicle, paid to 404
    EXPECT_EQ(at(c, 10, 2), 350'000 * DA); // the building's price, through 462
    EXPECT_EQ(at(c, 17, 2), 300'000 * DA); // capital and premium paid in; not the reserves
    EXPECT_EQ(at(c, 19, 2), 0);            // 519 is cash: its credit moved none
    EXPECT_EQ(at(c, 20, 2), 0);
    EXPECT_EQ(at(c, 25, 2), 800'000 * DA);
    EXPECT_EQ(at(c, 26, 2), 1'238'000 * DA); // overdrafts less, the 581 transfer still cash
    // The building sold at a gain of 50 000.00 (350 000.00 for a net value of 300 000.00).
    EXPECT_EQ(at(c, 36, 2), -50'000 * DA);
    EXPECT_EQ(at(y2020.equity, 14, 1), 250'000 * DA);
    EXPECT_EQ(at(y2020.equity, 14, 2), 100'000 * DA);
    EXPECT_EQ(at(y2020.equity, 14, 5), -50'000 * DA); // the reserves that became capital

    close();

    open("2021");
    expectOpeningsBalance(db);
    EXPECT_EQ(db.scalar(store::kTables, "select SoldeOuvC from fpcd where numcpte='120000'"), 68'000 * DA);
    post({
        {1, "02/01/2021", "531000", 70'000, 0},
        {1, "02/01/2021", "581000", 0, 70'000},
        {2, "15/03/2021", "120000", 68'000, 0},
        {2, "15/03/2021", "106000", 0, 18'000},
        {2, "15/03/2021", "457000", 0, 50'000},
        {3, "15/04/2021", "457000", 50'000, 0},
        {3, "15/04/2021", "512001", 0, 50'000},
        {4, "15/05/2021", "601000", 200'000, 0},
        {4, "15/05/2021", "512001", 0, 200'000},
    });
    const Statements y2021 = statementsOf(db, "2021");
    expectSound(y2021);
    expectPreviousYearIs(y2021, y2020);
    EXPECT_EQ(at(y2021.liabilities, 6, 2), -200'000 * DA); // a loss
    EXPECT_EQ(at(y2021.liabilities, 7, 2), 0);             // last year's profit appropriated
    EXPECT_EQ(at(y2021.equity, 13, 5), -50'000 * DA);      // dividends
    EXPECT_EQ(at(y2021.equity, 14, 5), 0);                 // the rest went to the reserves
    EXPECT_EQ(at(y2021.cash, 18, 2), -50'000 * DA);
    EXPECT_EQ(at(y2021.cash, 24, 2), -250'000 * DA); // the transfer in transit moves no row

    close();
    open("2022");
    expectOpeningsBalance(db);
    EXPECT_EQ(db.scalar(store::kTables, "select SoldeouvD from fpcd where numcpte='129000'"), 200'000 * DA);
    expectPreviousYearIs(statementsOf(db, "2022"), y2021);
}

// 2021 is opened early, validates a folio and closes a period; 2020 then changes and is closed. While
// 2020 is open, 2021 follows it at each sign-in, its N - 1 is 2020 as it stands and both say their
// openings are provisional; after the closing, its openings are 2020's closing balances, its N - 1 is
// 2020's N as saved, and the notice is gone. 2021's lines, validation and closed period stay.
TEST_F(Books, NextYearOpenedEarlyFollowsItsYearUntilTheClosing) {
    yeargen::Profile profile{11, 2020, {2020, 11, 30}, 600, 0};
    std::string error;
    ASSERT_TRUE(yeargen::writeExercise(yeargen::generateYear(profile), folder.path() / "Data",
                                       folder.path() / "Dossier 1" / "2020", error))
        << error;
    open("2021");
    EXPECT_EQ(notice(), "Soldes d'ouverture provisoires (exercice 2020 non clôturé)");
    // Recorded as the entries window records them, with their trail record.
    ASSERT_TRUE(db.update(store::kEntries, "begin"));
    addLine(db, 1, "10/01/2021", "OD", "1", 1, "512001", "Apport", 1'000, 0);
    addLine(db, 1, "10/01/2021", "OD", "1", 2, "101000", "Apport", 0, 1'000);
    ASSERT_TRUE(store::appendTrail(
        db, store::trail_op::kLineAdded, "",
        store::joinItems(store::queryLineItems(
            db, store::kEntries, std::string("select ") + store::kLineColumns + " from fimp"))));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    testing_support::validateEveryFolio(db);
    ASSERT_TRUE(db.update(store::kEntries, "begin"));
    ASSERT_TRUE(store::recordLockDate(db, {}, "31/01/2021"));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));

    open("2020");
    addLine(db, 9001, "15/12/2020", "VTE", "9001", 1, "512001", "Vente de décembre", 250'000, 0);
    addLine(db, 9001, "15/12/2020", "VTE", "9001", 2, "701000", "Vente de décembre", 0, 250'000);
    const Statements changed = statementsOf(db, "2020");
    expectSound(changed);

    open("2021");
    EXPECT_NE(store::followPreviousYear(db, session), "");
    expectOpeningsBalance(db);
    EXPECT_EQ(notice(), "Soldes d'ouverture provisoires (exercice 2020 non clôturé)");
    expectPreviousYearIs(statementsOf(db, "2021"), changed);
    EXPECT_EQ(store::followPreviousYear(db, session), ""); // nothing more to follow

    open("2020");
    close();
    EXPECT_EQ(column(statementsOf(db, "2020").liabilities, 2), column(changed.liabilities, 2));

    open("2021");
    EXPECT_EQ(store::followPreviousYear(db, session), ""); // the closing wrote them already
    EXPECT_EQ(notice(), "");
    expectOpeningsBalance(db);
    const Statements next = statementsOf(db, "2021");
    expectPreviousYearIs(next, changed);
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fimp"), 2);
    EXPECT_EQ(store::lockDate(db)->date, "31/01/2021");
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}
