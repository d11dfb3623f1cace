#pragma once
// Grids as an Excel workbook (XLSX, through libxlsxwriter): the same columns and rows as the CSV, with
// amounts as numbers, dates as dates, a title block over a frozen header row. No Qt.
#include "ui/grid_csv.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace ui {

// The lines over the header: what the report is, whose, over which period (empty lines are left out).
struct SheetHeading {
    std::string title, company, period;
};

inline constexpr const char* kAmountFormat = "#,##0.00"; // the file keeps the US form, Excel shows it French
inline constexpr const char* kDateFormat = "dd/mm/yyyy";
// A sheet holds this many rows at most.
inline constexpr std::uint32_t kSheetRows = 1048576;
inline constexpr const char* kTooManyRowsText = "une feuille Excel tient 1 048 576 lignes au plus";

// A title block's period: « Du 01/01/2026 au 31/12/2026 ».
inline std::string sheetPeriod(const std::string& start, const std::string& end) {
    return "Du " + start + " au " + end;
}

// The number a spreadsheet cell holds for an amount as the grids show it: the centimes / 100, as a
// double, when it is an amount of at most 15 significant digits (a double keeps those exactly, and
// Excel shows 15); nullopt otherwise (a larger amount stays a text with its exact centimes).
std::optional<double> sheetAmount(std::string_view text);

// The workbook written row by row (libxlsxwriter's constant memory mode: a row goes to a temporary file
// as soon as the next one starts); the file at `path` is made by finish().
class XlsxWriter {
  public:
    XlsxWriter(const std::string& path, std::vector<CsvColumn> columns, const SheetHeading& heading,
               const std::string& sheetName);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    void row(const GridRow& row);
    // A line of its own under the rows, its text in the first cell (a notice the figures depend on).
    void note(const std::string& text);
    // Writes the file. Its error, or the reason it refuses the file (too many rows).
    std::error_code finish();
    const std::string& refusal() const { return refusal_; }

  private:
    bool nextRow();
    void text(std::uint32_t column, const std::string& text, lxw_format* format = nullptr);
    void check(int result);

    std::vector<CsvColumn> columns_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format *titleFormat_ = nullptr, *headerFormat_ = nullptr, *amountFormat_ = nullptr,
               *dateFormat_ = nullptr;
    std::uint32_t next_ = 0; // the next row to write
    std::error_code error_;
    std::string refusal_;
};

} // namespace ui
