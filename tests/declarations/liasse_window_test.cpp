// The liasse's window: a tab per table with its title, grid and buttons clear of one another; « Afficher »
// fills every tab; a typed figure is saved by « Enregistrer » and shown again, the others stay read-only.
#include "declarations/liasse_window.h"

#include "liasse_year.h"
#include "support/layout_check.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "ui/grid.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace declarations;

namespace {

class LiasseWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context.session = folder.openExercise(db, "1", "2025");
        context.fonts.load();
        writeLiasseYear(db);
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    ui::AppContext context{db, dialogs, {}, {}, {}};
};

} // namespace

TEST_F(LiasseWindowTest, EveryTableHasItsTabAndTypedFiguresAreSaved) {
    LiasseWindow window(context);
    EXPECT_EQ(window.windowTitle(), "Liasse fiscale...");
    const auto& tabs = liasseTabs();
    ASSERT_EQ(window.tabs()->count(), int(tabs.size()) + 1);
    EXPECT_EQ(window.tabs()->tabText(int(tabs.size())), " FERMER ");
    for (int t = 0; t < int(tabs.size()); ++t) {
        SCOPED_TRACE(tabs[std::size_t(t)].caption);
        EXPECT_EQ(window.tabs()->tabText(t).toStdString(), tabs[std::size_t(t)].caption);
        auto* title = window.findChild<QLabel*>(QString("title%1").arg(t));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text().toStdString(), tabs[std::size_t(t)].title);
        EXPECT_LE(title->fontMetrics().boundingRect(title->rect(), Qt::TextWordWrap, title->text()).height(),
                  title->height());
        EXPECT_EQ(testing_support::layoutFaults(window.tabs()->widget(t)), std::vector<std::string>{});
        EXPECT_EQ(window.grid(t)->model()->columnCount(), int(tabs[std::size_t(t)].columns.size()));
    }

    window.display();
    ASSERT_TRUE(window.liasse());
    for (int t = 0; t < int(tabs.size()); ++t)
        EXPECT_GT(window.grid(t)->model()->rowCount(), 0) << tabs[std::size_t(t)].caption;
    // Tableau 9 takes its typed lines only.
    const int nine = tabIndex(LiasseKey::FiscalResult);
    ui::GridView* grid = window.grid(nine);
    int other = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString().trimmed() == "Autres réintégrations") other = r;
    ASSERT_GE(other, 0);
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(other, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(other, 0)) & Qt::ItemIsEditable);
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(other, 1), "2 500"));
    ASSERT_TRUE(window.save(nine));
    EXPECT_EQ(window.grid(nine)->model()->index(other, 1).data().toString(), "2 500.00");
    EXPECT_EQ(window.findChild<QPushButton*>("filed3")->text(), "Liasse déposée");
    EXPECT_TRUE(dialogs.messages.empty());
}
