#pragma once
// What the ledger and balance tests share: an open exercise whose failed statements fail the test, the
// boxes, the progress recorded, and the reports window reached by the names of its controls.
#include "reports/reports_window.h"
#include "store/pacing.h"
#include "store/session.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "ui/app_context.h"
#include "ui/grid.h"
#include "ui/widgets.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct ReportsTest : ::testing::Test {
    ProgramFolder folder;
    store::Db db;
    store::Session session;
    ScriptedDialogs dialogs;
    std::vector<std::string> errors;
    std::vector<int> progress;

    void SetUp() override {
        db.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
        session = folder.openExercise(db);
    }
    void TearDown() override { EXPECT_EQ(errors, std::vector<std::string>{}); }
    // Records the values given to a bar of `maximum`.
    store::Progress recordProgress(int maximum) {
        return [this, maximum](int done, int total) {
            EXPECT_EQ(total, maximum);
            progress.push_back(done);
        };
    }
};

struct ReportsWindowHarness {
    ReportsWindowHarness(store::Db& db, ui::Dialogs& dialogs, const store::Session& session)
        : context{db, dialogs, session, {}, {}} {
        context.fonts.load();
        context.pictures.load();
    }
    std::unique_ptr<reports::ReportsWindow> open(int tab) {
        auto window = std::make_unique<reports::ReportsWindow>(context);
        window->showTab(tab);
        window->show();
        return window;
    }
    ui::AppContext context;
};

template <class T> T* child(QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(name);
    EXPECT_TRUE(widget) << name;
    return widget;
}

inline void click(QWidget& window, const char* button) {
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

inline void setDate(QWidget& window, const char* field, const std::string& date) {
    ui::setDateText(child<ui::DateField>(window, field), date);
}

// The cells of a grid as shown.
inline std::vector<std::vector<std::string>> shownCells(ui::GridView* grid) {
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < grid->rowCountShown(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < grid->gridModel()->columnCount(); ++c)
            row.push_back(ui::ss(grid->cellText(r, c)));
        out.push_back(row);
    }
    return out;
}

inline Qt::Alignment horizontalAlignment(ui::GridView* grid, int column) {
    return grid->gridModel()
               ->data(grid->model()->index(0, column), Qt::TextAlignmentRole)
               .value<Qt::Alignment>() &
           Qt::AlignHorizontal_Mask;
}

} // namespace testing_support
