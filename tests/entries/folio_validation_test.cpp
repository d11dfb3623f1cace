#include "entries/folio_validation_ops.h"

#include "entries/entry_ops.h"
#include "entries_fixture.h"
#include "store/integrity.h"
#include "store/locks.h"
#include "store/trail.h"

#include <functional>

using namespace entries;
using entries_testing::cellsOf;
using entries_testing::Rows;
using testing_support::addLine;
using testing_support::Box;

namespace {

struct FolioValidationTest : entries_testing::TrailedEntriesTest {
    // A folio of two lines through the entry tab; `credit` differs from `debit` for an unbalanced one.
    void folio(const std::string& number, const std::string& date, const std::string& debit,
               const std::string& credit, const std::string& creditJournal = "VTE",
               const std::string& creditDate = "") {
        EntryForm f;
        f.exercise = "2020";
        f.folio = number;
        f.date = date;
        f.journalCode = "VTE";
        f.piece = "F" + number;
        f.account = "411001";
        f.label = "VENTE";
        f.debit = debit;
        ASSERT_TRUE(recordLine(db, dialogs, f));
        f.journalCode = creditJournal;
        f.date = creditDate.empty() ? date : creditDate;
        f.account = "707000";
        f.debit.clear();
        f.credit = credit;
        ASSERT_TRUE(recordLine(db, dialogs, f));
    }
    Rows validations() {
        Rows out;
        db.query(store::kEntries, "select folio,numero,datevalid from fvalidation order by numero");
        while (db.next(store::kEntries))
            out.push_back(
                {db.text(store::kEntries, 0), db.text(store::kEntries, 1), db.text(store::kEntries, 2)});
        return out;
    }
    // Operation and "after" of every record from `seq` on.
    Rows recordsFrom(std::int64_t seq) {
        Rows out;
        db.query(store::kEntries, "select operation,avant,apres from fpiste_texte where seq>=? order by seq",
                 {std::to_string(seq)});
        while (db.next(store::kEntries))
            out.push_back(
                {db.text(store::kEntries, 0), db.text(store::kEntries, 1), db.text(store::kEntries, 2)});
        return out;
    }
    std::int64_t records() { return db.scalar(store::kEntries, "select count(*) from fpiste"); }
};

const FolioSelection kMarch{"Tous", "01/03/2020", "31/03/2020"};

} // namespace

// Balanced, unbalanced, already validated, in another journal, across the period's end or outside it:
// which are listed, in which order and state, and which get which number.
TEST_F(FolioValidationTest, ValidatesTheBalancedFoliosOfThePeriodByDateThenNumber) {
    folio("1", "10/03/2020", "100", "100");
    folio("2", "05/03/2020", "200", "200", "ACH"); // two journals
    folio("3", "06/03/2020", "300", "299");        // unbalanced
    folio("4", "07/03/2020", "400", "400");
    folio("5", "20/04/2020", "500", "500");                      // outside the period
    folio("6", "02/04/2020", "600", "600", "VTE", "31/03/2020"); // one line in the period
    folio("7", "05/03/2020", "700", "700");                      // same day as 2, after it
    EntryForm four;
    four.exercise = "2020";
    four.folio = "4";
    showFolio(db, four);
    dialogs.answerYesNo(true);
    validateFolio(db, dialogs, four); // the single validation: number 1
    ASSERT_EQ(four.status, "FOLIO VALIDÉ N° 1 LE 15/06/2020");
    dialogs.clear();

    FolioList list = listFolios(db, dialogs, kMarch);
    ASSERT_TRUE(list.shown);
    EXPECT_EQ(cellsOf(list.rows),
              (Rows{
                  {"2", "05/03/2020", "Divers", "200.00", "200.00", "À valider"},
                  {"7", "05/03/2020", "VTE", "700.00", "700.00", "À valider"},
                  {"3", "06/03/2020", "VTE", "300.00", "299.00", "Déséquilibré"},
                  {"4", "07/03/2020", "VTE", "400.00", "400.00", "Validé N° 1 le 15/06/2020"},
                  {"1", "10/03/2020", "VTE", "100.00", "100.00", "À valider"},
                  {"6", "31/03/2020", "VTE", "600.00", "600.00", "À valider"},
              }));
    EXPECT_EQ(list.counts, (FolioCounts{4, 1, 1}));
    EXPECT_EQ(folioCountText(list.counts), "4 folios à valider, 1 déséquilibré, 1 déjà validé");
    // One journal: the folios with a line of it in the period.
    EXPECT_EQ(cellsOf(listFolios(db, dialogs, {"ACH", "01/03/2020", "31/03/2020"}).rows),
              (Rows{{"2", "05/03/2020", "Divers", "200.00", "200.00", "À valider"}}));

    const std::int64_t before = records();
    std::vector<int> bar;
    dialogs.answerYesNo(true);
    EXPECT_EQ(validateFolios(db, dialogs, kMarch, [&](int done, int) { bar.push_back(done); }), 4);
    EXPECT_EQ(dialogs.questions,
              (std::vector<Box>{{"Confirmation", "Valider définitivement 4 folios ? Ils ne "
                                                 "pourront plus être modifiés."}}));
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Validation des folios", "4 folios ont été validés (N° 2 à 5)."}}));
    EXPECT_EQ(bar.front(), 0);
    EXPECT_EQ(bar.back(), 100);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    EXPECT_EQ(validations(), (Rows{{"4", "1", "15/06/2020"},
                                   {"2", "2", "15/06/2020"},
                                   {"7", "3", "15/06/2020"},
                                   {"1", "4", "15/06/2020"},
                                   {"6", "5", "15/06/2020"}}));
    // Exactly the records single validations write, one per folio, in the order of the numbers.
    EXPECT_EQ(recordsFrom(before + 1), (Rows{{"VALIDATION", "", "V|2|2|15/06/2020"},
                                             {"VALIDATION", "", "V|7|3|15/06/2020"},
                                             {"VALIDATION", "", "V|1|4|15/06/2020"},
                                             {"VALIDATION", "", "V|6|5|15/06/2020"}}));
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
    // The unbalanced folio is still listed, and nothing is left to validate.
    list = listFolios(db, dialogs, kMarch);
    EXPECT_EQ(list.counts, (FolioCounts{0, 1, 5}));
    EXPECT_EQ(folioCountText(list.counts), "0 folio à valider, 1 déséquilibré, 5 déjà validés");
    EXPECT_EQ(list.rows.cell(2, kListState), "Déséquilibré");
    dialogs.clear();
    EXPECT_EQ(validateFolios(db, dialogs, kMarch), std::nullopt);
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Validation des folios", "Il n'y a aucun folio à valider ! "}}));
    EXPECT_TRUE(dialogs.questions.empty());
    // A validated folio takes no more change, as after a single validation.
    EntryForm six;
    six.exercise = "2020";
    six.folio = "6";
    showFolio(db, six);
    EXPECT_EQ(six.status, "FOLIO VALIDÉ N° 5 LE 15/06/2020");
}

// Refusals, « Non », and a validation that cannot be written whole: nothing is validated, nothing recorded.
TEST_F(FolioValidationTest, RefusedOrInterruptedValidationsChangeNothing) {
    for (const char* f : {"1", "2", "3"})
        folio(f, "10/03/2020", "100", "100");
    const std::int64_t before = records();
    const struct {
        FolioSelection selection;
        std::string message;
    } refusals[] = {
        {{"Tous", "32/03/2020", "31/03/2020"}, "Date début incorrecte ! "},
        {{"Tous", "01/03/2020", "31/02/2020"}, "Date fin incorrecte ! "},
        {{"Tous", "01/04/2020", "31/03/2020"}, "Date fin incorrecte ! "},
        {{"XYZ", "01/03/2020", "31/03/2020"}, "Code journal inexistant dans la table des journaux !"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message);
        dialogs.clear();
        EXPECT_FALSE(listFolios(db, dialogs, r.selection).shown);
        EXPECT_EQ(validateFolios(db, dialogs, r.selection), std::nullopt);
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", r.message}, {"Erreur", r.message}}));
        EXPECT_TRUE(dialogs.questions.empty());
    }
    dialogs.answerYesNo(false);
    EXPECT_EQ(validateFolios(db, dialogs, kMarch), std::nullopt);

    // The third validation fails: the first two go back with it.
    ASSERT_TRUE(db.update(store::kEntries, "create trigger blocked before insert on fvalidation when "
                                           "new.numero=3 begin select raise(abort, 'plein'); end"));
    std::vector<int> bar;
    dialogs.answerYesNo(true);
    EXPECT_EQ(validateFolios(db, dialogs, kMarch, [&](int done, int) { bar.push_back(done); }), std::nullopt);
    EXPECT_EQ(dbErrors.size(), 1u);
    dbErrors.clear(); // told
    EXPECT_EQ(validations(), Rows{});
    EXPECT_EQ(records(), before);
    EXPECT_EQ(listFolios(db, dialogs, kMarch).counts, (FolioCounts{3, 0, 0}));
}

// Every refusal that lists folios gives their count, the first of them and where to go, in the singular
// when there is one.
TEST(UnvalidatedFoliosText, CountsNamesAndSendsToTheBulkValidation) {
    std::vector<std::string> many;
    for (int f = 1; f <= 287; ++f)
        many.push_back(std::to_string(f));
    const std::string twenty = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20";
    const std::string go = "Validez-les dans Imputations › Validation des folios.";
    const struct {
        std::vector<std::string> folios, unbalanced;
        std::string text;
    } cases[] = {
        {{"12"}, {}, "Le folio 12 n'est pas validé. Validez-le dans Imputations › Validation des folios."},
        {{"3", "7", "9"}, {}, "3 folios ne sont pas validés (3, 7, 9). " + go},
        {many, {}, "287 folios ne sont pas validés (" + twenty + " et 267 autres). " + go},
        {std::vector<std::string>(many.begin(), many.begin() + 21),
         {},
         "21 folios ne sont pas validés (" + twenty + " et 1 autre). " + go},
        {{"3", "7"}, {"3", "7", "40"}, "2 folios sont déséquilibrés (3, 7). Soldez-les, puis validez-les."},
        {{"1", "3"},
         {"3"},
         "Le folio 1 n'est pas validé. Validez-le dans Imputations › Validation des folios.\nLe folio 3 est "
         "déséquilibré. Soldez-le, puis validez-le."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::unvalidatedFoliosText(c.folios, c.unbalanced), c.text);
}

namespace {

// Boxes that let another session write while the question is open.
struct MeddlingDialogs : testing_support::ScriptedDialogs {
    std::function<void()> meanwhile;
    bool askYesNo(const std::string& title, const std::string& text, ui::Answer defaultButton) override {
        if (meanwhile) meanwhile();
        return ScriptedDialogs::askYesNo(title, text, defaultButton);
    }
};

} // namespace

// What another session changes while the question is open counts: the folios are chosen again under
// the write lock, and a folio that no longer balances is left out.
TEST_F(FolioValidationTest, AFolioUnbalancedWhileTheQuestionIsOpenIsLeftOut) {
    for (const char* f : {"1", "2", "3"})
        folio(f, "10/03/2020", "100", "100");
    MeddlingDialogs boxes;
    boxes.meanwhile = [&] {
        store::Db other;
        ASSERT_TRUE(other.open(store::kEntries, db.fileName(store::kEntries)));
        addLine(other, 2, "11/03/2020", "VTE", "F2", 3, "445700", "TVA", 0, 19);
    };
    boxes.answerYesNo(true);
    EXPECT_EQ(validateFolios(db, boxes, kMarch), 2);
    EXPECT_EQ(boxes.questions.back().text,
              "Valider définitivement 3 folios ? Ils ne pourront plus être modifiés.");
    EXPECT_EQ(validations(), (Rows{{"1", "1", "15/06/2020"}, {"3", "2", "15/06/2020"}}));
    EXPECT_EQ(boxes.messages,
              (std::vector<Box>{{"Validation des folios", "2 folios ont été validés (N° 1 à 2)."}}));
}
