/*
 * Checks the shared interface pieces by driving real widgets with QTest keys, clicks and wheel
 * events. It covers the grid model's roles and column fitting, line-edit and date-field typing,
 * the calendar, the message boxes' default buttons, keys and widths, the module window's tabs,
 * header and keyboard, the French translations, and the company header notice. Message boxes block
 * in their own event loop. Each test therefore schedules its answer with QTimer::singleShot before
 * the blocking call, and the timer finds the box through QApplication::activeModalWidget.
 */
#include "store/year_state.h"
#include "ui/company_header.h"
#include "ui/grid.h"
#include "ui/module_window.h"
#include "ui/qt_dialogs.h"
#include "ui/translations.h"
#include "ui/widgets.h"

#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace ui;

TEST(Grid, ModelShowsCellsColoursAndColumnAlignment) {
    GridView grid;
    // Each column is a title, a width and an alignment code; the checks below show that code 1
    // gives right alignment.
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
    // Only the horizontal part is compared, because the role may also carry a vertical flag.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(m->data(m->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    // A row with no background gives an invalid variant, so the view's own palette paints it.
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
    EXPECT_EQ(m->data(m->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(m->data(m->index(1, 0), Qt::ForegroundRole).isValid());
    EXPECT_EQ(grid.columnWidth(1), 100);
}

TEST(Widgets, CapitalsReturnRoutingAndDates) {
    QWidget window;
    QLineEdit* field = makeLineEdit(&window, "field", {0, 0, 100, 20});
    // Typed letters come out upper case, as the check after keyClicks shows.
    setCapitals(field);
    QComboBox* combo = makeComboBox(&window, "combo", {0, 30, 100, 20}, true);
    int returns = 0, comboReturns = 0;
    onReturn(field, [&] { ++returns; });
    onReturn(combo, [&] { ++comboReturns; });
    window.show();
    QTest::keyClicks(field, "client a");
    EXPECT_EQ(field->text(), "CLIENT A");
    QTest::keyClick(field, Qt::Key_Return);
    // The combo is editable, so the key reaches its line edit, and keypad Enter counts as Return.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(comboReturns, 1);

    ui::DateField* date = makeDateField(&window, "date", {0, 60, 90, 20});
    EXPECT_EQ(dateText(date), "15/06/2020"); // the test clock
    // dateText and setDateText round-trip the dd/MM/yyyy text unchanged.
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
    // Focus and key events only behave as on screen once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Types a run of keys into the field and returns its text, so each check reads the result of
    // one run.
    auto typed = [&](const char* keys) {
        QTest::keyClicks(date, keys);
        return dateText(date);
    };

    before->setFocus();
    // Tab arrival must select the whole date, so the digits typed next replace it rather than
    // insert into it.
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(date->hasFocus());
    EXPECT_EQ(date->selectedText(), "15/06/2020");
    // Eight digits fill day, month and year in turn; the slashes are not typed.
    EXPECT_EQ(typed("31012020"), "31/01/2020");

    // A click that gives the focus selects it all too, also when a page shown gave it the focus first.
    after->setFocus();
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(date->selectedText(), "31/01/2020");
    EXPECT_EQ(typed("10072019"), "10/07/2019");
    after->setFocus();
    // OtherFocusReason gives the focus the way a shown page does; the click that follows must
    // still select everything.
    date->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(date->selectedText(), "10/07/2019");

    // In the focused field, a click chooses the section typed over.
    const auto xOf = [&](int position) {
        // The cursor is saved and restored, so measuring a position's x does not move where typing
        // goes.
        const int saved = date->cursorPosition();
        date->setCursorPosition(position);
        const int x = date->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        date->setCursorPosition(saved);
        return x + 2; // inside the character that starts there
    };
    // In "10/07/2019", position 4 is inside the month (characters 3 to 4), so "03" replaces only
    // the month.
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(xOf(4), 10));
    EXPECT_EQ(typed("03"), "10/03/2019");
    // Position 8 lies in the year (characters 6 to 9), so "2020" replaces only the year.
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(xOf(8), 10));
    EXPECT_EQ(typed("2020"), "10/03/2020");

    // Impossible or unfinished dates stay as typed, for the checks to refuse.
    date->selectAll();
    // 31 February is kept as typed; refusing it is left to the checks.
    EXPECT_EQ(typed("31022020"), "31/02/2020");
    date->selectAll();
    // A single digit leaves the month and year empty behind their slashes. The "x" is then ignored
    // and "1" completes the day, giving "31//".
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
    // F4 opens the calendar on the date the field holds, 10 March 2019 here.
    QTest::keyClick(date, Qt::Key_F4);
    ASSERT_TRUE(date->calendar()->isVisible());
    EXPECT_EQ(date->calendar()->selectedDate(), QDate(2019, 3, 10));
    // Emitting clicked acts as a click on a day: the calendar hides and the field takes the day as
    // dd/MM/yyyy.
    emit date->calendar()->clicked(QDate(2019, 4, 2));
    EXPECT_FALSE(date->calendar()->isVisible());
    EXPECT_EQ(dateText(date), "02/04/2019");

    // A field that holds no date opens the calendar on today.
    date->clear();
    date->showCalendar();
    // 15 June 2020 is today under the test clock.
    EXPECT_EQ(date->calendar()->selectedDate(), QDate(2020, 6, 15));
    // Hidden so the popup does not outlive the test.
    date->calendar()->hide();
}

// Return in a question box never answers yes to a destructive question.
TEST(QtDialogsDefaults, ReturnAnswersTheDefaultButton) {
    QtDialogs dialogs;
    QString defaultText;
    // The timer fires inside the box's modal loop, so it has to be armed before the call that
    // blocks.
    auto pressReturn = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // The default's text is read before Return answers, since the box is gone afterwards.
            defaultText = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    pressReturn();
    EXPECT_FALSE(dialogs.askYesNo("Confirmation", "Supprimer ?"));
    EXPECT_EQ(defaultText, "&Non");
    pressReturn();
    // The three-button question also defaults to « Non », not to « Annuler ».
    EXPECT_EQ(dialogs.askYesNoCancel("ATTENTION", "Clôturer ?"), Answer::No);
    EXPECT_EQ(defaultText, "&Non");
    pressReturn();
    // Passing Answer::Yes makes « Oui » the default, so Return answers yes.
    EXPECT_TRUE(dialogs.askYesNo("Nouveau compte", "Créer ?", Answer::Yes));
    EXPECT_EQ(defaultText, "&Oui");
}

// Every box answers to its underlined letters, alone or with Alt, and Escape closes it: on a question,
// Escape is « Non » (« Annuler » where there is one).
TEST(QtDialogsKeys, BoxesAnswerToOAndNAloneOrWithAltAndEscapeClosesThem) {
    QtDialogs dialogs;
    bool leftOpen = false;
    // The key as the keyboard gives it, through the box's window; a box the key did not answer is
    // closed after it (the letters answer with a short animation, well before).
    auto answerWith = [&leftOpen](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // The box is found only once the modal loop runs, hence the zero-delay timer.
        QTimer::singleShot(0, [&leftOpen, key, modifiers] {
            // The QPointer turns null if the box is deleted, so the late check never touches a
            // freed widget.
            QPointer<QWidget> box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            QTest::keyClick(box->windowHandle(), key, modifiers);
            // After 2000 ms, a box still visible was not answered by the key; leftOpen records
            // that before the box is closed.
            QTimer::singleShot(2000, [&leftOpen, box] {
                if (!box || !box->isVisible()) return;
                leftOpen = true;
                box->close();
            });
        });
    };
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<bool> yesNo;        // the answer of a Yes/No box; none: the key is not its own
        std::optional<Answer> withCancel; // the answer of a Yes/No/Cancel box
    };
    // On the Yes/No box, « A » has no meaning, so that case skips it; Escape answers « Non » there
    // and « Annuler » on the three-button box.
    const Case cases[] = {
        {Qt::Key_O, Qt::NoModifier, true, Answer::Yes},
        {Qt::Key_N, Qt::NoModifier, false, Answer::No},
        {Qt::Key_O, Qt::AltModifier, true, Answer::Yes},
        {Qt::Key_N, Qt::AltModifier, false, Answer::No},
        {Qt::Key_A, Qt::NoModifier, std::nullopt, Answer::Cancel},
        {Qt::Key_Escape, Qt::NoModifier, false, Answer::Cancel},
    };
    for (const Case& c : cases) {
        // The trace names the key, such as Alt+O, in any failure.
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        if (c.yesNo) {
            answerWith(c.key, c.modifiers);
            EXPECT_EQ(dialogs.askYesNo("Confirmation", "Supprimer ?", Answer::Yes), *c.yesNo);
            // leftOpen still false means the key itself closed the box, not the 2000 ms fallback.
            EXPECT_FALSE(leftOpen);
        }
        answerWith(c.key, c.modifiers);
        EXPECT_EQ(dialogs.askYesNoCancel("ATTENTION", "Clôturer ?", Answer::Yes), c.withCancel);
        EXPECT_FALSE(leftOpen);
    }
    // A plain message box closes on Escape too.
    answerWith(Qt::Key_Escape, Qt::NoModifier);
    dialogs.message("Info", "Terminé");
    EXPECT_FALSE(leftOpen);
}

TEST(ModuleWindowFrame, ClosingTabClosesAndMenuTabIsShownFirst) {
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    // The scripted dialogs answer any box the window opens, so no modal loop blocks the test.
    AppContext context{db, dialogs, {}, {}, {}};
    context.session.dossier = "7";
    context.session.exercise = "2020";
    // Fonts must be loaded before fonts[16] is read for the header.
    context.fonts.load();
    ModuleWindow window(context, "Essai", Rgb{200, 242, 173});
    window.addHeader({QColor(200, 242, 173), QColor(108, 108, 108), QColor(50, 50, 50)}, context.fonts[16]);
    window.createTabs({10, 10, 400, 300});
    auto* field = new QLineEdit(window.addPage("Un", "one"));
    window.addPage("Deux", "two");
    // The closing tab is added last, at index 2 here.
    window.addClosingTab(" FERMER ");
    std::vector<int> shown;
    // tabShown is emitted once for each showTab call, in call order.
    QObject::connect(&window, &ModuleWindow::tabShown, [&](int t) { shown.push_back(t); });
    window.show();
    window.showTab(1);
    window.showTab(0);
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
    auto* dossier = window.findChild<QLabel*>("headerDossier");
    ASSERT_TRUE(dossier);
    EXPECT_EQ(dossier->text(), "7");
    // The header stands on the window's own inside, under the tab panel, whatever size the window
    // manager gives it (maximised on the available area, or restored smaller).
    EXPECT_TRUE(window.isMaximized());
    // Shown maximised, the window's height matches the screen's available area.
    EXPECT_EQ(window.desktopHeight(), window.screen()->availableGeometry().height());
    // Leaving the maximised state lets resize() take effect.
    window.setWindowState(Qt::WindowNoState);
    for (const QSize& size : {QSize(700, 400), QSize(900, 350)}) {
        window.resize(size);
        // The dossier label stays 70 pixels above the window's bottom at x 110 for both sizes,
        // with the tab panel ending at least 10 pixels above it.
        EXPECT_EQ(dossier->geometry(), QRect(110, size.height() - 70, 100, 30));
        EXPECT_LE(window.tabs()->geometry().bottom(), dossier->y() - 10);
    }
    EXPECT_EQ(window.findChild<QLabel*>("headerExerciseCaption")->text(), "EXERCICE : ");
    // Escape is no way out: a line being typed would be lost with the window. It empties the field.
    field->setText("EN COURS");
    field->setFocus();
    // The first Escape empties the field; the second, sent to the window, must not close it.
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(field->text(), "");
    // Choosing the closing tab (index 2) is what hides the window.
    window.tabs()->setCurrentIndex(2);
    EXPECT_FALSE(window.isVisible());
}

// The keyboard goes round the working tabs, and presses the button it is on; nothing but a choice of
// the closing tab itself closes the window.
TEST(ModuleWindowFrame, CtrlTabGoesRoundTheTabsAndReturnPressesTheFocusedButton) {
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    AppContext context{db, dialogs, {}, {}, {}};
    context.fonts.load();
    ModuleWindow window(context, "Essai", Rgb{200, 242, 173});
    window.createTabs({10, 10, 400, 300});
    QWidget* first = window.addPage("Un", "one");
    auto* field = new QLineEdit(first);
    int pressed = 0;
    QPushButton* button = makeButton(first, "Afficher", "show", {10, 40, 100, 30});
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    window.addPage("Deux", "two");
    window.addPage("Trois", "three");
    window.addClosingTab(" FERMER ");
    window.show();
    window.activateWindow();
    // Without an active window, key clicks do not reach the focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    std::vector<int> visited;
    // Four Ctrl+Tab from tab 0 give 1, 2, 0, 1: the closing tab 3 is skipped on the way round.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        visited.push_back(window.tabs()->currentIndex());
    }
    for (int i = 0; i < 2; ++i) {
        // Backwards from tab 1 gives 0, then wraps to 2, again skipping the closing tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        visited.push_back(window.tabs()->currentIndex());
    }
    QTabBar* bar = window.tabs()->tabBar();
    window.tabs()->setCurrentIndex(2);
    // From tab 2, Right wraps to 0 rather than landing on the closing tab, and Left from 0 goes
    // back to 2.
    QTest::keyClick(bar, Qt::Key_Right);
    visited.push_back(window.tabs()->currentIndex());
    QTest::keyClick(bar, Qt::Key_Left);
    visited.push_back(window.tabs()->currentIndex());
    window.tabs()->setCurrentIndex(2);
    // A downward wheel step (−120) on the bar from tab 2 also wraps to 0 instead of choosing the
    // closing tab.
    QWheelEvent down(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &down);
    visited.push_back(window.tabs()->currentIndex());
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1, 0, 2, 0, 2, 0}));
    EXPECT_TRUE(window.isVisible());

    // Whatever has the focus: a drop-down list keeps no key for a search, a grid none for its cells.
    auto* list = makeComboBox(first, "list", {10, 80, 100, 20}, false);
    list->addItems({"Clients", "Fournisseurs"});
    auto* editable = makeComboBox(first, "editable", {10, 110, 100, 20}, true);
    editable->addItems({"ACH", "VTE"});
    auto* date = makeDateField(first, "date", {10, 140, 100, 20});
    auto* grid = new GridView(first);
    grid->setGeometry(120, 80, 200, 100);
    grid->setColumns({{"Compte", 80, 0}});
    grid->setRows({GridRow({"411001"}), GridRow({"401001"})});
    const std::vector<QWidget*> holders{list, editable, date, grid};
    // Children added after the window was shown stay hidden until shown themselves.
    for (QWidget* holder : holders)
        holder->show(); // made after the window showed
    for (QWidget* holder : holders) {
        window.tabs()->setCurrentIndex(0);
        holder->setFocus();
        ASSERT_TRUE(holder->hasFocus()) << holder->metaObject()->className();
        // From every holder, Ctrl+Tab must reach tab 1 and Ctrl+Shift+Tab tab 2, so no control
        // keeps the keys.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(window.tabs()->currentIndex(), 1) << holder->metaObject()->className();
        window.tabs()->setCurrentIndex(0);
        holder->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(window.tabs()->currentIndex(), 2) << holder->metaObject()->className();
    }
    // The drop-down list's selection is unchanged, so the keys did not act as a search on it.
    EXPECT_EQ(list->currentIndex(), 0);

    // Return: a focused button is pressed, a field is left alone.
    window.tabs()->setCurrentIndex(0);
    field->setFocus();
    // Return in a plain field presses nothing.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(pressed, 0);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    // Return and keypad Enter on the focused button each click it once, giving 2.
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pressed, 2);
    EXPECT_TRUE(window.isVisible());
}

TEST(Translations, QtOwnTextsAndTheCalendarAreFrench) {
    const QString folder = installFrenchTranslations();
    // An empty folder would mean no translations were found.
    EXPECT_FALSE(folder.isEmpty());
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    // remove('&') drops the mnemonic marker before comparing.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Annuler");
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text().remove('&'), "Fermer");
    EXPECT_EQ(QLocale().monthName(12), QString::fromUtf8("décembre"));
    EXPECT_EQ(QLocale().dayName(1), "lundi");
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::French);
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Saturday); // the Algerian week

    // Translators and the default locale are reset so later tests in the same program run
    // untranslated under the C locale.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(Grid, NoColumnIsCutByTheScrollBar) {
    // The auxiliary journal's columns (870 pixels) in its 880-pixel grid, which leaves no room for the bar.
    const std::vector<GridColumn> columns = {{"Folio", 60},    {"Date", 80},      {"JL", 50},
                                             {"Pce", 40},      {"Ligne", 50},     {"N° de cpte", 80},
                                             {"LIBELLE", 270}, {"DEBIT", 120, 1}, {"CREDIT", 120, 1}};
    // The three ways the columns can fit their page, chosen by page and grid width.
    enum Fit { Widened, LabelGivesUp, LabelKeepsItsTitle };
    struct Case {
        int pageWidth, gridWidth;
        Fit fit;
    };
    for (const Case c :
         {Case{1100, 880, Widened}, Case{890, 880, LabelGivesUp}, Case{510, 500, LabelKeepsItsTitle}}) {
        SCOPED_TRACE(c.pageWidth);
        QWidget page;
        page.resize(c.pageWidth, 400);
        auto* grid = new GridView(&page);
        grid->setGeometry(10, 10, c.gridWidth, 200);
        grid->setColumns(columns);
        GridRows rows(40,
                      GridRow({"1", "01/01/2020", "VTE", "F1", "1", "411001", "VENTE", "57 531 289.50", ""}));
        grid->setRows(rows);
        page.show();
        ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
        int shown = 0;
        for (int i = 0; i < int(columns.size()); ++i)
            shown += grid->columnWidth(i);
        EXPECT_EQ(grid->columnWidth(8), 120); // the amounts keep their width
        EXPECT_EQ(grid->columnWidth(7), 120);
        switch (c.fit) {
        case Widened:
            EXPECT_LE(shown, grid->viewport()->width());
            // With a 1100-pixel page there is room, so the grid grows to fullWidth() and the label
            // keeps its 270 pixels.
            EXPECT_EQ(grid->width(), grid->fullWidth());
            EXPECT_EQ(grid->columnWidth(6), 270);
            break;
        case LabelGivesUp:
            EXPECT_LE(shown, grid->viewport()->width());
            EXPECT_EQ(grid->width(), 880);
            // The grid stays 880 wide and only the label shrinks by the excess: if fullWidth()
            // were 895, the label would be 270 − 15 = 255.
            EXPECT_EQ(grid->columnWidth(6), 270 - (grid->fullWidth() - 880));
            break;
        case LabelKeepsItsTitle: {
            // Too narrow for all: the label keeps its title whole and the rest scrolls sideways.
            const int margin =
                grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
            EXPECT_GE(grid->columnWidth(6) - 2 * margin,
                      grid->horizontalHeader()->fontMetrics().horizontalAdvance("LIBELLE"));
            EXPECT_LT(grid->columnWidth(6), 270);
            EXPECT_GT(shown, grid->viewport()->width());
            EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
            break;
        }
        }
    }
}

TEST(QtDialogsBoxes, EveryBoxIsWideEnoughForItsWholeTitle) {
    QtDialogs dialogs;
    const std::string title = "Confirmation de la restauration";
    // A long title needs a wider bar than a short one, and at least 260 pixels.
    EXPECT_GE(titleBarWidth(title), 260);
    EXPECT_GT(titleBarWidth(title), titleBarWidth("Info"));
    std::vector<int> widths;
    // Each box is looked at, then answered, once it shows.
    auto lookAndClose = [&] {
        // Closing the box answers it, so the blocking call returns and the next box can be
        // scheduled.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            widths.push_back(box->width());
            box->close();
        });
    };
    lookAndClose();
    dialogs.message(title, "Ok !");
    lookAndClose();
    dialogs.askYesNo(title, "Oui ?");
    lookAndClose();
    dialogs.askText(title, "Texte :", "");
    // Three widths mean each of the three boxes was seen.
    ASSERT_EQ(widths.size(), 3u);
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_GE(widths[i], titleBarWidth(title)) << i;
}

// Read-only stands out white on red whatever the window's colours, its band as long as its text and on
// a 1366-pixel screen; the provisional notice alone keeps the window's own colours.
TEST(CompanyHeader, ReadOnlyStandsOutAndFitsItsText) {
    QWidget window;
    window.resize(1366, 700);
    const ui::HeaderColours colours{QColor(240, 240, 240), QColor(108, 108, 108), QColor(50, 50, 50)};
    QFont font;
    font.setPointSize(11);
    font.setBold(true);
    const std::string provisional = "Soldes d'ouverture provisoires (exercice 2025 non clôturé)";
    // With the last flag set, the notice joins store::kReadOnlyNotice, a dash and the provisional
    // text, in white on dark red.
    const auto labels =
        ui::addCompanyHeader(&window, 700, {{}, "1", "2026"}, font, colours, {false, provisional, true});
    QLabel* notice = window.findChild<QLabel*>("headerProvisional");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text().toStdString(), std::string(store::kReadOnlyNotice) + " — " + provisional);
    EXPECT_EQ(notice->palette().color(QPalette::Window), QColor(170, 0, 0));
    EXPECT_EQ(notice->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The band covers the whole text advance plus the indent, and its right edge stays on the
    // 1366-pixel window.
    EXPECT_GE(notice->width(), notice->fontMetrics().horizontalAdvance(notice->text()) + notice->indent());
    EXPECT_LE(notice->geometry().right(), 1366);

    // With the last flag cleared, the same label shows only the provisional text in the header's
    // own colours.
    ui::markCompanyHeader(labels, {{}, "1", "2026"}, {false, provisional, false});
    EXPECT_EQ(notice->text().toStdString(), provisional);
    EXPECT_EQ(notice->palette().color(QPalette::Window), colours.background);
    EXPECT_EQ(notice->palette().color(QPalette::WindowText), colours.caption);
}
