#pragma once
// Grids as a French spreadsheet reads them: CSV in UTF-8 with a BOM, ";" between cells, amounts with a
// decimal comma and no thousands spaces; and the tab-separated text of "Copier". No Qt.
#include "ui/grid_data.h"

#include <optional>
#include <ostream>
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

// The same file written row by row as the rows are made, so that no report is held whole. The BOM and
// the titles go out with the first row, or at finish() when there is none: nothing is written for an
// export that stops before.
class CsvWriter {
  public:
    CsvWriter(std::ostream& out, std::vector<std::string> titles) : out_(out), titles_(std::move(titles)) {}
    void row(const GridRow& row);
    void finish() { start(); }

  private:
    void start();
    std::ostream& out_;
    std::vector<std::string> titles_;
    bool started_ = false;
    std::string line_;
    std::vector<std::string> cells_;
};

// The rows for the clipboard: cells separated by tabs, one line per row.
std::string rowsToTabText(const GridRows& rows, std::size_t columns);

} // namespace ui
