// The keyboard in every module window: Ctrl+Tab and Ctrl+Shift+Tab go round the working tabs from any
// control a tab holds, drop-down lists and grids included (no control keeps the keys for itself).
#include "module_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <map>

namespace {

using WindowKeysTest = testing_support::ModuleWindowsTest;

// The controls of a page the Tab key reaches, as a person would land in them.
std::vector<QWidget*> tabStops(QWidget* page) {
    std::vector<QWidget*> stops;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops.push_back(w);
    return stops;
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

} // namespace

TEST_F(WindowKeysTest, CtrlTabGoesRoundTheTabsFromAnyControlOfEveryWindow) {
    for (const auto& [name, make] : windows()) {
        SCOPED_TRACE(name);
        std::unique_ptr<ui::ModuleWindow> window = make(context);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTabWidget* tabs = window->tabs();
        const int working = tabs->count() - 1; // the last one closes the window
        std::vector<std::string> stuck;
        int combos = 0;
        for (int tab = 0; tab < working; ++tab) {
            tabs->setCurrentIndex(tab);
            for (QWidget* control : tabStops(tabs->widget(tab))) {
                const std::string where = std::to_string(tab) + " " + nameOf(control).toStdString();
                const std::pair<Qt::KeyboardModifiers, int> ways[] = {
                    {Qt::ControlModifier, (tab + 1) % working},
                    {Qt::ControlModifier | Qt::ShiftModifier, (tab + working - 1) % working}};
                for (const auto& [keys, to] : ways) {
                    tabs->setCurrentIndex(tab);
                    control->setFocus();
                    if (QApplication::focusWidget() != control) {
                        stuck.push_back(where + " takes no focus");
                        break;
                    }
                    QTest::keyClick(window->windowHandle(), Qt::Key_Tab, keys);
                    if (tabs->currentIndex() != to)
                        stuck.push_back(where + (keys & Qt::ShiftModifier ? " Ctrl+Shift+Tab" : " Ctrl+Tab") +
                                        " stays on " + std::to_string(tabs->currentIndex()));
                }
                if (qobject_cast<QComboBox*>(control)) ++combos;
            }
        }
        EXPECT_EQ(stuck, std::vector<std::string>{});
        // The drop-down lists are where the keys stuck: every window that has one is tried from it.
        const bool hasCombos = !window->findChildren<QComboBox*>().isEmpty();
        EXPECT_EQ(combos > 0, hasCombos);
        window->hide();
    }
    EXPECT_TRUE(dialogs.allAnswered());
}

// A tab that displays something (« Afficher ») displays it on Return in any of its fields, and each
// tab shown waits in one of its own controls.
TEST_F(WindowKeysTest, ReturnInAnyFieldOfADisplayingTabDisplaysIt) {
    int displaying = 0;
    for (const auto& [name, make] : windows()) {
        SCOPED_TRACE(name);
        std::unique_ptr<ui::ModuleWindow> window = make(context);
        window->showTab(0); // as the menu opens it
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTabWidget* tabs = window->tabs();
        std::vector<std::string> faults;
        for (int tab = 0; tab + 1 < tabs->count(); ++tab) {
            QWidget* page = tabs->widget(tab);
            tabs->setCurrentIndex(tab);
            const std::string where = std::to_string(tab) + " ";
            if (!page->isAncestorOf(QApplication::focusWidget()))
                faults.push_back(where + "waits in no control");
            QPushButton* show = nullptr;
            for (QPushButton* button : page->findChildren<QPushButton*>())
                if (button->text() == "Afficher" && button->isVisibleTo(page)) show = button;
            if (!show) continue;
            ++displaying;
            for (QWidget* field : tabStops(page)) {
                // The fields a person types or chooses in: not the buttons, grids and lists.
                const bool typed = qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field) ||
                                   qobject_cast<QCheckBox*>(field);
                if (!typed) continue;
                QSignalSpy clicked(show, &QPushButton::clicked);
                tabs->setCurrentIndex(tab);
                field->setFocus();
                QTest::keyClick(window->windowHandle(), Qt::Key_Return);
                if (clicked.count() != 1)
                    faults.push_back(where + nameOf(field).toStdString() + " displays " +
                                     std::to_string(clicked.count()) + " times");
            }
        }
        EXPECT_EQ(faults, std::vector<std::string>{});
        window->hide();
    }
    EXPECT_GE(displaying, 8 + 4 + 15 + 1 + 1); // reports, entries, statements, tools, bank
    EXPECT_TRUE(dialogs.allAnswered());
}
