/*
 * Tests the table initialisation tool against a fixture database whose sub-accounts live in fpcd
 * and whose entries live in fimp. It checks which boxes are offered for the data present. Checked
 * tables are emptied only after a yes to a warning whose default button is No. Nothing is emptied
 * when nothing is checked, when the deletion fails, when a folio is validated, when the period is
 * closed, or when validations cannot be read. Each test fills the tables, runs initialiseTables
 * with scripted dialogs, then compares row counts, recorded boxes, progress values and logged
 * errors.
 */
#include "tools/initialisation_ops.h"

#include "store/integrity.h"
#include "store/locks.h"
#include "store/trail.h"
#include "tools/exercise_transaction.h"
#include "tools_fixture.h"

using namespace tools;
using namespace tools_testing;

namespace {

// Asked when only the entries box is checked.
const std::string kEntriesQuestion =
    "Tous les mouvements de l'exercice (écritures comptables) seront supprimés. "
    "Êtes-vous sûr de vouloir continuer?";
// Asked whenever the sub-accounts box is checked, with or without the entries box, and even when
// there are no entries.
const std::string kSubAccountsQuestion = "Vous avez choisi d'initialiser la table des sous-comptes. Tous les "
                                         "mouvements (écritures comptables) seront "
                                         "également supprimés. Êtes-vous sûr de vouloir supprimer la table "
                                         "des sous-comptes et toutes les écritures "
                                         "comptables de l'exercice?";
// The trailing space belongs to the expected text.
const Box kDone{"Confirmation", "Initialisation terminée ! "};

struct InitialisationTest : ToolsTest {
    // Adds two sub-accounts and one balanced folio of two lines on them, so a full fill counts 2
    // in each table.
    void fill(bool subAccounts, bool entries) {
        if (subAccounts) {
            addSubAccount(db, "411000", "CLIENT", 100, 0);
            addSubAccount(db, "512000", "BANQUE", 0, 0);
        }
        if (entries) {
            addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
            addLine(db, 1, "02/01/2020", "VTE", "1", 2, "512000", "VENTE", 0, 500);
        }
    }
    // Returns the boxes as the tool shows them after the run, which can differ from the boxes
    // passed in.
    InitialisationChoices run(InitialisationChoices checked) {
        return initialiseTables(db, dialogs, session, checked, bar());
    }
};

// Empty when the work starts, full once the deletion is committed.
std::vector<int> fullRun() {
    // Only these two values are reported, the start and the final step.
    return {0, kInitialisationSteps};
}

} // namespace

// The first field of InitialisationChoices is the entries box and the second is the sub-accounts
// box. For example, sub-accounts without entries offers {false, true}, and initialise() is true as
// soon as either box is offered.
TEST_F(InitialisationTest, ChoicesFollowTheData) {
    const struct {
        bool subAccounts, entries;
        InitialisationChoices offered;
        bool initialise;
    } cases[] = {{false, false, {false, false}, false},
                 {true, false, {false, true}, true},
                 {false, true, {true, false}, true},
                 {true, true, {true, true}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.subAccounts << c.entries);
        // Both tables are emptied first, so only this case's fill decides what is offered.
        db.update(store::kTables, "delete from fpcd");
        db.update(store::kEntries, "delete from fimp");
        fill(c.subAccounts, c.entries);
        EXPECT_EQ(initialisationChoices(db), c.offered);
        EXPECT_EQ(initialisationChoices(db).initialise(), c.initialise);
    }
}

TEST_F(InitialisationTest, CheckedTablesAreEmptiedOnceConfirmed) {
    const struct {
        bool withEntries;
        InitialisationChoices checked;
        bool yes;
        const std::string* question;
        std::int64_t subAccountsAfter, entriesAfter;
    } cases[] = {
        {true, {true, false}, true, &kEntriesQuestion, 2, 0},
        {true, {false, true}, true, &kSubAccountsQuestion, 0, 0},
        {true, {true, true}, true, &kSubAccountsQuestion, 0, 0},
        {false, {false, true}, true, &kSubAccountsQuestion, 0, 0},
        {true, {true, false}, false, &kEntriesQuestion, 2, 2},
        {true, {false, true}, false, &kSubAccountsQuestion, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.checked.entries << c.checked.subAccounts << c.yes << c.withEntries);
        // Sub-accounts are always present; only the entries vary, so the fourth case asks the
        // sub-accounts question on an empty fimp.
        db.update(store::kTables, "delete from fpcd");
        db.update(store::kEntries, "delete from fimp");
        fill(true, c.withEntries);
        dialogs.clear();
        progress.clear();
        // The answer is queued before the run, because the question is asked inside
        // initialiseTables.
        dialogs.answerYesNo(c.yes);

        const InitialisationChoices shown = run(c.checked);
        // The sub-accounts never go without the entries: that box shows checked.
        EXPECT_EQ(shown, (InitialisationChoices{true, c.checked.subAccounts}));
        EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"ATTENTION", *c.question}}));
        EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
        // A No leaves both counts at 2, and a yes to the entries question alone keeps the
        // sub-accounts at 2.
        EXPECT_EQ(count(store::kTables, "fpcd"), c.subAccountsAfter);
        EXPECT_EQ(count(store::kEntries, "fimp"), c.entriesAfter);
        EXPECT_EQ(dialogs.messages, c.yes ? std::vector<Box>{kDone} : std::vector<Box>{});
        // On a No the run stops before reporting even its start value.
        EXPECT_EQ(progress, c.yes ? fullRun() : std::vector<int>{});
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(InitialisationTest, NothingCheckedOnlySaysSo) {
    fill(true, true);
    // With nothing checked, the tool only informs: no question, no progress, and the two lines
    // stay.
    EXPECT_EQ(run({false, false}), (InitialisationChoices{false, false}));
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Sélection nulle?", "Vous n'avez sélectionné aucune base à initialiser!"}}));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(count(store::kEntries, "fimp"), 2);
}

// The sub-accounts are not emptied when the entries cannot be, and no success is announced.
TEST_F(InitialisationTest, RefusedDeletionKeepsBothTables) {
    fill(true, true);
    // The trigger makes every delete on fimp abort, so the deletion fails after it has started.
    ASSERT_TRUE(
        db.update(store::kEntries,
                  "create trigger refuse before delete on fimp begin select raise(abort,'refus'); end"));
    dialogs.answerYesNo(true);
    run({false, true});
    EXPECT_EQ(count(store::kTables, "fpcd"), 2);
    EXPECT_EQ(count(store::kEntries, "fimp"), 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("refus")) << errors[0];
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "L'initialisation n'a pas abouti : aucune donnée "
                                           "n'a été supprimée."}}));
    // The start value was reported but the final step never was.
    EXPECT_EQ(progress, std::vector<int>{0});
}

// Validated folios are for good: no initialisation then. Otherwise one record names what went.
TEST_F(InitialisationTest, RefusedOnceAFolioIsValidatedAndOtherwiseRecorded) {
    fill(true, true);
    // The validation is recorded inside its own transaction, as the test expects the tool to find
    // it committed.
    ASSERT_TRUE(db.update(store::kEntries, "begin"));
    ASSERT_TRUE(store::recordValidation(db, "1"));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    // A validated folio refuses the run and hands back the checked boxes unchanged.
    EXPECT_EQ(run({true, false}), (InitialisationChoices{true, false}));
    ASSERT_TRUE(db.update(store::kEntries, "delete from fvalidation"));
    ASSERT_TRUE(db.update(store::kEntries, "begin"));
    // A lock date makes the period closed even with no validated folio left.
    ASSERT_TRUE(store::recordLockDate(db, {}, "01/01/2020"));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    run({false, true}); // the sub-accounts' openings belong to the closed period
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "Des folios sont validés : initialisation impossible !"},
                                {"Erreur", "La période est clôturée jusqu'au 01/01/2020 !"}}));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(count(store::kEntries, "fimp"), 2);
    EXPECT_EQ(count(store::kTables, "fpcd"), 2);

    // Books kept through the trail: the lines go in one record, and the books still verify.
    releaseResult(db, store::kEntries);
    ASSERT_TRUE(db.update(store::kEntries, "delete from fverrou"));
    testing_support::restartTrail(db);
    dialogs.clear();
    dialogs.answerYesNo(true);
    // Only the entries are checked, so the trail record below covers the deleted lines alone.
    run({true, false});
    EXPECT_EQ(count(store::kEntries, "fimp"), 0);
    db.query(store::kEntries, "select operation,avant,apres from fpiste_texte order by seq desc limit 1");
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "INITIALISATION");
    // The record's before text starts with the expected prefix. Its after text is empty, as
    // nothing replaces the deleted lines.
    EXPECT_EQ(db.text(store::kEntries, 1).rfind("D|2|", 0), 0u);
    EXPECT_EQ(db.text(store::kEntries, 2), "");
    // The integrity check must still pass once the lines are gone, with the trail as the record of
    // the deletion.
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}

// Whether folios are validated cannot be read (the table is gone): nothing is emptied on that.
TEST_F(InitialisationTest, UnreadableValidationsEmptyNothing) {
    fill(true, true);
    // With the table renamed, the read of validations fails, and the database's own message is
    // logged as the error.
    ASSERT_TRUE(db.update(store::kEntries, "alter table fvalidation rename to hidden"));
    run({true, false});
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(count(store::kEntries, "fimp"), 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("no such table: fvalidation")) << errors[0];
}
