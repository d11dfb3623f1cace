#include "entries/balance_ops.h"

#include "entries_fixture.h"

using namespace entries;
using entries_testing::cellsOf;
using entries_testing::EntriesTest;
using entries_testing::Rows;
using testing_support::addJournal;
using testing_support::addLine;
using testing_support::Box;

namespace {

std::optional<ui::Rgb> differenceColour(const ui::GridRow& row) {
    return row.textColour(4);
}

} // namespace

TEST_F(EntriesTest, JournalBalancesListMovedJournalsWithRedDifferences) {
    addJournal(db, "BQ", "BANQUE");
    addJournal(db, "NEG", "AVOIRS");
    addJournal(db, "OD", "OPERATIONS DIVERSES"); // only a line after the period
    addLine(db, 1, "02/03/2020", "BQ", "1", 1, "411001", "X", 10000, 0);
    addLine(db, 1, "03/03/2020", "BQ", "1", 2, "707000", "X", 0, 10000);
    addLine(db, 2, "04/03/2020", "VTE", "2", 1, "411001", "X", 123450, 0);
    addLine(db, 2, "04/03/2020", "VTE", "2", 2, "707000", "X", 0, 100000);
    addLine(db, 2, "01/01/2020", "VTE", "2", 3, "707000", "AVANT", 0, 99999);
    // A journal of negative amounts only is unbalanced too: it is listed (it used to be left out, and
    // the check could then show 0.00 for an unbalanced period). Both sums zero: left out.
    addLine(db, 3, "05/03/2020", "NEG", "3", 1, "411001", "X", -500, 0);
    addLine(db, 4, "01/04/2020", "OD", "4", 1, "411001", "X", 700, 0);
    addJournal(db, "ZER", "ZERO");
    addLine(db, 5, "05/03/2020", "ZER", "5", 1, "411001", "X", 0, 0);

    const ui::GridRows rows = showJournalBalances(db, dialogs, "01/03/2020", "31/03/2020");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(cellsOf(rows), (Rows{{"BQ", "BANQUE", "100.00", "100.00", "0.00"},
                                   {"NEG", "AVOIRS", "-5.00", "0.00", "-5.00"},
                                   {"VTE", "VENTES", "1 234.50", "1 000.00", "234.50"},
                                   {"", " T O T A L ...", "1 329.50", "1 100.00", "229.50"}}));
    EXPECT_EQ(differenceColour(rows[0]), kBlack);
    EXPECT_EQ(differenceColour(rows[1]), kRed);
    EXPECT_EQ(differenceColour(rows[3]), kRed);
    EXPECT_FALSE(rows[3].backgroundColour(0));
    for (int column = 1; column <= 4; ++column)
        EXPECT_EQ(rows[3].backgroundColour(column), (ui::Rgb{204, 252, 252}));
    EXPECT_FALSE(rows[2].backgroundColour(4));
}

TEST_F(EntriesTest, JournalBalancesWithoutJournalsShowOnlyABlackTotal) {
    db.update(store::kTables, "delete from fjl");
    addLine(db, 1, "02/03/2020", "VTE", "1", 1, "411001", "X", 100, 0);
    const ui::GridRows rows = showJournalBalances(db, dialogs, "01/03/2020", "31/03/2020");
    EXPECT_EQ(cellsOf(rows), (Rows{{"", " T O T A L ...", "0.00", "0.00", "0.00"}}));
    EXPECT_EQ(differenceColour(rows[0]), kBlack);
}

TEST_F(EntriesTest, FolioBalancesShowEachMovedFolioOfThePeriod) {
    addLine(db, 1, "02/03/2020", "VTE", "1", 1, "411001", "X", 10000, 0);
    addLine(db, 1, "02/03/2020", "VTE", "1", 2, "707000", "X", 0, 10000);
    // Folio 2 straddles the end of the period: its date is that of its first line, whatever the period.
    addLine(db, 2, "01/04/2020", "VTE", "2", 1, "411001", "X", 5000, 0);
    addLine(db, 2, "31/03/2020", "VTE", "2", 2, "707000", "X", 0, 5000);
    // Folio 3 was cancelled; folio 4 is outside the period; folio 10 sorts after 4 as a number.
    addLine(db, 4, "01/01/2020", "VTE", "4", 1, "411001", "X", 100, 0);
    addLine(db, 10, "31/03/2020", "VTE", "10", 1, "411001", "X", -300, 0);
    addLine(db, 11, "15/03/2020", "VTE", "11", 1, "411001", "X", 0, 125);

    const ui::GridRows rows = showFolioBalances(db, dialogs, "01/03/2020", "31/03/2020");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(cellsOf(rows), (Rows{{"1", "02/03/2020", "100.00", "100.00", "0.00"},
                                   {"2", "01/04/2020", "0.00", "50.00", "-50.00"},
                                   {"10", "31/03/2020", "-3.00", "0.00", "-3.00"},
                                   {"11", "15/03/2020", "0.00", "1.25", "-1.25"},
                                   {"", " T O T A L ...", "97.00", "151.25", "-54.25"}}));
    EXPECT_EQ(differenceColour(rows[0]), kBlack);
    EXPECT_EQ(differenceColour(rows[1]), kRed);
    const ui::GridRow& total = rows.back();
    EXPECT_FALSE(total.backgroundColour(0));
    for (int column = 1; column <= 4; ++column) {
        EXPECT_EQ(total.backgroundColour(column), (ui::Rgb{119, 8, 43}));
        EXPECT_EQ(total.textColour(column), (ui::Rgb{255, 255, 255}));
    }
}

TEST_F(EntriesTest, BalanceChecksWithoutFoliosAndWithWrongBounds) {
    EXPECT_TRUE(showFolioBalances(db, dialogs, "01/03/2020", "31/03/2020").empty());
    // Folios exist but none moved in the period: the total row alone.
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411001", "X", 100, 0);
    EXPECT_EQ(cellsOf(showFolioBalances(db, dialogs, "01/03/2020", "31/03/2020")),
              (Rows{{"", " T O T A L ...", "0.00", "0.00", "0.00"}}));
    EXPECT_TRUE(dialogs.messages.empty());

    for (auto show : {showJournalBalances, showFolioBalances}) {
        dialogs.clear();
        EXPECT_TRUE(show(db, dialogs, "01/01/2014", "31/03/2020").empty());
        EXPECT_TRUE(show(db, dialogs, "01/01/2020", "01/07/2021").empty());
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Date début incorrecte ! "},
                                                      {"Erreur", "Date fin incorrecte ! "}}));
    }
}
