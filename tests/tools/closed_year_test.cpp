// A closed year takes no more change, from any window, and a restore gives it back only as it stood
// before its closing, while no next year opens on it.
#include "entries/entry_ops.h"
#include "entries/locked_folio_ops.h"
#include "store/company.h"
#include "store/trail.h"
#include "store/year_state.h"
#include "support/fixed_clock.h"
#include "tables/tables_ops.h"
#include "tools/backup_ops.h"
#include "tools/closing_ops.h"
#include "tools/company_ops.h"
#include "tools/exercise_transaction.h"
#include "tools/initialisation_ops.h"
#include "tools/period_ops.h"
#include "tools_fixture.h"

using namespace tools_testing;
using testing_support::TodayIs;

namespace {

// Fixture: a year 2020 with one balanced, validated folio, backed up once before its closing and
// once after it, with 2021 made by the closing.
struct ClosedYearTest : ToolsTest {
    // Today is fixed after 31/12/2020 so that the closing in SetUp is not refused for a year not
    // yet ended.
    TodayIs afterTheYear{{2021, 1, 4}};
    // Folders of the two backups: the year before its closing and the closed year.
    fs::path beforeClosing, afterClosing; // backups of the year

    void SetUp() override {
        ToolsTest::SetUp();
        testing_support::addJournal(db, "VTE", "VENTES");
        addSubAccount(db, "411000", "CLIENT", 100000, 0);
        addSubAccount(db, "701000", "VENTES");
        // Folio 1 debits 411000 and credits 701000 by the same 5000, so it balances and can be
        // validated, as a closing requires.
        addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411000", "VENTE", 5000, 0);
        addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "701000", "VENTE", 0, 5000);
        testing_support::validateEveryFolio(db);
        // Taken while 2020 is still open; the folder comes back below as beforeClosing.
        ASSERT_TRUE(tools::backupData(dialogs, session, "03012021", [](const std::string&) {}));
        // The closing asks one Yes/No/Cancel question, answered Yes in advance.
        dialogs.answerYesNoCancel(ui::Answer::Yes);
        ASSERT_TRUE(tools::closeExercise(db, dialogs, session, status(), bar()));
        // Taken once the closing has marked 2020 closed and made 2021.
        ASSERT_TRUE(tools::backupData(dialogs, session, "04012021", [](const std::string&) {}));
        beforeClosing = tools::backupFolderPath(session, "03012021");
        afterClosing = tools::backupFolderPath(session, "04012021");
        // Cleared so that each test sees only the boxes, questions and errors it causes itself.
        dialogs.clear();
        errors.clear();
    }
    entries::EntryForm folioOne() {
        entries::EntryForm form;
        form.exercise = "2020";
        form.folio = "1";
        form.date = "10/03/2020";
        form.journalCode = "VTE";
        form.piece = "F1";
        form.account = "411000";
        form.label = "VENTE";
        // 50.00 is the stored 5000 written with its two decimals.
        form.debit = "50.00";
        form.line = "1";
        return form;
    }
};

} // namespace

// Every change is refused before any question, with one box, and not a byte of the year changes.
TEST_F(ClosedYearTest, EveryChangeIsRefusedAndNothingIsWritten) {
    const std::string refusal = "L'exercice 2020 est clôturé : il ne peut plus être modifié.";
    ui::GridRows grid;
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"line",
         [&] {
             auto f = folioOne();
             f.folio = "2", f.line.clear();
             entries::recordLine(db, dialogs, f);
         }},
        {"sub-account from the entries",
         [&] {
             auto f = folioOne();
             // 512000 has no sub-account in this fixture, so checking it from the entries would
             // create one.
             f.account = "512000";
             entries::checkAccount(db, dialogs, f);
         }},
        {"validation",
         [&] {
             auto f = folioOne();
             f.folio = "5";
             f.grid.push_back(ui::GridRow({"x"}));
             entries::validateFolio(db, dialogs, f);
         }},
        {"line deleted",
         [&] {
             auto f = folioOne();
             entries::deleteLine(db, dialogs, f);
         }},
        {"folio cancelled",
         [&] {
             auto f = folioOne();
             entries::cancelFolio(db, dialogs, f);
         }},
        {"reversal",
         [&] {
             auto f = folioOne();
             entries::reverseFolio(db, dialogs, f);
         }},
        {"journal", [&] { tables::saveJournal(db, dialogs, "ACH", "ACHATS", grid); }},
        {"journal deleted", [&] { tables::deleteJournal(db, dialogs, "VTE", grid); }},
        {"chart",
         [&] {
             tables::saveGeneralAccount(db, dialogs, {"41", "CLIENTS", "", ""}, grid);
         }},
        {"chart deleted", [&] { tables::deleteGeneralAccount(db, dialogs, "41", grid); }},
        {"opening",
         [&] {
             tables::saveSubAccount(db, dialogs, {"411000", "CLIENT", "5.00", ""}, false, grid);
         }},
        {"sub-account deleted", [&] { tables::deleteSubAccount(db, dialogs, "701000", grid); }},
        {"identity",
         [&] {
             tools::saveCompany(db, dialogs, {"SARL AUTRE", "", "", "", "", "", "", ""});
         }},
        {"initialisation",
         [&] {
             tools::initialiseTables(db, dialogs, session, {true, false}, bar());
         }},
        {"closed period", [&] { tools::closePeriod(db, dialogs, "2020", "31/03/2020"); }},
        {"restore of the closed year",
         [&] { tools::restoreBackup(db, dialogs, session, afterClosing.string(), status()); }},
    };
    // Every byte of the year's folder; each refused change must leave it identical.
    const auto before = folderBytes(session.exercisePath());
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Cleared each round so that the single refusal box is checked for this change alone.
        dialogs.clear();
        change();
        // Each change must be refused with the same closed-year text.
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", refusal}}));
        EXPECT_TRUE(dialogs.questions.empty());
        EXPECT_EQ(folderBytes(session.exercisePath()), before);
    }
    dialogs.clear();
    // A second closing is refused with its own text, not the general closed-year refusal.
    EXPECT_FALSE(tools::closeExercise(db, dialogs, session, status(), bar()));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Cet exercice est déjà clôturé !"}}));
    // The year as it stood before its closing would change the openings 2021 took from it.
    dialogs.clear();
    EXPECT_FALSE(tools::restoreBackup(db, dialogs, session, beforeClosing.string(), status()));
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "L'exercice 2021 existe : restaurer 2020 d'avant "
                                           "sa clôture changerait ses soldes d'ouverture."}}));
    // The refused restores leave the folder exactly as every change before them did.
    EXPECT_EQ(folderBytes(session.exercisePath()), before);
    // errors.front() is read only when the expectation fails, that is when errors is not empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Without a next year, the year before its closing may come back: the way back from a closing made too
// early. A closed year's trail ends with its closing: restored over an open year, it gets no record.
TEST_F(ClosedYearTest, YearBeforeItsClosingComesBackWhileNoNextYearExists) {
    // With 2021 gone, no next year holds openings taken from 2020, so the pre-closing backup may
    // be restored.
    fs::remove_all(folder.path() / "Dossier 1" / "2021");
    // The restore asks one Yes/No question, answered yes.
    dialogs.answerYesNo(true);
    ASSERT_TRUE(tools::restoreBackup(db, dialogs, session, beforeClosing.string(), status()));
    // No refusal text: 2020 is open again after this restore.
    EXPECT_EQ(store::closedYearRefusal(db), std::nullopt);
    // The last trail record is the restore itself, appended to the open year's trail.
    db.query(store::kEntries, "select operation from fpiste_texte order by seq desc limit 1");
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "RESTAURATION");

    dialogs.answerYesNo(true);
    ASSERT_TRUE(tools::restoreBackup(db, dialogs, session, afterClosing.string(), status()));
    // The closed year comes back closed, with the same refusal text as before the restores.
    EXPECT_EQ(store::closedYearRefusal(db), store::closedYearText(2020));
    db.query(store::kEntries, "select operation from fpiste_texte order by seq desc limit 1");
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "CLOTURE");
    // Frees the read left pending on the entries connection, so no query stays open there.
    tools::releaseResult(db, store::kEntries);
    EXPECT_TRUE(errors.empty()) << errors.front();
}
