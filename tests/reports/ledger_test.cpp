/*
 * Checks the general ledger of the reports module from the display grid through to the printed
 * pages. `LedgerTest::show` builds a `LedgerRequest` for the session's exercise and keeps it in
 * `shown`, so that `printTableOfShown` can refill fglprint from that same request. The print tests
 * run the steps in a fixed order: display, `refillLedgerPrint`, `computeBroughtForward` at the
 * start date, queue a `RecordingCanvas` as the chosen printer, then `printGeneralLedger`. The
 * database, scripted dialogs, recorded progress and session come from the shared `ReportsTest`
 * fixture. The later cases compare results with a plain per-account computation, with the trial
 * balance, and with the window driven through its widgets.
 */
#include "reports/ledger_ops.h"
#include "reports/trial_balance_ops.h"

#include "printed_page.h"
#include "reports_fixture.h"
#include "sample_year.h"
#include "store/dates.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <algorithm>

using namespace reports;
using testing_support::addLine;
using testing_support::addSubAccount;
using testing_support::Box;
using testing_support::CanvasCall;
using testing_support::canvasX;
using testing_support::canvasY;
using testing_support::Cells;
using testing_support::cellsOf;
using testing_support::ledgerPrintTable;
using testing_support::printedTexts;
using testing_support::RecordingCanvas;

namespace {

// Used as Capital's opening credit, so it shows as "50 000 000.00" in the opening line and, with
// March's 1 000.00 credit added, as "50 001 000.00" in the balance line.
constexpr long long kFiftyMillion = 5'000'000'000LL; // 50 000 000.00, above 2^31 centimes

struct LedgerTest : testing_support::ReportsTest {
    // Defaults to every account and to March 2020. Progress goes to the fixture's recorder, with
    // `kLedgerProgressMax` as the full value.
    LedgerDisplay show(bool movedOnly, std::string first = "000000", std::string last = "999999",
                       std::string start = "01/03/2020", std::string end = "31/03/2020") {
        shown = LedgerRequest{session.exercise, first, last, start, end, movedOnly};
        return showGeneralLedger(db, dialogs, shown, recordProgress(kLedgerProgressMax));
    }
    // What "Imprimer" writes into fglprint for the ledger last shown.
    Cells printTableOfShown() {
        // The expectation records a failed refill without stopping the test. The table is read
        // either way.
        EXPECT_TRUE(refillLedgerPrint(db, shown));
        return ledgerPrintTable(db);
    }
    // Local `LedgerDisplay` variables in the tests are also named `shown` and hide this member,
    // which is why `LedgerPrintTest` writes `LedgerTest::shown` to reach the request.
    LedgerRequest shown;

    // Capital with a huge opening, a client with lines before, inside and after March, a supplier
    // without lines, a bank with a line before March only.
    void writeSmallYear() {
        // The arguments after the label are the opening debit and opening credit in centimes:
        // 411000's 100000 debit is shown as "1 000.00" on the debit side.
        addSubAccount(db, "101000", "Capital", 0, kFiftyMillion);
        addSubAccount(db, "401000", "Fournisseur", 0, 25000);
        addSubAccount(db, "411000", "Client", 100000, 0);
        addSubAccount(db, "512000", "Banque", 0, 0);
        // The arguments are folio, date, journal, piece, line number, account, label, debit and
        // credit. These February lines fall before the period, so they reach only the "MVTS
        // CUMULÉS" lines: the client's 300.00 credit and the bank's 300.00 debit.
        addLine(db, 3, "15/02/2020", "VT", "F3", 1, "411000", "Avoir", 0, 30000);
        addLine(db, 3, "15/02/2020", "VT", "F3", 2, "512000", "Avoir", 30000, 0);
        // Folio 9 is added before folio 5, yet both the grid and the print table list folio 5
        // first.
        addLine(db, 9, "20/03/2020", "VT", "F9", 1, "411000", "Facture 9", 20000, 0);
        addLine(db, 5, "05/03/2020", "BQ", "R5", 1, "411000", "Facture 5", 30000, 0);
        addLine(db, 7, "10/03/2020", "OD", "A7", 1, "101000", "Apport", 0, 100000);
        // This April line lies after the period and shows up nowhere. The client's balance is 1
        // 000.00 + 500.00 - 300.00 = 1 200.00, without this 999.00.
        addLine(db, 12, "02/04/2020", "VT", "F12", 1, "411000", "Facture 12", 99900, 0);
    }
};

// The grid row of seven empty cells that closes each account.
const std::vector<std::string> kSeparator(7);

// Puts the label in the fifth cell and the amounts in the last two, leaving the first four cells
// empty.
std::vector<std::string> band(std::string label, std::string debit = {}, std::string credit = {}) {
    return {"", "", "", "", label, debit, credit};
}

TEST_F(LedgerTest, MovedAccountsWithTheirBlocksAndSummary) {
    writeSmallYear();
    const LedgerDisplay shown = show(true);
    ASSERT_TRUE(shown.shown);
    // Each account gives a header, an opening line, its period lines, then period, cumulated and
    // balance lines, and a separator. Accounts come in number order. The cumulated line adds the
    // lines dated before the period to the period's own lines.
    EXPECT_EQ(cellsOf(shown.rows),
              (Cells{band("COMPTE 101000 Capital"),
                     band("SOLDE OUVERTURE...", "0.00", "50 000 000.00"),
                     {"7", "10/03/2020", "OD", "A7", "Apport", "0.00", "1 000.00"},
                     band("MVTS DE LA PÉRIODE...", "0.00", "1 000.00"),
                     band("MVTS CUMULÉS...", "0.00", "1 000.00"),
                     band("S O L D E...", "0.00", "50 001 000.00"),
                     kSeparator,
                     // No line in March, but a balance: listed, so that the totals are the trial balance's.
                     band("COMPTE 401000 Fournisseur"),
                     band("SOLDE OUVERTURE...", "0.00", "250.00"),
                     band("MVTS DE LA PÉRIODE...", "0.00", "0.00"),
                     band("MVTS CUMULÉS...", "0.00", "0.00"),
                     band("S O L D E...", "0.00", "250.00"),
                     kSeparator,
                     band("COMPTE 411000 Client"),
                     band("SOLDE OUVERTURE...", "1 000.00", "0.00"),
                     {"5", "05/03/2020", "BQ", "R5", "Facture 5", "300.00", "0.00"},
                     {"9", "20/03/2020", "VT", "F9", "Facture 9", "200.00", "0.00"},
                     band("MVTS DE LA PÉRIODE...", "500.00", "0.00"),
                     band("MVTS CUMULÉS...", "500.00", "300.00"), // the February credit counts here only
                     band("S O L D E...", "1 200.00", "0.00"),
                     kSeparator,
                     band("COMPTE 512000 Banque"),
                     band("SOLDE OUVERTURE...", "0.00", "0.00"),
                     band("MVTS DE LA PÉRIODE...", "0.00", "0.00"),
                     band("MVTS CUMULÉS...", "300.00", "0.00"),
                     band("S O L D E...", "300.00", "0.00"),
                     kSeparator}));
    // The new balances as the trial balance sums them: debit balances, credit balances.
    EXPECT_EQ(shown.summary, (Totals{"1 000.00", "50 000 250.00", "500.00", "1 000.00", "800.00", "1 300.00",
                                     "1 500.00", "50 001 250.00"}));
    // The summary above holds opening, period, cumulated and balance pairs. For example, cumulated
    // credit is 1 000.00 + 300.00 = 1 300.00, and balance credit is 50 001 000.00 + 250.00 = 50
    // 001 250.00. A successful display raises no dialog.
    EXPECT_TRUE(dialogs.messages.empty());

    // Yellow band over the four first cells of every account row, grey separator, plain lines.
    for (int index : {0, 1, 3, 4, 5}) {
        const ui::GridRow& row = shown.rows[index];
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(row.backgroundColour(column), kLedgerBandColour) << index << "/" << column;
        EXPECT_EQ(row.backgroundColour(4), std::nullopt);
    }
    // The separator is coloured through the whole row's background rather than per cell.
    EXPECT_EQ(shown.rows[6].background, kLedgerSeparatorColour);
    EXPECT_EQ(shown.rows[2].backgroundColour(0), std::nullopt);

    // The display leaves fglprint alone; its print fills it with the movement rows of the grid, in its
    // order, with the account listed.
    EXPECT_TRUE(ledgerPrintTable(db).empty());
    // Each print row holds folio, date, date number, journal, piece, line number, account, label
    // and the raw centime amounts. Only lines inside the period appear, in grid order.
    EXPECT_EQ(printTableOfShown(),
              (Cells{{"7", "10/03/2020", std::to_string(store::dateToDatenum("10/03/2020")), "OD", "A7", "1",
                      "101000", "Apport", "0", "100000"},
                     {"5", "05/03/2020", std::to_string(store::dateToDatenum("05/03/2020")), "BQ", "R5", "1",
                      "411000", "Facture 5", "30000", "0"},
                     {"9", "20/03/2020", std::to_string(store::dateToDatenum("20/03/2020")), "VT", "F9", "1",
                      "411000", "Facture 9", "20000", "0"}}));
}

TEST_F(LedgerTest, ClearedBoxListsEveryAccountOfTheRange) {
    writeSmallYear();
    // An attachment left by an interrupted display is replaced.
    db.update(store::kLedgerPrint, "attach database ? as ledger_entries", {":memory:"});
    // The range leaves out 101000. With the box cleared, the three remaining sub-accounts are
    // still listed.
    const LedgerDisplay shown = show(false, "400000", "599999");
    EXPECT_EQ(cellsOf(shown.rows),
              (Cells{band("COMPTE 401000 Fournisseur"),
                     band("SOLDE OUVERTURE...", "0.00", "250.00"),
                     band("MVTS DE LA PÉRIODE...", "0.00", "0.00"),
                     band("MVTS CUMULÉS...", "0.00", "0.00"),
                     band("S O L D E...", "0.00", "250.00"), // an opening credit stays on its side
                     kSeparator,
                     band("COMPTE 411000 Client"),
                     band("SOLDE OUVERTURE...", "1 000.00", "0.00"),
                     {"5", "05/03/2020", "BQ", "R5", "Facture 5", "300.00", "0.00"},
                     {"9", "20/03/2020", "VT", "F9", "Facture 9", "200.00", "0.00"},
                     band("MVTS DE LA PÉRIODE...", "500.00", "0.00"),
                     band("MVTS CUMULÉS...", "500.00", "300.00"),
                     band("S O L D E...", "1 200.00", "0.00"),
                     kSeparator,
                     band("COMPTE 512000 Banque"), // lines before the period only
                     band("SOLDE OUVERTURE...", "0.00", "0.00"),
                     band("MVTS DE LA PÉRIODE...", "0.00", "0.00"),
                     band("MVTS CUMULÉS...", "300.00", "0.00"),
                     band("S O L D E...", "300.00", "0.00"),
                     kSeparator}));
    // This is the summary without Capital. Opening credit is 401000's 250.00 alone, cumulated
    // credit is the client's February 300.00, and the debit balances are 1 200.00 + 300.00 = 1
    // 500.00.
    EXPECT_EQ(shown.summary,
              (Totals{"1 000.00", "250.00", "500.00", "0.00", "800.00", "300.00", "1 500.00", "250.00"}));
    // Only folios 5 and 9 are period lines inside this range.
    EXPECT_EQ(printTableOfShown().size(), 2u);
    // Started at 1, one step per account, full at the end.
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 200}));
}

// Each case breaks one field: a five-digit account, a letter in the account, a seven-digit end
// account, 31 February, and an empty end date. The expected messages keep their trailing space.
TEST_F(LedgerTest, RefusedFieldsShowTheirMessageAndKeepThePrintTable) {
    writeSmallYear();
    show(true);
    // The print table from a valid display, which no refused display may change.
    const Cells before = printTableOfShown();
    ASSERT_FALSE(before.empty());
    struct Case {
        const char *first, *last, *start, *end, *message;
    } cases[] = {
        {"41100", "999999", "01/03/2020", "31/03/2020", "N° de compte début incorrect! "},
        {"4110A0", "999999", "01/03/2020", "31/03/2020", "N° de compte début incorrect! "},
        {"000000", "9999999", "01/03/2020", "31/03/2020", "N° de compte fin incorrect! "},
        {"000000", "999999", "31/02/2020", "31/03/2020", "Date début incorrecte ! "},
        {"000000", "999999", "01/03/2020", "", "Date fin incorrecte ! "},
    };
    for (const Case& c : cases) {
        // Cleared per case, so each comparison sees only that case's dialog and progress.
        dialogs.clear();
        progress.clear();
        const LedgerDisplay shown = show(true, c.first, c.last, c.start, c.end);
        // A refused request returns nothing shown, no rows and no progress step, and shows exactly
        // one "Erreur" box.
        EXPECT_FALSE(shown.shown) << c.message;
        EXPECT_TRUE(shown.rows.empty()) << c.message;
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", c.message}}));
        EXPECT_TRUE(progress.empty()) << c.message;
        EXPECT_EQ(ledgerPrintTable(db), before) << c.message;
    }
}

TEST_F(LedgerTest, GroupedReadingMatchesOneQueryPerAccount) {
    // A generated chart of 230 sub-accounts for 2019.
    testing_support::writeSampleYear(db, 230, 1500);
    session.exercise = "2019"; // the sample year's
    struct Case {
        const char *first, *last, *start, *end;
        bool movedOnly;
    } cases[] = {
        {"000000", "999999", "01/03/2019", "30/09/2019", true},
        {"000000", "999999", "01/03/2019", "30/09/2019", false},
        {"400000", "599999", "01/01/2019", "31/12/2019", true},
        {"100000", "300000", "01/10/2019", "01/02/2019", false}, // start after end
    };
    for (const Case& c : cases) {
        progress.clear();
        const LedgerDisplay shown = show(c.movedOnly, c.first, c.last, c.start, c.end);
        // The reference result, built one query per account. Rows, summary and print lines must
        // all match it.
        const auto plain = testing_support::plainLedger(db, c.first, c.last, c.start, c.end, c.movedOnly);
        EXPECT_GT(plain.rows.size(), 100u) << c.first << c.start;
        EXPECT_EQ(cellsOf(shown.rows), plain.rows) << c.first << c.start;
        EXPECT_EQ(shown.summary, plain.summary) << c.first << c.start;
        EXPECT_EQ(printTableOfShown(), plain.printLines) << c.first << c.start;
        // One step per account of the range, listed or not; past 200 accounts the bar stays full.
        const auto accounts = db.scalar(
            store::kTables, "select count(*) from fpcd where numcpte>=? and numcpte<=?", {c.first, c.last});
        // The two extra steps are the first value and the final full value, around one step per
        // account counted in fpcd for the range.
        ASSERT_EQ(progress.size(), std::size_t(accounts + 2)) << c.first;
        EXPECT_EQ(progress.back(), kLedgerProgressMax);
        EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), kLedgerProgressMax);
        // The bar never goes back.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

        // The export's reading: the same rows and totals given one by one.
        ui::GridRows listed;
        // The callback gets each grid row in display order. The returned display carries the
        // summary but no rows.
        const LedgerDisplay exported =
            listGeneralLedger(db, dialogs, {session.exercise, c.first, c.last, c.start, c.end, c.movedOnly},
                              [&](const ui::GridRow& row) { listed.push_back(row); });
        EXPECT_EQ(listed, shown.rows) << c.first << c.start;
        EXPECT_EQ(exported.summary, plain.summary);
        EXPECT_TRUE(exported.rows.empty());
    }
}

struct BroughtForwardTest : LedgerTest {
    // Reads flastsolde in insertion order, with every column as text.
    Cells lastSolde() {
        Cells out;
        db.query(store::kLastSolde, "select numcpte,lib,soldeD,soldeC from flastsolde order by rowid");
        while (db.next(store::kLastSolde))
            out.push_back({db.text(store::kLastSolde, 0), db.text(store::kLastSolde, 1),
                           db.text(store::kLastSolde, 2), db.text(store::kLastSolde, 3)});
        return out;
    }
};

// Each brought-forward value is the opening plus the lines dated before the start date. For
// 401000: 100.00 + 50.00 = 15000 centimes credit. For 411000: 100000 + 20000 - 50000 = 70000
// centimes debit. The line dated on the start day itself is left out.
TEST_F(BroughtForwardTest, OpeningPlusEarlierLinesOnTheirSide) {
    addSubAccount(db, "401000", "Fournisseur", 0, 10000);
    addSubAccount(db, "411000", "Client", 100000, 0);
    addSubAccount(db, "512000", "Banque", 0, 0);
    addLine(db, 1, "15/01/2020", "VT", "F1", 1, "411000", "Facture", 20000, 0);
    addLine(db, 2, "15/02/2020", "BQ", "R2", 1, "411000", "Reglement", 0, 50000);
    addLine(db, 2, "15/02/2020", "BQ", "R2", 2, "401000", "Avance", 0, 5000);
    addLine(db, 3, "01/03/2020", "VT", "F3", 1, "411000", "Facture du premier jour", 99900, 0);
    // A line whose label reads like an account header is not taken for one.
    addLine(db, 4, "02/03/2020", "OD", "X4", 1, "512000", "COMPTE 411000 regularisation", 100, 0);
    LedgerDisplay shown = show(false);
    // A header for an account missing from the chart adds no row to flastsolde.
    shown.rows.push_back(ui::GridRow({"", "", "", "", "COMPTE 999999 absent du plan", "", ""}));

    // The `lib` column keeps the full header text, "COMPTE" and number included.
    computeBroughtForward(db, shown.rows, "01/03/2020");
    EXPECT_EQ(lastSolde(), (Cells{{"401000", "COMPTE 401000 Fournisseur", "0", "15000"},
                                  {"411000", "COMPTE 411000 Client", "70000", "0"},
                                  {"512000", "COMPTE 512000 Banque", "0", "0"}}));

    // No rows leaves the table empty, so the earlier results are not kept.
    computeBroughtForward(db, {}, "01/03/2020");
    EXPECT_TRUE(lastSolde().empty());
}

struct LedgerPrintTest : LedgerTest {
    // Records every draw call and page, so the tests can read back texts, positions, fonts and
    // fills.
    std::shared_ptr<RecordingCanvas> canvas = std::make_shared<RecordingCanvas>();
    const QImage letterhead{997, 194, QImage::Format_RGB888};
    std::vector<int> columns;

    // The eight positions are column edges in canvas units. `printedTexts` uses them to render
    // each printed row as '|'-separated cells.
    void SetUp() override {
        LedgerTest::SetUp();
        for (double cm : {1.2, 2.5, 4.3, 5.5, 7.0, 14.0, 17.0, 20.0})
            columns.push_back(canvasX(cm));
    }
    // "Imprimer" after "Afficher" with the same period: brought forward, then the print.
    void displayAndPrint(bool movedOnly = true) {
        const LedgerDisplay shown = show(movedOnly);
        refillLedgerPrint(db, LedgerTest::shown);
        computeBroughtForward(db, shown.rows, "01/03/2020");
        dialogs.answerPrinter(canvas);
        printGeneralLedger(db, dialogs, letterhead, {shown.rows, "01/03/2020", "31/03/2020"});
    }
    std::vector<std::string> page(int n) { return printedTexts(*canvas, n, columns); }
    // Each line is a 1.00 debit on 10/03/2020 with consecutive folios, so totals equal the line
    // count.
    void addLines(const std::string& account, int count, int firstFolio) {
        for (int i = 0; i < count; ++i)
            addLine(db, firstFolio + i, "10/03/2020", "VT", "F", 1, account, "Vente", 100, 0);
    }
};

const std::string kLedgerBand = "|Folio|Date|JL|Pce|Libellé de l'opération|Débit|Crédit|";

// The print differs from the grid in three ways. "ANCIEN SOLDE" replaces the opening line. Lines
// come grouped by journal (BQ before VT) and then by folio. "T O T A L" includes the
// brought-forward amount: 700.00 + 300.00 + 50.00 + 200.00 = 1 250.00.
TEST_F(LedgerPrintTest, AccountsWithBroughtForwardLinesByJournalThenFolioTotalAndBalance) {
    addSubAccount(db, "401000", "Fournisseur", 0, 10000);
    addSubAccount(db, "411000", "Client", 100000, 0);
    // Its February debit of 550.00 becomes its brought-forward, total and balance.
    addSubAccount(db, "512000", "Banque", 0, 0); // no line in March: printed with its balance alone
    addLine(db, 1, "15/01/2020", "VT", "F1", 1, "411000", "Facture", 20000, 0);
    addLine(db, 2, "15/02/2020", "BQ", "R2", 1, "411000", "Reglement", 0, 50000);
    addLine(db, 2, "15/02/2020", "BQ", "R2", 2, "401000", "Avance", 0, 5000);
    addLine(db, 2, "15/02/2020", "BQ", "R2", 3, "512000", "Banque", 55000, 0);
    addLine(db, 6, "06/03/2020", "AC", "F6", 1, "401000", "Achat", 0, 100000);
    addLine(db, 9, "20/03/2020", "VT", "F9", 1, "411000", "Facture 9", 20000, 0);
    addLine(db, 5, "05/03/2020", "BQ", "R5", 1, "411000", "Cheque", 30000, 0);
    addLine(db, 3, "03/03/2020", "VT", "F3", 1, "411000", "Facture 3", 5000, 0);
    displayAndPrint();

    ASSERT_EQ(canvas->pages(), 1);
    EXPECT_EQ(canvas->jobName(), "Print-Doc");
    EXPECT_EQ(page(0), (std::vector<std::string>{
                           "|GRAND LIVRE||||Période du: 01/03/2020 au 31/03/2020|||",
                           "|COMPTE 401000 Fournisseur|||||||",
                           kLedgerBand,
                           "|||||ANCIEN SOLDE...|0.00|150.00|", // opening credit + earlier credit
                           "|6|06/03/2020|AC|F6|Achat|0.00|1 000.00|",
                           "|||||T O T A L...|0.00|1 150.00|",
                           "|||||S O L D E...|0.00|1 150.00|",
                           "|COMPTE 411000 Client|||||||",
                           kLedgerBand,
                           "|||||ANCIEN SOLDE...|700.00|0.00|", // 1 000.00 + 200.00 - 500.00
                           "|5|05/03/2020|BQ|R5|Cheque|300.00|0.00|",
                           "|3|03/03/2020|VT|F3|Facture 3|50.00|0.00|",
                           "|9|20/03/2020|VT|F9|Facture 9|200.00|0.00|",
                           "|||||T O T A L...|1 250.00|0.00|",
                           "|||||S O L D E...|1 250.00|0.00|",
                           "|COMPTE 512000 Banque|||||||",
                           kLedgerBand,
                           "|||||ANCIEN SOLDE...|550.00|0.00|",
                           "|||||T O T A L...|550.00|0.00|",
                           "|||||S O L D E...|550.00|0.00|",
                       }));
    // Title at 5 cm, band from 5.6 cm, brought forward at 6.8 cm, first line at 7.3 cm.
    const CanvasCall* first = canvas->findText("6");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->y, canvasY(5.0) + canvasY(0.6) + canvasY(0.8) + canvasY(0.4) + canvasY(0.5));
    // Movement rows share the font of the brought-forward line, while the account header uses
    // another.
    EXPECT_EQ(first->font, canvas->findText("ANCIEN SOLDE...")->font);
    EXPECT_NE(canvas->findText("COMPTE 401000 Fournisseur")->font, first->font);
    // The last fill is the grey bar at 28 cm that closes the printed ledger.
    const auto bars = canvas->ofKind(CanvasCall::Kind::Fill);
    EXPECT_EQ(bars.back().colour, (ui::Rgb{159, 159, 159}));
    EXPECT_EQ(bars.back().y, canvasY(28.0));
    EXPECT_TRUE(canvas->ended());
}

// Forty 1.00 lines on one account: the first page holds 28 of them and the rest go on the next
// page.
TEST_F(LedgerPrintTest, LongAccountContinuesOnTheNextPageWithoutBroughtForward) {
    addSubAccount(db, "411000", "Client", 100000, 0);
    addLines("411000", 40, 1);
    displayAndPrint();
    ASSERT_EQ(canvas->pages(), 2);
    const auto first = page(0), second = page(1);
    auto lines = [](const std::vector<std::string>& texts) {
        return std::count_if(texts.begin(), texts.end(),
                             [](const std::string& t) { return t.find("|VT|") != t.npos; });
    };
    EXPECT_EQ(lines(first), 28);
    EXPECT_EQ(lines(second), 12);
    // The continuation repeats the page title, the account header and the column band, then
    // resumes at folio 29.
    EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 4),
              (std::vector<std::string>{"|GRAND LIVRE||||Période du: 01/03/2020 au 31/03/2020|||",
                                        "|COMPTE 411000 Client|||||||", kLedgerBand,
                                        "|29|10/03/2020|VT|F|Vente|1.00|0.00|"}));
    // The balance is 1 000.00 opening + 40 × 1.00. The brought-forward line is not repeated on the
    // second page.
    EXPECT_EQ(second.back(), "|||||S O L D E...|1 040.00|0.00|");
    EXPECT_EQ(std::count(second.begin(), second.end(), "|||||ANCIEN SOLDE...|1 000.00|0.00|"), 0);
    // The rows of the continuation keep the row font; the page was ruled 0.2 cm under its last row.
    EXPECT_EQ(canvas->findText("29")->font, canvas->findText("27")->font);
    // The Line calls on page 0. The third one is the rule closing the interrupted account.
    const auto rules = canvas->ofKind(CanvasCall::Kind::Line, 0);
    EXPECT_EQ(rules[2].y, canvas->findText("28")->y + canvasY(0.6) + canvasY(0.2));
    EXPECT_EQ(canvas->ofKind(CanvasCall::Kind::Fill, 0).size(), 1u); // the band, no closing bar yet
}

// Accounts without amounts. 26 lines push 401000's closing lines below 24 cm, so 411000 starts on
// page 2, with its header at the 5 cm top position.
TEST_F(LedgerPrintTest, AccountEndingLowStartsTheNextOneOnANewPage) {
    addSubAccount(db, "401000", "Fournisseur");
    addSubAccount(db, "411000", "Client");
    addLines("401000", 26, 1); // the closing block ends below 24 cm
    addLines("411000", 1, 100);
    displayAndPrint();
    ASSERT_EQ(canvas->pages(), 2);
    EXPECT_EQ(page(0).back(), "|||||S O L D E...|26.00|0.00|");
    EXPECT_EQ(page(1)[1], "|COMPTE 411000 Client|||||||");
    EXPECT_EQ(canvas->findText("COMPTE 411000 Client")->y, canvasY(5.0));
    // Page 0 has only the band fill, so no closing bar is drawn there.
    EXPECT_EQ(canvas->ofKind(CanvasCall::Kind::Fill, 0).size(), 1u);
}

// With no account left to print, the closing bar is drawn on the same page at 28 cm, below the
// balance, rather than on a new page.
TEST_F(LedgerPrintTest, LastAccountEndingLowKeepsTheClosingBarOnItsPage) {
    addSubAccount(db, "401000", "Fournisseur");
    addLines("401000", 26, 1);
    displayAndPrint();
    ASSERT_EQ(canvas->pages(), 1); // no page with the header and the bar alone
    EXPECT_EQ(page(0).back(), "|||||S O L D E...|26.00|0.00|");
    const auto fills = canvas->ofKind(CanvasCall::Kind::Fill, 0);
    EXPECT_EQ(fills.back().y, canvasY(28.0));
    EXPECT_GT(fills.back().y, canvas->findText("S O L D E...")->y + canvasY(0.5));
}

// An account with a balance and no line, the range naming it alone: displayed and printed with its
// balance; only an empty grid has nothing to print.
TEST_F(LedgerPrintTest, AccountWithABalanceAloneIsPrinted) {
    // 2 330 000 000 centimes, shown as 23 300 000.00.
    addSubAccount(db, "213000", "Bâtiments", 2'330'000'000, 0);
    const LedgerDisplay shown = show(true, "213000", "213000");
    EXPECT_EQ(shown.summary,
              (Totals{"23 300 000.00", "0.00", "0.00", "0.00", "0.00", "0.00", "23 300 000.00", "0.00"}));
    ASSERT_TRUE(refillLedgerPrint(db, LedgerTest::shown));
    ASSERT_TRUE(computeBroughtForward(db, shown.rows, "01/03/2020"));
    dialogs.answerPrinter(canvas);
    printGeneralLedger(db, dialogs, letterhead, {shown.rows, "01/03/2020", "31/03/2020"});
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(page(0), (std::vector<std::string>{
                           "|GRAND LIVRE||||Période du: 01/03/2020 au 31/03/2020|||",
                           "|COMPTE 213000 Bâtiments|||||||",
                           kLedgerBand,
                           "|||||ANCIEN SOLDE...|23 300 000.00|0.00|",
                           "|||||T O T A L...|23 300 000.00|0.00|",
                           "|||||S O L D E...|23 300 000.00|0.00|",
                       }));

    // With no grid rows and fglprint emptied, the print stops at an "Erreur" box instead of
    // producing a page.
    const ui::GridRows empty;
    ASSERT_TRUE(computeBroughtForward(db, empty, "01/03/2020"));
    db.update(store::kLedgerPrint, "delete from fglprint");
    printGeneralLedger(db, dialogs, letterhead, {empty, "01/03/2020", "31/03/2020"});
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Il n'y a rien à imprimer ! "}}));
}

// The ledger's totals are the trial balance's, whichever accounts it lists: a generated year with
// accounts that have an opening and no line, the whole chart, a part of it, one such account alone.
TEST_F(LedgerTest, TotalsAreTheTrialBalances) {
    // A generated 2019 chart plus three extra accounts: one with an opening debit and no line, one
    // with an opening credit and no line, and 445000 with nothing.
    testing_support::writeSampleYear(db, 230, 1500);
    session.exercise = "2019";
    addSubAccount(db, "213000", "Bâtiments", 2'330'000'000, 0);
    addSubAccount(db, "164000", "Emprunt", 0, 1'000'000'000);
    addSubAccount(db, "445000", "Sans écriture", 0, 0);
    const struct {
        const char *first, *last, *start, *end;
    } ranges[] = {
        {"000000", "999999", "01/01/2019", "31/12/2019"},
        {"000000", "999999", "01/03/2019", "30/09/2019"},
        {"160000", "499999", "01/03/2019", "30/09/2019"},
        {"213000", "213000", "01/01/2019", "31/12/2019"},
    };
    for (const auto& r : ranges)
        for (bool movedOnly : {true, false}) {
            SCOPED_TRACE(std::string(r.first) + " " + r.start + (movedOnly ? " moved only" : " all"));
            const LedgerDisplay ledger = show(movedOnly, r.first, r.last, r.start, r.end);
            const BalanceDisplay balance =
                showTrialBalance(db, dialogs, {session.exercise, r.first, r.last, r.start, r.end});
            // The trial balance pads its totals with trailing spaces, which are cut before
            // comparing them with the ledger's.
            Totals trimmed = balance.totals;
            for (std::string& t : trimmed)
                t = t.substr(0, t.find_last_not_of(' ') + 1);
            EXPECT_EQ(ledger.summary, trimmed);
            const auto listed =
                std::count_if(ledger.rows.begin(), ledger.rows.end(),
                              [](const ui::GridRow& row) { return !ledgerHeaderAccount(row).empty(); });
            // 445000 has no opening and no line, so it is listed only with the box cleared and
            // when the range covers it.
            const bool emptyListed =
                std::any_of(ledger.rows.begin(), ledger.rows.end(),
                            [](const ui::GridRow& row) { return ledgerHeaderAccount(row) == "445000"; });
            EXPECT_EQ(emptyListed,
                      !movedOnly && std::string(r.first) <= "445000" && std::string(r.last) >= "445000");
            EXPECT_GT(listed, 0);
        }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LedgerTest, WindowDisplaysPrintsAndRefuses) {
    writeSmallYear();
    testing_support::ReportsWindowHarness harness(db, dialogs, session);
    // `ReportsWindowHarness::open` takes a 2 here; it is used the same way in the last test.
    auto w = harness.open(2);
    using testing_support::child;
    child<QComboBox>(*w, "ledgerFirstAccount")->setEditText("400000");
    testing_support::setDate(*w, "ledgerStart", "01/03/2020");
    testing_support::setDate(*w, "ledgerEnd", "31/03/2020");
    child<QCheckBox>(*w, "ledgerMovedOnly")->setChecked(false);
    testing_support::click(*w, "ledgerShow");
    auto* grid = child<ui::GridView>(*w, "ledgerGrid");
    // 3 accounts × (5 band rows + separator) + 2 March lines = 20 rows. Row 8 is folio 5, after
    // 401000's six rows and 411000's header and opening.
    ASSERT_EQ(grid->rowCountShown(), 20); // 401000, 411000 and 512000, box cleared
    EXPECT_EQ(testing_support::shownCells(grid)[8],
              (std::vector<std::string>{"5", "05/03/2020", "BQ", "R5", "Facture 5", "300.00", "0.00"}));
    // The band colour on row 0 and the separator colour on row 5, as the model reports them for
    // display.
    EXPECT_EQ(grid->gridModel()->data(grid->model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(245, 232, 109));
    EXPECT_EQ(grid->gridModel()->data(grid->model()->index(5, 6), Qt::BackgroundRole).value<QColor>(),
              QColor(145, 145, 145));
    // Column 5 holds the debit amounts.
    EXPECT_EQ(testing_support::horizontalAlignment(grid, 5), Qt::AlignRight);
    EXPECT_EQ(child<QLabel>(*w, "ledgerOpeningDebit")->text(), "1 000.00");
    EXPECT_EQ(child<QLabel>(*w, "ledgerCumulatedDebit")->text(), "800.00");
    EXPECT_EQ(child<QLabel>(*w, "ledgerClosingDebit")->text(), "1 500.00"); // the debit balances
    EXPECT_EQ(child<QLabel>(*w, "ledgerClosingCredit")->text(), "250.00");
    EXPECT_EQ(child<QProgressBar>(*w, "ledgerProgress")->value(), 200);

    // "Imprimer" brings the balances forward to the start field as it is now, then prints.
    testing_support::setDate(*w, "ledgerStart", "01/04/2020");
    auto canvas = std::make_shared<RecordingCanvas>();
    dialogs.answerPrinter(canvas);
    testing_support::click(*w, "ledgerPrint");
    EXPECT_TRUE(canvas->findText("Période du: 01/04/2020 au 31/03/2020"));
    EXPECT_TRUE(canvas->findText("COMPTE 411000 Client"));
    EXPECT_TRUE(canvas->findText("COMPTE 512000 Banque")); // no line in the period: its balance alone
    EXPECT_EQ(db.scalar(store::kLastSolde, "select soldeD from flastsolde where numcpte='411000'"), 120000);
    EXPECT_TRUE(canvas->ended());

    // A five-digit first account is refused, and the grid is emptied.
    child<QComboBox>(*w, "ledgerFirstAccount")->setEditText("40100");
    testing_support::click(*w, "ledgerShow");
    EXPECT_EQ(grid->rowCountShown(), 0);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "N° de compte début incorrect! "}}));
}

} // namespace

namespace {

// A chart of 2 100 sub-accounts, the whole range, every account listed: the window shows the whole
// ledger straight away (nothing waits per account; the test's time limit would catch a wait coming
// back) and its grid is the ledger computed the plain way.
TEST_F(LedgerTest, WholeChartOfOverTwoThousandAccountsDisplaysInTheWindow) {
    // 2 100 sub-accounts make well over 200 steps, so the bar must end exactly at its maximum.
    testing_support::writeSampleYear(db, 2100, 1200);
    session.exercise = "2019"; // the sample year's
    ASSERT_GT(db.scalar(store::kTables, "select count(*) from fpcd"), 2000);
    testing_support::ReportsWindowHarness harness(db, dialogs, session);
    auto w = harness.open(2);
    using testing_support::child;
    testing_support::setDate(*w, "ledgerStart", "01/01/2019");
    testing_support::setDate(*w, "ledgerEnd", "31/12/2019");
    child<QCheckBox>(*w, "ledgerMovedOnly")->setChecked(false);
    testing_support::click(*w, "ledgerShow");

    const auto plain =
        testing_support::plainLedger(db, "000000", "999999", "01/01/2019", "31/12/2019", false);
    auto* grid = child<ui::GridView>(*w, "ledgerGrid");
    // The whole grid must equal the per-account reference, row for row.
    EXPECT_EQ(testing_support::shownCells(grid), plain.rows);
    EXPECT_EQ(child<QLabel>(*w, "ledgerClosingDebit")->text().toStdString(), plain.summary[kBalanceDebit]);
    EXPECT_EQ(child<QProgressBar>(*w, "ledgerProgress")->value(), kLedgerProgressMax);
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
