// Every module window, each working tab shown and drawn as a person would see it: no column title and
// no tab title shows cut.
#include "module_windows.h"

#include "support/layout_check.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>

namespace {

using WindowCaptionsTest = testing_support::ModuleWindowsTest;

} // namespace

TEST_F(WindowCaptionsTest, NoColumnOrTabTitleIsCutInAnyWindow) {
    // CTest gives the program that desktop (screen-1366x768.json); run by hand, give it the same.
    ASSERT_EQ(QApplication::primaryScreen()->size(), QSize(1366, 768))
        << "QT_QPA_PLATFORM=offscreen:configfile=tests/windows/screen-1366x768.json";
    for (const auto& [name, make] : windows()) {
        SCOPED_TRACE(name);
        std::unique_ptr<ui::ModuleWindow> window = make(context);
        window->show();
        std::vector<std::string> cut = testing_support::cutCaptions(window->tabs()->tabBar());
        for (int tab = 0; tab + 1 < window->tabs()->count(); ++tab) {
            window->tabs()->setCurrentIndex(tab);
            window->grab(); // laid out and drawn as on screen
            for (std::string& fault : testing_support::cutCaptions(window->tabs()->widget(tab)))
                cut.push_back(std::to_string(tab) + ": " + fault);
        }
        EXPECT_EQ(cut, std::vector<std::string>{});
        window->hide();
    }
    EXPECT_TRUE(dialogs.allAnswered());
}
