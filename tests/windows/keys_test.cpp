// The keyboard in every module window: Ctrl+Tab and Ctrl+Shift+Tab go round the working tabs from any
// control a tab holds, drop-down lists and grids included (no control keeps the keys for itself).
#include "module_windows.h"

#include <QApplication>
#include <QComboBox>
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
