// Windows follow the state of their year: a closing made here or by another program shows in a window
// already open, and where the year may not change nothing is offered that would only be refused.
#include "entries/entries_window.h"
#include "store/exercise.h"
#include "store/year_state.h"
#include "support/fixed_clock.h"
#include "tools/backup_ops.h"
#include "tools/closing_ops.h"
#include "tools/tools_window.h"
#include "tools_fixture.h"
#include "ui/date_field.h"
#include "ui/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace tools_testing;
using testing_support::TodayIs;

namespace {

struct YearWindowsTest : ToolsTest {
    TodayIs afterTheYear{{2021, 1, 4}};

    void SetUp() override {
        ToolsTest::SetUp();
        testing_support::addJournal(db, "VTE", "VENTES");
        addSubAccount(db, "411000", "CLIENT", 100000, 0);
        addSubAccount(db, "701000", "VENTES");
        addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411000", "VENTE", 5000, 0);
        addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "701000", "VENTE", 0, 5000);
        testing_support::validateEveryFolio(db);
    }
    std::unique_ptr<ui::AppContext> contextOn(store::Db& books) {
        auto context = std::make_unique<ui::AppContext>(ui::AppContext{books, dialogs, session, {}, {}});
        context->fonts.load();
        context->pictures.load();
        return context;
    }
    void closeTheYear() {
        dialogs.answerYesNoCancel(ui::Answer::Yes);
        ASSERT_TRUE(tools::closeExercise(db, dialogs, session, status(), bar()));
        dialogs.clear();
    }
};

template <class T> T* child(QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(name);
    EXPECT_TRUE(widget) << name;
    return widget;
}

QString headerYear(QWidget& window) {
    return child<QLabel>(window, "headerExercise")->text();
}

// The controls of the entries window through which the year changes.
constexpr const char* kEntryChanges[] = {"recordLine",
                                         "deleteLine",
                                         "cancelFolio",
                                         "validateFolio",
                                         "reverseFolio",
                                         "date",
                                         "journalCode",
                                         "journalTitle",
                                         "piece",
                                         "account",
                                         "accountTitle",
                                         "label",
                                         "debit",
                                         "credit",
                                         "validationValidate",
                                         "letteringLetter",
                                         "letteringUnletter",
                                         "letteringAutomatic"};

} // namespace

// Another program holds the year and closes it while this one shows it read-only: the header says
// « (clôturé) » as soon as the window is looked at again, without being opened anew.
TEST_F(YearWindowsTest, AWindowOpenOnTheYearFollowsAClosingMadeByAnotherProgram) {
    store::Db reader;
    std::string error;
    ASSERT_TRUE(store::openExerciseDatabases(reader, session, error, true)) << error;
    auto context = contextOn(reader);
    entries::EntriesWindow window(*context);
    window.show();
    EXPECT_EQ(headerYear(window), "2020");

    closeTheYear();
    QEvent activated(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activated);
    EXPECT_EQ(headerYear(window), "2020 (clôturé)");
    EXPECT_EQ(child<QLabel>(window, "headerProvisional")->text().toStdString(), store::kReadOnlyNotice);
    EXPECT_TRUE(errors.empty());
}

// In a closed year the entries window offers no change: the line's fields and the buttons that write are
// disabled and say why; the folios are still read by their number, and F9 says the folio is validated.
TEST_F(YearWindowsTest, InAClosedYearTheEntriesWindowOffersNoChange) {
    closeTheYear();
    auto context = contextOn(db);
    entries::EntriesWindow window(*context);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.showTab(0);
    EXPECT_EQ(headerYear(window), "2020 (clôturé)");
    for (const char* name : kEntryChanges) {
        auto* control = child<QWidget>(window, name);
        EXPECT_FALSE(control->isEnabled()) << name;
        EXPECT_EQ(control->toolTip().toStdString(), store::closedYearText(2020)) << name;
    }
    auto* folio = child<QLineEdit>(window, "folio");
    EXPECT_TRUE(folio->isEnabled());
    folio->setFocus();
    QTest::keyClicks(folio, "1");
    QTest::keyClick(folio, Qt::Key_Return);
    EXPECT_EQ(child<ui::GridView>(window, "entryGrid")->rowCountShown(), 2);
    EXPECT_EQ(child<QLineEdit>(window, "journalCode")->text(), "VTE"); // read, not to be typed in
    // A line of a lettrable account loaded from the grid leaves its due date disabled too.
    auto* grid = child<ui::GridView>(window, "entryGrid");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(child<QLineEdit>(window, "account")->text(), "411000");
    EXPECT_FALSE(child<QLineEdit>(window, "dueDate")->isEnabled());

    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{"Le folio 1 est déjà validé (n° 1 le 04/01/2021)."}));
    EXPECT_TRUE(errors.empty());
}

// The tools window follows its own closing and restore: once the year is closed its changes are disabled
// (the restore stays: a closed year may be restored), and they come back with the year before its closing.
TEST_F(YearWindowsTest, TheToolsWindowFollowsItsClosingAndItsRestore) {
    ASSERT_TRUE(tools::backupData(dialogs, session, "03012021", [](const std::string&) {}));
    dialogs.clear();
    auto context = contextOn(db);
    tools::ToolsWindow window(*context);
    window.showTab(2);
    window.show();
    const char* changes[] = {"closeExerciseButton", "closePeriodButton", "importButton", "companySave"};
    for (const char* name : changes)
        EXPECT_TRUE(child<QPushButton>(window, name)->isEnabled()) << name;

    dialogs.answerYesNoCancel(ui::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(window, "closeExerciseButton"), Qt::LeftButton);
    EXPECT_EQ(headerYear(window), "2020 (clôturé)");
    for (const char* name : changes) {
        EXPECT_FALSE(child<QPushButton>(window, name)->isEnabled()) << name;
        EXPECT_EQ(child<QPushButton>(window, name)->toolTip().toStdString(), store::closedYearText(2020));
    }
    EXPECT_TRUE(child<QPushButton>(window, "restoreButton")->isEnabled());

    // Back to the year before its closing (its next year removed first, or the restore is refused).
    fs::remove_all(folder.path() / "Dossier 1" / "2021");
    window.showTab(1);
    auto* list = child<ui::GridView>(window, "restoreList");
    const std::string backup = tools::backupFolderPath(session, "03012021").string();
    for (int row = 0; row < list->rowCountShown(); ++row)
        if (list->cellText(row, 1).toStdString() == backup)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(row, 0)).center());
    ASSERT_EQ(child<QLabel>(window, "restoreFolder")->text().toStdString(), backup);
    dialogs.answerYesNo(true);
    QTest::mouseClick(child<QPushButton>(window, "restoreButton"), Qt::LeftButton);
    EXPECT_EQ(headerYear(window), "2020");
    for (const char* name : changes) {
        EXPECT_TRUE(child<QPushButton>(window, name)->isEnabled()) << name;
        EXPECT_EQ(child<QPushButton>(window, name)->toolTip(), "") << name;
    }
    EXPECT_TRUE(errors.empty());
}
