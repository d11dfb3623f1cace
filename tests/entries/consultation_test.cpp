#include "entries/consultation_ops.h"

#include "entries_fixture.h"
#include "store/exercise.h"

using namespace entries;
using entries_testing::cellsOf;
using entries_testing::EntriesTest;
using entries_testing::Rows;
using testing_support::addLine;
using testing_support::Box;

TEST_F(EntriesTest, ConsultationGroupsThePeriodByFolioWithSubtotalsAndBalances) {
    // Folio 5 typed before folio 3; lines outside the period on both sides.
    addLine(db, 5, "20/03/2020", "VTE", "F2", 1, "707000", "VENTE", 0, 50000);
    addLine(db, 5, "20/03/2020", "VTE", "F2", 2, "411001", "VENTE", 60000, 0);
    addLine(db, 3, "01/03/2020", "VTE", "F1", 1, "707000", "VENTE", 0, 10000);
    addLine(db, 3, "01/03/2020", "ACH", "A9", 2, "445700", "TVA", 1900, 0);
    addLine(db, 3, "01/03/2020", "VTE", "F1", 3, "411001", "VENTE", 8100, 0);
    addLine(db, 3, "29/02/2020", "VTE", "F0", 4, "411001", "AVANT", 777, 0);
    addLine(db, 4, "01/04/2020", "VTE", "F3", 1, "411001", "APRES", 888, 0);

    const Consultation shown = showConsultation(db, dialogs, "01/03/2020", "31/03/2020");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(cellsOf(shown.rows),
              (Rows{{"3", "01/03/2020", "ACH", "A9", "445700", "TVA", "19.00", "0.00"},
                    {"3", "01/03/2020", "VTE", "F1", "411001", "VENTE", "81.00", "0.00"},
                    {"3", "01/03/2020", "VTE", "F1", "707000", "VENTE", "0.00", "100.00"},
                    {"", "", "", "", "", "SOUS-TOTAL FOLIO 3", "100.00", "100.00"},
                    {"", "", "", "", "", "SOLDE FOLIO 3", "0.00", "0.00"},
                    {"5", "20/03/2020", "VTE", "F2", "411001", "VENTE", "600.00", "0.00"},
                    {"5", "20/03/2020", "VTE", "F2", "707000", "VENTE", "0.00", "500.00"},
                    {"", "", "", "", "", "SOUS-TOTAL FOLIO 5", "600.00", "500.00"},
                    {"", "", "", "", "", "SOLDE FOLIO 5", "100.00", "0.00"}}));
    ASSERT_TRUE(shown.totals);
    EXPECT_EQ(*shown.totals, (Totals{"700.00 ", "600.00 ", "100.00 ", "0.00 "}));

    // Line rows keep the grid's colour; subtotal rows have theirs.
    EXPECT_FALSE(shown.rows[0].backgroundColour(0));
    const ui::GridRow& subtotal = shown.rows[4];
    for (int column : {0, 4})
        EXPECT_EQ(subtotal.backgroundColour(column), (ui::Rgb{150, 108, 146}));
    EXPECT_EQ(subtotal.backgroundColour(5), (ui::Rgb{222, 239, 131}));
    for (int column : {6, 7})
        EXPECT_EQ(subtotal.backgroundColour(column), (ui::Rgb{169, 201, 253}));
}

TEST_F(EntriesTest, ConsultationBalancesShowOnTheCreditSideWhenNegative) {
    addLine(db, 1, "01/03/2020", "VTE", "F1", 1, "707000", "VENTE", 0, 123456789);
    const Consultation shown = showConsultation(db, dialogs, "01/03/2020", "01/03/2020");
    ASSERT_EQ(shown.rows.size(), 3u);
    EXPECT_EQ(shown.rows[2].cells,
              (std::vector<std::string>{"", "", "", "", "", "SOLDE FOLIO 1", "0.00", "1 234 567.89"}));
    EXPECT_EQ(*shown.totals, (Totals{"0.00 ", "1 234 567.89 ", "0.00 ", "1 234 567.89 "}));
}

TEST_F(EntriesTest, ConsultationOfAnEmptyPeriodShowsOneEmptySubtotalPair) {
    addLine(db, 1, "01/03/2020", "VTE", "F1", 1, "707000", "VENTE", 0, 100);
    // An end before the start is an empty period.
    const Consultation shown = showConsultation(db, dialogs, "02/03/2020", "01/03/2020");
    EXPECT_EQ(cellsOf(shown.rows), (Rows{{"", "", "", "", "", "SOUS-TOTAL FOLIO ", "0.00", "0.00"},
                                         {"", "", "", "", "", "SOLDE FOLIO ", "0.00", "0.00"}}));
    EXPECT_EQ(*shown.totals, (Totals{"0.00 ", "0.00 ", "0.00 ", "0.00 "}));
}

TEST_F(EntriesTest, ConsultationRefusesAWrongBound) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"31/12/2014", "31/03/2020", "Date début incorrecte ! "},
        {"30/02/2020", "31/03/2020", "Date début incorrecte ! "},
        {"01/01/2020", "01/01/2021", "Date fin incorrecte ! "},
        {"2014", "2014", "Date début incorrecte ! "},
    };
    addLine(db, 1, "01/03/2020", "VTE", "F1", 1, "707000", "VENTE", 0, 100);
    for (const auto& [from, to, message] : cases) {
        dialogs.clear();
        const Consultation shown = showConsultation(db, dialogs, from, to);
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", message}})) << from << " " << to;
        EXPECT_TRUE(shown.rows.empty());
        EXPECT_FALSE(shown.totals);
    }
}

// The year is read in the order of an index, never sorted whole in a temporary tree; a year made before
// that index gets it at sign-in, as the template declares it.
TEST_F(EntriesTest, ConsultationReadsInIndexOrderAndOlderYearsGetTheIndexAtSignIn) {
    auto plan = [this] {
        std::string steps;
        db.query(store::kEntries, std::string("explain query plan ") + kConsultationQuery, {"0", "1"});
        while (db.next(store::kEntries))
            steps += db.text(store::kEntries, 3) + "\n";
        return steps;
    };
    auto indexSql = [this] {
        db.query(store::kEntries, "select sql from sqlite_master where name='fimp_consultation'");
        return db.next(store::kEntries) ? db.text(store::kEntries, 0) : std::string();
    };
    const std::string declared = indexSql();
    EXPECT_NE(declared, "");
    EXPECT_NE(plan().find("fimp_consultation"), std::string::npos) << plan();
    EXPECT_EQ(plan().find("TEMP B-TREE"), std::string::npos) << plan();

    ASSERT_TRUE(db.update(store::kEntries, "drop index fimp_consultation"));
    EXPECT_NE(plan().find("TEMP B-TREE"), std::string::npos) << plan();
    std::string error;
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session(), error)) << error;
    EXPECT_EQ(indexSql(), declared);
    EXPECT_EQ(plan().find("TEMP B-TREE"), std::string::npos) << plan();
}
