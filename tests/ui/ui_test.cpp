#include "ui/grid.h"
#include "ui/module_window.h"
#include "ui/qt_dialogs.h"
#include "ui/widgets.h"

#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ui;

TEST(Grid, ModelShowsCellsColoursAndColumnAlignment) {
    GridView grid;
    grid.setColumns({{"Compte", 80, 0}, {"Débit", 100, 1}});
    GridRow total({"TOTAL", "1 234.50"});
    total.background = Rgb{192, 192, 192};
    total.cellColours.push_back({1, Rgb{255, 0, 0}, std::nullopt});
    grid.setRows({GridRow({"411001", "0.00"}), total});
    setColumnAlignment(&grid, 0, 2);

    QAbstractItemModel* m = grid.model();
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Débit");
    EXPECT_EQ(grid.cellText(1, 1), "1 234.50");
    EXPECT_EQ(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(m->data(m->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
    EXPECT_EQ(m->data(m->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(m->data(m->index(1, 0), Qt::ForegroundRole).isValid());
    EXPECT_EQ(grid.columnWidth(1), 100);
}

TEST(Widgets, CapitalsReturnRoutingAndDates) {
    QWidget window;
    QLineEdit* field = makeLineEdit(&window, "field", {0, 0, 100, 20});
    setCapitals(field);
    QComboBox* combo = makeComboBox(&window, "combo", {0, 30, 100, 20}, true);
    int returns = 0, comboReturns = 0;
    onReturn(field, [&] { ++returns; });
    onReturn(combo, [&] { ++comboReturns; });
    window.show();
    QTest::keyClicks(field, "client a");
    EXPECT_EQ(field->text(), "CLIENT A");
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(comboReturns, 1);

    ui::DateField* date = makeDateField(&window, "date", {0, 60, 90, 20});
    EXPECT_EQ(dateText(date), "15/06/2020"); // the test clock
    setDateText(date, "05/03/2019");
    EXPECT_EQ(dateText(date), "05/03/2019");
}

// What is typed is what the field holds: a date picker turned 31 typed under month 06 into 30.
TEST(DateFieldTyping, EnteringSelectsAllAndTypingFillsDayMonthYear) {
    QWidget window;
    QLineEdit* before = makeLineEdit(&window, "before", {0, 0, 100, 20});
    DateField* date = makeDateField(&window, "date", {0, 30, 90, 20});
    QLineEdit* after = makeLineEdit(&window, "after", {0, 60, 100, 20});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto typed = [&](const char* keys) {
        QTest::keyClicks(date, keys);
        return dateText(date);
    };

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(date->hasFocus());
    EXPECT_EQ(date->selectedText(), "15/06/2020");
    EXPECT_EQ(typed("31012020"), "31/01/2020");

    // A click that gives the focus selects it all too, also when a page shown gave it the focus first.
    after->setFocus();
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(date->selectedText(), "31/01/2020");
    EXPECT_EQ(typed("10072019"), "10/07/2019");
    after->setFocus();
    date->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(date->selectedText(), "10/07/2019");

    // In the focused field, a click chooses the section typed over.
    const auto xOf = [&](int position) {
        const int saved = date->cursorPosition();
        date->setCursorPosition(position);
        const int x = date->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        date->setCursorPosition(saved);
        return x + 2; // inside the character that starts there
    };
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(xOf(4), 10));
    EXPECT_EQ(typed("03"), "10/03/2019");
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(xOf(8), 10));
    EXPECT_EQ(typed("2020"), "10/03/2020");

    // Impossible or unfinished dates stay as typed, for the checks to refuse.
    date->selectAll();
    EXPECT_EQ(typed("31022020"), "31/02/2020");
    date->selectAll();
    EXPECT_EQ(typed("3"), "3//");
    EXPECT_EQ(typed("x1"), "31//");
}

TEST(DateFieldTyping, CalendarOpensOnTheFieldsDateAndWritesTheChosenDay) {
    QWidget window;
    DateField* date = makeDateField(&window, "date", {0, 0, 90, 20});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    setDateText(date, "10/03/2019");
    date->setFocus();
    QTest::keyClick(date, Qt::Key_F4);
    ASSERT_TRUE(date->calendar()->isVisible());
    EXPECT_EQ(date->calendar()->selectedDate(), QDate(2019, 3, 10));
    emit date->calendar()->clicked(QDate(2019, 4, 2));
    EXPECT_FALSE(date->calendar()->isVisible());
    EXPECT_EQ(dateText(date), "02/04/2019");

    // A field that holds no date opens the calendar on today.
    date->clear();
    date->showCalendar();
    EXPECT_EQ(date->calendar()->selectedDate(), QDate(2020, 6, 15));
    date->calendar()->hide();
}

// Return in a question box never answers yes to a destructive question.
TEST(QtDialogsDefaults, ReturnAnswersTheDefaultButton) {
    QtDialogs dialogs;
    QString defaultText;
    auto pressReturn = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            defaultText = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    pressReturn();
    EXPECT_FALSE(dialogs.askYesNo("Confirmation", "Supprimer ?"));
    EXPECT_EQ(defaultText, "Non");
    pressReturn();
    EXPECT_EQ(dialogs.askYesNoCancel("ATTENTION", "Clôturer ?"), Answer::No);
    EXPECT_EQ(defaultText, "Non");
    pressReturn();
    EXPECT_TRUE(dialogs.askYesNo("Nouveau compte", "Créer ?", Answer::Yes));
    EXPECT_EQ(defaultText, "Oui");
}

TEST(ModuleWindowFrame, ClosingTabClosesAndMenuTabIsShownFirst) {
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    AppContext context{db, dialogs, {}, {}, {}};
    context.session.dossier = "7";
    context.session.exercise = "2020";
    context.fonts.load();
    ModuleWindow window(context, "Essai", Rgb{200, 242, 173});
    window.addHeader({QColor(200, 242, 173), QColor(108, 108, 108), QColor(50, 50, 50)}, context.fonts[16]);
    window.createTabs({10, 10, 400, 300});
    auto* field = new QLineEdit(window.addPage("Un", "one"));
    window.addPage("Deux", "two");
    window.addClosingTab(" FERMER ");
    std::vector<int> shown;
    QObject::connect(&window, &ModuleWindow::tabShown, [&](int t) { shown.push_back(t); });
    window.show();
    window.showTab(1);
    window.showTab(0);
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
    auto* dossier = window.findChild<QLabel*>("headerDossier");
    ASSERT_TRUE(dossier);
    EXPECT_EQ(dossier->text(), "7");
    EXPECT_EQ(dossier->geometry(), QRect(110, window.desktopHeight() - 70, 100, 30));
    EXPECT_EQ(window.findChild<QLabel*>("headerExerciseCaption")->text(), "EXERCICE : ");
    // Escape is no way out: a line being typed would be lost with the window.
    field->setText("EN COURS");
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(field->text(), "EN COURS");
    window.tabs()->setCurrentIndex(2);
    EXPECT_FALSE(window.isVisible());
}
