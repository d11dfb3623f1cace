// Figures are shown whole or not at all: a read that breaks off, a scratch table that cannot be
// written or a total past 64 bits gives one box and an empty display, never partial or stale figures.
#include "entries/balance_ops.h"
#include "entries/consultation_ops.h"
#include "entries/entry_ops.h"
#include "files/system.h"
#include "reports/account_sums.h"
#include "reports/auxiliary_journal_ops.h"
#include "reports/centralised_journal_ops.h"
#include "reports/class_balance_ops.h"
#include "reports/ledger_ops.h"
#include "reports/trial_balance_ops.h"
#include "statements/statement_ops.h"
#include "store/checked.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::addLine;
using testing_support::addSubAccount;

namespace {

constexpr long long kLargest = 99999999999999999LL; // 999 999 999 999 999.99, the largest typed amount
const reports::Totals kNoTotals{};

struct WholeOrNothing : ::testing::Test {
    testing_support::ProgramFolder folder;
    store::Db db;
    store::Session session;
    testing_support::ScriptedDialogs dialogs;
    std::vector<std::string> errors;

    void SetUp() override {
        db.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
        session = folder.openExercise(db);
    }

    // What each display shows, reduced to "nothing" (true) or "something" (false).
    struct Display {
        const char* name;
        std::function<bool()> showsNothing;
        bool withOpenings = false; // adds the opening balances to the lines
    };
    std::vector<Display> displays() {
        const std::string from = "01/01/2020", to = "31/12/2020";
        return {
            {"balance",
             [=, this] {
                 const auto d =
                     reports::showTrialBalance(db, dialogs, {"2020", "000000", "999999", from, to});
                 return d.shown && d.rows.empty() && d.totals == kNoTotals;
             },
             true},
            {"balance par classe",
             [=, this] {
                 const auto d = reports::showClassBalance(db, dialogs, {"2020", from, to});
                 return d.shown && d.rows.empty() && d.totals == kNoTotals;
             },
             true},
            {"grand livre",
             [=, this] {
                 const auto d =
                     reports::showGeneralLedger(db, dialogs, {"2020", "000000", "999999", from, to, true});
                 return d.shown && d.rows.empty() && d.summary == kNoTotals;
             },
             true},
            {"journal auxiliaire",
             [=, this] {
                 return reports::showAuxiliaryJournal(db, dialogs, "", {"2020", from, to}).rows.empty();
             }},
            {"journal centralisé",
             [=, this] {
                 return reports::showCentralisedJournal(db, dialogs, "BQ", {"2020", from, to}).rows.empty();
             }},
            {"soldes par journal",
             [=, this] { return entries::showJournalBalances(db, dialogs, from, to).empty(); }},
            {"soldes par folio",
             [=, this] { return entries::showFolioBalances(db, dialogs, from, to).empty(); }},
            {"consultation",
             [=, this] {
                 const auto c = entries::showConsultation(db, dialogs, from, to);
                 return !c.rows && c.totals == entries::Totals{};
             }},
            {"folio",
             [this] {
                 entries::EntryForm form;
                 form.folio = "1";
                 entries::showFolio(db, form);
                 return form.grid.empty() && form.totals == entries::Totals{};
             }},
            {"bilan actif",
             [=, this] {
                 statements::Workspace workspace;
                 const auto v = statements::computeBalanceSheetAssets(workspace, db,
                                                                      statements::periodOf("2020", from, to));
                 for (const auto& row : v.rows)
                     for (std::size_t c = 1; c < row.cells.size(); ++c)
                         if (!row.cells[c].empty()) return false;
                 return !v.rows.empty();
             },
             true},
        };
    }
};

} // namespace

// Sums past 2^63 centimes wrapped (a debit account showed a credit balance) or turned into floating
// point; each display now refuses them with one sentence and shows nothing.
TEST_F(WholeOrNothing, TotalsTooLargeForSixtyFourBitsAreRefusedByEveryDisplay) {
    testing_support::addJournal(db, "BQ", "BANQUE");
    // Opening balance and lines that fit one by one: 92 lines fit a sum, and only the displays that add
    // the opening balance overflow (in the program); a 93rd line overflows the sums themselves (SQL).
    for (int lines : {92, 93}) {
        SCOPED_TRACE(lines);
        db.update(store::kEntries, "delete from fimp");
        db.update(store::kTables, "delete from fpcd");
        addSubAccount(db, "512001", "BANQUE", kLargest, 0);
        db.update(store::kEntries, "begin");
        for (int i = 1; i <= lines; ++i)
            addLine(db, 1, "02/01/2020", "BQ", "1", i, "512001", "DEPOT", kLargest, 0);
        db.update(store::kEntries, "commit");
        for (const Display& display : displays()) {
            SCOPED_TRACE(display.name);
            errors.clear();
            dialogs.clear();
            const bool tooLarge = lines == 93 || display.withOpenings;
            EXPECT_EQ(display.showsNothing(), tooLarge);
            EXPECT_EQ(errors, tooLarge ? std::vector<std::string>{store::kTotalTooLarge}
                                       : std::vector<std::string>{});
            EXPECT_TRUE(dialogs.messages.empty());
        }
    }
}

// A damaged page met midway through a read was taken as the end of the rows: the trial balance then
// showed debit != credit without a word.
TEST_F(WholeOrNothing, ADamagedIndexPageShowsNothingInsteadOfPartialFigures) {
    db.update(store::kEntries, "begin");
    for (int i = 0; i < 3000; ++i) {
        const std::string account = "4110" + std::to_string(10 + i % 40);
        addLine(db, i / 2 + 1, "02/01/2020", "OD", "1", i % 2 + 1, i % 2 ? "707000" : account, "X",
                i % 2 ? 0 : 100, i % 2 ? 100 : 0);
    }
    db.update(store::kEntries, "commit");
    db.update(store::kTables, "begin");
    for (int i = 0; i < 40; ++i)
        addSubAccount(db, "4110" + std::to_string(10 + i), "CLIENT");
    addSubAccount(db, "707000", "VENTES");
    db.update(store::kTables, "commit");
    const auto balance = [this] {
        return reports::showTrialBalance(db, dialogs,
                                         {"2020", "000000", "999999", "01/01/2020", "31/12/2020"});
    };
    const reports::BalanceDisplay before = balance();
    ASSERT_EQ(before.rows.size(), 41u);
    ASSERT_EQ(before.totals[reports::kPeriodDebit], before.totals[reports::kPeriodCredit]);
    const auto assets = [this] {
        statements::Workspace workspace;
        std::string cells;
        for (const auto& row : statements::computeBalanceSheetAssets(
                                   workspace, db, statements::periodOf("2020", "01/01/2020", "31/12/2020"))
                                   .rows)
            for (const std::string& cell : row.cells)
                cells += cell + ";";
        return cells;
    };
    const std::string assetsBefore = assets();

    const auto file = session.exercisePath() / "imp.db";
    db.close(store::kEntries);
    testing_support::damageIndexLeaf(file, "fimp_account");
    ASSERT_TRUE(db.open(store::kEntries, file.string()));
    for (const Display& display : displays()) {
        const std::string name = display.name;
        // These read through another index or the table, which are whole.
        if (name.starts_with("journal") || name.starts_with("soldes") || name == "consultation" ||
            name == "folio")
            continue;
        SCOPED_TRACE(name);
        errors.clear();
        // SQLite may pass over the damaged leaf without an error: the balance sheet then finds the
        // index's totals short of the table's and says so; figures, if any, are the whole ones.
        const bool nothing = display.showsNothing();
        if (name == "bilan actif" && !nothing) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(assets(), assetsBefore);
            EXPECT_TRUE(errors.empty());
            continue;
        }
        EXPECT_TRUE(nothing);
        ASSERT_EQ(errors.size(), 1u);
        const bool passedOver = name == "bilan actif" && errors[0] == reports::kEntriesIndexDamaged;
        EXPECT_TRUE(passedOver ||
                    (errors[0].starts_with("Fichier endommagé : ") &&
                     errors[0].find(" (page check failed)    Db=") != std::string::npos))
            << errors[0];
    }
}

// A scratch table that could not be written gave one box per sub-account and then showed the rows of
// the previous run.
TEST_F(WholeOrNothing, ScratchTableThatCannotBeWrittenStopsAtTheFirstFailure) {
    testing_support::addJournal(db, "BQ", "BANQUE");
    for (const char* number : {"401000", "411000", "512000"})
        addSubAccount(db, number, "COMPTE", 100, 0);
    addLine(db, 1, "02/01/2020", "BQ", "1", 1, "512000", "DEPOT", 500, 0);
    addLine(db, 1, "02/01/2020", "BQ", "1", 2, "411000", "DEPOT", 0, 500);
    const std::vector<Display> all = displays();
    const struct {
        const char* display;
        int conn;
        const char* table;
    } cases[] = {{"balance", store::kBalance, "fbal"}, {"balance par classe", store::kBalance, "fbal"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        const auto display =
            std::find_if(all.begin(), all.end(), [&](auto& d) { return d.name == std::string(c.display); });
        ASSERT_FALSE(display->showsNothing()); // a run that fills the table
        const std::int64_t rows = db.scalar(c.conn, std::string("select count(*) from ") + c.table);
        ASSERT_GT(rows, 0);
        ASSERT_TRUE(db.update(c.conn, "pragma query_only=1"));
        errors.clear();
        EXPECT_TRUE(display->showsNothing());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with("Accès refusé : ") &&
                    errors[0].find("\nattempt to write a readonly database") != std::string::npos)
            << errors[0];
        db.update(c.conn, "pragma query_only=0");
        EXPECT_EQ(db.scalar(c.conn, std::string("select count(*) from ") + c.table), rows);
    }
    // The ledger's print refills fglprint: the first failure stops it, and fglprint stays as it was.
    const reports::LedgerRequest ledger{"2020", "000000", "999999", "01/01/2020", "31/12/2020", true};
    ASSERT_TRUE(reports::refillLedgerPrint(db, ledger));
    const std::int64_t lines = db.scalar(store::kLedgerPrint, "select count(*) from fglprint");
    ASSERT_GT(lines, 0);
    ASSERT_TRUE(db.update(store::kLedgerPrint, "pragma query_only=1"));
    errors.clear();
    EXPECT_FALSE(reports::refillLedgerPrint(db, ledger));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Accès refusé : ") &&
                errors[0].find("\nattempt to write a readonly database") != std::string::npos)
        << errors[0];
    db.update(store::kLedgerPrint, "pragma query_only=0");
    EXPECT_EQ(db.scalar(store::kLedgerPrint, "select count(*) from fglprint"), lines);
    // The ledger's print has nothing to print then, rather than the previous lines under a new header.
    ASSERT_TRUE(db.update(store::kLastSolde, "pragma query_only=1"));
    errors.clear();
    EXPECT_FALSE(reports::computeBroughtForward(db, {ui::GridRow({"", "", "", "", "COMPTE 512000 COMPTE"})},
                                                "01/01/2020"));
    EXPECT_EQ(errors.size(), 1u);
}

namespace {

// Books of their own for a damage case: a year with a client and a bank sub-account, and its boxes.
struct ClientAndBankBooks {
    testing_support::ProgramFolder folder;
    store::Db year;
    std::vector<std::string> boxes;
    ClientAndBankBooks() {
        year.setErrorReporter([this](const std::string& e) { boxes.push_back(e); });
        folder.openExercise(year);
        addSubAccount(year, "411000", "CLIENT");
        addSubAccount(year, "512000", "BANQUE");
    }
};

} // namespace

// A damaged account index gives other figures without a read error: the whole chart's balance says so
// instead of showing them, also when the same books were found sound before the damage.
TEST_F(WholeOrNothing, WholeChartBalanceRefusesAnIndexThatDiffersFromTheTable) {
    const struct {
        const char* what;
        const char* from;
        const char* to;
    } damages[] = {
        {"an entry filed under another account", "512000", "411000"},
        {"an amount changed in the index", "ABCD", "ABCE"},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        ClientAndBankBooks books;
        store::Db& year = books.year;
        std::vector<std::string>& boxes = books.boxes;
        ASSERT_TRUE(year.update(store::kEntries, "begin"));
        for (int i = 1; i <= 2000; ++i)
            addLine(year, i, "02/01/2020", "VTE", "1", 1, i % 2 ? "411000" : "512000", "VENTE",
                    i == 1001 ? 0x41424344 : i, 0);
        ASSERT_TRUE(year.update(store::kEntries, "commit"));
        const reports::TrialBalanceRequest whole{"2020", "411000", "512000", "01/01/2020", "31/12/2020"};
        const auto sound = reports::showTrialBalance(year, dialogs, whole);
        ASSERT_EQ(sound.rows.size(), 2u);
        ASSERT_TRUE(boxes.empty());

        const std::string file = year.fileName(store::kEntries);
        year.closeAll();
        testing_support::misfileIndexEntry(files::utf8Path(file), "fimp_account", damage.from, damage.to);
        books.folder.openExercise(year);
        const auto damaged = reports::showTrialBalance(year, dialogs, whole);
        EXPECT_TRUE(damaged.rows.empty());
        EXPECT_EQ(damaged.totals, kNoTotals);
        EXPECT_EQ(boxes, std::vector<std::string>{reports::kEntriesIndexDamaged});
    }
}

// The class balance and the cash flow read through an index too (the cash flow through the folio
// index, where a line filed under another account keeps every total): both refuse an index that
// differs from the table, also when the same books were found sound before.
TEST_F(WholeOrNothing, ClassBalanceAndCashFlowRefuseAnIndexThatDiffersFromTheTable) {
    const std::string from = "01/01/2020", to = "31/12/2020";
    // Whether the display showed figures, and its boxes.
    const auto classBalance = [&](store::Db& year) {
        return !reports::showClassBalance(year, dialogs, {"2020", from, to}).rows.empty();
    };
    const auto cashFlow = [&](store::Db& year) {
        statements::Workspace workspace;
        for (const auto& row :
             statements::computeCashFlow(workspace, year, statements::periodOf("2020", from, to)).rows)
            for (std::size_t c = 1; c < row.cells.size(); ++c)
                if (!row.cells[c].empty() && row.cells[c] != "0.00") return true;
        return false;
    };
    const struct {
        const char* what;
        std::function<bool(store::Db&)> shows;
        const char* index;
        const char* from;
        const char* to;
    } cases[] = {
        {"class balance, an amount changed", classBalance, "fimp_account", "ABCD", "ABCE"},
        {"cash flow, a bank line filed under the client", cashFlow, "fimp_folio_lines", "512000", "411000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientAndBankBooks books;
        store::Db& year = books.year;
        std::vector<std::string>& boxes = books.boxes;
        ASSERT_TRUE(year.update(store::kEntries, "begin"));
        for (int i = 1; i <= 1000; ++i) {
            const long long amount = i == 501 ? 0x41424344 : i;
            addLine(year, i, "02/01/2020", "BQ", "1", 1, "512000", "ENCAISSEMENT", amount, 0);
            addLine(year, i, "02/01/2020", "BQ", "1", 2, "411000", "ENCAISSEMENT", 0, amount);
        }
        ASSERT_TRUE(year.update(store::kEntries, "commit"));
        ASSERT_TRUE(c.shows(year));
        ASSERT_TRUE(boxes.empty());

        const std::string file = year.fileName(store::kEntries);
        year.closeAll();
        testing_support::misfileIndexEntry(files::utf8Path(file), c.index, c.from, c.to);
        books.folder.openExercise(year);
        EXPECT_FALSE(c.shows(year));
        EXPECT_EQ(boxes, std::vector<std::string>{reports::entriesIndexDamagedText(c.index)});
    }
}
