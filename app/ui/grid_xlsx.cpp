#include "ui/grid_xlsx.h"

#include "files/system.h"
#include "store/amounts.h"
#include "store/dates.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

namespace ui {

std::optional<double> sheetAmount(std::string_view text) {
    const std::optional<std::string> amount = spreadsheetAmount(text); // "-1234,50"
    if (!amount) return std::nullopt;
    std::string digits = *amount;
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    std::int64_t centimes = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), centimes);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // 15 digits: the nearest double of such a decimal gives it back (DBL_DIG), and the 16 digits
    // libxlsxwriter prints read back as that same double.
    constexpr std::int64_t kExactLimit = 1'000'000'000'000'000;
    if (centimes <= -kExactLimit || centimes >= kExactLimit) return std::nullopt;
    return double(centimes) / 100.0; // both exact, the quotient correctly rounded
}

namespace {

// What Excel takes as a sheet name: at most 31 characters, none of []:*?/\.
std::string sheetNameOf(const std::string& name) {
    std::string out;
    for (char c : name)
        if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) out += c;
    if (out.size() > 31) out.resize(31);
    return out.empty() ? "Feuil1" : out;
}

// A dd/mm/yyyy text of a day that exists.
std::optional<store::Date> dateOf(const std::string& text) {
    if (text.size() != 10 || store::dateToDatenum(text) < 0) return std::nullopt;
    return store::dateOfDatenum(store::dateToDatenum(text));
}

double columnWidth(const CsvColumn& column) {
    if (column.amount) return 16;
    if (column.date) return 11;
    return std::clamp(double(column.title.size()) + 2, 10.0, 40.0);
}

} // namespace

XlsxWriter::XlsxWriter(const std::string& path, std::vector<CsvColumn> columns, const SheetHeading& heading,
                       const std::string& sheetName)
    : columns_(std::move(columns)) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    // The rows wait in temporary files beside the file being written, a folder the export can write:
    // by default they would go to the user's TMP, which the library opens by a narrow name (a user name
    // with accents), or to the current folder (the program's, or the root of the drive).
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(files::utf8Path(path), ec).parent_path();
    std::optional<std::string> tmpdir = ec ? std::nullopt : files::narrowPath(folder);
    options.tmpdir = tmpdir ? tmpdir->data() : nullptr;
    errno = 0;
    book_ = workbook_new_opt(path.c_str(), &options);
    if (!book_) {
        error_ = {errno ? errno : ENOMEM, std::generic_category()};
        return;
    }
    sheet_ = workbook_add_worksheet(book_, sheetNameOf(sheetName).c_str());
    titleFormat_ = workbook_add_format(book_);
    format_set_bold(titleFormat_);
    format_set_font_size(titleFormat_, 14);
    headerFormat_ = workbook_add_format(book_);
    format_set_bold(headerFormat_);
    format_set_bottom(headerFormat_, LXW_BORDER_THIN);
    format_set_text_wrap(headerFormat_);
    amountFormat_ = workbook_add_format(book_);
    format_set_num_format(amountFormat_, kAmountFormat);
    dateFormat_ = workbook_add_format(book_);
    format_set_num_format(dateFormat_, kDateFormat);
    if (!sheet_ || !titleFormat_ || !headerFormat_ || !amountFormat_ || !dateFormat_) {
        error_ = std::make_error_code(std::errc::not_enough_memory);
        return;
    }
    for (std::size_t c = 0; c < columns_.size(); ++c)
        check(worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), columnWidth(columns_[c]), nullptr));

    bool first = true;
    for (const std::string* line : {&heading.title, &heading.company, &heading.period}) {
        if (line->empty()) continue;
        text(0, *line, first ? titleFormat_ : nullptr);
        nextRow();
        first = false;
    }
    if (!first) nextRow(); // a blank row under the title block
    for (std::size_t c = 0; c < columns_.size(); ++c)
        text(lxw_col_t(c), store::trim(columns_[c].title), headerFormat_);
    nextRow();
    // The header stays in view as the rows scroll.
    if (sheet_) worksheet_freeze_panes(sheet_, next_, 0);
}

XlsxWriter::~XlsxWriter() {
    // A workbook not finished is dropped: its file is never written. The library frees a worksheet
    // without closing its temporary file: closed here, or it stays open (and, on Windows, beside the
    // export) until the program ends.
    if (book_) {
        if (sheet_ && sheet_->optimize_tmpfile) {
            std::fclose(sheet_->optimize_tmpfile);
            sheet_->optimize_tmpfile = nullptr;
            sheet_->file = nullptr;
        }
        lxw_workbook_free(book_);
    }
}

void XlsxWriter::check(int result) {
    if (result == LXW_NO_ERROR || error_ || !refusal_.empty()) return;
    if (result == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        refusal_ = kTooManyRowsText;
    else
        error_ = {errno ? errno : EIO, std::generic_category()};
}

bool XlsxWriter::nextRow() {
    ++next_;
    return next_ < kSheetRows;
}

void XlsxWriter::text(std::uint32_t column, const std::string& text, lxw_format* format) {
    if (!sheet_ || text.empty()) return;
    check(worksheet_write_string(sheet_, next_, lxw_col_t(column), text.c_str(), format));
}

void XlsxWriter::row(const GridRow& row) {
    if (!sheet_ || error_ || !refusal_.empty()) return;
    if (next_ >= kSheetRows) {
        refusal_ = kTooManyRowsText;
        return;
    }
    const files::ClassicNumbers pointDecimals; // the cells' numbers as the file format wants them
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const std::string cell = store::trim(row.cell(c));
        if (cell.empty()) continue;
        const auto column = lxw_col_t(c);
        if (columns_[c].amount) {
            if (const auto amount = sheetAmount(cell)) {
                check(worksheet_write_number(sheet_, next_, column, *amount, amountFormat_));
                continue;
            }
            // Too large to be a number exactly: its exact figure as the CSV writes it.
            if (const auto exact = spreadsheetAmount(cell)) {
                text(c, *exact);
                continue;
            }
        }
        if (columns_[c].date)
            if (const auto date = dateOf(cell)) {
                lxw_datetime day = {date->year, date->month, date->day, 0, 0, 0};
                check(worksheet_write_datetime(sheet_, next_, column, &day, dateFormat_));
                continue;
            }
        text(c, cell);
    }
    nextRow();
}

void XlsxWriter::note(const std::string& text) {
    if (!sheet_ || error_ || !refusal_.empty()) return;
    if (next_ >= kSheetRows) {
        refusal_ = kTooManyRowsText;
        return;
    }
    this->text(0, store::trim(text));
    nextRow();
}

std::error_code XlsxWriter::finish() {
    if (!book_) return error_;
    const files::ClassicNumbers pointDecimals;
    errno = 0;
    const lxw_error closed = workbook_close(book_);
    book_ = nullptr; // closing frees it
    if (closed != LXW_NO_ERROR && !error_) error_ = {errno ? errno : EIO, std::generic_category()};
    return error_;
}

} // namespace ui
