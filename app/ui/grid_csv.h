#pragma once
// Grids as a French spreadsheet reads them: CSV in UTF-8 with a BOM, ";" between cells, amounts with a
// decimal comma and no thousands spaces; and the tab-separated text of "Copier". No Qt.
#include "ui/grid_data.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// An amount as the grids show it ("1 234.50", "-1 234.50", "- 123.45", "0.00", blanks around allowed)
// in the spreadsheet's form ("1234,50", "-123,45"); nullopt for any other text (account numbers,
// dates, labels stay as they are).
std::optional<std::string> spreadsheetAmount(std::string_view text);

// One cell for a spreadsheet: amounts converted, other texts trimmed. A text that a spreadsheet would
// run as a formula (starting with = + - @) gets a leading apostrophe.
std::string spreadsheetCell(std::string_view text);

// The whole file: BOM, one line of column titles (trimmed), then every row; lines end with CR LF.
// Cells holding ";", quotes or line breaks are quoted.
std::string gridToCsv(const std::vector<std::string>& titles, const GridRows& rows);

// The rows for the clipboard: cells separated by tabs, one line per row.
std::string rowsToTabText(const GridRows& rows, std::size_t columns);

} // namespace ui
