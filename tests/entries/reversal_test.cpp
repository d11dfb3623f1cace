/*
 * Tests reversing a validated folio and the guard that decides whether a folio may still change.
 * The fixture seeds folio 4 with three balanced lines on 10/03/2020: a 119000 debit against
 * credits of 100000 and 19000. Its helpers validate a folio, record a lock date, or load a folio
 * into a form. The tests drive reverseFolio through a date prompt and a confirmation, then check
 * the stored rows, the dialogs shown and the form left behind.
 */
#include "entries/locked_folio_ops.h"

#include "entries_fixture.h"
#include "store/dates.h"
#include "store/integrity.h"
#include "store/locks.h"

using namespace entries;
using namespace entries_testing;
using testing_support::Box;

namespace {

struct ReversalTest : EntriesTest {
    void SetUp() override {
        EntriesTest::SetUp();
        // Lines are added as 2, 1, 3, while the reversed rows expected below run 1, 2, 3.
        testing_support::addLine(db, 4, "10/03/2020", "VTE", "F7", 2, "707000", "VENTE", 0, 100000);
        testing_support::addLine(db, 4, "10/03/2020", "VTE", "F7", 1, "411001", "VENTE", 119000, 0);
        testing_support::addLine(db, 4, "10/03/2020", "VTE", "F7", 3, "445700", "TVA", 0, 19000);
    }
    void validate(const std::string& folio) {
        // Each record is committed in its own immediate transaction before the code under test
        // reads it.
        ASSERT_TRUE(db.update(store::kEntries, "begin immediate"));
        ASSERT_TRUE(store::recordValidation(db, folio));
        ASSERT_TRUE(db.update(store::kEntries, "commit"));
    }
    void lock(const std::string& date) {
        ASSERT_TRUE(db.update(store::kEntries, "begin immediate"));
        ASSERT_TRUE(store::recordLockDate(db, {}, date));
        ASSERT_TRUE(db.update(store::kEntries, "commit"));
    }
    EntryForm shown(const std::string& folio) {
        EntryForm form;
        form.folio = folio;
        form.exercise = "2020";
        // The form carries folio and exercise, which reverseFolio reads.
        showFolio(db, form);
        return form;
    }
};

} // namespace

TEST_F(ReversalTest, ANewFolioSwapsEveryLineOfTheValidatedOne) {
    validate("4");
    EntryForm form = shown("4");
    // Queued answers are consumed in prompt order: the date first, then the yes/no confirmation.
    dialogs.answerText("20/06/2020");
    dialogs.answerYesNo(true);
    EXPECT_EQ(reverseFolio(db, dialogs, form), "5");
    EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Extourne", "Date de l'extourne (jj/mm/aaaa) : "},
                                                   {"Extourne", "Extourner le folio 4 au 20/06/2020 ?"}}));
    const std::string day = std::to_string(store::dateToDatenum("20/06/2020"));
    // The first three stored rows are folio 4's own; only the rows after them belong to the
    // reversal.
    const Rows lines = stored();
    // Debit and credit swap on each line, so 411001's 119000 debit becomes a credit, and each
    // label gains the "EXTOURNE FOLIO 4 - " prefix.
    EXPECT_EQ(
        Rows(lines.begin() + 3, lines.end()),
        (Rows{{"5", "20/06/2020", day, "VTE", "F7", "1", "411001", "EXTOURNE FOLIO 4 - VENTE", "0", "119000"},
              {"5", "20/06/2020", day, "VTE", "F7", "2", "707000", "EXTOURNE FOLIO 4 - VENTE", "100000", "0"},
              {"5", "20/06/2020", day, "VTE", "F7", "3", "445700", "EXTOURNE FOLIO 4 - TVA", "19000", "0"}}));
    // The new folio is shown, not validated; the original stays as it was.
    EXPECT_EQ(form.folio, "5");
    EXPECT_EQ(form.grid.size(), 3u);
    EXPECT_EQ(form.status, kPendingFolio);
    EXPECT_FALSE(store::folioValidation(db, "5"));
    // The newest audit row records the reversal.
    db.query(store::kEntries, "select operation from fpiste_texte order by seq desc limit 1");
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "EXTOURNE");
}

TEST_F(ReversalTest, RefusalsWriteNothing) {
    EntryForm form = shown("4");
    // Before validation the refusal comes with no date prompt.
    EXPECT_FALSE(reverseFolio(db, dialogs, form));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Seul un folio validé peut être extourné !"}}));

    validate("4");
    lock("31/03/2020");
    // The proposed day is today; a day that is not one, in another year or in the closed period is
    // refused, the last saying why.
    const std::pair<const char*, std::string> refused[] = {
        {"31/02/2020", "Date incorrecte ! "},
        {"20/06/2019", "Date incorrecte ! "},
        {"31/03/2020", "Date incorrecte : la période est clôturée jusqu'au 31/03/2020"},
        {"15/03/2020", "Date incorrecte : la période est clôturée jusqu'au 31/03/2020"}};
    for (const auto& [typed, message] : refused) {
        // Clearing per case keeps each expected message list to that case alone.
        dialogs.clear();
        dialogs.answerText(typed);
        EXPECT_FALSE(reverseFolio(db, dialogs, form)) << typed;
        // The same default is offered on every attempt, whatever is typed.
        EXPECT_EQ(dialogs.textDefaults, std::vector<std::string>{"15/06/2020"});
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", message}})) << typed;
    }
    // A cancelled date prompt and a declined confirmation also return false.
    dialogs.answerText(std::nullopt);
    EXPECT_FALSE(reverseFolio(db, dialogs, form));
    dialogs.answerText("01/04/2020");
    dialogs.answerYesNo(false);
    EXPECT_FALSE(reverseFolio(db, dialogs, form));
    // None of the refusals added rows or moved the form off folio 4.
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_EQ(form.folio, "4");
    // A period closed past today (as older versions allowed): the first day after it is proposed.
    lock("20/06/2020");
    dialogs.clear();
    dialogs.answerText(std::nullopt);
    EXPECT_FALSE(reverseFolio(db, dialogs, form));
    EXPECT_EQ(dialogs.textDefaults, std::vector<std::string>{"21/06/2020"});
}

TEST_F(ReversalTest, ValidatedFoliosAndTheClosedPeriodRefuseChanges) {
    const std::int64_t march = store::dateToDatenum("10/03/2020");
    EXPECT_TRUE(folioMayChange(db, dialogs, "4", {march}));
    validate("4");
    EXPECT_FALSE(folioMayChange(db, dialogs, "4", {march}));
    EXPECT_TRUE(folioMayChange(db, dialogs, "9", {march}));
    lock("10/03/2020");
    // A single date at or before the lock date refuses the whole set, even though 11/03 alone
    // passes on the next line.
    EXPECT_FALSE(folioMayChange(db, dialogs, "9", {store::dateToDatenum("11/03/2020"), march}));
    EXPECT_TRUE(folioMayChange(db, dialogs, "9", {store::dateToDatenum("11/03/2020")}));
    // Only the two refusals above produce messages, in the order they happened.
    EXPECT_EQ(
        dialogs.messages,
        (std::vector<Box>{
            {"Erreur", "Ce folio est validé : il ne peut plus être modifié. Passez une écriture d'extourne."},
            {"Erreur", "La période est clôturée jusqu'au 10/03/2020 !"}}));
}
