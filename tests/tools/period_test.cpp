#include "tools/period_ops.h"

#include "store/integrity.h"
#include "store/trail.h"
#include "tools_fixture.h"

using namespace tools;
using namespace tools_testing;

namespace {

const std::string kQuestion = "Clôturer la période jusqu'au 31/03/2020 ? Les écritures de cette période ne "
                              "pourront plus être modifiées.";

struct PeriodTest : ToolsTest {
    // A balanced folio of two lines on `date`, validated when asked.
    void folio(int number, const std::string& date, bool validated) {
        addLine(db, number, date, "VTE", "1", 1, "411000", "VENTE", 500, 0);
        addLine(db, number, date, "VTE", "1", 2, "701000", "VENTE", 0, 500);
        if (!validated) return;
        ASSERT_TRUE(db.update(store::kEntries, "begin immediate"));
        ASSERT_TRUE(store::recordValidation(db, std::to_string(number)));
        ASSERT_TRUE(db.update(store::kEntries, "commit"));
    }
    std::int64_t records() { return count(store::kEntries, "fpiste"); }
};

} // namespace

TEST_F(PeriodTest, ClosesOnceEveryFolioUpToTheDayIsValidated) {
    folio(1, "15/01/2020", true);
    folio(2, "31/03/2020", true);
    folio(3, "01/04/2020", false); // after the day: it may stay open
    EXPECT_EQ(closedPeriodStatus(store::lockDate(db)), "Aucune période clôturée");

    dialogs.answerYesNo(false);
    EXPECT_FALSE(closePeriod(db, dialogs, "2020", "31/03/2020"));
    EXPECT_FALSE(store::lockDate(db));

    const std::int64_t before = records();
    dialogs.answerYesNo(true);
    const auto lock = closePeriod(db, dialogs, "2020", "31/03/2020");
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->date, "31/03/2020");
    EXPECT_EQ(dialogs.questions,
              (std::vector<Box>{{"Clôture de période", kQuestion}, {"Clôture de période", kQuestion}}));
    EXPECT_EQ(closedPeriodStatus(store::lockDate(db)), "Période clôturée jusqu'au 31/03/2020");
    EXPECT_EQ(records(), before + 1);
    EXPECT_EQ(currentFingerprint(db), store::fingerprintText(store::trailHead(db)));
    EXPECT_EQ(currentFingerprint(db).size(), std::string("Empreinte : ").size() + 16);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Each refusal is one box "Erreur" and writes nothing.
TEST_F(PeriodTest, RefusalsWriteNothing) {
    for (int f = 1; f <= 22; ++f)
        folio(f, "10/02/2020", f == 5);
    folio(30, "10/03/2020", true);
    ASSERT_TRUE(db.update(store::kEntries, "update fimp set debit=501 where folio=30 and ligne=1"));
    dialogs.answerYesNo(true);
    ASSERT_TRUE(closePeriod(db, dialogs, "2020", "31/01/2020"));
    dialogs.clear();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"31/02/2020", "Date incorrecte ! "},
        {"15/03/2019", "Date incorrecte ! "},
        // Today is 15/06/2020: later days may yet receive entries.
        {"16/06/2020", "La clôture de la période ne peut pas dépasser la date du jour (15/06/2020) !"},
        {"31/01/2020", "La période est déjà clôturée jusqu'au 31/01/2020 !"},
        {"15/01/2020", "La période est déjà clôturée jusqu'au 31/01/2020 !"},
        // Unvalidated folios up to the day, and a validated folio that no longer balances.
        {"31/03/2020",
         "21 folios ne sont pas validés (1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, "
         "21 et 1 autre). Validez-les dans Imputations › Validation des folios.\nLe folio 30 est "
         "déséquilibré. Soldez-le, puis validez-le."},
    };
    const std::int64_t before = records();
    for (const auto& [date, message] : cases) {
        dialogs.clear();
        EXPECT_FALSE(closePeriod(db, dialogs, "2020", date)) << date;
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{Box{"Erreur", message}})) << date;
    }
    for (int f = 1; f <= 22; ++f)
        db.update(store::kEntries, "delete from fimp where folio=?", {std::to_string(f)});
    dialogs.clear();
    EXPECT_FALSE(closePeriod(db, dialogs, "2020", "31/03/2020"));
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{Box{"Erreur", "Le folio 30 est déséquilibré. Soldez-le, puis validez-le."}}));
    EXPECT_EQ(store::lockDate(db)->date, "31/01/2020");
    EXPECT_EQ(records(), before);
}

TEST_F(PeriodTest, IntegrityCheckSaysWhatItFound) {
    EXPECT_TRUE(showIntegrityCheck(db, dialogs));
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{Box{"Contrôle d'intégrité", store::integrityVerifiedText(records())}}));
    dialogs.clear();
    for (int f = 1; f <= 21; ++f)
        folio(f, "10/02/2020", false); // written outside the trail: 42 lines it cannot explain
    EXPECT_FALSE(showIntegrityCheck(db, dialogs));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Erreur");
    const std::string& text = dialogs.messages[0].text;
    EXPECT_EQ(text.rfind("Altérations détectées (42) :\nFolio 1, ligne 1 (compte 411000) : ajoutée hors du "
                         "programme.",
                         0),
              0u)
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
    EXPECT_TRUE(text.ends_with("\n… et 22 autre(s)."));
}
