/*
 * Tests the rules that guard recorded entries: how folios are validated, which changes are
 * refused, and how each change is logged in the trail table fpiste. The fixture helpers build an
 * exercise-2020 sales form, record balanced two-line folios, reload a folio with showFolio, and
 * validate it after queueing a yes answer in the scripted dialogs. One test checks that validation
 * numbers continue after the databases are closed and reopened. The others check refusals that
 * write nothing, that a change and its trail record fail together when an insert trigger aborts,
 * and that a session using every kind of change leaves a trail the integrity check accepts.
 */
#include "entries/entry_ops.h"
#include "entries/locked_folio_ops.h"

#include "entries_fixture.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/locks.h"
#include "store/trail.h"

#include <functional>

using namespace entries;
using entries_testing::Rows;
using testing_support::Box;

namespace {

// Expected message when a change touches a validated folio; each validated-folio case below is
// compared against it.
const std::string kValidated = store::kValidatedFolioText;

struct ValidationTest : entries_testing::TrailedEntriesTest {
    // Amounts are passed as text, and an empty string leaves that side blank. The piece is derived
    // from the folio, so folio 1 gives piece F1.
    EntryForm line(const std::string& folio, const std::string& date, const std::string& account,
                   const std::string& debit, const std::string& credit) {
        EntryForm f;
        f.exercise = "2020";
        f.folio = folio;
        f.date = date;
        f.journalCode = "VTE";
        f.piece = "F" + folio;
        f.account = account;
        f.label = "VENTE";
        f.debit = debit;
        f.credit = credit;
        return f;
    }
    // A balanced folio of two lines.
    void folio(const std::string& number, const std::string& date) {
        EntryForm f = line(number, date, "411001", "100", "");
        // ASSERT_TRUE inside this void helper returns only from the helper on failure; the calling
        // test goes on with whatever was recorded so far.
        ASSERT_TRUE(recordLine(db, dialogs, f));
        f.account = "707000";
        f.credit = "100";
        ASSERT_TRUE(recordLine(db, dialogs, f));
    }
    // Loads the folio with exercise and number filled in, so its status and lines are in the form
    // the other operations act on.
    EntryForm shown(const std::string& number) {
        EntryForm f;
        f.exercise = "2020";
        f.folio = number;
        showFolio(db, f);
        return f;
    }
    // The yes answer is queued before validateFolio so the confirmation question finds it; the
    // returned status holds the validation number and date.
    std::string validate(const std::string& number) {
        EntryForm f = shown(number);
        dialogs.answerYesNo(true);
        validateFolio(db, dialogs, f);
        return f.status;
    }
    // Counts the rows in fpiste, the trail. A refused or failed change must leave this count
    // unchanged.
    std::int64_t records() { return db.scalar(store::kEntries, "select count(*) from fpiste"); }
};

} // namespace

// Numbers follow the order of validation, without gaps, across sessions; a refused or unconfirmed
// validation takes none, and validating again changes nothing.
TEST_F(ValidationTest, NumbersFollowEachOtherWithoutGapsAcrossSessions) {
    // Folios 1 to 4 are balanced; folio 5 gets a single 100 debit line, so its totals cannot be
    // balanced.
    for (const char* f : {"1", "2", "3", "4"})
        folio(f, "10/03/2020");
    EntryForm unbalanced = line("5", "10/03/2020", "411001", "100", "");
    ASSERT_TRUE(recordLine(db, dialogs, unbalanced));

    // The first folio validated is 3, and it gets N° 1: numbers follow the order of validation,
    // not folio numbers.
    EXPECT_EQ(validate("3"), "FOLIO VALIDÉ N° 1 LE 15/06/2020");
    EXPECT_EQ(dialogs.questions.back(),
              (Box{"Confirmation", "Valider définitivement le folio 3 ? Il ne pourra plus être modifié."}));
    // No is the default button, so a validation is only made by an explicit yes.
    EXPECT_EQ(dialogs.defaultButtons.back(), ui::Answer::No);
    EntryForm no = shown("1");
    // A no answer leaves folio 1 pending and uses no number, so its later validation gets N° 2.
    dialogs.answerYesNo(false);
    validateFolio(db, dialogs, no);
    EXPECT_EQ(no.status, kPendingFolio);
    EntryForm refused = shown("5");
    // No answer is queued: the unbalanced folio is refused with the totals message and uses no
    // number.
    validateFolio(db, dialogs, refused);
    EXPECT_EQ(dialogs.messages.back(), (Box{"Erreurs détectées", "Les totaux ne sont pas soldés ! "}));
    EXPECT_EQ(validate("1"), "FOLIO VALIDÉ N° 2 LE 15/06/2020");

    // Another session, another day.
    db.closeAll();
    // Closing and reopening the databases starts a new session; folio 4 still gets N° 3, so the
    // next number comes from stored validations.
    std::string error;
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session(), error)) << error;
    store::setToday({2020, 6, 16});
    EXPECT_EQ(validate("4"), "FOLIO VALIDÉ N° 3 LE 16/06/2020");
    store::setToday({2020, 6, 15});
    // Saved so the check below can show that validating an already validated folio asks no new
    // question.
    const std::size_t asked = dialogs.questions.size();
    EntryForm again = shown("3");
    EXPECT_EQ(again.status, "FOLIO VALIDÉ N° 1 LE 15/06/2020"); // shown whenever the folio is
    dialogs.messages.clear();
    validateFolio(db, dialogs, again);
    EXPECT_EQ(again.status, "FOLIO VALIDÉ N° 1 LE 15/06/2020");
    EXPECT_EQ(dialogs.questions.size(), asked);
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Information", "Le folio 3 est déjà validé (n° 1 le 15/06/2020)."}}));
    EXPECT_EQ(shown("2").status, ""); // another folio does not inherit the status

    // Expected rows: folio 3 as N° 1 and folio 1 as N° 2 on 15/06, then folio 4 as N° 3 on 16/06,
    // with no gaps.
    Rows numbers;
    db.query(store::kEntries, "select folio,numero,datevalid from fvalidation order by numero");
    while (db.next(store::kEntries))
        numbers.push_back(
            {db.text(store::kEntries, 0), db.text(store::kEntries, 1), db.text(store::kEntries, 2)});
    EXPECT_EQ(numbers, (Rows{{"3", "1", "15/06/2020"}, {"1", "2", "15/06/2020"}, {"4", "3", "16/06/2020"}}));
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}

// Every change to a validated folio or to a line of the closed period is refused with its box, before
// any question, and writes nothing.
TEST_F(ValidationTest, ValidatedFoliosAndTheClosedPeriodTakeNoChange) {
    folio("1", "18/03/2020");
    folio("2", "20/03/2020");
    validate("1");
    // A line of folio 3 dated in what becomes the closed period (written before the period was closed).
    testing_support::addLine(db, 3, "05/03/2020", "VTE", "F3", 1, "411001", "VENTE", 100, 0);
    ASSERT_TRUE(db.update(store::kEntries, "begin"));
    ASSERT_TRUE(store::recordLockDate(db, {}, "15/03/2020"));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    const std::string closed = "La période est clôturée jusqu'au 15/03/2020 !";

    // Each action takes the form by reference so a case can load a folio into it; SCOPED_TRACE
    // labels any failure with the case name.
    const struct {
        const char* name;
        std::function<void(EntryForm&)> act;
        std::string message;
    } cases[] = {
        {"new line in a validated folio",
         [&](EntryForm&) {
             EntryForm f = line("1", "20/03/2020", "445700", "", "5");
             recordLine(db, dialogs, f);
         },
         kValidated},
        {"replacing a loaded line of a validated folio",
         [&](EntryForm& f) {
             f = shown("1");
             loadLine(db, f, 0);
             f.exercise = "2020";
             f.date = "20/03/2020";
             recordLine(db, dialogs, f);
         },
         kValidated},
        {"deleting a line of a validated folio",
         [&](EntryForm& f) {
             f = shown("1");
             loadLine(db, f, 0);
             deleteLine(db, dialogs, f);
         },
         kValidated},
        {"cancelling a validated folio", [&](EntryForm& f) { f = shown("1"), cancelFolio(db, dialogs, f); },
         kValidated},
        {"new line dated in the closed period",
         [&](EntryForm&) {
             EntryForm f = line("2", "15/03/2020", "445700", "", "5");
             recordLine(db, dialogs, f);
         },
         closed},
        {"new folio dated in the closed period",
         [&](EntryForm&) {
             // An empty folio number asks for a new folio; the closed period refuses it all the
             // same.
             EntryForm f = line("", "01/03/2020", "445700", "", "5");
             recordLine(db, dialogs, f);
         },
         closed},
        {"a line of the closed period replaced by one dated after it",
         [&](EntryForm& f) {
             f = shown("3");
             loadLine(db, f, 0);
             f.exercise = "2020";
             f.date = "20/03/2020";
             recordLine(db, dialogs, f);
         },
         closed},
        {"deleting a line of the closed period",
         [&](EntryForm& f) {
             f = shown("3");
             loadLine(db, f, 0);
             deleteLine(db, dialogs, f);
         },
         closed},
        {"cancelling a folio with a line in the closed period",
         [&](EntryForm& f) { f = shown("3"), cancelFolio(db, dialogs, f); }, closed},
    };
    // Snapshot of the stored lines and the trail count; every case must leave both exactly as they
    // are.
    const Rows lines = stored();
    const std::int64_t before = records();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so each case is judged only on its own messages and questions.
        dialogs.clear();
        EntryForm f;
        c.act(f);
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", c.message}}));
        // No question asked: each refusal happens before any confirmation.
        EXPECT_TRUE(dialogs.questions.empty());
        EXPECT_EQ(stored(), lines);
        EXPECT_EQ(records(), before);
    }
    // After the closed period, an open folio still takes lines.
    dialogs.clear();
    // 16/03 is the day after the 15/03 lock date, so only days up to and including the lock date
    // are closed.
    EntryForm f = line("2", "16/03/2020", "445700", "", "5");
    EXPECT_TRUE(recordLine(db, dialogs, f));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Each change and its record are one transaction: when either cannot be written, neither is.
TEST_F(ValidationTest, AChangeAndItsRecordAreWrittenTogetherOrNotAtAll) {
    folio("1", "10/03/2020");
    const std::int64_t before = records();
    const Rows lines = stored();
    // fimp takes the lines and fpiste the trail; blocking either one must make the whole change
    // fail.
    for (const char* blocked : {"fimp", "fpiste"}) {
        SCOPED_TRACE(blocked);
        ASSERT_TRUE(db.update(store::kEntries, std::string("create trigger blocked before insert on ") +
                                                   blocked + " begin select raise(abort, 'plein'); end"));
        EntryForm f = line("1", "11/03/2020", "445700", "", "5");
        EXPECT_FALSE(recordLine(db, dialogs, f));
        EntryForm other = line("2", "11/03/2020", "445700", "", "5");
        // A new folio fails in the same way as a line added to the existing folio 1.
        EXPECT_FALSE(recordLine(db, dialogs, other));
        EXPECT_EQ(stored(), lines);
        EXPECT_EQ(records(), before);
        ASSERT_TRUE(db.update(store::kEntries, "drop trigger blocked"));
        // The failed statements were reported in dbErrors; they are cleared so later checks see
        // only new errors.
        dbErrors.clear(); // the failed statements were told
    }
    // A validation whose record cannot be written leaves the folio open.
    ASSERT_TRUE(
        db.update(store::kEntries,
                  "create trigger blocked before insert on fpiste begin select raise(abort, 'plein'); end"));
    EntryForm f = shown("1");
    dialogs.answerYesNo(true);
    validateFolio(db, dialogs, f);
    // When the trail insert is aborted, no validation is stored and the folio keeps its pending
    // status.
    EXPECT_FALSE(store::folioValidation(db, "1"));
    EXPECT_EQ(f.status, kPendingFolio);
    ASSERT_TRUE(db.update(store::kEntries, "drop trigger blocked"));
    dbErrors.clear();
}

// A session of the program's own changes of every kind leaves books that verify, record by record.
TEST_F(ValidationTest, EveryKindOfChangeIsRecordedAndTheBooksVerify) {
    folio("1", "10/03/2020");
    folio("2", "11/03/2020");
    folio("3", "12/03/2020");
    EntryForm f = shown("2");
    loadLine(db, f, 0);
    f.exercise = "2020";
    f.debit = "150";
    f.label = "VENTE CORRIGEE";
    ASSERT_TRUE(recordLine(db, dialogs, f)); // replaced
    f = shown("3");
    loadLine(db, f, 1);
    // A yes is queued before each operation that asks for confirmation: the delete, then the
    // cancel.
    dialogs.answerYesNo(true);
    deleteLine(db, dialogs, f);
    dialogs.answerYesNo(true);
    ASSERT_TRUE(cancelFolio(db, dialogs, f));
    validate("1");
    f = shown("1");
    // Reversal first asks for a date as text, then for a confirmation, so both answers are queued
    // in that order.
    dialogs.answerText("20/06/2020");
    dialogs.answerYesNo(true);
    ASSERT_TRUE(reverseFolio(db, dialogs, f));

    std::vector<std::string> operations;
    db.query(store::kEntries, "select operation from fpiste_texte order by seq");
    while (db.next(store::kEntries))
        operations.push_back(db.text(store::kEntries, 0));
    // GENESE and ETAT DES TABLES open the trail. Six SAISIE rows follow, two lines for each of
    // three folios, then one record per later operation: thirteen in all.
    EXPECT_EQ(operations, (std::vector<std::string>{"GENESE", "ETAT DES TABLES", "SAISIE", "SAISIE", "SAISIE",
                                                    "SAISIE", "SAISIE", "SAISIE", "MODIFICATION",
                                                    "SUPPRESSION", "ANNULATION", "VALIDATION", "EXTOURNE"}));
    const store::IntegrityReport report = store::checkIntegrity(db);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    EXPECT_EQ(report.records, 13);
}
