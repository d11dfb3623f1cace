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

// An amount as the grids show it ("1 234.50", "-1 234.50", "0.00", blanks around allowed)
// in the spreadsheet's form ("1234,50", "-123,45"); nullopt for any other text (account numbers,
// dates, labels stay as they are).
std::optional<std::string> spreadsheetAmount(std::string_view text);

// A column as a spreadsheet gets it: its title, and whether it holds amounts. Only an amount column
// converts its cells: a piece « 01.26 » or a label « 1 250.00 » in a text column stays a text.
struct CsvColumn {
    std::string title;
    bool amount = false;
    bool date = false; // holds dd/mm/yyyy dates: a workbook makes them dates
    bool operator==(const CsvColumn&) const = default;
};

// Whether a column of this title holds dates: « Date », « DATE », « Date pièce », « ÉCHÉANCE ».
bool isDateTitle(std::string_view title);

// One cell for a spreadsheet: in an amount column an amount is converted; every other text is trimmed,
// and one that a spreadsheet would run as a formula (starting with = + - @, a tab or a carriage return)
// gets a leading apostrophe.
std::string spreadsheetCell(std::string_view text, bool amountColumn);

// The whole file: BOM, one line of column titles (trimmed), then every row; lines end with CR LF.
// Cells holding ";", quotes or line breaks are quoted.
std::string gridToCsv(const std::vector<CsvColumn>& columns, const GridRows& rows);

// The same file written row by row as the rows are made, so that no report is held whole. The BOM and
// the titles go out with the first row, or at finish() when there is none: nothing is written for an
// export that stops before.
class CsvWriter {
  public:
    CsvWriter(std::ostream& out, std::vector<CsvColumn> columns) : out_(out), columns_(std::move(columns)) {}
    void row(const GridRow& row);
    // A line of its own under the rows, its text in the first cell (a notice the figures depend on).
    void note(const std::string& text);
    void finish() { start(); }

  private:
    void start();
    std::ostream& out_;
    std::vector<CsvColumn> columns_;
    bool started_ = false;
    std::string line_;
    std::vector<std::string> cells_;
};

// The rows for the clipboard: cells separated by tabs, one line per row, each as the CSV has it.
std::string rowsToTabText(const GridRows& rows, const std::vector<CsvColumn>& columns);

} // namespace ui
