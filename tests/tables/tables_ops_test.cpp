/*
 * Tests the table operations for journals, sub-accounts and general accounts on an exercise opened
 * through ProgramFolder. Each test calls an operation with ScriptedDialogs and a grid passed by
 * reference, then checks the returned flag, the error boxes shown, the grid's rows and the rows
 * stored. Amounts are typed as text, stored as integer centimes and shown with a point. The
 * fixture gathers the database's errors, and TearDown fails a test that leaves any, so a test that
 * expects one clears the list.
 */
#include "tables/tables_ops.h"

#include "store/integrity.h"
#include "store/locks.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tables;
using testing_support::Box;
using testing_support::ProgramFolder;
using testing_support::ScriptedDialogs;
using Cells = std::vector<std::vector<std::string>>;

namespace {

struct TablesTest : ::testing::Test {
    ProgramFolder folder;
    store::Db db;
    ScriptedDialogs dialogs;
    std::vector<std::string> errors;

    void SetUp() override {
        // Database errors are kept instead of being shown, so that a test can assert on them or
        // find them at tear-down.
        db.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
        folder.openExercise(db);
    }
    void TearDown() override { EXPECT_TRUE(errors.empty()) << errors.front(); }

    // Every row of a table, each column read as text, plus the storage class of the amounts.
    Cells stored(const std::string& sql) {
        // Exactly four columns are read from each row; queries with fewer pad with '' so that
        // every row has four cells.
        Cells rows;
        db.query(store::kTables, sql);
        while (db.next(store::kTables)) {
            std::vector<std::string> row;
            for (int c = 0; c < 4; ++c)
                row.push_back(db.text(store::kTables, c));
            rows.push_back(row);
        }
        return rows;
    }
    // Every refusal the operations show has the title "Erreur", so only the texts are listed.
    std::vector<Box> boxes(std::initializer_list<const char*> texts) {
        std::vector<Box> out;
        for (const char* t : texts)
            out.push_back({"Erreur", t});
        return out;
    }
};

// Only the cell texts are compared; the rows' colours are left out.
Cells cells(const ui::GridRows& rows) {
    Cells out;
    for (const auto& r : rows)
        out.push_back(r.cells);
    return out;
}

} // namespace

// ---- Journals ----

TEST_F(TablesTest, JournalsAreCreatedUpdatedAndListedByTitle) {
    // Each save reloads the whole grid in title order, so the three saves end sorted ACHATS,
    // BANQUE, VENTES.
    ui::GridRows grid;
    EXPECT_TRUE(saveJournal(db, dialogs, "VTE", "VENTES", grid));
    EXPECT_TRUE(saveJournal(db, dialogs, "ACH", "ACHATS", grid));
    EXPECT_TRUE(saveJournal(db, dialogs, "BQ", "BANQUE", grid));
    EXPECT_EQ(cells(grid),
              (Cells{{"ACH", "ACHATS", "", ""}, {"BQ", "BANQUE", "", ""}, {"VTE", "VENTES", "", ""}}));

    // An existing code gets the new title and moves with it in the title order.
    EXPECT_TRUE(saveJournal(db, dialogs, "ACH", "ZACHATS DIVERS", grid));
    EXPECT_EQ(
        cells(grid),
        (Cells{{"BQ", "BANQUE", "", ""}, {"VTE", "VENTES", "", ""}, {"ACH", "ZACHATS DIVERS", "", ""}}));
    // One row for ACH after the second save: an existing code is updated, not added again.
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fjl where codejl='ACH'"), 1);

    // Texts are taken as they are: a code of one space is a code, quotes are stored verbatim.
    EXPECT_TRUE(saveJournal(db, dialogs, " ", "AN \"NOUVEAU\" L'AN", grid));
    EXPECT_EQ(grid.front().cells, (std::vector<std::string>{" ", "AN \"NOUVEAU\" L'AN", "", ""}));
    EXPECT_EQ(lookUpJournal(db, " "), "AN \"NOUVEAU\" L'AN");
    EXPECT_EQ(lookUpJournal(db, "BQ"), "BANQUE");
    // Lookups are case-sensitive: "bq" finds nothing although "BQ" exists.
    EXPECT_EQ(lookUpJournal(db, "bq"), std::nullopt);
    // A code holding quotes and an always-true comparison finds no journal either.
    EXPECT_EQ(lookUpJournal(db, "X\" or \"1\"=\"1"), std::nullopt);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TablesTest, JournalWithoutCodeOrTitleIsRefused) {
    testing_support::addJournal(db, "ACH", "ACHATS");
    ui::GridRows grid = {ui::GridRow({"shown", "before"})};
    EXPECT_FALSE(saveJournal(db, dialogs, "", "VENTES", grid));
    EXPECT_FALSE(saveJournal(db, dialogs, "VTE", "", grid));
    EXPECT_FALSE(saveJournal(db, dialogs, "", "", grid));
    EXPECT_FALSE(saveJournal(db, dialogs, "ACH", "", grid)); // an existing code keeps its title
    // The code is checked before the title: an empty code with an empty title gives the code
    // message.
    EXPECT_EQ(dialogs.messages, boxes({"Code journal incorrect!", "Libellé du joiurnal incorrect ! ",
                                       "Code journal incorrect!", "Libellé du joiurnal incorrect ! "}));
    EXPECT_EQ(stored("select codejl, lib, '', '' from fjl"), (Cells{{"ACH", "ACHATS", "", ""}}));
    // On a refusal the grid keeps the rows it was given.
    EXPECT_EQ(cells(grid), (Cells{{"shown", "before"}}));
}

TEST_F(TablesTest, DeletingAJournal) {
    testing_support::addJournal(db, "ACH", "ACHATS");
    testing_support::addJournal(db, "VTE", "VENTES");
    testing_support::addLine(db, 1, "02/01/2020", "ACH", "F1", 1, "401000", "ACHAT", 1000, 0);
    ui::GridRows grid = loadJournalGrid(db);

    // "ach" is refused as unknown, since codes are compared exactly.
    EXPECT_FALSE(deleteJournal(db, dialogs, "ach", grid));
    EXPECT_FALSE(deleteJournal(db, dialogs, "", grid));
    EXPECT_EQ(dialogs.messages, boxes({"Code journal introuvable dans la table !",
                                       "Code journal introuvable dans la table !"}));
    EXPECT_EQ(grid.size(), 2u);

    // A journal that lines use stays: its lines would drop out of the balances and statements.
    dialogs.clear();
    EXPECT_FALSE(deleteJournal(db, dialogs, "ACH", grid));
    EXPECT_EQ(dialogs.messages, boxes({"Ce journal contient des écritures : suppression impossible !"}));
    EXPECT_EQ(grid.size(), 2u);

    // The deleted journal goes from the grid as well as from the table.
    EXPECT_TRUE(deleteJournal(db, dialogs, "VTE", grid));
    EXPECT_EQ(cells(grid), (Cells{{"ACH", "ACHATS", "", ""}}));
    EXPECT_EQ(stored("select codejl, lib, '', '' from fjl"), (Cells{{"ACH", "ACHATS", "", ""}}));
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// ---- Sub-accounts ----

TEST_F(TablesTest, NewSubAccountStoresCentimesAndShowsGroupedAmounts) {
    ui::GridRows grid;
    // "1 250,5" takes a space as thousands separator and a comma as decimal point: 1 250.50 is
    // stored as 125050 centimes.
    EXPECT_TRUE(saveSubAccount(db, dialogs, {"411001", "CLIENT A", "1 250,5", ""}, false, grid));
    EXPECT_EQ(stored("select numcpte, lib, SoldeouvD, SoldeOuvC from fpcd"),
              (Cells{{"411001", "CLIENT A", "125050", "0"}}));
    EXPECT_EQ(stored("select typeof(numcpte), typeof(lib), typeof(SoldeouvD), typeof(SoldeOuvC) from fpcd"),
              (Cells{{"text", "text", "integer", "integer"}}));
    // The grid shows the amount grouped with spaces and with a point and two decimals.
    EXPECT_EQ(cells(grid), (Cells{{"411001", "CLIENT A", "1 250.50", "0.00"}}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TablesTest, SubAccountNumberMustBeSixDigits) {
    const char* wrong = "N° de compte incorrect!";
    const char* length = "N° de compte incorrect! (6 chiffres obligatoires)";
    struct Case {
        const char* number;
        const char* title;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {"41100", "X", length},
        {"4010000", "X", length},
        {"41100a", "X", wrong},
        {"40A100", "X", wrong},
        {"4110a", "X", wrong}, // anything but digits comes before the length
        {"", "X", wrong},
        {"411002", "", "Intitulé du compte incorrect ! "},
        {"", "", wrong},
        {"401000", "FOURNISSEUR", nullptr},
        // Six characters that read as an amount are no account: lines on them fell outside every range.
        {"-40100", "MOINS", wrong},
        {"4011.5", "POINT", wrong},
        {"12 345", "ESPACE", wrong},
        {"+40100", "PLUS", wrong},
    };
    // Each case starts with a fresh grid holding one row, so a refused save can be seen to leave
    // it as it was.
    for (const Case& c : cases) {
        dialogs.clear();
        ui::GridRows grid = {ui::GridRow({"untouched"})};
        const bool saved = saveSubAccount(db, dialogs, {c.number, c.title, "10", "20"}, false, grid);
        EXPECT_EQ(saved, c.message == nullptr) << c.number;
        EXPECT_EQ(dialogs.messages, c.message ? boxes({c.message}) : std::vector<Box>{}) << c.number;
        const bool listed =
            std::any_of(grid.begin(), grid.end(), [&](const auto& r) { return r.cell(0) == c.number; });
        EXPECT_EQ(listed, c.message == nullptr) << c.number;
    }
    // Only the accepted account is stored, with the "10" and "20" of every case as 1000 and 2000
    // centimes.
    EXPECT_EQ(stored("select numcpte, lib, SoldeouvD, SoldeOuvC from fpcd order by numcpte"),
              (Cells{{"401000", "FOURNISSEUR", "1000", "2000"}}));
}

// Sub-accounts made before six digits were required stay listed, marked, and the integrity check
// names them as warnings: the books are intact.
TEST_F(TablesTest, NonConformingSubAccountsAreMarkedAndWarnedOf) {
    // Written straight to the table, these numbers skip the six-digit check a save applies.
    testing_support::addSubAccount(db, "-40100", "MOINS");
    testing_support::addSubAccount(db, "401000", "FOURNISSEUR");
    testing_support::addSubAccount(db, "4011.5", "POINT");
    testing_support::restartTrail(db); // books of the earlier version, its trail over them
    const ui::GridRows grid = loadSubAccountGrid(db, false);
    ASSERT_EQ(grid.size(), 3u);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // Only the six-digit account goes without the non-conforming colours.
        const bool marked = grid.cell(i, 0) != "401000";
        EXPECT_EQ(grid.colours(i).background, marked ? std::optional(kNonConformingBackground) : std::nullopt)
            << grid.cell(i, 0);
        EXPECT_EQ(grid.colours(i).text, marked ? std::optional(kNonConformingText) : std::nullopt);
    }
    const store::IntegrityReport report = store::checkIntegrity(db);
    // The warnings leave the report intact: they are not counted among its problems.
    EXPECT_TRUE(report.intact());
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{
                  "Sous-compte « -40100 » : le numéro n'a pas six chiffres ; aucune écriture ne peut plus y "
                  "être passée.",
                  "Sous-compte « 4011.5 » : le numéro n'a pas six chiffres ; aucune écriture ne peut plus y "
                  "être passée."}));
    const std::string text = store::integrityReportText(report);
    // In the report's text the warnings come after the intact line, headed by their count.
    EXPECT_NE(text.find("aucune altération.\nAvertissements (2) :\nSous-compte « -40100 »"),
              std::string::npos)
        << text;
}

TEST_F(TablesTest, OpeningAmountsAreStoredExactlyAndEmptyMeansZero) {
    struct Case {
        const char* typed;
        const char* centimes;
        const char* shown;
    };
    // A blank amount is zero; "1 250, 50" accepts a space after the comma; fifteen nines become
    // 99999999999999900 centimes, which still fits a 64-bit integer.
    const Case cases[] = {
        {"", "0", "0.00"},
        {"  ", "0", "0.00"},
        {"7654321.8", "765432180", "7 654 321.80"},
        {"-3.75", "-375", "-3.75"},
        {"1 250, 50", "125050", "1 250.50"},
        {"999 999 999 999 999", "99999999999999900", "999 999 999 999 999.00"},
    };
    for (const Case& c : cases) {
        ui::GridRows grid;
        // The same text is typed for debit and credit; every case saves over the same number, so
        // the table keeps one row.
        ASSERT_TRUE(saveSubAccount(db, dialogs, {"512000", "BANQUE", c.typed, c.typed}, false, grid));
        EXPECT_EQ(stored("select numcpte, lib, SoldeouvD, SoldeOuvC from fpcd"),
                  (Cells{{"512000", "BANQUE", c.centimes, c.centimes}}))
            << c.typed;
        EXPECT_EQ(cells(grid), (Cells{{"512000", "BANQUE", c.shown, c.shown}})) << c.typed;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// An opening amount that does not read used to overwrite the stored balance with zero.
TEST_F(TablesTest, UnreadableOpeningAmountIsRefusedAndNothingWritten) {
    // A credit of 71054823 centimes that every refused save must leave in place.
    testing_support::addSubAccount(db, "401001", "FOURNISSEUR", 0, 71054823);
    const char* debitWrong = "Solde d'ouverture débit incorrect !";
    const char* creditWrong = "Solde d'ouverture crédit incorrect !";
    struct Case {
        const char* debit;
        const char* credit;
        const char* message;
    };
    const Case cases[] = {
        {"", "1.250,50", creditWrong},
        {"", "1 250,50 DA", creditWrong},
        {"abc", "1.2.3", debitWrong},         // the debit is told first
        {"1234567890123456", "", debitWrong}, // could not be summed exactly
        {"-", "", debitWrong},
        // A third decimal is refused, never dropped.
        {"0.129", "", "Montant incorrect : deux décimales au plus !"},
        {"", "12.345", "Montant incorrect : deux décimales au plus !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.debit) + "|" + c.credit);
        dialogs.clear();
        ui::GridRows grid = {ui::GridRow({"shown"})};
        // The same amounts are refused for an existing sub-account, a new one and a general
        // account, with the same box each time.
        EXPECT_FALSE(saveSubAccount(db, dialogs, {"401001", "FOURNISSEUR", c.debit, c.credit}, false, grid));
        EXPECT_FALSE(saveSubAccount(db, dialogs, {"411009", "NOUVEAU", c.debit, c.credit}, false, grid));
        EXPECT_FALSE(saveGeneralAccount(db, dialogs, {"40", "FOURNISSEURS", c.debit, c.credit}, grid));
        EXPECT_EQ(dialogs.messages, boxes({c.message, c.message, c.message}));
        EXPECT_EQ(cells(grid), (Cells{{"shown"}}));
        EXPECT_EQ(stored("select * from fpcd"), (Cells{{"401001", "FOURNISSEUR", "0", "71054823"}}));
        // No general account was made by the refused save.
        EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcg"), 0);
    }
}

TEST_F(TablesTest, SubAccountUpdateLookUpAndRoundTripOfTheShownAmounts) {
    // 123456789 centimes show as "1 234 567.89" and −12345 as "-123.45"; 5 centimes show as
    // "0.05".
    testing_support::addSubAccount(db, "401000", "FOURNISSEUR", 123456789, -12345);
    testing_support::addSubAccount(db, "411001", "CLIENT \"A\"", 5, 0);
    EXPECT_EQ(lookUpSubAccount(db, "401000"),
              (AccountForm{"401000", "FOURNISSEUR", "1 234 567.89", "-123.45"}));
    EXPECT_EQ(lookUpSubAccount(db, "411001"), (AccountForm{"411001", "CLIENT \"A\"", "0.05", "0.00"}));
    EXPECT_EQ(lookUpSubAccount(db, "999999"), std::nullopt);

    // What the grid and the form show converts back to the same centimes.
    ui::GridRows grid;
    // Each loaded row is saved again as shown; the table must come out unchanged.
    for (const ui::GridRow& row : loadSubAccountGrid(db, false))
        ASSERT_TRUE(
            saveSubAccount(db, dialogs, {row.cell(0), row.cell(1), row.cell(2), row.cell(3)}, false, grid));
    const Cells before = {{"401000", "FOURNISSEUR", "123456789", "-12345"},
                          {"411001", "CLIENT \"A\"", "5", "0"}};
    EXPECT_EQ(stored("select * from fpcd order by numcpte"), before);

    // An existing number is updated, not doubled.
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"401000", "FOURNISSEURS DIVERS", "", "10"}, false, grid));
    // An empty debit is zero and "10" is 1000 centimes.
    EXPECT_EQ(stored("select * from fpcd where numcpte='401000'"),
              (Cells{{"401000", "FOURNISSEURS DIVERS", "0", "1000"}}));
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcd"), 2);
    EXPECT_EQ(grid.front().cells,
              (std::vector<std::string>{"401000", "FOURNISSEURS DIVERS", "0.00", "10.00"}));
}

TEST_F(TablesTest, SubAccountGridOrderedByNumberOrByTitle) {
    testing_support::addSubAccount(db, "512000", "BANQUE");
    testing_support::addSubAccount(db, "401000", "FOURNISSEUR");
    testing_support::addSubAccount(db, "411001", "CLIENT");
    auto numbers = [](const ui::GridRows& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(r.cell(0));
        return out;
    };
    EXPECT_EQ(numbers(loadSubAccountGrid(db, false)),
              (std::vector<std::string>{"401000", "411001", "512000"}));
    // Ordered by title, BANQUE, CLIENT, FOURNISSEUR give 512000, 411001, 401000.
    EXPECT_EQ(numbers(loadSubAccountGrid(db, true)),
              (std::vector<std::string>{"512000", "411001", "401000"}));
    // A save reloads in the order asked for.
    ui::GridRows grid;
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"100000", "CAPITAL", "", ""}, true, grid));
    // CAPITAL sorts between BANQUE and CLIENT, so 100000 comes second.
    EXPECT_EQ(numbers(grid), (std::vector<std::string>{"512000", "100000", "411001", "401000"}));
}

TEST_F(TablesTest, DeletingASubAccountCorrectsTheGridInPlace) {
    testing_support::addSubAccount(db, "401000", "FOURNISSEUR");
    testing_support::addSubAccount(db, "411001", "CLIENT");
    // The grid as shown, with a line that is not in the table: only lines of the number go.
    ui::GridRows grid = {ui::GridRow({"401000", "FOURNISSEUR", "0.00", "0.00"}),
                         ui::GridRow({"400000", "OTHER"}), ui::GridRow({"401000", "AGAIN"})};

    // An unknown number is refused and the grid keeps its three rows.
    EXPECT_FALSE(deleteSubAccount(db, dialogs, "401001", grid));
    EXPECT_EQ(dialogs.messages, boxes({"N° de compte introuvable dans la table des sous-comptes !"}));
    EXPECT_EQ(grid.size(), 3u);

    // Both grid rows of 401000 go, AGAIN included; the row of 400000 stays although the table does
    // not hold it.
    EXPECT_TRUE(deleteSubAccount(db, dialogs, "401000", grid));
    EXPECT_EQ(cells(grid), (Cells{{"400000", "OTHER"}}));
    EXPECT_EQ(stored("select numcpte, lib, '', '' from fpcd"), (Cells{{"411001", "CLIENT", "", ""}}));
}

// Deleting an account with lines took them out of the trial balance and the statements while the
// journals still listed them, and the closing lost them for good; an opening balance likewise.
TEST_F(TablesTest, SubAccountWithLinesOrAnOpeningBalanceIsNotDeleted) {
    // 401000 has a line, even of zero amounts; 411001 has an opening credit of one centime; 512000
    // has 5 centimes on each side.
    testing_support::addSubAccount(db, "401000", "FOURNISSEUR");
    testing_support::addSubAccount(db, "411001", "CLIENT", 0, 1);
    testing_support::addSubAccount(db, "512000", "BANQUE", 5, 5);
    testing_support::addLine(db, 1, "02/01/2020", "ACH", "F1", 1, "401000", "ACHAT", 0, 0);
    const Cells before = stored("select * from fpcd order by numcpte");
    for (const char* number : {"401000", "411001", "512000"}) {
        SCOPED_TRACE(number);
        dialogs.clear();
        ui::GridRows grid = loadSubAccountGrid(db, false);
        // Each of the three is refused with the same box, and neither the grid nor the table
        // changes.
        EXPECT_FALSE(deleteSubAccount(db, dialogs, number, grid));
        EXPECT_EQ(dialogs.messages, boxes({"Ce compte est mouvementé : suppression impossible !"}));
        EXPECT_EQ(grid.size(), 3u);
        EXPECT_EQ(stored("select * from fpcd order by numcpte"), before);
    }
}

// ---- General chart of accounts ----

TEST_F(TablesTest, GeneralAccountsHaveNoLengthRuleAndShowPlainAmounts) {
    ui::GridRows grid = loadGeneralAccountGrid(db);
    EXPECT_TRUE(grid.empty());
    EXPECT_TRUE(saveGeneralAccount(db, dialogs, {"10", "CAPITAL", "", ""}, grid));
    // "1250000" becomes 125000000 centimes and "0,5" becomes 50.
    EXPECT_TRUE(saveGeneralAccount(db, dialogs, {"101", "CAPITAL SOCIAL", "1250000", "0,5"}, grid));
    EXPECT_TRUE(saveGeneralAccount(db, dialogs, {"1", "COMPTES DE CAPITAUX", "", ""}, grid));
    // Appended where they come, not sorted; amounts with a point, not grouped.
    EXPECT_EQ(cells(grid), (Cells{{"10", "CAPITAL", "0.00", "0.00"},
                                  {"101", "CAPITAL SOCIAL", "1250000.00", "0.50"},
                                  {"1", "COMPTES DE CAPITAUX", "0.00", "0.00"}}));
    // Stored numbers sort as text: "1", "10", "101".
    EXPECT_EQ(stored("select * from fpcg order by numcpte"),
              (Cells{{"1", "COMPTES DE CAPITAUX", "0", "0"},
                     {"10", "CAPITAL", "0", "0"},
                     {"101", "CAPITAL SOCIAL", "125000000", "50"}}));

    // An update corrects the first line of the number in place.
    grid.push_back(ui::GridRow({"10", "SECOND LINE"}));
    // The grid holds 10 twice; only the first row of the number is rewritten.
    EXPECT_TRUE(saveGeneralAccount(db, dialogs, {"10", "CAPITAL ET RESERVES", "7.5", ""}, grid));
    EXPECT_EQ(grid[0].cells, (std::vector<std::string>{"10", "CAPITAL ET RESERVES", "7.50", "0.00"}));
    EXPECT_EQ(grid[3].cells, (std::vector<std::string>{"10", "SECOND LINE"}));
    EXPECT_EQ(stored("select * from fpcg where numcpte='10'"),
              (Cells{{"10", "CAPITAL ET RESERVES", "750", "0"}}));
    // Still three accounts: the update did not add a row.
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcg"), 3);

    // An update of a number the grid does not show leaves the grid alone.
    ui::GridRows other = {ui::GridRow({"2"})};
    // The account is updated in the table, but a grid without its number keeps its rows.
    EXPECT_TRUE(saveGeneralAccount(db, dialogs, {"1", "CLASSE 1", "", ""}, other));
    EXPECT_EQ(cells(other), (Cells{{"2"}}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TablesTest, GeneralAccountRefusalsAndDeletion) {
    ui::GridRows grid;
    EXPECT_FALSE(saveGeneralAccount(db, dialogs, {"", "CAPITAL", "", ""}, grid));
    EXPECT_FALSE(saveGeneralAccount(db, dialogs, {"10", "", "", ""}, grid));
    EXPECT_FALSE(deleteGeneralAccount(db, dialogs, "10", grid));
    EXPECT_EQ(dialogs.messages, boxes({"N° de compte incorrect!", "Intitulé du compte incorrect ! ",
                                       "N° de compte introuvable dans le plan comptable !"}));
    EXPECT_TRUE(grid.empty());
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcg"), 0);

    ASSERT_TRUE(saveGeneralAccount(db, dialogs, {"10", "CAPITAL", "", ""}, grid));
    ASSERT_TRUE(saveGeneralAccount(db, dialogs, {"101", "CAPITAL SOCIAL", "", ""}, grid));
    grid.push_back(ui::GridRow({"10", "SHOWN TWICE"}));
    // Unlike an update, a delete takes every grid row of the number, the second copy included.
    EXPECT_TRUE(deleteGeneralAccount(db, dialogs, "10", grid));
    EXPECT_EQ(cells(grid), (Cells{{"101", "CAPITAL SOCIAL", "0.00", "0.00"}}));
    EXPECT_EQ(stored("select numcpte, LibCpte, '', '' from fpcg"),
              (Cells{{"101", "CAPITAL SOCIAL", "", ""}}));
}

TEST_F(TablesTest, GeneralAccountCopiedFromTheLoadedGridKeepsItsBalancesWhenSavedAgain) {
    ui::GridRows grid;
    // Saved from typed text, the amounts show as "1250000.00" and "-3.20" once the grid is
    // reloaded.
    ASSERT_TRUE(saveGeneralAccount(db, dialogs, {"101", "CAPITAL SOCIAL", "1 250 000", "-3,2"}, grid));
    grid = loadGeneralAccountGrid(db);
    EXPECT_EQ(cells(grid), (Cells{{"101", "CAPITAL SOCIAL", "1250000.00", "-3.20"}}));
    const ui::GridRow row = grid.front();
    // The shown amounts, typed back with a new title, give the same 125000000 and −320 centimes.
    ASSERT_TRUE(saveGeneralAccount(db, dialogs, {row.cell(0), "CAPITAL", row.cell(2), row.cell(3)}, grid));
    EXPECT_EQ(stored("select * from fpcg"), (Cells{{"101", "CAPITAL", "125000000", "-320"}}));
}

// The journals, the sub-accounts and their opening balances are part of the books: each change leaves
// its record, the same values saved again leave none, and the books verify.
TEST_F(TablesTest, JournalsAndOpeningBalancesLeaveTheirRecords) {
    ui::GridRows grid;
    ASSERT_TRUE(saveJournal(db, dialogs, "VTE", "VENTES", grid));
    ASSERT_TRUE(saveJournal(db, dialogs, "VTE", "VENTES LOCALES", grid));
    // The same title saved again leaves no record, so VTE has two records and not three.
    ASSERT_TRUE(saveJournal(db, dialogs, "VTE", "VENTES LOCALES", grid));
    ASSERT_TRUE(saveJournal(db, dialogs, "OD", "OPERATIONS DIVERSES", grid));
    ASSERT_TRUE(deleteJournal(db, dialogs, "OD", grid));
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411000", "CLIENT", "1 250,50", ""}, false, grid));
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411000", "CLIENT ALGER", "1 250,50", ""}, false, grid));
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411000", "CLIENT ALGER", "", "100"}, false, grid));
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"512000", "BANQUE", "", ""}, false, grid));
    Cells records;
    // After the genesis and the state of the tables at the opening.
    db.query(store::kEntries, "select operation,avant,apres from fpiste_texte where seq>2 order by seq");
    while (db.next(store::kEntries))
        records.push_back(
            {db.text(store::kEntries, 0), db.text(store::kEntries, 1), db.text(store::kEntries, 2)});
    // Records read "J|code|title", "K|number|title" and "O|number|debit|credit" in centimes; a
    // creation has no value before and a deletion none after. A save that changes only the title,
    // or only the balances, leaves one record, and a new account with zero balances leaves no
    // opening record.
    EXPECT_EQ(records, (Cells{{"JOURNAL", "", "J|VTE|VENTES"},
                              {"JOURNAL", "J|VTE|VENTES", "J|VTE|VENTES LOCALES"},
                              {"JOURNAL", "", "J|OD|OPERATIONS DIVERSES"},
                              {"JOURNAL", "J|OD|OPERATIONS DIVERSES", ""},
                              {"SOUS-COMPTE", "", "K|411000|CLIENT"},
                              {"SOLDE OUVERTURE", "", "O|411000|125050|0"},
                              {"SOUS-COMPTE", "K|411000|CLIENT", "K|411000|CLIENT ALGER"},
                              {"SOLDE OUVERTURE", "O|411000|125050|0", "O|411000|0|10000"},
                              {"SOUS-COMPTE", "", "K|512000|BANQUE"}}));
    EXPECT_TRUE(store::checkIntegrity(db).intact());
}

// Once a period is closed, the opening balances (which come before every line) no longer change; a
// title still does.
TEST_F(TablesTest, AClosedPeriodKeepsTheOpeningBalances) {
    ui::GridRows grid;
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411000", "CLIENT", "100", ""}, false, grid));
    // The lock date is recorded in a transaction on the entries database.
    ASSERT_TRUE(db.update(store::kEntries, "begin"));
    ASSERT_TRUE(store::recordLockDate(db, {}, "31/01/2020"));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    const Cells before = stored("select * from fpcd");
    // A changed balance on an existing account, and a new account with a balance, are both
    // refused.
    EXPECT_FALSE(saveSubAccount(db, dialogs, {"411000", "CLIENT", "200", ""}, false, grid));
    EXPECT_FALSE(saveSubAccount(db, dialogs, {"512000", "BANQUE", "", "5"}, false, grid));
    EXPECT_EQ(dialogs.messages,
              std::vector<Box>(2, {"Erreur", "La période est clôturée jusqu'au 31/01/2020 !"}));
    EXPECT_EQ(stored("select * from fpcd"), before);
    // "100.00" equals the stored 100, so only the title changes and the save goes through, as does
    // a new account with zero balances.
    EXPECT_TRUE(saveSubAccount(db, dialogs, {"411000", "CLIENT ORAN", "100.00", ""}, false, grid));
    EXPECT_TRUE(saveSubAccount(db, dialogs, {"512000", "BANQUE", "", ""}, false, grid));
    EXPECT_TRUE(store::checkIntegrity(db).intact());
}

// Once the year before exists, this year's openings are its closing balances: typed here they would
// be overwritten by its closing or by the next sign-in, so they are refused; a title still changes.
TEST_F(TablesTest, OpeningsCarriedFromThePreviousYearAreNotTypedHere) {
    ui::GridRows grid;
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411000", "CLIENT", "100", ""}, false, grid));
    // A 2019 folder under "Dossier 1" is enough for these saves to find a previous year.
    std::filesystem::create_directories(folder.path() / "Dossier 1" / "2019");
    const Cells before = stored("select * from fpcd");
    EXPECT_FALSE(saveSubAccount(db, dialogs, {"411000", "CLIENT", "200", ""}, false, grid));
    EXPECT_FALSE(saveSubAccount(db, dialogs, {"512000", "BANQUE", "", "5"}, false, grid));
    EXPECT_EQ(dialogs.messages,
              std::vector<Box>(2, {"Erreur", "Les soldes d'ouverture de l'exercice 2020 sont les soldes de "
                                             "clôture de l'exercice 2019 : ils ne se modifient pas ici. "}));
    EXPECT_EQ(stored("select * from fpcd"), before);
    EXPECT_TRUE(saveSubAccount(db, dialogs, {"411000", "CLIENT ORAN", "100.00", ""}, false, grid));
    EXPECT_TRUE(saveSubAccount(db, dialogs, {"512000", "BANQUE", "", ""}, false, grid));
}

TEST_F(TablesTest, LettrableFlagStaysWhileTheAccountHasLetteredLines) {
    ui::GridRows grid;
    // The second field is the lettering flag and the last the delay, typed as "030".
    store::ThirdParty flagged{"467000", true, "IGNORE", "", "", "", "", "", "", "", "030"};
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"467000", "DEBITEURS", "", ""}, false, grid, flagged));
    // Another account keeps the flag only; a client keeps its delay as days.
    EXPECT_EQ(lookUpThirdParty(db, "467000"),
              (store::ThirdParty{"467000", true, "", "", "", "", "", "", "", "", ""}));
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411000", "CLIENT", "", ""}, false, grid,
                               store::ThirdParty{"", false, "SARL", "", "", "", "", "", "", "", "030"}));
    // A client keeps its delay, "030" read as 30 days.
    EXPECT_EQ(lookUpThirdParty(db, "411000").delay, "30");

    // A lettering row on 467000 makes the account hold lettered lines.
    ASSERT_TRUE(db.update(store::kEntries,
                          "insert into flettrage (folio,ligne,numcpte,code,partiel,datelettrage) "
                          "values (1,1,'467000','AA',0,'01/01/2020')"));
    store::ThirdParty unflagged = lookUpThirdParty(db, "467000");
    unflagged.lettrable = false;
    // Dropping the flag is refused while that row exists, and the flag stays set.
    EXPECT_FALSE(saveSubAccount(db, dialogs, {"467000", "DEBITEURS", "", ""}, false, grid, unflagged));
    EXPECT_EQ(dialogs.messages, boxes({kStillLetteredText}));
    EXPECT_TRUE(lookUpThirdParty(db, "467000").lettrable);
    // Without lettered lines the flag goes.
    ASSERT_TRUE(db.update(store::kEntries, "delete from flettrage"));
    EXPECT_TRUE(saveSubAccount(db, dialogs, {"467000", "DEBITEURS", "", ""}, false, grid, unflagged));
    EXPECT_FALSE(*store::isLettrable(db, "467000"));
}

// A bank account's bank, agency and RIB are typed with it and kept in its transaction; another account's
// are not kept, and the sub-account's deletion takes them.
TEST_F(TablesTest, BankDetailsGoWithABankSubAccountOnly) {
    ui::GridRows grid;
    // The bank's name is trimmed and the RIB's spaces removed, giving the 20 digits stored.
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"512100", "BANQUE BNA", "", ""}, false, grid, std::nullopt,
                               store::BankDetails{" BNA ", "177 Alger", "001 00177 0300001234 56"}));
    const store::BankDetails bna{"BNA", "177 Alger", "00100177030000123456"};
    EXPECT_EQ(store::bankDetails(db, "512100"), bna);
    // These account numbers also keep a RIB.
    for (const char* number : {"514000", "515000", "517000"}) {
        ASSERT_TRUE(saveSubAccount(db, dialogs, {number, "COMPTE", "", ""}, false, grid, std::nullopt,
                                   store::BankDetails{"", "", "12345678901234567890"}))
            << number;
        EXPECT_EQ(store::bankDetails(db, number).rib, "12345678901234567890") << number;
    }

    // A RIB that is not 20 digits refuses the whole save: an account keeps its title and details, a new
    // one is not made.
    const Cells accounts = stored("select numcpte, lib, '', '' from fpcd order by numcpte");
    // Three digits, 19, 21, a letter and dashes: none is 20 digits.
    for (const char* rib : {"123", "0010017703000012345", "001001770300001234567", "00100177030000123A56",
                            "001-00177-0300001234-56"}) {
        SCOPED_TRACE(rib);
        dialogs.clear();
        // An existing account is refused whole: its title stays and its details are the earlier
        // ones.
        EXPECT_FALSE(saveSubAccount(db, dialogs, {"512100", "AUTRE", "", ""}, false, grid, std::nullopt,
                                    store::BankDetails{"CPA", "", rib}));
        EXPECT_FALSE(saveSubAccount(db, dialogs, {"512200", "CPA", "", ""}, false, grid, std::nullopt,
                                    store::BankDetails{"CPA", "", rib}));
        EXPECT_EQ(dialogs.messages, boxes({store::kRibRefusal, store::kRibRefusal}));
        EXPECT_EQ(stored("select numcpte, lib, '', '' from fpcd order by numcpte"), accounts);
        EXPECT_EQ(store::bankDetails(db, "512100"), bna);
    }

    // A client's details are not kept; emptied, a bank account's go.
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411000", "CLIENT", "", ""}, false, grid, std::nullopt, bna));
    EXPECT_TRUE(store::bankDetails(db, "411000").empty());
    // Details that are all blank remove the account's row.
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"514000", "COMPTE", "", ""}, false, grid, std::nullopt,
                               store::BankDetails{" ", "", ""}));
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fbanque where numcpte='514000'"), 0);

    // Deleting the sub-account removes its bank row as well, and the integrity check finds no
    // problem.
    ASSERT_TRUE(deleteSubAccount(db, dialogs, "512100", grid));
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fbanque where numcpte='512100'"), 0);
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}

// The details fail to be written: the sub-account is not made either, and the trail has no record of it.
TEST_F(TablesTest, BankDetailsAndTheSubAccountAreWrittenTogetherOrNotAtAll) {
    ASSERT_TRUE(store::saveBankDetails(db, "512900", {}));
    // The trigger aborts every insert into fbanque, so writing the details fails.
    ASSERT_TRUE(db.update(store::kTables, "create trigger refused before insert on fbanque "
                                          "begin select raise(abort, 'refused'); end"));
    const std::int64_t records = db.scalar(store::kEntries, "select count(*) from fpiste");
    ui::GridRows grid;
    EXPECT_FALSE(saveSubAccount(db, dialogs, {"512100", "BANQUE BNA", "", ""}, false, grid, std::nullopt,
                                store::BankDetails{"BNA", "", ""}));
    // The failure comes through the error reporter; the list is cleared so that TearDown does not
    // fail the test.
    EXPECT_FALSE(errors.empty());
    errors.clear();
    // Neither the sub-account nor any trail record was written.
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcd"), 0);
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fpiste"), records);
}
