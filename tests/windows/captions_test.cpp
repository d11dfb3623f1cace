// Every module window, each working tab shown and drawn as a person would see it: no column title and
// no tab title shows cut.
#include "bank/bank_window.h"
#include "entries/entries_window.h"
#include "reports/reports_window.h"
#include "statements/statements_window.h"
#include "tables/tables_window.h"
#include "tools/tools_window.h"

#include "support/layout_check.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class WindowCaptionsTest : public testing::Test {
  protected:
    void SetUp() override {
        context.session = folder.openExercise(db, "3", "2020");
        context.fonts.load();
        context.pictures.load();
        testing_support::addJournal(db, "VTE", "Ventes");
        testing_support::addSubAccount(db, "411001", "Client A");
        testing_support::addSubAccount(db, "701000", "Ventes de marchandises");
        testing_support::addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411001", "Vente", 10000, 0);
        testing_support::addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "701000", "Vente", 0, 10000);
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    ui::AppContext context{db, dialogs, {}, {}, {}};
};

} // namespace

TEST_F(WindowCaptionsTest, NoColumnOrTabTitleIsCutInAnyWindow) {
    // CTest gives the program that desktop (screen-1366x768.json); run by hand, give it the same.
    ASSERT_EQ(QApplication::primaryScreen()->size(), QSize(1366, 768))
        << "QT_QPA_PLATFORM=offscreen:configfile=tests/windows/screen-1366x768.json";
    using Make = std::function<std::unique_ptr<ui::ModuleWindow>(ui::AppContext&)>;
    const std::pair<const char*, Make> windows[] = {
        {"tables", [](ui::AppContext& c) { return std::make_unique<tables::TablesWindow>(c, 0); }},
        {"entries", [](ui::AppContext& c) { return std::make_unique<entries::EntriesWindow>(c); }},
        {"reports", [](ui::AppContext& c) { return std::make_unique<reports::ReportsWindow>(c); }},
        {"statements", [](ui::AppContext& c) { return std::make_unique<statements::StatementsWindow>(c); }},
        {"tools", [](ui::AppContext& c) { return std::make_unique<tools::ToolsWindow>(c); }},
        {"bank", [](ui::AppContext& c) { return std::make_unique<bank::BankWindow>(c); }},
    };
    for (const auto& [name, make] : windows) {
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
