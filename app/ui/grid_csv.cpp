#include "ui/grid_csv.h"

#include <algorithm>

#include "store/amounts.h"

#include <cctype>
#include <sstream>

namespace ui {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Cells that would break the line structure or the separator are quoted, quotes doubled.
std::string quoted(const std::string& cell) {
    if (cell.find_first_of(";\"\r\n") == std::string::npos) return cell;
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void appendLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ';';
        out += quoted(cells[i]);
    }
    out += "\r\n";
}

} // namespace

std::optional<std::string> spreadsheetAmount(std::string_view text) {
    const std::string s = store::trim(text);
    std::size_t i = 0;
    std::string out;
    if (i < s.size() && s[i] == '-') {
        out += '-';
        ++i;
    }
    // First group of one to three digits, then groups of a space and three digits.
    std::size_t group = 0;
    while (i < s.size() && isDigit(s[i]) && group < 3) {
        out += s[i++];
        ++group;
    }
    if (group == 0) return std::nullopt;
    while (i + 3 < s.size() && s[i] == ' ' && isDigit(s[i + 1]) && isDigit(s[i + 2]) && isDigit(s[i + 3])) {
        out.append(s, i + 1, 3);
        i += 4;
    }
    if (i + 3 != s.size() || s[i] != '.' || !isDigit(s[i + 1]) || !isDigit(s[i + 2])) return std::nullopt;
    out += ',';
    out.append(s, i + 1, 2);
    return out;
}

bool isDateTitle(std::string_view title) {
    std::string t = store::trim(title);
    for (char& c : t)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Only ASCII letters are lowered: « ÉCHÉANCE » reads « ÉchÉance ».
    return t == "date" || t.starts_with("date ") || t == "échéance" || t == "Échéance" || t == "ÉchÉance";
}

std::string spreadsheetCell(std::string_view text, bool amountColumn) {
    if (amountColumn)
        if (auto amount = spreadsheetAmount(text)) return *amount;
    std::string cell = store::trim(text);
    // A spreadsheet runs a cell starting with any of these as a formula (a tab or a carriage return
    // before the sign would be dropped on the way in).
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell[0]) != std::string_view::npos)
        cell.insert(cell.begin(), '\'');
    return cell;
}

void CsvWriter::start() {
    if (started_) return;
    started_ = true;
    std::string head = "\xEF\xBB\xBF";
    cells_.clear();
    for (const CsvColumn& column : columns_)
        cells_.push_back(store::trim(column.title));
    appendLine(head, cells_);
    out_ << head;
}

void CsvWriter::row(const GridRow& row) {
    start();
    cells_.clear();
    for (std::size_t c = 0; c < columns_.size(); ++c)
        cells_.push_back(spreadsheetCell(row.cell(c), columns_[c].amount));
    line_.clear();
    appendLine(line_, cells_);
    out_ << line_;
}

void CsvWriter::note(const std::string& text) {
    start();
    cells_.assign(std::max<std::size_t>(columns_.size(), 1), std::string());
    cells_[0] = spreadsheetCell(text, false);
    line_.clear();
    appendLine(line_, cells_);
    out_ << line_;
}

std::string gridToCsv(const std::vector<CsvColumn>& columns, const GridRows& rows) {
    std::ostringstream out;
    CsvWriter csv(out, columns);
    for (const GridRow& row : rows)
        csv.row(row);
    csv.finish();
    return out.str();
}

std::string rowsToTabText(const GridRows& rows, const std::vector<CsvColumn>& columns) {
    std::string out;
    for (const GridRow& row : rows) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c) out += '\t';
            for (char ch : spreadsheetCell(row.cell(c), columns[c].amount))
                out += (ch == '\t' || ch == '\n' || ch == '\r') ? ' ' : ch;
        }
        out += '\n';
    }
    return out;
}

} // namespace ui
