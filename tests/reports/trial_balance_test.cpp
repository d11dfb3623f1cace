/*
 * Checks the trial balance on a small hand-written year: the grid, the totals, what lands in the
 * fbal scratch table and the progress steps. Further tests cover the order of its refusals and its
 * agreement with plainTrialBalance on a generated year. A print fixture sends printTrialBalance to
 * a RecordingCanvas and inspects text positions, fonts, lines and fills. These pin down the
 * header, 25 rows a page, the totals box, wrapped titles and shrunken amount columns. The last
 * tests drive the same operation through the reports window and check the CSV column titles.
 */
#include "reports/report_exports.h"
#include "reports/trial_balance_ops.h"
#include "ui/grid_export.h"

#include "printed_page.h"
#include "reports_fixture.h"
#include "sample_year.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace reports;
using testing_support::addLine;
using testing_support::addSubAccount;
using testing_support::Box;
using testing_support::CanvasCall;
using testing_support::canvasX;
using testing_support::canvasY;
using testing_support::Cells;
using testing_support::cellsOf;
using testing_support::printedTexts;
using testing_support::RecordingCanvas;

namespace {

// Totals of a run with no rows: every amount slot reads 0.00, followed by the space the totals
// text carries.
const Totals kZeroTotals{"0.00 ", "0.00 ", "0.00 ", "0.00 ", "0.00 ", "0.00 ", "0.00 ", "0.00 "};

struct TrialBalanceTest : testing_support::ReportsTest {

    // Every test runs the operation through this helper, so each run uses the session's exercise
    // and records its progress up to kBalanceProgressMax. Defaults cover classes 1 to 4 over March
    // 2020.
    BalanceDisplay show(std::string first = "100000", std::string last = "499999",
                        std::string start = "01/03/2020", std::string end = "31/03/2020") {
        return showTrialBalance(db, dialogs, {session.exercise, first, last, start, end},
                                recordProgress(kBalanceProgressMax));
    }
    // Amounts come out as stored integer centimes (100000 rather than 1 000.00), so tests see what
    // the operation wrote, not what it displayed.
    Cells balanceTable() {
        Cells out;
        db.query(store::kBalance, "select * from fbal order by rowid");
        while (db.next(store::kBalance)) {
            std::vector<std::string> row;
            for (int column = 0; column < 10; ++column)
                row.push_back(db.text(store::kBalance, column));
            out.push_back(row);
        }
        return out;
    }
    // Against the default March period, the 10/03 invoice falls inside it, and the 15/02 payment
    // counts only toward the cumulated sums. The 01/04 invoice lies after every end date used and
    // so appears nowhere.
    void writeSmallYear() {
        addSubAccount(db, "411000", "Client", 100000, 0);
        addSubAccount(db, "401000", "Fournisseur", 0, 25000);
        addSubAccount(db, "101000", "Capital", 0, 5'000'000'000LL); // above 2^31 centimes
        addLine(db, 4, "10/03/2020", "VT", "F4", 1, "411000", "Facture", 50000, 0);
        addLine(db, 2, "15/02/2020", "BQ", "R2", 1, "411000", "Reglement", 0, 30000);
        addLine(db, 6, "01/04/2020", "VT", "F6", 1, "411000", "Facture d'avril", 77700, 0);
    }
};

TEST_F(TrialBalanceTest, OneLinePerSubAccountAndTheSumOfEachColumn) {
    writeSmallYear();
    const BalanceDisplay shown = show();
    ASSERT_TRUE(shown.shown);
    // Worked example for 411000: opening 1 000.00, period debit 500.00, cumulated 500.00/300.00,
    // giving a new balance of 1 000 + 500 - 300 = 1 200.00. 401000's opening credit of 25000
    // centimes reads 250.00 and carries through to its new balance credit.
    EXPECT_EQ(cellsOf(shown.rows), (Cells{{"101000", "Capital", "0.00", "50 000 000.00", "0.00", "0.00",
                                           "0.00", "0.00", "0.00", "50 000 000.00"},
                                          {"401000", "Fournisseur", "0.00", "250.00", "0.00", "0.00", "0.00",
                                           "0.00", "0.00", "250.00"},
                                          {"411000", "Client", "1 000.00", "0.00", "500.00", "0.00", "500.00",
                                           "300.00", "1 200.00", "0.00"}}));
    // The opening credit adds 50 000 000.00 and 250.00. The new-balance columns sum each side
    // separately rather than netting.
    EXPECT_EQ(shown.totals, (Totals{"1 000.00 ", "50 000 250.00 ", "500.00 ", "0.00 ", "500.00 ", "300.00 ",
                                    "1 200.00 ", "50 000 250.00 "}));
    // The third fbal row, in rowid order, holds the same 411000 sums as raw centimes.
    EXPECT_EQ(balanceTable()[2], (std::vector<std::string>{"411000", "Client", "100000", "0", "50000", "0",
                                                           "50000", "30000", "120000", "0"}));
    // 1, one step per account, one per grid line, seven for the totals, then full.
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 300}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TrialBalanceTest, StartAfterEndLeavesOnlyTheCumulatedColumns) {
    writeSmallYear();
    // With start after end, no line falls in the period. The cumulated sums up to 01/03 then hold
    // only the February payment, giving 1 000.00 - 300.00 = 700.00.
    const BalanceDisplay shown = show("411000", "411000", "31/03/2020", "01/03/2020");
    EXPECT_EQ(cellsOf(shown.rows), (Cells{{"411000", "Client", "1 000.00", "0.00", "0.00", "0.00", "0.00",
                                           "300.00", "700.00", "0.00"}}));
}

TEST_F(TrialBalanceTest, EmptyRangeGivesNoLineAndZeroTotals) {
    writeSmallYear();
    // This first run fills fbal, so the empty run that follows must clear it rather than leave the
    // earlier rows.
    show();
    const BalanceDisplay shown = show("200000", "299999");
    EXPECT_TRUE(shown.shown);
    EXPECT_TRUE(shown.rows.empty());
    EXPECT_EQ(shown.totals, kZeroTotals);
    EXPECT_TRUE(balanceTable().empty());
}

TEST_F(TrialBalanceTest, RefusalsComeInTheirOrderAndLeaveTheTableAlone) {
    writeSmallYear();
    show();
    const Cells before = balanceTable();
    // Each case shows only the message of its first failing check, in this order: first account,
    // last account, their order, start date, end date. For example, "41100" with "40000" is short
    // on both sides and out of order, yet only the first account's message appears.
    struct Case {
        const char *first, *last, *start, *end, *message;
    } cases[] = {
        {"4110A0", "40100", "", "", "N° de compte début incorrect! "},
        {"411000", "4O0000", "", "", "N° de compte fin incorrect! "},
        {"41100", "40000", "", "", "N° de compte début incorrect! "},
        {"411000", "4000000", "", "", "N° de compte fin incorrect! "},
        {"401000", "400000", "", "", "N° de compte fin doit être supérieur (ou égal) au compte début! "},
        {"400000", "401000", "31/02/2020", "", "Date début incorrecte ! "},
        {"400000", "401000", "01/03/2020", "1/3/20", "Date fin incorrecte ! "},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        progress.clear();
        const BalanceDisplay shown = show(c.first, c.last, c.start, c.end);
        EXPECT_FALSE(shown.shown) << c.message;
        EXPECT_TRUE(shown.rows.empty()) << c.message;
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", c.message}}));
        EXPECT_TRUE(progress.empty()) << c.message;
        // A refusal leaves fbal exactly as the earlier successful run wrote it.
        EXPECT_EQ(balanceTable(), before) << c.message;
    }
}

// Netted, the new-balance totals read 0.00 / 0.00 whatever the accounts hold; summed on each side
// they show what is owed both ways and agree when the books balance.
TEST_F(TrialBalanceTest, NewBalanceTotalsAreTheSumsOfDebitAndOfCreditBalances) {
    struct Case {
        long long clientDebit, supplierCredit;
        const char *debit, *credit;
    } cases[] = {
        {1'050'000, 1'000'000, "10 500.00 ", "10 000.00 "},
        {1'000'000, 1'000'000, "10 000.00 ", "10 000.00 "},
        {900'000, 1'000'000, "9 000.00 ", "10 000.00 "},
    };
    for (const Case& c : cases) {
        // Clearing the chart leaves each case with only its two accounts.
        db.update(store::kTables, "delete from fpcd");
        addSubAccount(db, "411000", "Client", c.clientDebit, 0);
        addSubAccount(db, "401000", "Fournisseur", 0, c.supplierCredit);
        // With a client debit of 1 050 000 against a supplier credit of 1 000 000, netting would
        // give 500.00 debit. The expected totals instead read 10 500.00 and 10 000.00.
        const BalanceDisplay shown = show();
        EXPECT_EQ(shown.totals[kBalanceDebit], c.debit) << c.clientDebit;
        EXPECT_EQ(shown.totals[kBalanceCredit], c.credit) << c.clientDebit;
    }
}

TEST_F(TrialBalanceTest, GroupedSumsMatchOneQueryPerAccount) {
    testing_support::writeSampleYear(db, 230, 1500);
    session.exercise = "2019"; // the sample year's
    struct Case {
        const char *first, *last, *start, *end;
    } cases[] = {
        {"000000", "999999", "01/03/2019", "30/09/2019"},
        {"400000", "599999", "01/01/2019", "31/12/2019"},
        {"100000", "300000", "01/10/2019", "01/02/2019"},
    };
    for (const Case& c : cases) {
        progress.clear();
        const BalanceDisplay shown = show(c.first, c.last, c.start, c.end);
        const auto plain = testing_support::plainTrialBalance(db, c.first, c.last, c.start, c.end);
        // More than 40 rows rules out a range that would match only because both sides are empty.
        EXPECT_GT(plain.rows.size(), 40u);
        EXPECT_EQ(cellsOf(shown.rows), plain.rows) << c.first;
        EXPECT_EQ(shown.totals, plain.totals) << c.first;
        EXPECT_EQ(progress.back(), kBalanceProgressMax);
        EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), kBalanceProgressMax);
        // Across many accounts, progress never goes backward, never exceeds the maximum and
        // finishes on it.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
}

struct TrialBalancePrintTest : TrialBalanceTest {
    std::shared_ptr<RecordingCanvas> canvas = std::make_shared<RecordingCanvas>();
    const QImage letterhead{997, 194, QImage::Format_RGB888};
    std::vector<int> columns;
    void SetUp() override {
        TrialBalanceTest::SetUp();
        // Eleven boundaries in centimetres, converted by canvasX: the left edges of the ten
        // columns and the right edge at 20.0 cm.
        for (double cm : {1.0, 2.0, 6.4, 8.1, 9.8, 11.5, 13.2, 14.9, 16.6, 18.3, 20.0})
            columns.push_back(canvasX(cm));
    }
    void print(const BalanceDisplay& shown) {
        dialogs.answerPrinter(canvas);
        // The printer question is answered with the recording canvas. The period strings given
        // here are what the header prints, whatever period the grid came from.
        printTrialBalance(dialogs, letterhead, {shown.rows, shown.totals, "01/01/2020", "31/03/2020"});
    }
    // Counts texts drawn 0.2 cm inside the first column at or below 7.2 cm, which are the account
    // numbers of the table rows. The totals caption sits in the second column, so it is not
    // counted.
    int rowsOn(int page) {
        int rows = 0;
        for (const CanvasCall& c : canvas->ofKind(CanvasCall::Kind::Text, page))
            rows += c.x == canvasX(1.0) + canvasX(0.2) && c.y >= canvasY(7.2);
        return rows;
    }
};

// The three lines expected at the top of every page: title and period, the group captions over
// each pair of amount columns, and the spaced debit/credit captions.
const std::vector<std::string> kBalanceHeader{
    "|BALANCE GÉNÉRALE|||||||Période du: 01/01/2020 au 31/03/2020|||",
    "|||SOLDE D'OUVERTURE||MVTS DE LA PÉRIODE||MVTS CUMULÉS||NOUVEAU SOLDE||",
    "|N. Cpte|INTITULÉ DU COMPTE|D É B I T|C R É D I T|D É B I T|C R É D I T|D É B I T|C R É D I T|D É B I "
    "T|C R É D I T|",
};

TEST_F(TrialBalancePrintTest, HeaderRowsAndTotalsBox) {
    addSubAccount(db, "404000", "Fournisseurs d'immobilisations étrangères", 0, 5'000'000'000LL);
    addSubAccount(db, "411000", "Client", 100000, 0);
    print(show());
    ASSERT_EQ(canvas->pages(), 1);
    std::vector<std::string> expected = kBalanceHeader;
    expected.insert(expected.end(),
                    {"|404000|Fournisseurs d'immobilisations étrangères|0.00|50 000 "
                     "000.00|0.00|0.00|0.00|0.00|0.00|50 000 "
                     "000.00|",
                     "|411000|Client|1 000.00|0.00|0.00|0.00|0.00|0.00|1 000.00|0.00|",
                     "||T O T A U X|1 000.00|50 000 000.00|0.00|0.00|0.00|0.00|1 000.00|50 000 000.00|"});
    EXPECT_EQ(printedTexts(*canvas, 0, columns), expected);

    // Rows from 7.2 cm, 0.6 cm apart; a total's amount ends where the rows' amounts end, 0.1 cm left of
    // its column's boundary, each amount one text.
    const CanvasCall* first = canvas->findText("404000");
    // 6.0 + 0.8 + 0.4 cm puts the first row at 7.2 cm.
    EXPECT_EQ(first->y, canvasY(6.0) + canvasY(0.8) + canvasY(0.4));
    const auto texts = canvas->ofKind(CanvasCall::Kind::Text);
    // The totals caption line lies two rows of 0.6 cm below the first row, then 0.3 cm into the
    // totals box.
    const int rowY = first->y, totalY = first->y + 2 * canvasY(0.6) + canvasY(0.3);
    // Returns where the text drawn on line y inside the opening debit column (6.4 to 8.1 cm) ends,
    // or -1 when there is none.
    auto amountEnd = [&](int y) {
        for (const CanvasCall& c : texts)
            if (c.y == y && c.x < canvasX(8.1) && c.x > canvasX(6.4))
                return c.x + canvas->textWidth(c.text, c.font);
        return -1;
    };
    EXPECT_EQ(amountEnd(rowY), canvasX(8.1) - canvasX(0.1));
    EXPECT_EQ(amountEnd(totalY), canvasX(8.1) - canvasX(0.1));

    // Totals box: ink lines from its top, the right edge in black from the band top.
    const auto lines = canvas->ofKind(CanvasCall::Kind::Line);
    const int y0 = first->y + 2 * canvasY(0.6);
    // The last three line calls are expected to be the box top, its right edge and its bottom, in
    // that order.
    const CanvasCall& right = lines[lines.size() - 2];
    EXPECT_EQ(std::make_tuple(right.x, right.y, right.y2),
              std::make_tuple(columns.back(), canvasY(6.0), y0 + canvasY(1.0)));
    EXPECT_EQ(right.colour, (ui::Rgb{0, 0, 0}));
    EXPECT_EQ(lines.back().colour, (ui::Rgb{2, 2, 2}));
    EXPECT_EQ(lines.back().y, y0 + canvasY(1.0));
    EXPECT_EQ(lines[lines.size() - 3].y, y0);
    EXPECT_EQ(lines.front().colour, (ui::Rgb{5, 5, 5})); // the group box of the header
    // One font for rows and totals, whose digits (0.56 em wide) fit the 0.1 cm pitch.
    const ui::PrintFont rowFont = canvas->findText("Client")->font;
    EXPECT_EQ(rowFont, canvas->findText("T O T A U X")->font);
    EXPECT_LE(rowFont.pixelHeight * 0.56, canvasX(0.1));
}

TEST_F(TrialBalancePrintTest, TwentyFiveRowsAPageAndTheTotalsBoxAfterThem) {
    struct Case {
        int accounts;
        std::vector<int> rows;
        int totalsPage;
        bool ownPage;
    } cases[] = {{30, {25, 5}, 1, false}, {48, {25, 23, 0}, 2, true}, {25, {25, 0}, 1, true}};
    for (const Case& c : cases) {
        db.update(store::kTables, "delete from fpcd");
        for (int i = 0; i < c.accounts; ++i)
            addSubAccount(db, std::to_string(411000 + i), "Client", 100, 0);
        // A new canvas for each case keeps pages and calls from piling up across cases.
        canvas = std::make_shared<RecordingCanvas>();
        print(show());
        ASSERT_EQ(canvas->pages(), int(c.rows.size())) << c.accounts;
        for (std::size_t page = 0; page < c.rows.size(); ++page) {
            EXPECT_EQ(rowsOn(int(page)), c.rows[page]) << c.accounts << " page " << page;
            const auto texts = printedTexts(*canvas, int(page), columns);
            EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3), kBalanceHeader);
        }
        const CanvasCall* totals = canvas->findText("T O T A U X");
        ASSERT_TRUE(totals);
        EXPECT_EQ(totals->page, c.totalsPage) << c.accounts;
        // Right under the band on a page of its own, otherwise under the table of the last page; a full
        // last page sends the totals to the next one, which holds no empty table.
        const int bandBottom = canvasY(6.0) + canvasY(0.8);
        const int y0 = c.ownPage ? bandBottom : bandBottom + canvasY(0.4) + c.rows.back() * canvasY(0.6);
        EXPECT_EQ(totals->y, y0 + canvasY(0.3)) << c.accounts;
        const auto bars = canvas->ofKind(CanvasCall::Kind::Fill);
        // The last fill, in grey 159, lands on the last page, which in the ownPage cases holds
        // only the totals.
        EXPECT_EQ(bars.back().page, int(c.rows.size()) - 1);
        EXPECT_EQ(bars.back().colour, (ui::Rgb{159, 159, 159}));
    }
}

// Two titles that differ past their 28th character print whole, on two lines, and the next row comes
// below them; an amount too wide for its column shrinks the column's font instead of crossing its rule.
TEST_F(TrialBalancePrintTest, LongTitlesWrapAndWideAmountsShrinkNeverCut) {
    const std::string bureau = "Amortissement du matériel de bureau et du matériel informatique";
    const std::string transport = "Amortissement du matériel de transport et de manutention lourds";
    addSubAccount(db, "281820", bureau, 0, 123456789012345LL); // 1 234 567 890 123.45
    addSubAccount(db, "281830", transport, 0, 100);
    addSubAccount(db, "411000", "Client", 200, 0);
    print(show("200000", "499999"));
    ASSERT_EQ(canvas->pages(), 1);

    const auto texts = canvas->ofKind(CanvasCall::Kind::Text);
    // Titles start 0.2 cm inside the second column.
    const int titleX = canvasX(2.0) + canvasX(0.2);
    // Gathers the title texts drawn within one row height below rowY.
    const auto titleLines = [&](int rowY) {
        std::vector<const CanvasCall*> lines;
        for (const CanvasCall& c : canvas->calls)
            if (c.kind == CanvasCall::Kind::Text && c.x == titleX && c.y >= rowY && c.y < rowY + canvasY(0.6))
                lines.push_back(&c);
        return lines;
    };
    int rowY = canvas->findText("281820")->y;
    for (const std::string& title : {bureau, transport}) {
        const auto lines = titleLines(rowY);
        ASSERT_EQ(lines.size(), 2u) << title;
        EXPECT_EQ(lines[0]->text + " " + lines[1]->text, title);
        EXPECT_EQ(lines[1]->y, rowY + canvasY(0.25));
        // Each two-line title makes its row 0.25 cm taller, so the next row starts 0.85 cm lower.
        rowY += canvasY(0.25) + canvasY(0.6);
    }
    EXPECT_EQ(canvas->findText("411000")->y, rowY);

    // The opening credit column: every amount whole, one smaller size for the whole column, between
    // its boundaries.
    std::vector<const CanvasCall*> column;
    // Collects texts strictly between 8.1 and 9.8 cm, the opening credit column, from 7.2 cm down.
    for (const CanvasCall& c : canvas->calls)
        if (c.kind == CanvasCall::Kind::Text && c.x > columns[3] && c.x < columns[4] && c.y >= canvasY(7.2))
            column.push_back(&c);
    ASSERT_EQ(column.size(), 4u); // three rows and the totals
    const ui::PrintFont rowFont = canvas->findText("Client")->font;
    EXPECT_EQ(column[0]->text, "1 234 567 890 123.45");
    for (const CanvasCall* c : column) {
        EXPECT_LT(c->font.pixelHeight, rowFont.pixelHeight) << c->text;
        // The shrunken size stays at or above 60% of the row size, truncated to an integer. Each
        // amount still ends 0.1 cm inside the column's right boundary.
        EXPECT_GE(c->font.pixelHeight, int(rowFont.pixelHeight * 0.6)) << c->text;
        EXPECT_EQ(c->x + canvas->textWidth(c->text, c->font), columns[4] - canvasX(0.1)) << c->text;
    }
    EXPECT_EQ(column[0]->font, column[1]->font);
    // The neighbouring column keeps the usual size.
    EXPECT_EQ(canvas->findText("2.00")->font, rowFont);
}

TEST_F(TrialBalancePrintTest, EmptyGridPrintsNothing) {
    // This range holds no account, so printing refuses with one box and never asks for a printer.
    const BalanceDisplay shown = show("200000", "299999");
    printTrialBalance(dialogs, letterhead, {shown.rows, shown.totals, "01/01/2020", "31/03/2020"});
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Il n'y a rien à imprimer ! "}}));
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(TrialBalanceTest, WindowDisplaysAndPrintsWhatItShows) {
    writeSmallYear();
    testing_support::ReportsWindowHarness harness(db, dialogs, session);
    auto w = harness.open(3);
    using testing_support::child;
    testing_support::setDate(*w, "balanceStart", "01/03/2020");
    testing_support::setDate(*w, "balanceEnd", "31/03/2020");
    testing_support::click(*w, "balanceShow");
    auto* grid = child<ui::GridView>(*w, "balanceGrid");
    const Cells shown = testing_support::shownCells(grid);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], (std::vector<std::string>{"411000", "Client", "1 000.00", "0.00", "500.00", "0.00",
                                                  "500.00", "300.00", "1 200.00", "0.00"}));
    // The title column is centred and the amount columns are right-aligned.
    EXPECT_EQ(testing_support::horizontalAlignment(grid, 1), Qt::AlignHCenter);
    EXPECT_EQ(testing_support::horizontalAlignment(grid, 2), Qt::AlignRight);
    // The labels show the totals as computed, trailing space included. The opening and closing
    // credit both read 50 000 250.00 because the accounts have no period credit within the range.
    EXPECT_EQ(child<QLabel>(*w, "balanceOpeningCredit")->text(), "50 000 250.00 ");
    EXPECT_EQ(child<QLabel>(*w, "balanceClosingCredit")->text(), "50 000 250.00 ");
    EXPECT_EQ(child<QLabel>(*w, "balanceClosingDebit")->text(), "1 200.00 ");
    EXPECT_EQ(child<QProgressBar>(*w, "balanceProgress")->value(), 300);

    auto canvas = std::make_shared<RecordingCanvas>();
    dialogs.answerPrinter(canvas);
    testing_support::click(*w, "balancePrint");
    EXPECT_TRUE(canvas->findText("BALANCE GÉNÉRALE"));
    EXPECT_TRUE(canvas->findText("Client"));
    // ended() reports that the print job on the canvas was completed.
    EXPECT_TRUE(canvas->ended());

    child<QComboBox>(*w, "balanceFirstAccount")->setEditText("411000");
    child<QComboBox>(*w, "balanceLastAccount")->setEditText("401000");
    testing_support::click(*w, "balanceShow");
    // A reversed account range empties the grid, and the error is the only box recorded since the
    // window opened.
    EXPECT_EQ(grid->rowCountShown(), 0);
    EXPECT_EQ(
        dialogs.messages,
        (std::vector<Box>{{"Erreur", "N° de compte fin doit être supérieur (ou égal) au compte début! "}}));
}

} // namespace

// A file has no group captions over its columns: each amount column names its group, as the print's.
TEST(TrialBalanceFile, EachAmountColumnNamesItsGroup) {
    std::vector<std::string> titles;
    // Each CSV column gives one title, formed from its group caption followed by its own caption,
    // such as "SOLDE D'OUVERTURE DÉBIT".
    for (const ui::CsvColumn& c : ui::csvColumns(reports::trialBalanceColumns()))
        titles.push_back(c.title);
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "N° CPTE", "DÉSIGNATION", "SOLDE D'OUVERTURE DÉBIT", "SOLDE D'OUVERTURE CRÉDIT",
                          "MVTS DE LA PÉRIODE DÉBIT", "MVTS DE LA PÉRIODE CRÉDIT", "MVTS CUMULÉS DÉBIT",
                          "MVTS CUMULÉS CRÉDIT", "NOUVEAU SOLDE DÉBIT", "NOUVEAU SOLDE CRÉDIT"}));
}
