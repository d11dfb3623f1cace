#include "entries/consultation_ops.h"

#include "entries_fixture.h"
#include "files/system.h"
#include "store/amounts.h"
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
    ASSERT_TRUE(shown.rows);
    EXPECT_EQ(cellsOf(*shown.rows),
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
    EXPECT_FALSE(shown.rows->colours(0).backgroundColour(0));
    const ui::GridRow subtotal = shown.rows->row(4);
    for (int column : {0, 4})
        EXPECT_EQ(subtotal.backgroundColour(column), (ui::Rgb{150, 108, 146}));
    EXPECT_EQ(subtotal.backgroundColour(5), (ui::Rgb{222, 239, 131}));
    for (int column : {6, 7})
        EXPECT_EQ(subtotal.backgroundColour(column), (ui::Rgb{169, 201, 253}));
}

TEST_F(EntriesTest, ConsultationBalancesShowOnTheCreditSideWhenNegative) {
    addLine(db, 1, "01/03/2020", "VTE", "F1", 1, "707000", "VENTE", 0, 123456789);
    const Consultation shown = showConsultation(db, dialogs, "01/03/2020", "01/03/2020");
    ASSERT_EQ(shown.rows->size(), 3u);
    EXPECT_EQ(shown.rows->row(2).cells,
              (std::vector<std::string>{"", "", "", "", "", "SOLDE FOLIO 1", "0.00", "1 234 567.89"}));
    EXPECT_EQ(*shown.totals, (Totals{"0.00 ", "1 234 567.89 ", "0.00 ", "1 234 567.89 "}));
}

TEST_F(EntriesTest, ConsultationOfAnEmptyPeriodShowsOneEmptySubtotalPair) {
    addLine(db, 1, "01/03/2020", "VTE", "F1", 1, "707000", "VENTE", 0, 100);
    // An end before the start is an empty period.
    const Consultation shown = showConsultation(db, dialogs, "02/03/2020", "01/03/2020");
    EXPECT_EQ(cellsOf(*shown.rows), (Rows{{"", "", "", "", "", "SOUS-TOTAL FOLIO ", "0.00", "0.00"},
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
        EXPECT_FALSE(shown.rows);
        EXPECT_FALSE(shown.totals);
    }
}

// The year is counted and read in the order of indexes, never sorted whole in a temporary tree; a year
// made before the consultation's index gets it at sign-in, as the template declares it.
TEST_F(EntriesTest, ConsultationReadsInIndexOrderAndOlderYearsGetTheIndexAtSignIn) {
    const ConsultationFilter filter = periodFilter(0, 1);
    auto plan = [this, &filter](const std::string& query, store::Params params) {
        params.insert(params.end(), filter.params.begin(), filter.params.end());
        std::string steps;
        db.query(store::kEntries, "explain query plan " + query, params);
        while (db.next(store::kEntries))
            steps += db.text(store::kEntries, 3) + "\n";
        return steps;
    };
    const std::string rows = consultationRowsQuery(filter), count = consultationCountQuery(filter);
    auto indexSql = [this] {
        db.query(store::kEntries, "select sql from sqlite_master where name='fimp_consultation'");
        return db.next(store::kEntries) ? db.text(store::kEntries, 0) : std::string();
    };
    const std::string declared = indexSql();
    EXPECT_NE(declared, "");
    EXPECT_NE(plan(rows, {"1", "9"}).find("fimp_consultation"), std::string::npos) << plan(rows, {"1", "9"});
    // The count reads an index that holds every column it needs: no page of the table.
    EXPECT_NE(plan(count, {}).find("COVERING INDEX"), std::string::npos) << plan(count, {});
    for (const std::string& p : {plan(rows, {"1", "9"}), plan(count, {})})
        EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p;

    ASSERT_TRUE(db.update(store::kEntries, "drop index fimp_consultation"));
    EXPECT_NE(plan(rows, {"1", "9"}).find("TEMP B-TREE"), std::string::npos) << plan(rows, {"1", "9"});
    std::string error;
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session(), error)) << error;
    EXPECT_EQ(indexSql(), declared);
    EXPECT_EQ(plan(rows, {"1", "9"}).find("TEMP B-TREE"), std::string::npos) << plan(rows, {"1", "9"});
}

namespace {

// Folios 1 to `folios` of one to three lines each, written from the last to the first, and a line
// outside the period: the rows the consultation of March is to show, in order.
Rows addManyFolios(store::Db& db, int folios) {
    for (int f = folios; f >= 1; --f)
        for (int k = f % 3; k >= 0; --k)
            addLine(db, f, "10/03/2020", "VTE", "P" + std::to_string(f), k + 1, "411001",
                    "L" + std::to_string(f) + "-" + std::to_string(k), 1000 * f, 100 * k);
    addLine(db, 2, "10/04/2020", "VTE", "P2", 9, "411001", "AVRIL", 5, 0);
    Rows rows;
    for (int f = 1; f <= folios; ++f) {
        const std::string folio = std::to_string(f);
        const int lines = f % 3 + 1;
        for (int k = 0; k < lines; ++k)
            rows.push_back({folio, "10/03/2020", "VTE", "P" + folio, "411001",
                            "L" + folio + "-" + std::to_string(k), store::formatCentimes(1000 * f),
                            store::formatCentimes(100 * k)});
        const long long debit = 1000LL * f * lines, credit = 100LL * lines * (lines - 1) / 2;
        rows.push_back({"", "", "", "", "", "SOUS-TOTAL FOLIO " + folio, store::formatCentimes(debit),
                        store::formatCentimes(credit)});
        rows.push_back(
            {"", "", "", "", "", "SOLDE FOLIO " + folio, store::formatCentimes(debit - credit), "0.00"});
    }
    return rows;
}

} // namespace

// A year's rows are counted when shown and read as they are wanted, a few hundred at a time: in any
// order they are the rows of one ordered read, and only the last ones read stay in memory.
TEST_F(EntriesTest, ConsultationRowsAreReadOnDemandInAnyOrder) {
    db.update(store::kEntries, "begin");
    const Rows expected = addManyFolios(db, 1500); // 3 000 lines, 6 000 rows: many runs
    db.update(store::kEntries, "commit");
    const Consultation shown = showConsultation(db, dialogs, "01/03/2020", "31/03/2020");
    ASSERT_TRUE(shown.rows);
    const ConsultationRows& rows = *shown.rows;
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_FALSE(rows.atHand(0));

    EXPECT_EQ(cellsOf(rows), expected);
    // The first rows went out of memory as the last were read; asking for them reads them again.
    EXPECT_FALSE(rows.atHand(0));
    EXPECT_TRUE(rows.atHand(rows.size() - 1));
    for (std::size_t i = rows.size(); i-- > 0;)
        ASSERT_EQ(rows.row(i).cells, expected[i]) << i;
    for (std::size_t i : {std::size_t(4000), std::size_t(17), rows.size() - 2})
        EXPECT_EQ(rows.cell(i, 5), expected[i][5]);
    rows.fetch(3000, 3300);
    EXPECT_TRUE(rows.atHand(3000) && rows.atHand(3300));
    EXPECT_EQ(rows.colours(rows.size() - 1).background, kSubtotalKeyColour);
    EXPECT_FALSE(rows.booksChanged());
}

// Rows read after the books changed would no longer be the books': a change made here or by another
// connection (another program) is seen, and told once, so that the consultation is shown again.
TEST_F(EntriesTest, ConsultationSeesTheBooksChangeHereAndElsewhere) {
    db.update(store::kEntries, "begin");
    addManyFolios(db, 600);
    db.update(store::kEntries, "commit");
    for (bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere);
        const Consultation shown = showConsultation(db, dialogs, "01/03/2020", "31/03/2020");
        ASSERT_TRUE(shown.rows);
        int told = 0;
        shown.rows->whenBooksChange([&told] { ++told; });
        const std::string firstRow = shown.rows->row(0).cells[5];
        EXPECT_FALSE(shown.rows->booksChanged());
        store::Db other;
        if (elsewhere) {
            ASSERT_TRUE(other.open(store::kEntries, db.fileName(store::kEntries)));
            addLine(other, 1, "10/03/2020", "ACH", "A", 9, "445700", "AJOUT", 1, 0);
        } else {
            addLine(db, 1, "10/03/2020", "ACH", "A", 9, "445700", "AJOUT", 1, 0);
        }
        EXPECT_TRUE(shown.rows->booksChanged());
        EXPECT_EQ(told, 0);
        // Rows at hand are kept as they were read; the next read tells the change, once.
        EXPECT_EQ(shown.rows->row(0).cells[5], firstRow);
        shown.rows->row(shown.rows->size() - 1);
        shown.rows->row(shown.rows->size() / 2);
        EXPECT_EQ(told, 1);
    }
}

// A read that breaks off on a damaged page gives one box and empty rows, not one box at each paint.
TEST_F(EntriesTest, ConsultationRowsThatCannotBeReadAreEmptyAndToldOnce) {
    db.update(store::kEntries, "begin");
    const Rows expected = addManyFolios(db, 1500);
    db.update(store::kEntries, "commit");
    const auto file = db.fileName(store::kEntries);
    db.close(store::kEntries);
    testing_support::damageIndexLeaf(files::utf8Path(file), "fimp_consultation");
    ASSERT_TRUE(db.open(store::kEntries, file));
    const Consultation shown = showConsultation(db, dialogs, "01/03/2020", "31/03/2020");
    ASSERT_TRUE(shown.rows); // counted through another index
    const Rows first = cellsOf(*shown.rows);
    ASSERT_FALSE(dbErrors.empty());
    const std::size_t told = dbErrors.size();
    EXPECT_EQ(cellsOf(*shown.rows), first);
    EXPECT_EQ(dbErrors.size(), told);
    std::size_t blank = 0, same = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        blank += first[i] == std::vector<std::string>(8);
        same += first[i] == expected[i];
    }
    EXPECT_GT(blank, 0u);
    EXPECT_EQ(blank + same, first.size());
    dbErrors.clear();
}
