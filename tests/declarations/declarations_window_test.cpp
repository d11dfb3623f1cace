// The declarations window driven as a person would: its pages laid out without overlaps, a month shown,
// a typed box saved from the grid, the settings shown from the year's tables.
#include "declarations/declarations_window.h"

#include "lists_books.h"
#include "store/declarations.h"
#include "support/layout_check.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "ui/grid.h"
#include "ui/grid_export.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace declarations;

TEST(DeclarationsWindow, AMonthIsShownItsTypedBoxSavedAndTheSettingsShown) {
    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    // The context shares the test's db and scripted dialogs with the opened exercise; fonts are
    // loaded before the window is built.
    ui::AppContext context{db, dialogs, folder.openExercise(db), {}, {}};
    context.fonts.load();
    // One balanced folio: 1190.00 debited to the client, 1000.00 of sales and 190.00 of collected
    // VAT, dated November 2020.
    testing_support::addLine(db, 1, "05/11/2020", "VT", "F1", 1, "411001", "VENTE", 119000, 0);
    testing_support::addLine(db, 1, "05/11/2020", "VT", "F1", 2, "700000", "VENTE", 0, 100000);
    testing_support::addLine(db, 1, "05/11/2020", "VT", "F1", 3, "445710", "VENTE", 0, 19000);

    DeclarationsWindow window(context);
    window.resize(1366, 768);
    // Each page must show no overlapping widgets and no cut captions at 1366×768; SCOPED_TRACE
    // names the page in a failure.
    for (const char* page : {"g50Tab", "suppliersTab", "clientsTab", "settingsTab"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(testing_support::layoutFaults(window.findChild<QWidget*>(page)),
                  std::vector<std::string>{});
        EXPECT_EQ(testing_support::cutCaptions(window.findChild<QWidget*>(page)), std::vector<std::string>{});
    }

    window.findChild<QLineEdit*>("month")->setText("11/2020");
    QTest::mouseClick(window.findChild<QPushButton*>("display"), Qt::LeftButton);
    ui::GridView* grid = window.g50Grid();
    // Rows are found by the code in column 0; -1 stays if the code is not shown, and the asserts
    // stop the test there.
    int e3b22 = -1, e3b97 = -1;
    for (int r = 0; r < grid->rowCountShown(); ++r) {
        if (grid->cellText(r, 0) == "E3B22") e3b22 = r;
        if (grid->cellText(r, 0) == "E3B97") e3b97 = r;
    }
    ASSERT_GE(e3b22, 0);
    // The sale's base and tax show with a space between thousands: 100000 centimes become "1
    // 000.00", and 19000 become "190.00".
    EXPECT_EQ(grid->cellText(e3b22, 3), "1 000.00");
    EXPECT_EQ(grid->cellText(e3b22, 5), "190.00");
    EXPECT_EQ(window.findChild<QLabel*>("g50Status")->text(), "Mois de novembre 2020");

    // A typed box left unsaved asks first; « Non » leaves it as stored.
    ASSERT_GE(e3b97, 0);
    // Typing into the row after E3B97 leaves a change unsaved. Clicking display again asks once,
    // and "No" discards it, so nothing typed is stored for November.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(e3b97 + 1, kG50AmountColumn), "5"));
    dialogs.answerYesNoCancel(ui::Answer::No);
    QTest::mouseClick(window.findChild<QPushButton*>("display"), Qt::LeftButton);
    EXPECT_EQ(dialogs.questions,
              (std::vector<testing_support::Box>{{"G50", "Enregistrer les modifications ?"}}));
    EXPECT_EQ(store::monthlyBoxes(db, 2020, 11, store::kTypedBoxes), std::vector<store::MonthlyBox>{});
    // Typed in place, then saved: the month shows it in C.
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(e3b22, kG50AmountColumn), "1"));
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(e3b97, kG50AmountColumn), "25"));
    QTest::mouseClick(window.findChild<QPushButton*>("saveTyped"), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{});
    EXPECT_EQ(store::monthlyBoxes(db, 2020, 11, store::kTypedBoxes),
              (std::vector<store::MonthlyBox>{{"E3B97", "2500"}}));
    // Box C adds the typed 25.00 to the 190.00 of tax: 215.00.
    QString c;
    for (int r = 0; r < grid->rowCountShown(); ++r)
        if (grid->cellText(r, 0) == "C") c = grid->cellText(r, 5);
    EXPECT_EQ(c, "215.00");

    window.tabs()->setCurrentIndex(kSettingsTab);
    auto* vat = window.findChild<ui::GridView*>("vatGrid");
    // The VAT grid shows one row more than the default VAT rules.
    ASSERT_EQ(vat->rowCountShown(), int(defaultSettings().vat.size()) + 1);
    EXPECT_EQ(vat->cellText(4, 0), "44571");
    EXPECT_EQ(vat->cellText(4, 1), "TVA collectée");
    EXPECT_EQ(vat->cellText(4, 2), "19 %");
    EXPECT_EQ(window.findChild<QLineEdit*>("withholding")->text(), "442");
}

TEST(DeclarationsWindow, TheListsTabsShowTheirPeriod) {
    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    ui::AppContext context{db, dialogs, folder.openExercise(db), {}, {}};
    context.fonts.load();
    // writeListsBooks fills the books the supplier and client lists read.
    writeListsBooks(db);

    DeclarationsWindow window(context);
    window.resize(1366, 768);
    window.showTab(kSuppliersTab);
    window.suppliers()->periodField()->setText("T4/2020");
    // Return in the period field shows fourth-quarter 2020 with no message. The status counts 5
    // lines, one of them lacking a NIF or an RC.
    QTest::keyClick(window.suppliers()->periodField(), Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{});
    EXPECT_EQ(window.findChild<QLabel*>("suppliersStatus")->text(),
              "4e trimestre 2020 — 5 ligne(s), dont 1 sans NIF ou sans RC");
    ui::GridView* suppliers = window.suppliers()->grid();
    ASSERT_GT(suppliers->rowCountShown(), 2);
    EXPECT_EQ(suppliers->cellText(1, 1), "20/10/2020");
    EXPECT_EQ(suppliers->cellText(1, 9), "11.90");
    EXPECT_EQ(ui::sheetHeading(suppliers).title, "État des fournisseurs");
    EXPECT_EQ(ui::sheetHeading(suppliers).period, "4e trimestre 2020");

    window.showTab(kClientsTab);
    // The clients list covers the whole year, and its sheet heading says so.
    QTest::mouseClick(window.findChild<QPushButton*>("displayClients"), Qt::LeftButton);
    EXPECT_EQ(window.findChild<QLabel*>("clientsStatus")->text(), "Exercice 2020 — 2 client(s)");
    EXPECT_EQ(window.clients()->grid()->cellText(0, 4), "SARL IBN BADIS COMMERCE");
    EXPECT_EQ(ui::sheetHeading(window.clients()->grid()).period, "Exercice 2020");
}
