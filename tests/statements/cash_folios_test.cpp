// The cash flow by the nature of each flow: the table of docs/flux-de-tresorerie.md (accounts -> rows)
// is the rules' own, and folios of one or several operations land on the rows an accountant expects,
// the VAT with its base, exchange differences and discounts with the settlement they belong to.
#include "statements/statement_ops.h"
#include "statements/statement_tables.h"

#include "shown_amounts.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace statements;
using statements_testing::at;

namespace {

// Strips leading and trailing spaces only; an empty string or one made only of spaces gives "".
// For example, " débit " gives "débit".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Each item is trimmed, and getline yields no item after a final separator, so "a, b," gives two
// items and "" gives none.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, separator);)
        items.push_back(trimmed(item));
    return items;
}

// The rows the cash flow gives the debit or the credit of one account's lines in a cash folio.
std::map<int, std::int64_t> directRows(const std::string& numcpte, bool debit) {
    // The record puts 100 centimes on one side twice, in the period's totals and in the cash-folio
    // part, with zero openings and nothing before the period; the other side is zero throughout.
    AccountRecord record{numcpte,         0, 0, 0, debit ? 100 : 0, debit ? 0 : 100, debit ? 100 : 0,
                         debit ? 0 : 100, ""};
    LineTotals totals{};
    applyRules(cashFlowStatement(), record, totals);
    std::map<int, std::int64_t> rows;
    // Only rows 1 to 23 of column 0 are read, and rows left at zero are dropped, so the map lists
    // just the rows the rules touched.
    for (int r = 1; r <= 23; ++r)
        if (totals[0][std::size_t(r)] != 0) rows[r] = totals[0][std::size_t(r)];
    return rows;
}

// Captions carry leading spaces, so they are trimmed before comparing; the first match wins, and
// -1 means no caption matches.
int rowCaptioned(const std::string& caption) {
    const auto& captions = cashFlowStatement().captions;
    for (std::size_t r = 0; r < captions.size(); ++r)
        if (trimmed(captions[r]) == caption) return int(r);
    return -1;
}

} // namespace

TEST(CashFlowTable, TheDocumentedTableIsTheRules) {
    std::ifstream in(std::string(VX_DOCS_DIR) + "/flux-de-tresorerie.md");
    ASSERT_TRUE(in) << "docs/flux-de-tresorerie.md";
    int checked = 0;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        // The table starts after its header row; the separator row under it is skipped, and the
        // first line that does not start with "| " ends the scan.
        if (line.starts_with("| Comptes |")) {
            inTable = true;
            continue;
        }
        if (!inTable || line.starts_with("|---")) continue;
        if (!line.starts_with("| ")) break;
        // substr(2, size - 3) drops the leading "| " and the final "|", leaving the prefixes, the
        // side and the caption. For example, "| 41 | débit | X |" gives "41", "débit" and "X".
        const std::vector<std::string> cells = split(line.substr(2, line.size() - 3), '|');
        ASSERT_EQ(cells.size(), 3u) << line;
        const int row = rowCaptioned(cells[2]);
        ASSERT_GE(row, 0) << cells[2];
        for (const std::string& prefix : split(cells[0], ',')) {
            std::string numcpte = prefix;
            // Prefixes are padded with zeros to six digits, so 41 is checked as 410000.
            numcpte.resize(6, '0');
            for (bool debit : {true, false}) {
                // A side of "débit" or "crédit" checks only that side; any other text checks both.
                if ((cells[1] == "débit" && !debit) || (cells[1] == "crédit" && debit)) continue;
                // A debit of 100 must land on that one row as -100, money leaving cash, and a
                // credit must land there as +100.
                EXPECT_EQ(directRows(numcpte, debit),
                          (std::map<int, std::int64_t>{{row, debit ? -100 : 100}}))
                    << numcpte << (debit ? " débit" : " crédit") << " -> " << cells[2];
                ++checked;
            }
        }
    }
    // Fails when the table was not found or parsed to nothing.
    EXPECT_GT(checked, 100);
}

namespace {

// Amounts are in whole DA and are turned into centimes when the lines are added.
struct Line {
    const char* account;
    long long debit, credit; // DA
};

struct FolioCase {
    const char* what;
    std::vector<Line> lines;
    std::map<int, long long> rows; // every row of A, B and C (and the exchange row) not zero, in DA
};

// Rows of the statement.
enum {
    Customers = 1,
    Suppliers = 2,
    InterestPaid = 3,
    AssetsBought = 9,
    AssetsSold = 10,
    InterestReceived = 13,
    Repaid = 20,
    Grants = 21,
    ExchangeRates = 23,
};

} // namespace

// Each case posts its lines as one folio and compares every non-zero detail row in DA. Gains,
// losses and discounts follow their settlement: a supplier paid 100,000 plus a 5,000 exchange loss
// shows -105,000 on Suppliers, the cash actually paid. VAT follows its base: 1,000,000 of asset
// plus 190,000 of VAT give -1,190,000 on AssetsBought, while 100,000 of rent plus 19,000 give
// -119,000 on Suppliers.
TEST(CashFlowTable, EachFolioByTheNatureOfItsFlows) {
    // clang-format off
    const FolioCase cases[] = {
        {"a supplier paid with an exchange loss",
         {{"401000", 100'000, 0}, {"666000", 5'000, 0}, {"512000", 0, 105'000}},
         {{Suppliers, -105'000}}},
        {"a customer's payment with an exchange gain",
         {{"512000", 104'000, 0}, {"411000", 0, 100'000}, {"766000", 0, 4'000}},
         {{Customers, 104'000}}},
        {"a supplier paid net of a discount obtained",
         {{"401000", 50'000, 0}, {"768000", 0, 1'000}, {"512000", 0, 49'000}},
         {{Suppliers, -49'000}}},
        {"a customer's payment net of a discount granted",
         {{"512000", 98'000, 0}, {"668000", 2'000, 0}, {"411000", 0, 100'000}},
         {{Customers, 98'000}}},
        {"a loan instalment with its accrued interest",
         {{"164000", 100'000, 0}, {"168800", 30'000, 0}, {"512000", 0, 130'000}},
         {{Repaid, -100'000}, {InterestPaid, -30'000}}},
        {"a grant received",
         {{"512000", 500'000, 0}, {"131000", 0, 500'000}},
         {{Grants, 500'000}}},
        {"a grant received through 4411",
         {{"512000", 500'000, 0}, {"441100", 0, 500'000}},
         {{Grants, 500'000}}},
        {"an asset and a rent on one folio",
         {{"218200", 1'000'000, 0}, {"445620", 190'000, 0}, {"613000", 100'000, 0}, {"445660", 19'000, 0},
          {"512000", 0, 1'309'000}},
         {{AssetsBought, -1'190'000}, {Suppliers, -119'000}}},
        {"a sale and a disposal received together share the collected VAT",
         {{"512000", 357'000, 0}, {"701000", 0, 200'000}, {"752000", 0, 100'000}, {"445700", 0, 57'000}},
         {{Customers, 238'000}, {AssetsSold, 119'000}}},
        {"bank charges with their VAT",
         {{"627000", 1'000, 0}, {"445660", 190, 0}, {"512000", 0, 1'190}},
         {{Suppliers, -1'190}}},
        {"an exchange gain on cash held in a currency",
         {{"512000", 3'000, 0}, {"766000", 0, 3'000}},
         {{ExchangeRates, 3'000}}},
        {"a monthly bank page of five operations",
         {{"512000", 104'000, 0}, {"411000", 0, 100'000}, {"766000", 0, 4'000},
          {"401000", 50'000, 0}, {"666000", 1'000, 0}, {"512000", 0, 51'000},
          {"627000", 500, 0}, {"445660", 95, 0}, {"512000", 0, 595},
          {"164000", 20'000, 0}, {"168800", 3'000, 0}, {"512000", 0, 23'000},
          {"512000", 60'000, 0}, {"131000", 0, 60'000}},
         {{Customers, 104'000}, {Suppliers, -51'595}, {InterestPaid, -3'000}, {Repaid, -20'000},
          {Grants, 60'000}}},
        {"interest received stays in investing",
         {{"512000", 700, 0}, {"762000", 0, 700}},
         {{InterestReceived, 700}}},
    };
    // clang-format on
    for (const FolioCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and database for each case keep one case's lines out of the next.
        testing_support::ProgramFolder folder;
        store::Db db;
        folder.openExercise(db, "1", "2020");
        db.update(store::kTables, "begin");
        db.update(store::kEntries, "begin");
        // Capital and bank open at 2,000,000.00 DA on opposite sides, so the openings balance;
        // these amounts are given in centimes.
        testing_support::addSubAccount(db, "101000", "Capital", 0, 2'000'000'00);
        testing_support::addSubAccount(db, "512000", "Banque", 2'000'000'00, 0);
        int ligne = 0;
        for (const Line& l : c.lines) {
            // The bank already exists with its opening, so only the other accounts are added, each
            // before its line.
            if (std::string(l.account) != "512000") testing_support::addSubAccount(db, l.account, "Compte");
            // Every line goes on folio 1 on the same date, numbered from 1, so a case of several
            // operations is still one folio; DA become centimes.
            testing_support::addLine(db, 1, "15/05/2020", "BQ", "1", ++ligne, l.account, "Opération",
                                     l.debit * 100, l.credit * 100);
        }
        db.update(store::kTables, "commit");
        db.update(store::kEntries, "commit");
        Workspace w;
        const StatementView cash = computeCashFlow(w, db, periodOf("2020", "01/01/2020", "31/12/2020"));
        // An empty warning means the folio balanced.
        EXPECT_EQ(cash.warning, "");
        std::map<int, long long> shown;
        // Only detail rows are read, so subtotal rows are left out, and dividing by 100 turns
        // centimes back into DA.
        for (int r : {1, 2, 3, 4, 6, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 23})
            if (at(cash, r, 2) != 0) shown[r] = at(cash, r, 2) / 100;
        EXPECT_EQ(shown, c.rows);
        EXPECT_EQ(at(cash, 24, 2), at(cash, 27, 2)) << "A + B + C = the change in cash";
        EXPECT_EQ(at(cash, 39, 2), at(cash, 7, 2)) << "the reconciliation ends on (A)";
    }
}
