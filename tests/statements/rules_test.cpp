// Where one sub-account lands in each statement: every cell its figures reach, and no other; and
// the accounts a statement names because no row takes them.
#include "statements/statement_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace statements;

namespace {

struct Account {
    const char* numcpte;
    std::int64_t debit = 0, credit = 0;               // the period's entry lines
    std::int64_t openingDebit = 0, openingCredit = 0; // brought forward
    std::int64_t cashDebit = 0, cashCredit = 0;       // the period's lines in folios that move cash
};

using Cells = std::map<std::pair<int, int>, std::int64_t>; // (row, table) -> centimes

struct Case {
    const char* what;
    const Statement& (*statement)();
    Account account;
    Cells expected;
};

AccountRecord recordOf(const Account& a) {
    return {a.numcpte, a.openingDebit, a.openingCredit, 0, a.debit, a.credit, a.cashDebit, a.cashCredit, ""};
}

Cells cellsOf(const Statement& statement, const Account& a,
              std::vector<std::string>* unclassified = nullptr) {
    LineTotals totals{};
    applyRules(statement, recordOf(a), totals, unclassified);
    Cells cells;
    for (int t = 0; t < kValueTables; ++t)
        for (int r = 0; r < kTableRows; ++r)
            if (totals[std::size_t(t)][std::size_t(r)] != 0)
                cells[{r, t}] = totals[std::size_t(t)][std::size_t(r)];
    return cells;
}

const auto sheet = balanceSheetAssets; // both sides share one table of rules
const auto income = incomeStatement;
const auto cash = cashFlowStatement;
const auto equity = equityChangesStatement;
const auto evolution = fixedAssetEvolution;
const auto depreciation = depreciationSchedule;

// Balance sheet tables.
constexpr int G = 0; // assets, BRUT
constexpr int A = 1; // assets, AMORT. PROV. (deducted, positive)
constexpr int L = 2; // equity and liabilities

// clang-format off
const Case kCases[] = {
    // Balance sheet: each account once, by its balance at the closing date, in its reader's sign.
    {"goodwill only in row 1",              sheet, {"207000", 1000}, {{{1, G}, 1000}}},
    {"goodwill depreciation deducted",      sheet, {"280700", 0, 300}, {{{1, A}, 300}}},
    {"other intangibles",                   sheet, {"201000", 1000}, {{{2, G}, 1000}}},
    {"intangibles depreciation",            sheet, {"280100", 0, 300}, {{{2, A}, 300}}},
    {"building brought forward",            sheet, {"213000", 0, 0, 100000}, {{{3, G}, 100000}}},
    {"its depreciation, opening + year",    sheet, {"281300", 0, 200, 0, 1000}, {{{3, A}, 1200}}},
    {"impairment of tangibles",             sheet, {"291000", 0, 50}, {{{3, A}, 50}}},
    {"in progress",                         sheet, {"232000", 900}, {{{4, G}, 900}}},
    {"229 is a non-current debt",           sheet, {"229000", 0, 700}, {{{14, L}, 700}}},
    {"269 is another debt",                 sheet, {"269000", 0, 700}, {{{20, L}, 700}}},
    {"279 is another debt",                 sheet, {"279000", 0, 700}, {{{20, L}, 700}}},
    {"265 in row 6",                        sheet, {"265000", 1000}, {{{6, G}, 1000}}},
    {"other participations in row 7",       sheet, {"261000", 1000}, {{{7, G}, 1000}}},
    {"296 deducted from row 7",             sheet, {"296000", 0, 100}, {{{7, A}, 100}}},
    {"272 in row 8",                        sheet, {"272000", 1000}, {{{8, G}, 1000}}},
    {"275 in row 9",                        sheet, {"275000", 1000}, {{{9, G}, 1000}}},
    {"297 deducted from row 9",             sheet, {"297000", 0, 100}, {{{9, A}, 100}}},
    {"133 in row 9",                        sheet, {"133000", 400}, {{{9, G}, 400}}},
    {"300000 is in stocks",                 sheet, {"300000", 1000}, {{{12, G}, 1000}}},
    {"381000 is in stocks",                 sheet, {"381000", 1000}, {{{12, G}, 1000}}},
    {"stock provision",                     sheet, {"390000", 0, 200}, {{{12, A}, 200}}},
    {"supplier in credit",                  sheet, {"401000", 100, 500}, {{{18, L}, 400}}},
    {"supplier in debit",                   sheet, {"401000", 500, 100}, {{{15, G}, 400}}},
    {"advance to a supplier",               sheet, {"409000", 500}, {{{15, G}, 500}}},
    {"customer by its balance",             sheet, {"411000", 50000, 20000}, {{{14, G}, 30000}}},
    {"customer in credit",                  sheet, {"411000", 20000, 50000}, {{{20, L}, 30000}}},
    {"419 in credit",                       sheet, {"419000", 0, 500}, {{{20, L}, 500}}},
    {"customer impairment",                 sheet, {"491000", 0, 500}, {{{14, A}, 500}}},
    {"deductible VAT",                      sheet, {"445600", 400, 100}, {{{16, G}, 300}}},
    {"collected VAT",                       sheet, {"445700", 100, 400}, {{{19, L}, 300}}},
    {"442 in credit",                       sheet, {"442000", 0, 400}, {{{19, L}, 400}}},
    {"staff in credit",                     sheet, {"421000", 20000, 50000}, {{{20, L}, 30000}}},
    {"staff in debit",                      sheet, {"421000", 50000, 20000}, {{{15, G}, 30000}}},
    {"443 in debit",                        sheet, {"443000", 500}, {{{15, G}, 500}}},
    {"446 in credit",                       sheet, {"446000", 0, 500}, {{{20, L}, 500}}},
    {"462 in debit",                        sheet, {"462000", 500}, {{{15, G}, 500}}},
    {"138 in debit",                        sheet, {"138000", 500}, {{{15, G}, 500}}},
    {"18 in credit",                        sheet, {"181000", 0, 500}, {{{20, L}, 500}}},
    {"486 in debit",                        sheet, {"486000", 500}, {{{17, G}, 500}}},
    {"487 in credit",                       sheet, {"487000", 0, 500}, {{{20, L}, 500}}},
    {"495 deducted from row 15",            sheet, {"495000", 0, 500}, {{{15, A}, 500}}},
    {"placements",                          sheet, {"500000", 500}, {{{19, G}, 500}}},
    {"52 with the placements",              sheet, {"520000", 500}, {{{19, G}, 500}}},
    {"509 is a debt",                       sheet, {"509000", 0, 500}, {{{20, L}, 500}}},
    {"59 deducted from placements",         sheet, {"590000", 0, 50}, {{{19, A}, 50}}},
    {"bank in debit: its balance",          sheet, {"512000", 50000, 20000, 1000}, {{{20, G}, 31000}}},
    {"bank overdrawn",                      sheet, {"512000", 20000, 50000}, {{{21, L}, 30000}}},
    {"519 in credit",                       sheet, {"519100", 20000, 50000}, {{{21, L}, 30000}}},
    {"519 in debit stays a liability",      sheet, {"519100", 50000, 20000}, {{{21, L}, -30000}}},
    {"cash box",                            sheet, {"530000", 500}, {{{20, G}, 500}}},
    {"transfer in transit",                 sheet, {"581000", 500}, {{{20, G}, 500}}},
    {"capital raised in the year",          sheet, {"101000", 0, 100000000}, {{{1, L}, 100000000}}},
    {"capital brought forward",             sheet, {"101000", 0, 1000, 0, 500}, {{{1, L}, 1500}}},
    {"108 with the capital",                sheet, {"108000", 0, 100}, {{{1, L}, 100}}},
    {"uncalled capital is negative",        sheet, {"109000", 400}, {{{2, L}, -400}}},
    {"share premium",                       sheet, {"103000", 0, 700}, {{{3, L}, 700}}},
    {"reserves",                            sheet, {"106000", 0, 700}, {{{3, L}, 700}}},
    {"revaluation",                         sheet, {"105000", 0, 700}, {{{4, L}, 700}}},
    {"equity method difference",            sheet, {"107000", 0, 700}, {{{5, L}, 700}}},
    {"retained earnings",                   sheet, {"110000", 0, 700}, {{{7, L}, 700}}},
    {"last year's profit",                  sheet, {"120000", 0, 0, 0, 700}, {{{7, L}, 700}}},
    {"last year's loss",                    sheet, {"129000", 0, 0, 700}, {{{7, L}, -700}}},
    {"loan",                                sheet, {"164000", 100, 400, 0, 900}, {{{12, L}, 1200}}},
    {"17 with the loans",                   sheet, {"171000", 0, 400}, {{{12, L}, 400}}},
    {"134 deferred taxes",                  sheet, {"134000", 0, 700}, {{{13, L}, 700}}},
    {"155 deferred taxes, not provisions",  sheet, {"155000", 0, 700}, {{{13, L}, 700}}},
    {"151 provisions",                      sheet, {"151000", 0, 700}, {{{15, L}, 700}}},
    {"131 with the provisions",             sheet, {"131000", 0, 700}, {{{15, L}, 700}}},
    {"sales: the year's result",            sheet, {"701000", 0, 1000}, {{{6, L}, 1000}}},
    {"charges lower the result",            sheet, {"601000", 600}, {{{6, L}, -600}}},
    {"old-style opening of 7: carried",     sheet, {"701000", 0, 1000, 0, 500}, {{{6, L}, 1000}, {{7, L}, 500}}},

    // Income statement: the period's lines, products positive and charges negative.
    {"sales, not their opening",            income, {"701000", 0, 1000000, 0, 500}, {{{0, 0}, 1000000}}},
    {"72 in row 1",                         income, {"720000", 100}, {{{1, 0}, -100}}},
    {"73 in row 2",                         income, {"730000", 0, 100}, {{{2, 0}, 100}}},
    {"subsidies",                           income, {"740000", 0, 100}, {{{3, 0}, 100}}},
    {"purchases",                           income, {"601000", 600000}, {{{5, 0}, -600000}}},
    {"611 in row 6",                        income, {"611000", 100}, {{{6, 0}, -100}}},
    {"621 in row 6",                        income, {"621000", 100}, {{{6, 0}, -100}}},
    {"631 in row 9",                        income, {"631000", 100}, {{{9, 0}, -100}}},
    {"641 in row 10",                       income, {"641000", 100}, {{{10, 0}, -100}}},
    {"751 in row 12",                       income, {"751000", 0, 100}, {{{12, 0}, 100}}},
    {"652 in row 13",                       income, {"652000", 100}, {{{13, 0}, -100}}},
    {"681 in row 14",                       income, {"681000", 100}, {{{14, 0}, -100}}},
    {"781 in row 15",                       income, {"781000", 0, 100}, {{{15, 0}, 100}}},
    {"761 in row 17",                       income, {"761000", 0, 100}, {{{17, 0}, 100}}},
    {"661 in row 18",                       income, {"661000", 100}, {{{18, 0}, -100}}},
    {"695 in row 21",                       income, {"695000", 100}, {{{21, 0}, -100}}},
    {"698 in row 21",                       income, {"698000", 100}, {{{21, 0}, -100}}},
    {"692 in row 22",                       income, {"692000", 100}, {{{22, 0}, -100}}},
    {"693 in row 22",                       income, {"693000", 100}, {{{22, 0}, -100}}},
    {"771 in row 26",                       income, {"771000", 0, 100}, {{{26, 0}, 100}}},
    {"671 in row 27",                       income, {"671000", 100}, {{{27, 0}, -100}}},
    {"other 69: with the taxes",            income, {"691000", 100}, {{{21, 0}, -100}}},
    {"other 6: other charges",              income, {"690000", 100}, {{{21, 0}, -100}}},
    {"71: other products",                  income, {"710000", 0, 100}, {{{12, 0}, 100}}},
    {"79: other products",                  income, {"790000", 0, 100}, {{{12, 0}, 100}}},
    {"customers are not in it",             income, {"411000", 100}, {}},

    // Cash flow: the lines of the folios that move cash, in cash sign, debits and credits apart.
    {"customer pays, is refunded",          cash, {"411000", 0, 0, 0, 0, 200, 1000}, {{{1, 0}, 800}}},
    {"cash sale",                           cash, {"701000", 0, 0, 0, 0, 0, 500}, {{{1, 0}, 500}}},
    {"subsidy received",                    cash, {"740000", 0, 0, 0, 0, 0, 500}, {{{1, 0}, 500}}},
    {"invoice on credit is not cash",       cash, {"411000", 900, 0}, {}},
    {"interest paid",                       cash, {"661000", 0, 0, 0, 0, 100}, {{{3, 0}, -100}}},
    {"bank charges with the interest",      cash, {"627000", 0, 0, 0, 0, 100}, {{{3, 0}, -100}}},
    {"supplier paid",                       cash, {"401000", 0, 0, 0, 0, 300}, {{{2, 0}, -300}}},
    {"staff paid",                          cash, {"421000", 0, 0, 0, 0, 300}, {{{2, 0}, -300}}},
    {"social charges paid",                 cash, {"431000", 0, 0, 0, 0, 300}, {{{2, 0}, -300}}},
    {"purchase paid at once",               cash, {"601000", 0, 0, 0, 0, 300}, {{{2, 0}, -300}}},
    {"other charges",                       cash, {"651000", 0, 0, 0, 0, 300}, {{{2, 0}, -300}}},
    {"tax on the result",                   cash, {"444000", 0, 0, 0, 0, 100}, {{{4, 0}, -100}}},
    {"695 paid at once",                    cash, {"695000", 0, 0, 0, 0, 100}, {{{4, 0}, -100}}},
    {"asset supplier paid",                 cash, {"404000", 0, 0, 0, 0, 300, 50}, {{{8, 0}, -300}, {{5, 0}, 50}}},
    {"asset bought, part sold",             cash, {"213000", 0, 0, 0, 0, 5000, 1000}, {{{8, 0}, -5000}, {{9, 0}, 1000}}},
    {"disposal receivable cashed",          cash, {"462000", 0, 0, 0, 0, 0, 800}, {{{9, 0}, 800}}},
    {"disposal price paid at once",         cash, {"752000", 0, 0, 0, 0, 0, 800}, {{{9, 0}, 800}}},
    {"depreciation either side",            cash, {"281300", 0, 0, 0, 0, 100, 40}, {{{9, 0}, -60}}},
    {"financial asset bought and sold",     cash, {"261000", 0, 0, 0, 0, 700, 200}, {{{10, 0}, -700}, {{11, 0}, 200}}},
    {"loan granted",                        cash, {"274000", 0, 0, 0, 0, 700}, {{{10, 0}, -700}}},
    {"464 bought",                          cash, {"464000", 0, 0, 0, 0, 700}, {{{10, 0}, -700}}},
    {"465 sold",                            cash, {"465000", 0, 0, 0, 0, 0, 700}, {{{11, 0}, 700}}},
    {"767 gain on sale",                    cash, {"767000", 0, 0, 0, 0, 0, 70}, {{{11, 0}, 70}}},
    {"interest received",                   cash, {"762000", 0, 0, 0, 0, 0, 70}, {{{12, 0}, 70}}},
    {"dividends received",                  cash, {"761000", 0, 0, 0, 0, 0, 70}, {{{13, 0}, 70}}},
    {"capital paid in",                     cash, {"101000", 0, 0, 0, 0, 0, 900}, {{{16, 0}, 900}}},
    {"premium paid in",                     cash, {"103000", 0, 0, 0, 0, 0, 100}, {{{16, 0}, 100}}},
    {"dividends paid",                      cash, {"457000", 0, 0, 0, 0, 600}, {{{17, 0}, -600}}},
    {"result paid out at once",             cash, {"120000", 0, 0, 0, 0, 600}, {{{17, 0}, -600}}},
    {"loan received and repaid",            cash, {"164000", 0, 0, 0, 0, 200, 900}, {{{18, 0}, 900}, {{19, 0}, -200}}},
    {"17 received",                         cash, {"171000", 0, 0, 0, 0, 0, 900}, {{{18, 0}, 900}}},
    {"VAT settled: other flows",            cash, {"445700", 0, 0, 0, 0, 300}, {{{5, 0}, -300}}},
    {"placements: other flows",             cash, {"500000", 0, 0, 0, 0, 300}, {{{5, 0}, -300}}},
    {"bank: opening and closing cash",      cash, {"512000", 500, 200, 1000, 0, 500, 200}, {{{23, 0}, 1000}, {{24, 0}, 1300}}},
    {"overdraft: negative cash",            cash, {"519000", 0, 300, 0, 100, 0, 300}, {{{23, 0}, -100}, {{24, 0}, -400}}},
    {"transfer in transit is cash",         cash, {"581000", 300, 0, 0, 0, 300}, {{{24, 0}, 300}}},

    // Changes in equity: tables Capital, Premium, Valuation, Revaluation, Result and reserves;
    // balances credit-positive; year N in rows 8 to 16.
    {"capital",                             equity, {"101000", 0, 500, 0, 1000}, {{{8, 0}, 1000}, {{14, 0}, 500}, {{16, 0}, 1500}}},
    {"share premium",                       equity, {"103000", 0, 200}, {{{14, 1}, 200}, {{16, 1}, 200}}},
    {"valuation difference",                equity, {"104000", 0, 200}, {{{12, 2}, 200}, {{16, 2}, 200}}},
    {"revaluation",                         equity, {"105000", 0, 200}, {{{11, 3}, 200}, {{16, 3}, 200}}},
    {"last result appropriated",            equity, {"120000", 800, 0, 0, 800}, {{{8, 4}, 800}, {{14, 4}, -800}}},
    {"dividends declared and paid",         equity, {"457000", 600, 600}, {{{13, 4}, -600}, {{14, 4}, 600}}},
    {"reserves",                            equity, {"106000", 0, 500, 0, 100}, {{{8, 4}, 100}, {{14, 4}, 500}, {{16, 4}, 600}}},
    {"the year's result",                   equity, {"701000", 0, 1000, 0, 50}, {{{8, 4}, 50}, {{15, 4}, 1000}, {{16, 4}, 1050}}},
    {"a loan is not equity",                equity, {"164000", 0, 500}, {}},

    // Evolution: opening gross, increases, decreases, closing gross.
    {"goodwill on its own line",            evolution, {"207000", 200, 100, 1000}, {{{0, 0}, 1000}, {{0, 1}, 200}, {{0, 2}, 100}, {{0, 3}, 1100}}},
    {"software",                            evolution, {"204000", 10}, {{{2, 1}, 10}, {{2, 3}, 10}}},
    {"2051 is software",                    evolution, {"205100", 10}, {{{2, 1}, 10}, {{2, 3}, 10}}},
    {"2052 is another intangible",          evolution, {"205200", 10}, {{{3, 1}, 10}, {{3, 3}, 10}}},
    {"land",                                evolution, {"211000", 10}, {{{5, 1}, 10}, {{5, 3}, 10}}},
    {"buildings",                           evolution, {"213000", 10}, {{{6, 1}, 10}, {{6, 3}, 10}}},
    {"machines",                            evolution, {"215000", 10}, {{{7, 1}, 10}, {{7, 3}, 10}}},
    {"vehicles",                            evolution, {"218200", 10}, {{{8, 1}, 10}, {{8, 3}, 10}}},
    {"other tangibles",                     evolution, {"218100", 10}, {{{9, 1}, 10}, {{9, 3}, 10}}},
    {"22 with the other tangibles",         evolution, {"222000", 10}, {{{9, 1}, 10}, {{9, 3}, 10}}},
    {"229 is not a fixed asset",            evolution, {"229000", 10}, {}},
    {"231 has no line",                     evolution, {"231000", 10}, {}},
    {"tangibles in progress",               evolution, {"232000", 10}, {{{11, 1}, 10}, {{11, 3}, 10}}},
    {"subsidiaries",                        evolution, {"261000", 10}, {{{15, 1}, 10}, {{15, 3}, 10}}},
    {"269 has no line",                     evolution, {"269000", 10}, {}},
    {"other participations",                evolution, {"262000", 10}, {{{17, 1}, 10}, {{17, 3}, 10}}},
    {"loans",                               evolution, {"275000", 10}, {{{19, 1}, 10}, {{19, 3}, 10}}},

    // Depreciation: positive amounts; opening, augmentations, diminutions, closing.
    {"buildings",                           depreciation, {"281300", 100, 300, 0, 1000}, {{{5, 0}, 1000}, {{5, 1}, 300}, {{5, 2}, 100}, {{5, 3}, 1200}}},
    {"software",                            depreciation, {"280400", 0, 10}, {{{1, 1}, 10}, {{1, 3}, 10}}},
    {"28051 is software",                   depreciation, {"280510", 0, 10}, {{{1, 1}, 10}, {{1, 3}, 10}}},
    {"goodwill has no line",                depreciation, {"280700", 0, 10}, {}},
    {"other intangibles",                   depreciation, {"280300", 0, 10}, {{{2, 1}, 10}, {{2, 3}, 10}}},
    {"land",                                depreciation, {"281200", 0, 10}, {{{4, 1}, 10}, {{4, 3}, 10}}},
    {"vehicles",                            depreciation, {"281820", 0, 10}, {{{7, 1}, 10}, {{7, 3}, 10}}},
    {"other tangibles",                     depreciation, {"281810", 0, 10}, {{{8, 1}, 10}, {{8, 3}, 10}}},
    {"282 with the other tangibles",        depreciation, {"282000", 0, 10}, {{{8, 1}, 10}, {{8, 3}, 10}}},
};
// clang-format on

} // namespace

TEST(StatementRules, EachAccountReachesExactlyItsCells) {
    for (const Case& c : kCases)
        EXPECT_EQ(cellsOf(c.statement(), c.account), c.expected)
            << c.what << " (" << c.account.numcpte << ")";
}

// An account that no row takes is named, never dropped in silence; one with nothing to show is not.
TEST(StatementRules, AccountsNoRowTakesAreNamed) {
    struct Named {
        const Statement& (*statement)();
        Account account;
        bool named;
    };
    const Named cases[] = {
        {sheet, {"100000", 0, 500}, true}, // class 1 outside every row
        {sheet, {"298000", 0, 500}, true},
        {sheet, {"490000", 0, 500}, true},
        {sheet, {"100000", 500, 500}, false}, // balance zero
        {sheet, {"512000", 0, 500}, false},
        {income, {"691000", 100}, true}, // taken by a fallback row, and named
        {income, {"710000", 0, 100}, true},
        {income, {"710000", 0, 0, 0, 100}, false}, // no line in the period
        {income, {"701000", 0, 100}, false},
        {income, {"411000", 100}, false}, // not the income statement's
        {cash, {"445700", 0, 0, 0, 0, 300}, false},
    };
    for (const Named& c : cases) {
        std::vector<std::string> unclassified;
        cellsOf(c.statement(), c.account, &unclassified);
        EXPECT_EQ(unclassified,
                  c.named ? std::vector<std::string>{c.account.numcpte} : std::vector<std::string>{})
            << c.account.numcpte;
    }
    EXPECT_EQ(listWarning("Comptes : ", {"1", "2"}), "Comptes : 1, 2");
    std::vector<std::string> many;
    for (int i = 0; i < 21; ++i)
        many.push_back(std::to_string(i));
    EXPECT_EQ(listWarning("X : ", many),
              "X : 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, \u2026");
}
