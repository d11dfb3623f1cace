#pragma once
// What each tab of the statements window shows around its grid: caption, title, date controls and
// grid columns (titles keep their leading and trailing blanks). Shared by the window and the print.
#include <array>
#include <string>
#include <vector>

namespace statements {

struct ColumnTitle {
    std::string title;
    int width = 0;
};

struct TabLayout {
    std::string caption; // on the tab
    std::string title;   // the label above the grid
    int titleWidth = 0;
    bool closingDate = false;   // "ARRÊTÉ AU:" and one date, instead of "PÉRIODE DU" ... "AU" ...
    std::array<int, 4> dateX{}; // x of "PÉRIODE DU", first date, "AU", second date
    int dateY = 50;
    int periodLabelWidth = 110;
    std::vector<ColumnTitle> columns;
    int gridWidth = 750; // at least; wider when its columns need it (and so the button and the bar)
};

inline constexpr int kStatementTabs = 15;

// Tabs 0 to 14, in the order of the tab panel.
const std::vector<TabLayout>& statementTabs();

} // namespace statements
