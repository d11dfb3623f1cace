// Where one sub-account lands in each statement: every cell its figures reach, and no other.
#include "statements/statement_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace statements;

namespace {

struct Account {
    const char* numcpte;
    std::int64_t debit = 0, credit = 0;               // the year's entry lines
    std::int64_t openingDebit = 0, openingCredit = 0; // brought forward
};

using Cells = std::map<std::pair<int, int>, std::int64_t>; // (row, table) -> centimes

struct Case {
    const char* what;
    const Statement& (*statement)();
    Account account;
    Cells expected;
};

Cells cellsOf(const Statement& statement, const Account& a) {
    LineTotals totals{};
    applyRules(statement, {a.numcpte, a.openingDebit, a.openingCredit, a.debit, a.credit}, totals);
    Cells cells;
    for (int t = 0; t < kValueTables; ++t)
        for (int r = 0; r < kTableRows; ++r)
            if (totals[std::size_t(t)][std::size_t(r)] != 0)
                cells[{r, t}] = totals[std::size_t(t)][std::size_t(r)];
    return cells;
}

const auto assets = balanceSheetAssets;
const auto liabilities = balanceSheetLiabilities;
const auto income = incomeStatement;
const auto cash = cashFlowStatement;
const auto equity = equityChangesStatement;
const auto evolution = fixedAssetEvolution;
const auto depreciation = depreciationSchedule;

// clang-format off
const Case kCases[] = {
    // Assets: BRUT is table 0, AMORT. PROV. table 1; year N includes the balances brought forward.
    {"goodwill only in row 1",              assets, {"207000", 1000}, {{{1, 0}, 1000}}},
    {"other intangibles in row 2",          assets, {"201000", 1000}, {{{2, 0}, 1000}}},
    {"goodwill depreciation",               assets, {"280700", 0, 300}, {{{1, 1}, -300}}},
    {"intangibles depreciation",            assets, {"280100", 0, 300}, {{{2, 1}, -300}}},
    {"229 is not an asset",                 assets, {"229000", 1000}, {}},
    {"269 reaches no row",                  assets, {"269000", 1000}, {}},
    {"265 in row 6, not 7",                 assets, {"265000", 1000}, {{{6, 0}, 1000}}},
    {"other participations in row 7",       assets, {"261000", 1000}, {{{7, 0}, 1000}}},
    {"300000 is in stocks",                 assets, {"300000", 1000}, {{{12, 0}, 1000}}},
    {"380000 is in stocks",                 assets, {"380000", 1000}, {{{12, 0}, 1000}}},
    {"381000 is not",                       assets, {"381000", 1000}, {}},
    {"stock provision",                     assets, {"390000", 0, 200}, {{{12, 1}, -200}}},
    {"customer by its balance",             assets, {"411000", 50000, 20000}, {{{14, 0}, 30000}}},
    {"419 is not a customer asset",         assets, {"419000", 50000}, {}},
    {"staff in debit: its total debits",    assets, {"421000", 50000, 20000}, {{{15, 0}, 50000}}},
    {"staff in credit: nothing",            assets, {"421000", 20000, 50000}, {}},
    {"444500 only in row 16",               assets, {"444500", 50000, 20000}, {{{16, 0}, 30000}}},
    {"443000 in debit in row 15",           assets, {"443000", 50000, 20000}, {{{15, 0}, 50000}}},
    {"449000 in debit in row 15",           assets, {"449000", 50000}, {{{15, 0}, 50000}}},
    {"486 in debit: rows 15 and 17",        assets, {"486000", 50000, 20000}, {{{15, 0}, 50000}, {{17, 0}, 50000}}},
    {"48 with debits, in credit: row 17",   assets, {"481000", 20000, 50000}, {{{17, 0}, 20000}}},
    {"bank overdrawn adds nothing",         assets, {"512000", 20000, 50000}, {}},
    {"bank in debit: total debits",         assets, {"512000", 50000, 20000}, {{{20, 0}, 50000}}},
    {"519 in debit: balance and debits",    assets, {"519100", 50000, 20000}, {{{20, 0}, 80000}}},
    {"519 overdrawn: its balance",          assets, {"519100", 20000, 50000}, {{{20, 0}, -30000}}},
    {"509 is not a placement",              assets, {"509000", 50000}, {}},
    {"building brought forward",            assets, {"213000", 0, 0, 100000}, {{{3, 0}, 100000}}},
    {"bank: opening debit + debits",        assets, {"512000", 0, 300, 1000}, {{{20, 0}, 1000}}},
    {"staff brought forward in credit",     assets, {"421000", 300, 0, 0, 500}, {}},

    // Liabilities: N is table 0, N - 1 table 1.
    {"capital raised in the year",          liabilities, {"101000", 0, 100000000}, {{{1, 0}, -100000000}}},
    {"capital brought forward",             liabilities, {"101000", 0, 1000, 0, 500}, {{{1, 0}, -1500}, {{1, 1}, -500}}},
    {"uncalled capital",                    liabilities, {"109000", 400}, {{{2, 0}, 400}}},
    {"106 only in row 3",                   liabilities, {"106000", 0, 700}, {{{3, 0}, -700}}},
    {"134 in row 13",                       liabilities, {"134000", 0, 700}, {{{13, 0}, -700}}},
    {"155 in row 13 only",                  liabilities, {"155000", 0, 700}, {{{13, 0}, -700}}},
    {"151 in row 15",                       liabilities, {"151000", 0, 700}, {{{15, 0}, -700}}},
    {"229 in row 14",                       liabilities, {"229000", 0, 700}, {{{14, 0}, -700}}},
    {"409 is not a supplier debt",          liabilities, {"409000", 0, 700}, {}},
    {"staff: its credits",                  liabilities, {"421000", 80000, 50000}, {{{20, 0}, 50000}}},
    {"staff: opening credit too",           liabilities, {"421000", 80000, 50000, 0, 300}, {{{20, 0}, 50300}, {{20, 1}, 300}}},
    {"445600 only in row 19",               liabilities, {"445600", 100, 400}, {{{19, 0}, 400}}},
    {"443000 in row 20",                    liabilities, {"443000", 100, 400}, {{{20, 0}, 400}}},
    {"448000 in row 20",                    liabilities, {"448000", 100, 400}, {{{20, 0}, 400}}},
    {"446 reaches no row",                  liabilities, {"446000", 100, 400}, {}},
    {"bank: its credits",                   liabilities, {"512000", 100, 400}, {{{21, 0}, 400}}},
    {"519 twice: balance and credits",      liabilities, {"519000", 100, 400}, {{{21, 0}, 100}}},
    {"401 in row 18, both years",           liabilities, {"401000", 100, 400, 0, 900}, {{{18, 0}, -1200}, {{18, 1}, -900}}},

    // Income statement: N is the year's balance, N - 1 the opening balance.
    {"sales",                               income, {"701000", 0, 1000000, 0, 500}, {{{0, 0}, -1000000}, {{0, 1}, -500}}},
    {"purchases",                           income, {"601000", 600000}, {{{5, 0}, 600000}}},
    {"611 in row 6",                        income, {"611000", 100}, {{{6, 0}, 100}}},
    {"621 in row 6",                        income, {"621000", 100}, {{{6, 0}, 100}}},
    {"631 in row 9",                        income, {"631000", 100}, {{{9, 0}, 100}}},
    {"695 in row 21",                       income, {"695000", 100}, {{{21, 0}, 100}}},
    {"698 in row 21",                       income, {"698000", 100}, {{{21, 0}, 100}}},
    {"692 in row 22",                       income, {"692000", 100}, {{{22, 0}, 100}}},
    {"693 in row 22",                       income, {"693000", 100}, {{{22, 0}, 100}}},
    {"691 reaches no row",                  income, {"691000", 100}, {}},
    {"699 reaches no row",                  income, {"699000", 100}, {}},
    {"71 reaches no row",                   income, {"710000", 0, 100}, {}},
    {"extraordinary income",                income, {"771000", 0, 100}, {{{26, 0}, -100}}},
    {"extraordinary charges",               income, {"671000", 100}, {{{27, 0}, 100}}},

    // Cash flow: N is table 0, N - 1 table 1.
    {"customer by its balance",             cash, {"411000", 1000, 400}, {{{1, 0}, 600}}},
    {"sales by their balance",              cash, {"701000", 0, 1000}, {{{1, 0}, -1000}}},
    {"467: credits row 1, debits row 2",    cash, {"467000", 300, 500, 10, 20}, {{{1, 0}, 500}, {{1, 1}, 20}, {{2, 0}, 300}, {{2, 1}, 10}}},
    {"486: credits row 1, debits row 2",    cash, {"486000", 300, 500, 10, 20}, {{{1, 0}, 500}, {{1, 1}, 20}, {{2, 0}, 300}, {{2, 1}, 10}}},
    {"prefix 3 in row 2",                   cash, {"301000", 100}, {{{2, 0}, 100}}},
    {"401 in row 2",                        cash, {"401000", 100, 300}, {{{2, 0}, -200}}},
    {"409 in row 2",                        cash, {"409000", 100}, {{{2, 0}, 100}}},
    {"404 in row 8, not row 2",             cash, {"404000", 100, 300}, {{{8, 0}, -200}}},
    {"627 in row 3, not row 2",             cash, {"627000", 100}, {{{3, 0}, 100}}},
    {"444 in row 4, not row 2",             cash, {"444000", 100}, {{{4, 0}, 100}}},
    {"445 in row 2",                        cash, {"445000", 100}, {{{2, 0}, 100}}},
    {"fixed asset: debits 8, credits 9",    cash, {"213000", 5000000, 1000000}, {{{8, 0}, 5000000}, {{9, 0}, 1000000}}},
    {"depreciation in row 9",               cash, {"281300", 0, 700}, {{{9, 0}, -700}}},
    {"loan: credits 18, debits 19",         cash, {"164000", 200, 900}, {{{18, 0}, 900}, {{19, 0}, 200}}},
    {"17: credits 16, debits 19",           cash, {"171000", 200, 900}, {{{16, 0}, 900}, {{19, 0}, 200}}},
    {"457 only in row 17",                  cash, {"457000", 300, 100}, {{{17, 0}, 300}}},
    {"subsidy reaches no row",              cash, {"740000", 0, 100}, {}},
    {"bank: opening and closing cash",      cash, {"512000", 500, 200, 1000}, {{{23, 0}, -1000}, {{24, 0}, -1300}, {{24, 1}, -1000}}},
    {"cash box: the same rows",             cash, {"530000", 50, 0, 10}, {{{23, 0}, -10}, {{24, 0}, -60}, {{24, 1}, -10}}},

    // Changes in equity: tables Capital, Premium, Valuation, Revaluation, Result and reserves.
    {"capital",                             equity, {"101000", 0, 500, 0, 1000}, {{{7, 0}, -1000}, {{13, 0}, -500}, {{15, 0}, -1500}}},
    {"share premium",                       equity, {"103000", 0, 200}, {{{13, 1}, -200}, {{15, 1}, -200}}},
    {"valuation difference",                equity, {"104000", 0, 200}, {{{11, 2}, -200}, {{15, 2}, -200}}},
    {"revaluation",                         equity, {"105000", 0, 200}, {{{10, 3}, -200}, {{15, 3}, -200}}},
    {"result: appropriated and booked",     equity, {"120000", 800, 600, 0, 800}, {{{7, 4}, -800}, {{12, 4}, 800}, {{14, 4}, -600}, {{15, 4}, -600}}},
    {"reserves",                            equity, {"106000", 0, 500, 0, 100}, {{{7, 4}, -100}, {{12, 4}, -500}, {{15, 4}, -600}}},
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
