/*
 * Checks the shell's menu layer against the command numbers it dispatches: menuTarget maps a
 * command to a module window and a tab, menuBarLayout lists the groups and items the menu bar is
 * built from, and MainWindow turns each item into an action named "command" plus its number. The
 * fixture opens an exercise and gives MainWindow a ModuleOpeners map whose entries only log the
 * (window, tab) pair they receive. Triggering an action, calling runCommand or typing keys can
 * then be checked against that log. Command 99 is the item with no target; it ends the session
 * through the sessionClosed signal.
 */
#include "shell/main_window.h"
#include "shell/menu.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

using namespace shell;

// Builds the expected table by ranges: inside a range the tab is the command minus the range's
// first number, so 13 gives Entries tab 3 and 44 gives Statements tab 14. Two commands stand
// outside the ranges: 65 opens Liasse on tab 0, and 87 opens Declarations on tab 3 although it
// follows the Tools range 80 to 86.
TEST(MenuDispatch, EveryCommandOpensItsWindowOnItsTab) {
    std::map<int, MenuTarget> expected;
    for (int c = 1; c <= 3; ++c)
        expected[c] = {ModuleWindow::Tables, c - 1};
    for (int c = 10; c <= 15; ++c)
        expected[c] = {ModuleWindow::Entries, c - 10};
    for (int c = 20; c <= 27; ++c)
        expected[c] = {ModuleWindow::Reports, c - 20};
    for (int c = 30; c <= 44; ++c)
        expected[c] = {ModuleWindow::Statements, c - 30};
    for (int c = 50; c <= 54; ++c)
        expected[c] = {ModuleWindow::Bank, c - 50};
    for (int c = 60; c <= 62; ++c)
        expected[c] = {ModuleWindow::Declarations, c - 60};
    for (int c = 80; c <= 86; ++c)
        expected[c] = {ModuleWindow::Tools, c - 80};
    expected[65] = {ModuleWindow::Liasse, 0};
    expected[87] = {ModuleWindow::Declarations, 3};
    // Sweeping -1 to 120 also proves that the gaps have no target: 0, 4 to 9, 16 to 19, 28, 29, 45
    // to 49, 55 to 59, 63, 64, 66 to 79 and 88 to 120 must all give nullopt.
    for (int command = -1; command <= 120; ++command) {
        auto it = expected.find(command);
        if (it == expected.end())
            EXPECT_EQ(menuTarget(command), std::nullopt) << command;
        else
            EXPECT_EQ(menuTarget(command), it->second) << command;
    }
    // Every command of the menu bar but 99 has a target.
    int items = 0;
    for (const MenuGroup& group : menuBarLayout())
        for (const MenuItem& item : group.items)
            if (item.command != 0 && item.command != kCloseSessionCommand) {
                ++items;
                EXPECT_TRUE(menuTarget(item.command)) << item.text;
            }
    // The expected table holds 3 + 6 + 8 + 15 + 5 + 3 + 7 + 2 = 49 commands, and every counted
    // item has a target, so the menu bar must carry exactly that many commands.
    EXPECT_EQ(items, int(expected.size()));
}

namespace {

// context is initialised from db and dialogs, so both must stay declared above it, since members
// are built in declaration order.
struct MainWindowTest : ::testing::Test {
    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    ui::AppContext context{db, dialogs, {}, {}, {}};
    std::vector<std::pair<ModuleWindow, int>> opened;

    void SetUp() override {
        context.session = folder.openExercise(db);
        context.pictures.load();
        context.fonts.load();
    }
    // Gives one opener to each of the eight module windows; each lambda captures this, so the
    // fixture must outlive any window given these openers.
    ModuleOpeners recordingOpeners() {
        ModuleOpeners openers;
        for (auto w :
             {ModuleWindow::Tables, ModuleWindow::Entries, ModuleWindow::Reports, ModuleWindow::Statements,
              ModuleWindow::Bank, ModuleWindow::Tools, ModuleWindow::Declarations, ModuleWindow::Liasse})
            openers[w] = [this, w](ui::AppContext&, int tab) { opened.emplace_back(w, tab); };
        return openers;
    }
};

} // namespace

TEST_F(MainWindowTest, MenuItemsOpenModuleWindowsAndCloseSessionEndsAtOnce) {
    MainWindow window(context, recordingOpeners());
    EXPECT_EQ(window.windowTitle(), "Vexcal13 (Logiciel de comptabilité financière Version 13 - Mars 2020)");
    QStringList titles;
    for (QAction* a : window.menuBar()->actions())
        titles << a->text();
    // Each title has its own mnemonic letter.
    EXPECT_EQ(titles, QStringList({"&Tables", "&Imputations", "&Rapports et journaux", "Tableaux du &bilan",
                                   "B&anque", "&Déclarations", "&Paramètres"}));

    window.findChild<QAction*>("command13")->trigger();
    window.findChild<QAction*>("command44")->trigger();
    window.findChild<QAction*>("command52")->trigger();
    window.findChild<QAction*>("command82")->trigger();
    // 13, 44, 52 and 82 fall in the Entries, Statements, Bank and Tools ranges at offsets 3, 14, 2
    // and 2.
    EXPECT_EQ(opened, (std::vector<std::pair<ModuleWindow, int>>{{ModuleWindow::Entries, 3},
                                                                 {ModuleWindow::Statements, 14},
                                                                 {ModuleWindow::Bank, 2},
                                                                 {ModuleWindow::Tools, 2}}));
    EXPECT_EQ(window.findChild<QAction*>("command82")->text().remove('&'), "Clôture de l'exercice");

    QSignalSpy closed(&window, &MainWindow::sessionClosed);
    window.findChild<QAction*>("command99")->trigger();
    EXPECT_EQ(closed.count(), 1);
    // No question went through the scripted dialogs, so the session ends without a confirmation.
    EXPECT_TRUE(dialogs.questions.empty());
}

// Every item of a menu has its own underlined letter, which chooses it once the menu is open.
TEST(MenuLayout, EveryItemHasAMnemonicOfItsOwnInItsMenu) {
    for (const MenuGroup& group : menuBarLayout()) {
        std::set<QChar> letters;
        for (const MenuItem& item : group.items) {
            if (item.command == 0) continue;
            const QString text = QString::fromUtf8(item.text);
            SCOPED_TRACE(text.toStdString());
            const qsizetype at = text.indexOf('&');
            ASSERT_GE(at, 0);
            EXPECT_EQ(text.indexOf('&', at + 1), -1);
            // The letter after '&' is compared in lower case, so &F and &f clash within a group,
            // and it must be an ASCII letter.
            const QChar letter = text.at(at + 1).toLower();
            EXPECT_TRUE(letter.isLetter() && letter.unicode() < 128);
            EXPECT_TRUE(letters.insert(letter).second) << group.title;
        }
    }
}

// With no openers at all, command 1 has a target but nothing to open it, and 55 has no target;
// neither path may show a message.
TEST_F(MainWindowTest, ModuleNotYetBuiltDoesNothing) {
    MainWindow window(context, {});
    window.runCommand(1);
    window.runCommand(55);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, SeparatorsStandWhereTheMenuHasThem) {
    MainWindow window(context, {});
    QMenu* params = window.menuBar()->actions().at(6)->menu();
    QStringList items;
    for (QAction* a : params->actions())
        items << (a->isSeparator() ? QString("-") : a->data().toString());
    // The order is the menu's, not numeric: 86 follows 82, and 87 comes after 84 and 85.
    EXPECT_EQ(items, QStringList({"80", "81", "-", "82", "86", "-", "83", "-", "84", "85", "87", "-", "99"}));
}

TEST_F(MainWindowTest, TheKeyboardReachesTheMenusAndTheWindowStaysOnTheAvailableArea) {
    MainWindow window(context, recordingOpeners());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.screen()->availableGeometry().contains(window.geometry()));
    QMenuBar* bar = window.menuBar();

    QTest::keyClick(&window, Qt::Key_F10);
    ASSERT_TRUE(bar->activeAction());
    EXPECT_EQ(bar->activeAction(), bar->actions().at(0));
    EXPECT_TRUE(bar->activeAction()->menu()->isVisible());
    bar->activeAction()->menu()->close();

    // Alt and the underlined letter open that menu on its first item; Down and Return open the next one.
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    QMenu* params = bar->actions().at(6)->menu();
    ASSERT_TRUE(params->isVisible());
    // Alt+P opens Paramètres on its first item, 80; Down moves to 81 and Return triggers it, so
    // the log gets Tools tab 1.
    QTest::keyClick(params, Qt::Key_Down);
    QTest::keyClick(params, Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<std::pair<ModuleWindow, int>>{{ModuleWindow::Tools, 1}}));
    // In an open menu, an item's letter alone chooses it.
    QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
    QMenu* entries = bar->actions().at(1)->menu();
    ASSERT_TRUE(entries->isVisible());
    // With Imputations open, F alone triggers the item underlined on F, which opens Entries tab 3,
    // the target of command 13; back() is read because the log already holds the Tools entry.
    QTest::keyClick(entries, Qt::Key_F);
    EXPECT_EQ(opened.back(), (std::pair<ModuleWindow, int>{ModuleWindow::Entries, 3}));
}
