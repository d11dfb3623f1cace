/*
 * Checks the class balance report against hand-worked amounts, against the trial balance of the
 * same period, on paper and in the reports window. The report groups sub-accounts by the first
 * digit of their number into classes 1 to 8. Each test seeds sub-accounts and lines through the
 * shared reports fixture, then calls showClassBalance. Its display carries a shown flag, nine-cell
 * rows and eight totals, and the run also writes its class rows to the balance table fbal.
 * Printing takes those rows and totals back, with the period, and draws on a recording canvas that
 * the scripted printer dialog hands over.
 */
#include "reports/class_balance_ops.h"

#include "printed_page.h"
#include "reports_fixture.h"
#include "sample_year.h"
#include "store/amounts.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace reports;
using testing_support::addLine;
using testing_support::addSubAccount;
using testing_support::Box;
using testing_support::Cells;
using testing_support::cellsOf;

namespace {

// Fixture whose show runs the class balance for the session's exercise over a period, March 2020
// unless told otherwise.
struct ClassBalanceTest : testing_support::ReportsTest {

    BalanceDisplay show(std::string start = "01/03/2020", std::string end = "31/03/2020") {
        return showClassBalance(db, dialogs, {session.exercise, start, end});
    }
};

// Expected cells for a class with no amounts: the digit, then eight "0.00" cells, so nine in all
// like every class row.
std::vector<std::string> zeroClass(const char* digit) {
    std::vector<std::string> row{digit};
    row.resize(9, "0.00");
    return row;
}

TEST_F(ClassBalanceTest, EightClassesFromTheirNumberRanges) {
    addSubAccount(db, "411000", "Client", 100000, 0);
    addSubAccount(db, "401000", "Fournisseur", 0, 60000);
    addSubAccount(db, "512000", "Banque", 30000, 0);
    addSubAccount(db, "530000", "Caisse", 0, 0);
    // Account 900000 falls outside classes 1 to 8, so its opening debit and the credit from the
    // February line appear in no row and no total.
    addSubAccount(db, "900000", "Hors classe", 77700, 0);
    addLine(db, 1, "10/03/2020", "BQ", "R1", 1, "512000", "Versement", 10000, 0);
    addLine(db, 1, "10/03/2020", "BQ", "R1", 2, "530000", "Versement", 0, 10000);
    // The February folio lies before the period: it adds to the cumulated movements of class 5
    // (150.00 debit = 100.00 in March plus 50.00) but not to its period movements.
    addLine(db, 2, "15/02/2020", "OD", "X2", 1, "512000", "Ancien", 5000, 0);
    addLine(db, 2, "15/02/2020", "OD", "X2", 2, "900000", "Ancien", 0, 5000);

    const BalanceDisplay shown = show();
    ASSERT_TRUE(shown.shown);
    // Columns run opening debit and credit, period debit and credit, cumulated debit and credit,
    // then new balance debit and credit. Class 5: 300.00 opening plus 150.00 cumulated debit less
    // 100.00 cumulated credit gives 350.00 debit.
    EXPECT_EQ(cellsOf(shown.rows),
              (Cells{zeroClass("1"),
                     zeroClass("2"),
                     zeroClass("3"),
                     // A client debit and a supplier credit offset each other in the class balance.
                     {"4", "1 000.00", "600.00", "0.00", "0.00", "0.00", "0.00", "400.00", "0.00"},
                     {"5", "300.00", "0.00", "100.00", "100.00", "150.00", "100.00", "350.00", "0.00"},
                     zeroClass("6"),
                     zeroClass("7"),
                     zeroClass("8")}));
    // No trailing space here, unlike the trial balance.
    EXPECT_EQ(shown.totals,
              (Totals{"1 300.00", "600.00", "100.00", "100.00", "150.00", "100.00", "750.00", "0.00"}));
    // One fbal row is written per class, each numbered by its digit alone.
    EXPECT_EQ(db.scalar(store::kBalance,
                        "select count(*) from fbal where numcpte in ('1','2','3','4','5','6','7','8')"),
              8);
}

TEST_F(ClassBalanceTest, RefusedDatesLeaveTheTableAlone) {
    addSubAccount(db, "411000", "Client", 100000, 0);
    // This first show fills fbal with eight class rows; each refused period below must leave
    // exactly those eight.
    show();
    struct Case {
        const char *start, *end, *message;
    } cases[] = {
        {"32/03/2020", "31/03/2020", "Date début incorrecte ! "},
        {"01/03/2020", "31/03/2021", "Date fin hors de l'exercice 2020 !"},
    };
    for (const Case& c : cases) {
        // Cleared each round so every case is checked for its one error box alone.
        dialogs.clear();
        const BalanceDisplay shown = show(c.start, c.end);
        EXPECT_FALSE(shown.shown);
        EXPECT_TRUE(shown.rows.empty());
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", c.message}}));
        EXPECT_EQ(db.scalar(store::kBalance, "select count(*) from fbal"), 8);
    }
}

// Each class equals the sum of its sub-accounts in the trial balance, netted within the class.
TEST_F(ClassBalanceTest, ClassesAddUpTheTrialBalanceOfTheirAccounts) {
    testing_support::writeSampleYear(db, 230, 1500);
    session.exercise = "2019";                                  // the sample year's
    addSubAccount(db, "455999", "Compte des lignes hors plan"); // every line now has its sub-account
    const BalanceDisplay accounts =
        showTrialBalance(db, dialogs, {"2019", "100000", "899999", "01/03/2019", "30/09/2019"});
    // Six amount columns per class, indexed by class digit; row 0 stays unused because the trial
    // balance covers accounts 100000 to 899999 only.
    std::int64_t sums[9][6] = {};
    // Read here, after the trial balance and before the class balance shown below, since that run
    // writes its class rows into the same table.
    db.query(store::kBalance, "select numcpte,AsD,AsC,Mvtd,MvtC,CumD,CumC from fbal");
    while (db.next(store::kBalance)) {
        // Class from the first digit of the account number, e.g. "411000" gives 4.
        const int k = db.text(store::kBalance, 0)[0] - '0';
        for (int i = 0; i < 6; ++i)
            sums[k][i] += db.integer(store::kBalance, i + 1);
    }
    Cells expected;
    for (int k = 1; k <= 8; ++k) {
        std::vector<std::string> row{std::to_string(k)};
        for (int i = 0; i < 6; ++i)
            row.push_back(store::formatCentimes(sums[k][i]));
        // The new balance nets opening and cumulated amounts, e.g. 1 000.00 debit and 600.00
        // credit opening with no movement gives 400.00, put on the debit side with 0.00 credit.
        const OneSided balance = oneSided(sums[k][0] - sums[k][1] + sums[k][4] - sums[k][5]);
        row.push_back(store::formatCentimes(balance.debit));
        row.push_back(store::formatCentimes(balance.credit));
        expected.push_back(row);
    }

    const BalanceDisplay classes = show("01/03/2019", "30/09/2019");
    EXPECT_EQ(cellsOf(classes.rows), expected);
    // The first six totals are plain sums, so they match the trial balance's once the trailing
    // space it carries is added back.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(classes.totals[i] + " ", accounts.totals[i]) << i;
    // New balances net within a class, not across accounts of it: the totals differ, their net does not.
    const auto net = [](const Totals& t) {
        // Totals are formatted text, so each is turned back into centimes before subtracting.
        return store::parseCentimes(store::amountToCentimes(t[kBalanceDebit])) -
               store::parseCentimes(store::amountToCentimes(t[kBalanceCredit]));
    };
    EXPECT_EQ(net(classes.totals), net(accounts.totals));
}

TEST_F(ClassBalanceTest, PrintsWithTheTrialBalanceLayout) {
    addSubAccount(db, "411000", "Client", 100000, 0);
    addSubAccount(db, "401000", "Fournisseur", 0, 60000);
    const BalanceDisplay shown = show();
    auto canvas = std::make_shared<testing_support::RecordingCanvas>();
    dialogs.answerPrinter(canvas);
    printClassBalance(dialogs, QImage(997, 194, QImage::Format_RGB888),
                      {shown.rows, shown.totals, "01/03/2020", "31/03/2020"});
    std::vector<int> columns;
    // X positions of the printed columns, from 1 cm to 20 cm, so printedTexts can place each text
    // drawn on page 0 in its column.
    for (double cm : {1.0, 2.0, 6.4, 8.1, 9.8, 11.5, 13.2, 14.9, 16.6, 18.3, 20.0})
        columns.push_back(testing_support::canvasX(cm));
    // Eight zero amounts for a class with nothing in it, each closed by a separator.
    const std::string zeros = "|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|";
    // The printed rows add a "CLASSE n" title that the grid rows lack, and the totals row sums
    // only the printed classes.
    EXPECT_EQ(testing_support::printedTexts(*canvas, 0, columns),
              (std::vector<std::string>{
                  "|BALANCE PAR CLASSE|||||||Période du: 01/03/2020 au 31/03/2020|||",
                  "|||SOLDE D'OUVERTURE||MVTS DE LA PÉRIODE||MVTS CUMULÉS||NOUVEAU SOLDE||",
                  "|Classe|INTITULÉ DE LA CLASSE|D É B I T|C R É D I T|D É B I T|C R É D I T|D É B I T|C R É "
                  "D I T|D É B "
                  "I T|C R É D I T|",
                  "|1|CLASSE 1" + zeros,
                  "|2|CLASSE 2" + zeros,
                  "|3|CLASSE 3" + zeros,
                  "|4|CLASSE 4|1 000.00|600.00|0.00|0.00|0.00|0.00|400.00|0.00|",
                  "|5|CLASSE 5" + zeros,
                  "|6|CLASSE 6" + zeros,
                  "|7|CLASSE 7" + zeros,
                  "|8|CLASSE 8" + zeros,
                  "||T O T A U X|1 000.00|600.00|0.00|0.00|0.00|0.00|400.00|0.00|",
              }));
    EXPECT_EQ(canvas->pages(), 1);
    EXPECT_TRUE(canvas->ended());
}

TEST_F(ClassBalanceTest, WindowDisplaysAndPrints) {
    addSubAccount(db, "411000", "Client", 100000, 0);
    addSubAccount(db, "401000", "Fournisseur", 0, 60000);
    testing_support::ReportsWindowHarness harness(db, dialogs, session);
    auto w = harness.open(4);
    using testing_support::child;
    // Clicking the show button fills the grid, its labels and the progress bar.
    testing_support::click(*w, "classShow");
    auto* grid = child<ui::GridView>(*w, "classGrid");
    const Cells shown = testing_support::shownCells(grid);
    ASSERT_EQ(shown.size(), 8u);
    // Row index 3 is class 4, the only one with amounts.
    EXPECT_EQ(shown[3], (std::vector<std::string>{"4", "1 000.00", "600.00", "0.00", "0.00", "0.00", "0.00",
                                                  "400.00", "0.00"}));
    // Class digits are centred and amounts right-aligned.
    EXPECT_EQ(testing_support::horizontalAlignment(grid, 0), Qt::AlignHCenter);
    EXPECT_EQ(testing_support::horizontalAlignment(grid, 8), Qt::AlignRight);
    EXPECT_EQ(child<QLabel>(*w, "classClosingDebit")->text(), "400.00");
    EXPECT_EQ(child<QProgressBar>(*w, "classProgress")->value(), 300);

    auto canvas = std::make_shared<testing_support::RecordingCanvas>();
    dialogs.answerPrinter(canvas);
    // Printing from the window must reach the printer without any error box.
    testing_support::click(*w, "classPrint");
    EXPECT_TRUE(canvas->findText("BALANCE PAR CLASSE"));
    EXPECT_TRUE(canvas->findText("CLASSE 8"));
    EXPECT_TRUE(canvas->ended());
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
