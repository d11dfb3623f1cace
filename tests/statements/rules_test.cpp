// Where one sub-account lands in each statement: every cell its figures reach, and no other; and
// the accounts a statement names because no row takes them.
#include "statements/statement_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace statements;

namespace {

// One sub-account's figures as the rules see them, in centimes. The fields are filled by position
// in the case table: number, debit, credit, opening debit, opening credit, cash debit, cash
// credit. Unnamed trailing fields stay zero. For example, {"281300", 0, 200, 0, 1000} is a credit
// of 200 in the period on top of an opening credit of 1000, and it reaches 1200 in row 5 of the
// deducted column.
struct Account {
    // The account number as text. The cases show that the rules tell accounts apart by more than
    // the first digits: "205100" lands on the software line of the evolution schedule, while
    // "205200" lands on the next line.
    const char* numcpte;
    // Only the period's lines. The income statement reads these alone, so a case such as "sales,
    // not their opening" puts 500 in the opening credit and still expects only the period's
    // 1000000.
    std::int64_t debit = 0, credit = 0;               // the period's entry lines
    // The balance sheet adds these to the period's lines to get the closing balance. For example,
    // the bank case has debit 50000, credit 20000 and opening debit 1000, which gives 31000 in row
    // 25.
    std::int64_t openingDebit = 0, openingCredit = 0; // brought forward
    // These are kept apart from debit and credit. A case can carry period lines with no cash part,
    // as in "invoice on credit is not cash", or only a cash part, as in the unclassified case
    // {"800000", 0, 0, 0, 0, 0, 300}.
    std::int64_t cashDebit = 0, cashCredit = 0;       // the period's lines in folios that move cash
};

using Cells = std::map<std::pair<int, int>, std::int64_t>; // (row, table) -> centimes

// One expectation: a statement, a single account fed to it alone, and the full set of nonzero
// cells that account must produce there.
struct Case {
    const char* what;
    // A function that returns the statement by reference. The test loop calls it for each case, so
    // the case table stores only the function.
    const Statement& (*statement)();
    Account account;
    // Every nonzero cell, keyed (row, table). An empty map means the account must reach no cell at
    // all, as in "customers are not in it".
    Cells expected;
};

// Builds the record applyRules takes, moving each Account field into its place. The fourth field
// is always 0 and the last is always an empty string here, so no case varies them.
AccountRecord recordOf(const Account& a) {
    // The cash debit and credit are passed last among the amounts. inCash fills them with the same
    // values as debit and credit.
    return {a.numcpte, a.openingDebit, a.openingCredit, 0, a.debit, a.credit, a.cashDebit, a.cashCredit, ""};
}

// Runs the rules for one account and returns only the cells it changed. A cell whose contributions
// cancel to zero is dropped, so it reads the same as a cell never reached. When the caller passes
// no unclassified list, nullptr is handed on to applyRules.
Cells cellsOf(const Statement& statement, const Account& a,
              std::vector<std::string>* unclassified = nullptr) {
    // Value-initialised, so every table and row starts at zero before applyRules adds to it. The
    // nonzero filter below relies on that.
    LineTotals totals{};
    // Adds this one record's amounts into totals. When a list is given, applyRules may also append
    // the account number to it.
    applyRules(statement, recordOf(a), totals, unclassified);
    // Map keys come out in sorted order, so EXPECT_EQ on two Cells compares them entry by entry,
    // whatever order the cells were found in.
    Cells cells;
    // Scans every table and row. The key is (row, table), the reverse of the [table][row] indexing
    // of totals, to match how the cases are written: {{1, G}, 1000} is row 1 of table 0.
    for (int t = 0; t < kValueTables; ++t)
        for (int r = 0; r < kTableRows; ++r)
            if (totals[std::size_t(t)][std::size_t(r)] != 0)
                cells[{r, t}] = totals[std::size_t(t)][std::size_t(r)];
    // Only the nonzero cells are kept. An extra cell, a missing cell or a wrong amount all make
    // the comparison in the test fail.
    return cells;
}

// A function name declared with auto becomes a function pointer, which is the same type as
// Case::statement. The case rows can therefore name a statement with one short word.
const auto bilan = balanceSheetAssets; // both sides share one table of rules
const auto income = incomeStatement;
// The cash cases use table 0 only. Rows 1 to 26 hold the flows and cash balances, and rows 29 to
// 38 hold the reconciliation amounts the cases show next to them.
const auto cash = cashFlowStatement;
// The equity cases use tables 0 to 4 in the order listed above them. Year N's opening is row 8,
// its movements are rows 11 to 15, and its closing is row 16.
const auto equity = equityChangesStatement;
const auto evolution = fixedAssetEvolution;
const auto depreciation = depreciationSchedule;
// For the impairment and provision schedules, tables 0 to 3 are opening, increases, reversals and
// closing. For example, "291500" with debit 4 and credit 10 gives 10, 4 and 6.
const auto impairments = fixedAssetImpairments;
const auto provisions = provisionsSchedule;
// Here the balance sheet's gross at closing sits in table 0. The impairment figures use tables 1
// to 4, as the cases for accounts 390000 and 491000 show.
const auto current = currentAssetImpairments;
const auto global = globalIncomeStatement;

// Balance sheet tables.
constexpr int G = 0; // assets, BRUT
// Credit balances of depreciation and impairment accounts come out positive here. For example,
// "280700" with a credit of 300 gives +300 in row 1, not -300.
constexpr int A = 1; // assets, AMORT. PROV. (deducted, positive)
// Credit balances read positive. For example, "401000" with debit 100 and credit 500 gives 400 in
// row 18. When the same account has a debit balance it moves to row 20 of G instead. "519100",
// however, stays in L and reads negative.
constexpr int L = 2; // equity and liabilities

// Lines all in folios that move cash: their debits and credits are the cash parts too.
Account inCash(const char* numcpte, std::int64_t debit, std::int64_t credit) {
    // The two opening fields are zero, and the cash debit and credit repeat the period's debit and
    // credit. For example, inCash("411000", 200, 1000) gives a net cash flow of 800 in row 1 and a
    // change of 800 in row 34.
    return {numcpte, debit, credit, 0, 0, debit, credit};
}

// clang-format off
const Case kCases[] = {
    // Balance sheet: each account once, by its balance at the closing date, in its reader's sign.
    {"goodwill only in row 1",              bilan, {"207000", 1000}, {{{1, G}, 1000}}},
    {"goodwill depreciation deducted",      bilan, {"280700", 0, 300}, {{{1, A}, 300}}},
    {"other intangibles",                   bilan, {"201000", 1000}, {{{2, G}, 1000}}},
    {"intangibles depreciation",            bilan, {"280100", 0, 300}, {{{2, A}, 300}}},
    {"land",                                bilan, {"211000", 1000}, {{{4, G}, 1000}}},
    {"land improvements",                   bilan, {"212000", 1000}, {{{4, G}, 1000}}},
    {"their depreciation",                  bilan, {"281200", 0, 100}, {{{4, A}, 100}}},
    {"building brought forward",            bilan, {"213000", 0, 0, 100000}, {{{5, G}, 100000}}},
    {"its depreciation, opening + year",    bilan, {"281300", 0, 200, 0, 1000}, {{{5, A}, 1200}}},
    {"its impairment",                      bilan, {"291300", 0, 50}, {{{5, A}, 50}}},
    {"equipment",                           bilan, {"215000", 1000}, {{{6, G}, 1000}}},
    {"vehicles",                            bilan, {"218200", 1000}, {{{6, G}, 1000}}},
    {"impairment of other tangibles",       bilan, {"291500", 0, 50}, {{{6, A}, 50}}},
    {"concession",                          bilan, {"221000", 1000}, {{{7, G}, 1000}}},
    {"its depreciation",                    bilan, {"282000", 0, 100}, {{{7, A}, 100}}},
    {"in progress",                         bilan, {"232000", 900}, {{{8, G}, 900}}},
    {"229 is a non-current debt",           bilan, {"229000", 0, 700}, {{{14, L}, 700}}},
    {"269 is another debt",                 bilan, {"269000", 0, 700}, {{{20, L}, 700}}},
    {"279 is another debt",                 bilan, {"279000", 0, 700}, {{{20, L}, 700}}},
    {"265 in row 10",                       bilan, {"265000", 1000}, {{{10, G}, 1000}}},
    {"other participations in row 11",      bilan, {"261000", 1000}, {{{11, G}, 1000}}},
    {"296 deducted from row 11",            bilan, {"296000", 0, 100}, {{{11, A}, 100}}},
    {"272 in row 12",                       bilan, {"272000", 1000}, {{{12, G}, 1000}}},
    {"275 in row 13",                       bilan, {"275000", 1000}, {{{13, G}, 1000}}},
    {"297 deducted from row 13",            bilan, {"297000", 0, 100}, {{{13, A}, 100}}},
    {"298 deducted from row 13",            bilan, {"298000", 0, 100}, {{{13, A}, 100}}},
    {"27 alone with the loans",             bilan, {"270000", 1000}, {{{13, G}, 1000}}},
    {"deferred tax asset",                  bilan, {"133000", 400}, {{{14, G}, 400}}},
    {"300000 is in stocks",                 bilan, {"300000", 1000}, {{{17, G}, 1000}}},
    {"381000 is in stocks",                 bilan, {"381000", 1000}, {{{17, G}, 1000}}},
    {"stock provision",                     bilan, {"390000", 0, 200}, {{{17, A}, 200}}},
    {"supplier in credit",                  bilan, {"401000", 100, 500}, {{{18, L}, 400}}},
    {"supplier in debit",                   bilan, {"401000", 500, 100}, {{{20, G}, 400}}},
    {"advance to a supplier",               bilan, {"409000", 500}, {{{20, G}, 500}}},
    {"customer by its balance",             bilan, {"411000", 50000, 20000}, {{{19, G}, 30000}}},
    {"customer in credit",                  bilan, {"411000", 20000, 50000}, {{{20, L}, 30000}}},
    {"419 in credit",                       bilan, {"419000", 0, 500}, {{{20, L}, 500}}},
    {"customer impairment",                 bilan, {"491000", 0, 500}, {{{19, A}, 500}}},
    {"deductible VAT",                      bilan, {"445600", 400, 100}, {{{21, G}, 300}}},
    {"collected VAT",                       bilan, {"445700", 100, 400}, {{{19, L}, 300}}},
    {"442 in credit",                       bilan, {"442000", 0, 400}, {{{19, L}, 400}}},
    {"staff in credit",                     bilan, {"421000", 20000, 50000}, {{{20, L}, 30000}}},
    {"staff in debit",                      bilan, {"421000", 50000, 20000}, {{{20, G}, 30000}}},
    {"443 in debit",                        bilan, {"443000", 500}, {{{20, G}, 500}}},
    {"446 in credit",                       bilan, {"446000", 0, 500}, {{{20, L}, 500}}},
    {"462 in debit",                        bilan, {"462000", 500}, {{{20, G}, 500}}},
    {"138 in debit",                        bilan, {"138000", 500}, {{{20, G}, 500}}},
    {"18 in credit",                        bilan, {"181000", 0, 500}, {{{20, L}, 500}}},
    {"486 in debit",                        bilan, {"486000", 500}, {{{22, G}, 500}}},
    {"487 in credit",                       bilan, {"487000", 0, 500}, {{{20, L}, 500}}},
    {"495 deducted from row 20",            bilan, {"495000", 0, 500}, {{{20, A}, 500}}},
    {"498 deducted from row 20",            bilan, {"498000", 0, 500}, {{{20, A}, 500}}},
    {"49 alone deducted from row 20",       bilan, {"490000", 0, 500}, {{{20, A}, 500}}},
    {"placements",                          bilan, {"500000", 500}, {{{24, G}, 500}}},
    {"52 with the placements",              bilan, {"520000", 500}, {{{24, G}, 500}}},
    {"509 is a debt",                       bilan, {"509000", 0, 500}, {{{20, L}, 500}}},
    {"59 deducted from placements",         bilan, {"590000", 0, 50}, {{{24, A}, 50}}},
    {"bank in debit: its balance",          bilan, {"512000", 50000, 20000, 1000}, {{{25, G}, 31000}}},
    {"bank overdrawn",                      bilan, {"512000", 20000, 50000}, {{{21, L}, 30000}}},
    {"519 in credit",                       bilan, {"519100", 20000, 50000}, {{{21, L}, 30000}}},
    {"519 in debit stays a liability",      bilan, {"519100", 50000, 20000}, {{{21, L}, -30000}}},
    {"cash box",                            bilan, {"530000", 500}, {{{25, G}, 500}}},
    {"transfer in transit",                 bilan, {"581000", 500}, {{{25, G}, 500}}},
    {"capital raised in the year",          bilan, {"101000", 0, 100000000}, {{{1, L}, 100000000}}},
    {"capital brought forward",             bilan, {"101000", 0, 1000, 0, 500}, {{{1, L}, 1500}}},
    {"108 with the capital",                bilan, {"108000", 0, 100}, {{{1, L}, 100}}},
    {"the class's own number",              bilan, {"100000", 0, 100}, {{{1, L}, 100}}},
    {"13 alone with the provisions",        bilan, {"130000", 0, 700}, {{{15, L}, 700}}},
    {"uncalled capital is negative",        bilan, {"109000", 400}, {{{2, L}, -400}}},
    {"share premium",                       bilan, {"103000", 0, 700}, {{{3, L}, 700}}},
    {"reserves",                            bilan, {"106000", 0, 700}, {{{3, L}, 700}}},
    {"revaluation",                         bilan, {"105000", 0, 700}, {{{4, L}, 700}}},
    {"equity method difference",            bilan, {"107000", 0, 700}, {{{5, L}, 700}}},
    {"retained earnings",                   bilan, {"110000", 0, 700}, {{{7, L}, 700}}},
    {"last year's profit",                  bilan, {"120000", 0, 0, 0, 700}, {{{7, L}, 700}}},
    {"last year's loss",                    bilan, {"129000", 0, 0, 700}, {{{7, L}, -700}}},
    {"loan",                                bilan, {"164000", 100, 400, 0, 900}, {{{12, L}, 1200}}},
    {"17 with the loans",                   bilan, {"171000", 0, 400}, {{{12, L}, 400}}},
    {"134 deferred taxes",                  bilan, {"134000", 0, 700}, {{{13, L}, 700}}},
    {"155 deferred taxes, not provisions",  bilan, {"155000", 0, 700}, {{{13, L}, 700}}},
    {"151 provisions",                      bilan, {"151000", 0, 700}, {{{15, L}, 700}}},
    {"131 with the provisions",             bilan, {"131000", 0, 700}, {{{15, L}, 700}}},
    {"sales: the year's result",            bilan, {"701000", 0, 1000}, {{{6, L}, 1000}}},
    {"charges lower the result",            bilan, {"601000", 600}, {{{6, L}, -600}}},
    {"old-style opening of 7: carried",     bilan, {"701000", 0, 1000, 0, 500}, {{{6, L}, 1000}, {{7, L}, 500}}},

    // Income statement: the period's lines, products and charges both positive.
    {"sales, not their opening",            income, {"701000", 0, 1000000, 0, 500}, {{{0, 0}, 1000000}}},
    {"72 in row 1",                         income, {"720000", 100}, {{{1, 0}, -100}}},
    {"73 in row 2",                         income, {"730000", 0, 100}, {{{2, 0}, 100}}},
    {"subsidies",                           income, {"740000", 0, 100}, {{{3, 0}, 100}}},
    {"purchases",                           income, {"601000", 600000}, {{{5, 0}, 600000}}},
    {"a purchase refunded reads negative",  income, {"601000", 0, 100}, {{{5, 0}, -100}}},
    {"611 in row 6",                        income, {"611000", 100}, {{{6, 0}, 100}}},
    {"621 in row 6",                        income, {"621000", 100}, {{{6, 0}, 100}}},
    {"631 in row 9",                        income, {"631000", 100}, {{{9, 0}, 100}}},
    {"641 in row 10",                       income, {"641000", 100}, {{{10, 0}, 100}}},
    {"751 in row 12",                       income, {"751000", 0, 100}, {{{12, 0}, 100}}},
    {"652 in row 13",                       income, {"652000", 100}, {{{13, 0}, 100}}},
    {"681 in row 14",                       income, {"681000", 100}, {{{14, 0}, 100}}},
    {"781 in row 15",                       income, {"781000", 0, 100}, {{{15, 0}, 100}}},
    {"761 in row 17",                       income, {"761000", 0, 100}, {{{17, 0}, 100}}},
    {"661 in row 18",                       income, {"661000", 100}, {{{18, 0}, 100}}},
    {"695 in row 21",                       income, {"695000", 100}, {{{21, 0}, 100}}},
    {"698 in row 21",                       income, {"698000", 100}, {{{21, 0}, 100}}},
    {"692 in row 22",                       income, {"692000", 100}, {{{22, 0}, 100}}},
    {"693 in row 22",                       income, {"693000", 0, 100}, {{{22, 0}, -100}}},
    {"771 in row 26",                       income, {"771000", 0, 100}, {{{26, 0}, 100}}},
    {"671 in row 27",                       income, {"671000", 100}, {{{27, 0}, 100}}},
    {"other 69: with the taxes",            income, {"691000", 100}, {{{21, 0}, 100}}},
    {"other 6: other charges",              income, {"690000", 100}, {{{21, 0}, 100}}},
    {"71: other products",                  income, {"710000", 0, 100}, {{{12, 0}, 100}}},
    {"79: other products",                  income, {"790000", 0, 100}, {{{12, 0}, 100}}},
    {"customers are not in it",             income, {"411000", 100}, {}},

    // Cash flow: the lines of the folios that move cash, in cash sign, debits and credits apart; and
    // in the reconciliation, the result, the operating accounts by their change, the others by their
    // lines outside the cash folios.
    {"customer pays, is refunded",          cash, inCash("411000", 200, 1000), {{{1, 0}, 800}, {{34, 0}, 800}}},
    {"cash sale",                           cash, inCash("701000", 0, 500), {{{1, 0}, 500}, {{29, 0}, 500}}},
    {"subsidy received",                    cash, inCash("740000", 0, 500), {{{1, 0}, 500}, {{29, 0}, 500}}},
    {"invoice on credit is not cash",       cash, {"411000", 900, 0}, {{{34, 0}, -900}}},
    {"interest paid",                       cash, inCash("661000", 100, 0), {{{3, 0}, -100}, {{29, 0}, -100}}},
    {"bank charges with the suppliers",     cash, inCash("627000", 100, 0), {{{2, 0}, -100}, {{29, 0}, -100}}},
    {"accrued interest paid",               cash, inCash("168800", 100, 0), {{{3, 0}, -100}, {{35, 0}, -100}}},
    {"accrued interest booked",             cash, {"168800", 0, 100}, {{{35, 0}, 100}}},
    {"exchange gain on cash held",          cash, inCash("766000", 0, 40), {{{23, 0}, 40}, {{29, 0}, 40}, {{38, 0}, -40}}},
    {"supplier paid",                       cash, inCash("401000", 300, 0), {{{2, 0}, -300}, {{35, 0}, -300}}},
    {"staff paid",                          cash, inCash("421000", 300, 0), {{{2, 0}, -300}, {{35, 0}, -300}}},
    {"social charges paid",                 cash, inCash("431000", 300, 0), {{{2, 0}, -300}, {{35, 0}, -300}}},
    {"VAT settled: with the suppliers",     cash, inCash("445700", 300, 0), {{{2, 0}, -300}, {{35, 0}, -300}}},
    {"deductible VAT: a receivable",        cash, {"445600", 300, 0}, {{{34, 0}, -300}}},
    {"purchase paid at once",               cash, inCash("601000", 300, 0), {{{2, 0}, -300}, {{29, 0}, -300}}},
    {"stock bought in cash",                cash, inCash("300000", 300, 0), {{{2, 0}, -300}, {{33, 0}, -300}}},
    {"other charges",                       cash, inCash("651000", 300, 0), {{{2, 0}, -300}, {{29, 0}, -300}}},
    {"tax on the result",                   cash, inCash("444000", 100, 0), {{{4, 0}, -100}, {{35, 0}, -100}}},
    {"695 paid at once",                    cash, inCash("695000", 100, 0), {{{4, 0}, -100}, {{29, 0}, -100}}},
    {"extraordinary charge paid",           cash, inCash("671000", 100, 0), {{{6, 0}, -100}, {{29, 0}, -100}}},
    {"other debtor pays",                   cash, inCash("467000", 0, 100), {{{1, 0}, 100}, {{35, 0}, 100}}},
    {"asset supplier paid, refunds",        cash, inCash("404000", 300, 50), {{{9, 0}, -250}}},
    {"asset bought, part sold",             cash, inCash("213000", 5000, 1000), {{{9, 0}, -5000}, {{10, 0}, 1000}}},
    {"asset bought on credit",              cash, {"213000", 5000, 0}, {{{35, 0}, -5000}}},
    {"its supplier owed",                   cash, {"404000", 0, 5950}, {{{35, 0}, 5950}}},
    {"asset sold on credit",                cash, {"213000", 0, 5000}, {{{36, 0}, 5000}}},
    {"disposal receivable cashed",          cash, {"462000", 800, 800, 0, 0, 0, 800}, {{{10, 0}, 800}, {{36, 0}, -800}}},
    {"disposal gain paid at once",          cash, inCash("752000", 0, 800), {{{10, 0}, 800}, {{29, 0}, 800}, {{36, 0}, -800}}},
    {"depreciation either side",            cash, inCash("281300", 100, 40), {{{10, 0}, -60}}},
    {"the year's depreciation",             cash, {"281300", 0, 700}, {{{31, 0}, 700}}},
    {"depreciation written off",            cash, {"281300", 300, 0}, {{{36, 0}, -300}}},
    {"impairment and its reversal",         cash, {"291500", 100, 400}, {{{31, 0}, 300}}},
    {"provision",                           cash, {"158000", 0, 350}, {{{31, 0}, 350}}},
    {"customer impairment",                 cash, {"491000", 0, 100}, {{{31, 0}, 100}}},
    {"deferred tax",                        cash, {"134000", 0, 100}, {{{32, 0}, 100}}},
    {"financial asset bought and sold",     cash, inCash("261000", 700, 200), {{{11, 0}, -700}, {{12, 0}, 200}}},
    {"loan granted",                        cash, inCash("274000", 700, 0), {{{11, 0}, -700}}},
    {"placements bought",                   cash, inCash("500000", 300, 0), {{{11, 0}, -300}}},
    {"464 bought",                          cash, inCash("464000", 700, 0), {{{11, 0}, -700}}},
    {"465 sold",                            cash, inCash("465000", 0, 700), {{{12, 0}, 700}}},
    {"767 gain on sale",                    cash, inCash("767000", 0, 70), {{{12, 0}, 70}, {{29, 0}, 70}, {{36, 0}, -70}}},
    {"interest received",                   cash, inCash("762000", 0, 70), {{{13, 0}, 70}, {{29, 0}, 70}, {{37, 0}, -70}}},
    {"dividends received",                  cash, inCash("761000", 0, 70), {{{14, 0}, 70}, {{29, 0}, 70}, {{37, 0}, -70}}},
    {"capital paid in",                     cash, inCash("101000", 0, 900), {{{17, 0}, 900}}},
    {"premium paid in",                     cash, inCash("103000", 0, 100), {{{17, 0}, 100}}},
    {"capital subscribed through 456",      cash, {"456100", 600, 600, 0, 0, 0, 600}, {{{17, 0}, 600}, {{35, 0}, -600}}},
    {"its capital and premium",             cash, {"101000", 0, 600}, {{{35, 0}, 600}}},
    {"108 contribution",                    cash, inCash("108000", 0, 100), {{{17, 0}, 100}}},
    {"108 withdrawal",                      cash, inCash("108000", 100, 0), {{{18, 0}, -100}}},
    {"dividends paid",                      cash, inCash("457000", 600, 0), {{{18, 0}, -600}}},
    {"result paid out at once",             cash, inCash("120000", 600, 0), {{{18, 0}, -600}}},
    {"partner lends, is repaid",            cash, inCash("455100", 300, 900), {{{19, 0}, 900}, {{20, 0}, -300}}},
    {"loan received and repaid",            cash, inCash("164000", 200, 900), {{{19, 0}, 900}, {{20, 0}, -200}}},
    {"grant received",                      cash, inCash("131000", 0, 500), {{{21, 0}, 500}}},
    {"grant to receive, received",          cash, {"441100", 500, 500, 0, 0, 0, 500}, {{{21, 0}, 500}, {{31, 0}, -500}}},
    {"grant brought to the result",         cash, {"131000", 100, 0}, {{{31, 0}, -100}}},
    {"17 received",                         cash, inCash("171000", 0, 900), {{{19, 0}, 900}}},
    {"bank: opening and closing cash",      cash, {"512000", 500, 200, 1000, 0, 500, 200}, {{{25, 0}, 1000}, {{26, 0}, 1300}}},
    {"overdraft: negative cash",            cash, {"519000", 0, 300, 0, 100, 0, 300}, {{{25, 0}, -100}, {{26, 0}, -400}}},
    {"transfer in transit is cash",         cash, {"581000", 300, 0, 0, 0, 300}, {{{26, 0}, 300}}},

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
    {"buildings",                           depreciation, {"281300", 100, 300, 0, 1000}, {{{6, 0}, 1000}, {{6, 1}, 300}, {{6, 2}, 100}, {{6, 3}, 1200}}},
    {"goodwill on its own line",            depreciation, {"280700", 0, 10}, {{{0, 1}, 10}, {{0, 3}, 10}}},
    {"software",                            depreciation, {"280400", 0, 10}, {{{2, 1}, 10}, {{2, 3}, 10}}},
    {"28051 is software",                   depreciation, {"280510", 0, 10}, {{{2, 1}, 10}, {{2, 3}, 10}}},
    {"other intangibles",                   depreciation, {"280300", 0, 10}, {{{3, 1}, 10}, {{3, 3}, 10}}},
    {"land",                                depreciation, {"281200", 0, 10}, {{{5, 1}, 10}, {{5, 3}, 10}}},
    {"vehicles",                            depreciation, {"281820", 0, 10}, {{{8, 1}, 10}, {{8, 3}, 10}}},
    {"other tangibles",                     depreciation, {"281810", 0, 10}, {{{9, 1}, 10}, {{9, 3}, 10}}},
    {"282 with the other tangibles",        depreciation, {"282000", 0, 10}, {{{9, 1}, 10}, {{9, 3}, 10}}},

    // Impairments and provisions: opening, increases (credits), reversals (debits), closing.
    {"goodwill impaired",                   impairments, {"290700", 0, 10, 0, 5}, {{{0, 0}, 5}, {{0, 1}, 10}, {{0, 3}, 15}}},
    {"software impaired",                   impairments, {"290400", 0, 10}, {{{1, 1}, 10}, {{1, 3}, 10}}},
    {"equipment impaired, reversed",        impairments, {"291500", 4, 10}, {{{2, 1}, 10}, {{2, 2}, 4}, {{2, 3}, 6}}},
    {"concession impaired",                 impairments, {"292000", 0, 10}, {{{2, 1}, 10}, {{2, 3}, 10}}},
    {"in progress",                         impairments, {"293000", 0, 10}, {{{3, 1}, 10}, {{3, 3}, 10}}},
    {"participations",                      impairments, {"296100", 0, 10}, {{{4, 1}, 10}, {{4, 3}, 10}}},
    {"other financial assets",              impairments, {"297000", 0, 10}, {{{5, 1}, 10}, {{5, 3}, 10}}},
    {"depreciation is not impairment",      impairments, {"281300", 0, 10}, {}},
    {"pensions",                            provisions, {"153000", 0, 10}, {{{1, 1}, 10}, {{1, 3}, 10}}},
    {"taxes",                               provisions, {"155000", 0, 10}, {{{2, 1}, 10}, {{2, 3}, 10}}},
    {"renewal in concession",               provisions, {"156000", 0, 10}, {{{3, 1}, 10}, {{3, 3}, 10}}},
    {"others, used in the year",            provisions, {"158000", 4, 0, 0, 10}, {{{4, 0}, 10}, {{4, 2}, 4}, {{4, 3}, 6}}},
    {"current liabilities",                 provisions, {"481000", 0, 10}, {{{7, 1}, 10}, {{7, 3}, 10}}},
    {"a subsidy is no provision",           provisions, {"131000", 0, 10}, {}},
    // Current assets: the balance sheet's gross at the closing (table 0) beside the impairments.
    {"stocks",                              current, {"300000", 100}, {{{0, 0}, 100}}},
    {"their impairment",                    current, {"390000", 0, 10, 0, 5}, {{{0, 1}, 5}, {{0, 2}, 10}, {{0, 4}, 15}}},
    {"customers in debit",                  current, {"411000", 100}, {{{1, 0}, 100}}},
    {"customers in credit are debts",       current, {"411000", 0, 100}, {}},
    {"customer impairment reversed",        current, {"491000", 5, 0, 0, 10}, {{{1, 1}, 10}, {{1, 3}, 5}, {{1, 4}, 5}}},
    {"other debtors",                       current, {"467000", 100}, {{{2, 0}, 100}}},
    {"their impairment",                    current, {"496000", 0, 10}, {{{2, 2}, 10}, {{2, 4}, 10}}},
    {"placements",                          current, {"500000", 100}, {{{3, 0}, 100}}},
    {"their impairment",                    current, {"590000", 0, 10}, {{{3, 2}, 10}, {{3, 4}, 10}}},
    {"cash is not detailed",                current, {"512000", 100}, {}},
    // Global result: the result, then what went straight to equity.
    {"sales",                               global, {"701000", 0, 100}, {{{0, 0}, 100}}},
    {"charges",                             global, {"601000", 40}, {{{0, 0}, -40}}},
    {"valuation difference",                global, {"104000", 0, 30}, {{{1, 1}, 30}}},
    {"revaluation surplus",                 global, {"105000", 0, 30}, {{{2, 1}, 30}}},
    {"equity method difference",            global, {"107000", 10}, {{{3, 1}, -10}}},
    {"reserves are not in it",              global, {"106000", 0, 30}, {}},
};
// clang-format on

} // namespace

// Each case starts from fresh zero totals, so cases never add into one another. The failure
// message names the case and its account number, because several cases share a label such as
// "their impairment".
TEST(StatementRules, EachAccountReachesExactlyItsCells) {
    // c.statement() is called for every case. Its result is the reference that applyRules reads.
    for (const Case& c : kCases)
        EXPECT_EQ(cellsOf(c.statement(), c.account), c.expected)
            << c.what << " (" << c.account.numcpte << ")";
}

// An account that no row takes is named, never dropped in silence; one with nothing to show is not.
TEST(StatementRules, AccountsNoRowTakesAreNamed) {
    // One expectation of naming: the statement, the lone account, and whether applyRules must
    // report that account as not taken by any row.
    struct Named {
        const Statement& (*statement)();
        Account account;
        bool named;
    };
    // Being named does not depend on the account reaching no cell. "691000" is taken by a fallback
    // row and still named. A zero balance, as in 800000 with 500 on each side, or no line in the
    // period, as in 710000 with only an opening credit, means the account is not named.
    const Named cases[] = {
        {bilan, {"800000", 0, 500}, true},  // outside the chart's classes
        {bilan, {"100000", 0, 500}, false}, // the chart's class 1 is a sub-account too
        {bilan, {"298000", 0, 500}, false},
        {bilan, {"800000", 500, 500}, false}, // balance zero
        {bilan, {"512000", 0, 500}, false},
        {income, {"691000", 100}, true}, // taken by a fallback row, and named
        {income, {"710000", 0, 100}, true},
        {income, {"710000", 0, 0, 0, 100}, false}, // no line in the period
        {income, {"701000", 0, 100}, false},
        {income, {"411000", 100}, false}, // not the income statement's
        {cash, {"445700", 0, 0, 0, 0, 300}, false},
        {cash, {"800000", 0, 0, 0, 0, 0, 300}, true}, // cash in against no account of the chart's classes
    };
    // Each case gets its own empty list. A name left over from an earlier case would otherwise
    // make the next one fail.
    for (const Named& c : cases) {
        std::vector<std::string> unclassified;
        // The returned cells are ignored here. Only what was appended to the list matters.
        cellsOf(c.statement(), c.account, &unclassified);
        // The list must be exactly the one account number, or empty. Naming the same account
        // twice, or naming another account, fails as surely as not naming it.
        EXPECT_EQ(unclassified,
                  c.named ? std::vector<std::string>{c.account.numcpte} : std::vector<std::string>{})
            << c.account.numcpte;
    }
    // The items are joined with a comma and a space, and nothing follows the last one when they
    // are few.
    EXPECT_EQ(listWarning("Comptes : ", {"1", "2"}), "Comptes : 1, 2");
    std::vector<std::string> many;
    // Twenty-one numbers, "0" to "20", one more than listWarning prints.
    for (int i = 0; i < 21; ++i)
        many.push_back(std::to_string(i));
    // With 21 items, only the first twenty appear, "0" through "19". The usual separator follows
    // the twentieth, and then a single ellipsis stands for the rest.
    EXPECT_EQ(listWarning("X : ", many),
              "X : 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, \u2026");
}
