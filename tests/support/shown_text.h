#pragma once
// What a person reads of a figure on the screen: the whole text, or "(cut)" when the control can only
// show part of it.
#include <string>

class QLabel;
class QLineEdit;

namespace ui {
class GridView;
}

namespace testing_support {

// A grid cell: the view elides a text wider than its column.
std::string shownCell(const ui::GridView* grid, int row, int column);
// A right-aligned label: a text wider than it loses its first characters.
std::string shownLabel(const QLabel* label);
// A text field: a text wider than it scrolls, and shows differently with the cursor at its start and
// at its end.
std::string shownField(QLineEdit* field);

} // namespace testing_support
