/*
 * Checks two reports, on screen and on paper. The auxiliary journal lists the movement lines of a
 * period with a sub-total after each journal, and the centralised journal sums one journal's lines
 * per sub-account. Display tests seed an opened exercise through addLine and addSubAccount and
 * compare the grid rows and four-text totals that showAuxiliaryJournal and showCentralisedJournal
 * return; any error the database reports fails the test on tear-down. Print tests feed rows to
 * printAuxiliaryJournal or printCentralisedJournal with a RecordingCanvas handed over by the
 * scripted printer dialog, then check positions, fonts, fills and page breaks in a 4800 by 6800
 * pixel page. One test also streams rows from the database through printPages and compares its
 * pages with the grid's print.
 */
#include "print/print_page.h"
#include "reports/auxiliary_journal_ops.h"
#include "reports/centralised_journal_ops.h"

#include "support/program_folder.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace reports;
using namespace printing;
using testing_support::addJournal;
using testing_support::addLine;
using testing_support::addSubAccount;
using testing_support::Box;
using testing_support::CanvasCall;
using testing_support::RecordingCanvas;
using testing_support::ScriptedDialogs;
using Kind = CanvasCall::Kind;

namespace {

// Fixture giving each test a freshly opened exercise and collecting the errors db reports.
class Journals : public testing::Test {
  protected:
    void SetUp() override {
        folder.openExercise(db);
        // Errors are collected rather than raised so that TearDown can fail the test with the
        // first one.
        db.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
    }
    // The streamed message is only built when the expectation fails, so front() is never called on
    // an empty vector.
    void TearDown() override { EXPECT_TRUE(errors.empty()) << errors.front(); }

    // Cell c of every row, in row order, to compare one column at a time.
    std::vector<std::string> column(const ui::GridRows& rows, std::size_t c) {
        std::vector<std::string> out;
        for (const ui::GridRow& r : rows)
            out.push_back(r.cell(c));
        return out;
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    ScriptedDialogs dialogs;
    std::vector<std::string> errors;
};

using Strings = std::vector<std::string>;

// Rows of n movement lines as the auxiliary grid holds them.
ui::GridRows movementRows(int n) {
    // Each row i has folio and line number i and a 1 000.00 debit, in the nine cells of the
    // auxiliary grid.
    ui::GridRows rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back(ui::GridRow({std::to_string(i), "02/01/2020", "AC", "P9", std::to_string(i), "401001",
                                    "Achat " + std::to_string(i), "1 000.00", "0.00"}));
    return rows;
}

// How many rows were printed on each page, counted by their texts in the first column.
std::vector<int> rowsPerPage(const RecordingCanvas& canvas, int x) {
    const PrintFont rowFont{"arial", 67}; // 0.22 cm on 6800 pixels at 96 dpi
    // One counter per recorded page; c.page indexes it directly.
    std::vector<int> pages(std::size_t(canvas.pages()), 0);
    for (const CanvasCall& c : canvas.ofKind(Kind::Text))
        if (c.x == x && c.font == rowFont) ++pages[std::size_t(c.page)];
    return pages;
}

} // namespace

TEST_F(Journals, AuxiliaryNumbersLinesOnFromEachSubTotalAndClosesEveryJournal) {
    addLine(db, 1, "05/01/2020", "AC", "F1", 1, "401001", "Achat A1", 10000, 0);
    addLine(db, 1, "05/01/2020", "AC", "F1", 2, "601001", "Achat A2", 0, 2500);
    addLine(db, 2, "06/01/2020", "AC", "F2", 1, "601001", "Achat A3", 0, 7500);
    addLine(db, 3, "07/01/2020", "BQ", "B1", 1, "512001", "Banque B1", 123456, 0);
    addLine(db, 3, "07/01/2020", "BQ", "B1", 2, "411001", "Banque B2", 0, 100000);
    addLine(db, 4, "08/01/2020", "VT", "V1", 1, "411001", "Vente C1", 50, 0);
    // Folio 5 falls after 30/06/2020, so it is left out of rows and totals.
    addLine(db, 5, "08/07/2020", "VT", "V2", 1, "411001", "Hors période", 99, 0);

    const JournalDisplay d = showAuxiliaryJournal(db, dialogs, "", {"2020", "01/01/2020", "30/06/2020"});
    // Sub-total rows carry an empty number cell.
    EXPECT_EQ(column(d.rows, 4), (Strings{"1", "2", "3", "", "4", "5", "", "7", ""}));
    EXPECT_EQ(column(d.rows, 6),
              (Strings{"Achat A1", "Achat A2", "Achat A3", "SOUS-TOTAL JOURNAL...", "Banque B1", "Banque B2",
                       "SOUS-TOTAL JOURNAL...", "Vente C1", "SOUS-TOTAL JOURNAL..."}));
    // The AC sub-total sums its three lines: 100.00 debit against 25.00 plus 75.00 credit.
    EXPECT_EQ(d.rows[3].cells,
              (Strings{"", "", "", "", "", "", "SOUS-TOTAL JOURNAL...", "100.00", "100.00"}));
    // Amounts are stored in centimes: 123456 shows as "1 234.56", thousands split by a space.
    EXPECT_EQ(d.rows[6].cells[7], "1 234.56");
    EXPECT_EQ(d.rows[6].cells[8], "1 000.00");
    EXPECT_EQ(d.rows[8].cells[7], "0.50");
    EXPECT_EQ(d.rows[0].cells,
              (Strings{"1", "05/01/2020", "AC", "F1", "1", "401001", "Achat A1", "100.00", "0.00"}));
    // In a sub-total row the account cell is grey and the label and amount cells pale blue;
    // ordinary rows have no background.
    EXPECT_EQ(d.rows[3].backgroundColour(5), (ui::Rgb{120, 120, 120}));
    EXPECT_EQ(d.rows[3].backgroundColour(6), (ui::Rgb{201, 243, 250}));
    EXPECT_EQ(d.rows[3].backgroundColour(8), (ui::Rgb{201, 243, 250}));
    EXPECT_FALSE(d.rows[2].backgroundColour(6));
    // Totals hold debit, credit, debit balance and credit balance, each with a trailing space:
    // 100.00 + 1 234.56 + 0.50 = 1 335.06 against 1 100.00 leaves 235.06 on the debit side, so the
    // credit balance is a lone space.
    EXPECT_EQ(d.totals, (JournalTotals{"1 335.06 ", "1 100.00 ", "235.06 ", " "}));
}

// The exporter draws the journal from rows as they are read, read once per pass of printPages: the pages
// are those of the grid's print, and every foot counts them all.
TEST_F(Journals, StreamedAuxiliaryPagesAreTheGridsPrint) {
    // Forty AC and forty BQ folios give 80 lines plus two sub-totals, the 82 rows checked below.
    for (int i = 1; i <= 40; ++i) {
        addLine(db, i, "05/01/2020", "AC", "F" + std::to_string(i), 1, "401001", "Achat", 10000, 0);
        addLine(db, 100 + i, "06/01/2020", "BQ", "B" + std::to_string(i), 1, "512001", "Banque", 0, 5000);
    }
    // Both prints share this letterhead, so any difference in calls comes from the rows alone.
    const Letterhead letterhead(QImage(997, 194, QImage::Format_RGB888), {}, "0123456789abcdef");
    const JournalDisplay d = showAuxiliaryJournal(db, dialogs, "", {"2020", "01/01/2020", "31/01/2020"});
    ASSERT_EQ(d.rows.size(), 82u);
    auto fromGrid = std::make_shared<RecordingCanvas>();
    dialogs.answerPrinter(fromGrid);
    // Reference print, drawn from the grid rows.
    printAuxiliaryJournal(dialogs, letterhead, {d.rows, d.totals, "", "01/01/2020", "31/01/2020"});

    auto streamed = std::make_shared<RecordingCanvas>();
    dialogs.answerPrinter(streamed);
    int readings = 0;
    // The callback rebuilds the pages from the database each time printPages runs it, while the
    // row count passed up front is the grid's.
    printPages(dialogs, d.rows.size(), letterhead, [&](PrintJob& job) {
        ++readings;
        AuxiliaryJournalPages pages(job, "", "01/01/2020", "31/01/2020");
        const auto totals = listAuxiliaryJournal(db, dialogs, "", {"2020", "01/01/2020", "31/01/2020"},
                                                 [&pages](const ui::GridRow& row) { pages.add(row); });
        ASSERT_TRUE(totals);
        // finish takes the totals so the streamed print closes with them as the grid's print does.
        pages.finish(*totals);
    });
    // The callback must run twice, and every foot below must show the total of 3 pages.
    EXPECT_EQ(readings, 2);
    ASSERT_EQ(streamed->pages(), 3);
    EXPECT_EQ(streamed->texts(), fromGrid->texts());
    EXPECT_EQ(streamed->calls.size(), fromGrid->calls.size());
    // Each page's foot must carry its own number out of 3.
    for (int p = 0; p < 3; ++p) {
        bool footSeen = false;
        for (const CanvasCall& t : streamed->ofKind(Kind::Text, p))
            if (streamed->inPageFoot(t) && t.text.find(" – page ") != std::string::npos) {
                footSeen = true;
                EXPECT_NE(t.text.find("page " + std::to_string(p + 1) + " / 3 – "), std::string::npos)
                    << t.text;
            }
        EXPECT_TRUE(footSeen) << p;
    }
}

TEST_F(Journals, AuxiliaryFilterSingleJournalAndOrdering) {
    // In date order (the date text, day first, used to put 01/02 before 02/01); the lines of two folios
    // of one day stay together, each folio's in line order.
    addLine(db, 7, "02/01/2020", "AC", "", 1, "401001", "jan 2 f7 l1", 100, 0);
    addLine(db, 6, "02/01/2020", "AC", "", 2, "401001", "jan 2 f6 l2", 0, 100);
    addLine(db, 6, "02/01/2020", "AC", "", 1, "401001", "jan 2 f6 l1", 0, 0);
    addLine(db, 7, "02/01/2020", "AC", "", 2, "401001", "jan 2 f7 l2", 0, 100);
    addLine(db, 8, "01/02/2020", "AC", "", 1, "401001", "feb 1", 300, 0);
    addLine(db, 9, "03/01/2020", "BQ", "", 1, "512001", "bank", 0, 700);

    struct Case {
        std::string filter;
        Strings labels;
        JournalTotals totals;
    };
    // AC: 1.00 + 3.00 debit against 1.00 + 1.00 credit leaves a 2.00 debit balance. BQ has only a
    // 7.00 credit, so its balance sits in the fourth text. An unknown code gives no rows and zero
    // totals with the balance on the debit side.
    const Case cases[] = {
        {"AC",
         {"jan 2 f6 l1", "jan 2 f6 l2", "jan 2 f7 l1", "jan 2 f7 l2", "feb 1"},
         {"4.00 ", "2.00 ", "2.00 ", " "}},
        {"BQ", {"bank"}, {"0.00 ", "7.00 ", " ", "7.00 "}},
        {"XX", {}, {"0.00 ", "0.00 ", "0.00 ", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const JournalDisplay d =
            showAuxiliaryJournal(db, dialogs, c.filter, {"2020", "01/01/2020", "31/03/2020"});
        EXPECT_EQ(column(d.rows, 6), c.labels);
        EXPECT_EQ(d.totals, c.totals);
        Strings numbers;
        // Lines are numbered from 1 with no gap, as no sub-total row interrupts them.
        for (std::size_t i = 1; i <= c.labels.size(); ++i)
            numbers.push_back(std::to_string(i));
        EXPECT_EQ(column(d.rows, 4), numbers); // no sub-total row under a filter
    }
    // All journals but a period holding one journal: no sub-total row either.
    const JournalDisplay one = showAuxiliaryJournal(db, dialogs, "", {"2020", "01/01/2020", "02/01/2020"});
    EXPECT_EQ(column(one.rows, 4), (Strings{"1", "2", "3", "4"}));
    // Only the four lines of 02/01/2020 fall in this period: 1.00 debit, 2.00 credit, a 1.00
    // credit balance.
    EXPECT_EQ(one.totals, (JournalTotals{"1.00 ", "2.00 ", " ", "1.00 "}));
}

TEST_F(Journals, BothJournalsRefuseAnInvalidPeriodBeforeReadingAnything) {
    // Data that would be listed is present, so empty results can only come from the refused
    // period.
    addLine(db, 1, "05/01/2020", "AC", "F1", 1, "401001", "Achat", 100, 0);
    addSubAccount(db, "401001", "Fournisseur");
    struct Case {
        std::string start, end, message;
    };
    // An impossible day, an empty text, month 13 and text that is no date; the first two are
    // refused as a start date, the others as an end date.
    const Case cases[] = {
        {"31/02/2020", "30/06/2020", "Date début incorrecte ! "},
        {"", "30/06/2020", "Date début incorrecte ! "},
        {"01/01/2020", "1/13/2020", "Date fin incorrecte ! "},
        {"01/01/2020", "abc", "Date fin incorrecte ! "},
    };
    for (const Case& c : cases) {
        for (bool centralised : {false, true}) {
            SCOPED_TRACE(c.start + " " + c.end);
            // Cleared for each report so each call's single error box is checked alone.
            dialogs.clear();
            const JournalDisplay d = centralised
                                         ? showCentralisedJournal(db, dialogs, "AC", {"2020", c.start, c.end})
                                         : showAuxiliaryJournal(db, dialogs, "", {"2020", c.start, c.end});
            EXPECT_TRUE(d.rows.empty());
            // Totals stay default-constructed, not the zero texts of an empty listing.
            EXPECT_EQ(d.totals, JournalTotals{});
            EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", c.message}}));
        }
    }
}

TEST_F(Journals, CentralisedListsTheAccountsTheJournalMovedInThePeriod) {
    addSubAccount(db, "401001", "Fournisseur A");
    addSubAccount(db, "411001", "Client B");
    addSubAccount(db, "512001", "Banque");
    addSubAccount(db, "601001", "Achats");
    addLine(db, 1, "05/01/2020", "AC", "", 1, "601001", "", 150000, 0); // debited only
    addLine(db, 1, "05/01/2020", "AC", "", 2, "401001", "", 0, 150000);
    addLine(db, 2, "09/01/2020", "AC", "", 1, "601001", "", 2550, 0);
    addLine(db, 2, "09/01/2020", "AC", "", 2, "401001", "", 0, 1000);
    addLine(db, 3, "10/01/2020", "BQ", "", 1, "512001", "", 0, 5000); // other journal
    addLine(db, 4, "10/07/2020", "AC", "", 1, "411001", "", 800, 0);  // outside the period
    addLine(db, 5, "11/01/2020", "AC", "", 1, "999999", "", 800, 0);  // not in the chart

    // Only AC lines of the period whose account is in the chart count, one row per sub-account in
    // number order.
    const JournalDisplay d = showCentralisedJournal(db, dialogs, "AC", {"2020", "01/01/2020", "30/06/2020"});
    ASSERT_EQ(d.rows.size(), 2u);
    // 1 500.00 plus 10.00 credit to the supplier.
    EXPECT_EQ(d.rows[0].cells, (Strings{"401001", "Fournisseur A", "0.00", "1 510.00"}));
    // 1 500.00 plus 25.50 debit to purchases; the balance is 1 525.50 minus 1 510.00 = 15.50
    // debit.
    EXPECT_EQ(d.rows[1].cells, (Strings{"601001", "Achats", "1 525.50", "0.00"}));
    EXPECT_EQ(d.totals, (JournalTotals{"1 525.50 ", "1 510.00 ", "15.50 ", " "}));

    // An empty journal code matches no line, giving zero totals without any error box.
    const JournalDisplay none = showCentralisedJournal(db, dialogs, "", {"2020", "01/01/2020", "30/06/2020"});
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.totals, (JournalTotals{"0.00 ", "0.00 ", "0.00 ", " "}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Journals, LookupsListCodesAndNumbersInOrderAndFindATitle) {
    // A fresh exercise has no journal and no sub-account.
    EXPECT_TRUE(journalCodes(db).empty());
    EXPECT_TRUE(subAccountNumbers(db).empty());
    addJournal(db, "VT", "Ventes");
    addJournal(db, "AC", "Achats");
    addSubAccount(db, "512001", "Banque");
    addSubAccount(db, "401001", "Fournisseur");
    // Codes and numbers come back sorted, whatever order they were added in.
    EXPECT_EQ(journalCodes(db), (Strings{"AC", "VT"}));
    EXPECT_EQ(subAccountNumbers(db), (Strings{"401001", "512001"}));
    EXPECT_EQ(journalTitle(db, "VT"), "Ventes");
    EXPECT_EQ(journalTitle(db, "ZZ"), std::nullopt);
    // A code wrapped in quotes is not matched to VT.
    EXPECT_EQ(journalTitle(db, "\"VT\""), std::nullopt);
}

TEST(JournalPrint, AuxiliaryPageShowsHeaderRowsSubTotalBandsAndTotalsBox) {
    // Two movement rows and a sub-total row, as the auxiliary grid would hold them.
    ui::GridRows rows = movementRows(2);
    ui::GridRow sub({"", "", "", "", "", "", "SOUS-TOTAL JOURNAL...", "2 000.00", "0.00"});
    rows.push_back(sub);
    ui::GridRow first = rows[0];
    first.cells[3] = "P77"; // piece and line number never reach the paper
    first.cells[4] = "L88";
    // first is a copy, so its changes only reach rows through set.
    rows.set(0, first);
    ScriptedDialogs dialogs;
    auto canvas = std::make_shared<RecordingCanvas>();
    dialogs.answerPrinter(canvas);
    printAuxiliaryJournal(
        dialogs, QImage(),
        {rows, {"2 000.00 ", "0.00 ", "2 000.00 ", " "}, "ACHATS", "01/01/2020", "31/01/2020"});

    // 4800 x 6800: pageX(1.2)=274, pageY(4)=916, pageY(5.4)=1236, pageY(1.5)=343.
    const std::pair<std::string, std::pair<int, int>> header[] = {
        {"JOURNAL AUXILIAIRE ", {274, 916}},
        {"JOURNAL : ACHATS", {274, 1236}},
        {"Période du: 01/01/2020 au 31/01/2020", {3086, 1236}},
        {"Folio", {320, 1236 + 343 + 69}},
        {"Libellé de l'opération", {2057, 1236 + 343 + 69}},
    };
    // Each header text must sit at its exact point.
    for (const auto& [text, at] : header) {
        const CanvasCall* c = canvas->findText(text);
        ASSERT_TRUE(c) << text;
        EXPECT_EQ(std::make_pair(c->x, c->y), at) << text;
    }
    EXPECT_EQ(canvas->findText("JOURNAL AUXILIAIRE ")->font.face, "verdana");
    const int firstRow = 1236 + 343 + 183 + 92; // 8.1 cm with a journal line
    const CanvasCall* folio = canvas->findText("1");
    ASSERT_TRUE(folio);
    // Row texts start 46 pixels right of the 1.2 cm margin, the same x as the "Folio" header.
    EXPECT_EQ(std::make_pair(folio->x, folio->y), std::make_pair(274 + 46, firstRow));
    EXPECT_EQ(folio->font, (PrintFont{"arial", 67}));
    EXPECT_FALSE(canvas->findText("P77"));
    EXPECT_FALSE(canvas->findText("L88"));

    // The sub-total row: a grey band from c5 to c8 and its texts in ink on grey.
    const int subY = firstRow + 2 * 137;
    // The label is printed with five leading spaces.
    const CanvasCall* label = canvas->findText("     SOUS-TOTAL JOURNAL...");
    ASSERT_TRUE(label);
    EXPECT_EQ(std::make_pair(label->x, label->y), std::make_pair(1600 + 23, subY));
    EXPECT_EQ(label->background, kBandFill);
    EXPECT_EQ(label->colour, kInk);
    bool band = false;
    // The band starts 57 pixels above the text's y, is 160 high and runs from x 1600 to 4571.
    for (const CanvasCall& f : canvas->ofKind(Kind::Fill))
        band = band ||
               (f.x == 1600 && f.y == subY - 57 && f.w == 4571 - 1600 && f.h == 160 && f.colour == kBandFill);
    EXPECT_TRUE(band);
    int greyTexts = 0;
    for (const CanvasCall& t : canvas->ofKind(Kind::Text))
        if (t.y == subY && t.background == kBandFill) ++greyTexts;
    EXPECT_EQ(greyTexts, 1 + 2); // the label and its two amounts

    // Totals: the table ruled at T, the box in RGB(5,5,5) from c5 to c8, T to T + 1.6 cm.
    const int T = subY + 137;
    const CanvasCall* totals = canvas->findText("T O T A U X: ");
    const CanvasCall* balance = canvas->findText("S O L D E : ");
    ASSERT_TRUE(totals && balance);
    EXPECT_EQ(std::make_pair(totals->x, totals->y), std::make_pair(1600 + 686, T + 114));
    EXPECT_EQ(balance->y, T + 114 + 137);
    std::vector<std::vector<int>> box;
    for (const CanvasCall& l : canvas->ofKind(Kind::Line))
        if (l.colour == kTotalsRuleColour) box.push_back({l.x, l.y, l.x2, l.y2});
    EXPECT_EQ(box, (std::vector<std::vector<int>>{{1600, T + 366, 4571, T + 366},
                                                  {1600, T, 1600, T + 366},
                                                  {4571, T, 4571, T + 366},
                                                  {3200, T, 3200, T + 366},
                                                  {3886, T, 3886, T + 366}}));
    // The total debit ends where the rows' debits end, 0.2 cm left of 17 cm: the label's trailing space
    // does not push it left.
    std::vector<int> debitEnds;
    // Right ends of the texts between the two dividers, on the first row and on the totals line.
    for (const CanvasCall& t : canvas->ofKind(Kind::Text))
        if ((t.y == totals->y || t.y == firstRow) && t.x > 3200 && t.x < 3886)
            debitEnds.push_back(t.x + canvas->textWidth(t.text, t.font));
    // Both end at 3840, 46 pixels left of the divider at 3886.
    EXPECT_EQ(debitEnds, (std::vector<int>{3886 - 46, 3886 - 46}));
    EXPECT_TRUE(canvas->ended());
}

TEST(JournalPrint, RowsPerPageAndTheClosingBarOnlyOnTheLastPage) {
    struct Case {
        bool centralised;
        std::string title;
        int rows;
        std::vector<int> perPage;
    };
    // 4800 x 6800: the auxiliary journal's first row is at 1534 (1854 with a journal line), rows 137
    // apart, and the page closes at y >= 5495: 29 rows, or 27; the centralised journal holds 25.
    const Case cases[] = {
        {false, "", 60, {29, 29, 2}},  {false, "ACHATS", 55, {27, 27, 1}}, {false, "", 29, {29}},
        {true, "ACHATS", 26, {25, 1}}, {true, "ACHATS", 25, {25}},         {true, "", 51, {25, 25, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.centralised ? "centralised " : "auxiliary ") << c.rows);
        ui::GridRows rows = movementRows(c.rows);
        // Centralised rows keep the folio text in cell 0, so rowsPerPage finds them at the same x.
        if (c.centralised)
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows.set(i, ui::GridRow({rows[i].cells[0], "Compte", "1 000.00", "0.00"}));
        ScriptedDialogs dialogs;
        auto canvas = std::make_shared<RecordingCanvas>();
        dialogs.answerPrinter(canvas);
        // The same totals, title and period serve both journals; only the rows differ.
        const JournalPrint print{rows, {"1.00 ", "0.00 ", "1.00 ", " "}, c.title, "01/01/2020", "31/12/2020"};
        if (c.centralised)
            printCentralisedJournal(dialogs, QImage(), print);
        else
            printAuxiliaryJournal(dialogs, QImage(), print);

        // E.g. 60 auxiliary rows without a title fill 29 and 29, leaving 2 for a third page.
        EXPECT_EQ(rowsPerPage(*canvas, 274 + 46), c.perPage);
        const int last = int(c.perPage.size()) - 1;
        // One image call per page.
        EXPECT_EQ(canvas->ofKind(Kind::Image).size(), c.perPage.size()); // a letterhead on every page
        const auto bars = canvas->ofKind(Kind::Fill);
        int barsSeen = 0;
        // The footer bar comes once, on the last page, at the same y for both journals but wider
        // for the centralised one.
        for (const CanvasCall& f : bars)
            if (f.colour == kFooterBarColour) {
                ++barsSeen;
                EXPECT_EQ(f.page, last);
                EXPECT_EQ(f.y, 6411);
                EXPECT_EQ(f.w, c.centralised ? 4343 : 4297);
            }
        EXPECT_EQ(barsSeen, 1);
        ASSERT_TRUE(canvas->findText("T O T A U X: "));
        EXPECT_EQ(canvas->findText("T O T A U X: ")->page, last);
        // Every page but the last is ruled down to the y where it closed.
        for (int p = 0; p < last; ++p) {
            int horizontalRules = 0;
            for (const CanvasCall& l : canvas->ofKind(Kind::Line, p))
                if (l.y == l.y2) ++horizontalRules;
            // Three horizontal rules on each full page.
            EXPECT_EQ(horizontalRules, 3);
        }
        if (c.centralised) {
            // Searched on the last page only, where it must be found.
            const CanvasCall* journalLine = canvas->findText("Journal  : " + c.title, last);
            ASSERT_TRUE(journalLine); // on every page
            EXPECT_EQ(journalLine->page, last);
        }
    }
}

TEST(JournalPrint, NothingToPrintOrACancelledDialogDrawsNothing) {
    const ui::GridRows none;
    const ui::GridRows rows = movementRows(3);
    for (bool centralised : {false, true}) {
        ScriptedDialogs dialogs;
        const JournalPrint empty{none, {}, "", "01/01/2020", "31/12/2020"};
        centralised ? printCentralisedJournal(dialogs, QImage(), empty)
                    : printAuxiliaryJournal(dialogs, QImage(), empty);
        // With no rows, one error box and no printer question.
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Il n'y a rien à imprimer ! "}}));
        EXPECT_TRUE(dialogs.questions.empty());

        ScriptedDialogs cancelling;
        // The printer dialog is answered with no canvas, as when it is cancelled.
        cancelling.answerPrinter(nullptr);
        const JournalPrint some{rows, {}, "", "01/01/2020", "31/12/2020"};
        centralised ? printCentralisedJournal(cancelling, QImage(), some)
                    : printAuxiliaryJournal(cancelling, QImage(), some);
        EXPECT_TRUE(cancelling.messages.empty());
        // The printer question was asked and answered, yet no error box follows.
        EXPECT_TRUE(cancelling.allAnswered());
    }
}
