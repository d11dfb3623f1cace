/*
 * Reads a bank statement exported as CSV according to an import profile, which sets the columns,
 * date format, separators, charset, skipped lines and optional balance lines. The bytes become
 * decoded records (fileLines). Records are split into skipped ones and non-blank data lines
 * (dataLines), and each data line's cells are read by readCells, which marks every failing field
 * and keeps the first reason. readCsvStatement turns the readings into dated debit/credit lines in
 * centimes, and the first and last data lines into the balances when the profile asks for that.
 * previewCsvStatement runs the same reading but shows errors instead of dropping lines. readDate
 * and readAmount are also what the camt.053 reader uses.
 */
#include "bank/statement_reading.h"

#include "store/amounts.h"
#include "store/dates.h"
#include "store/text_encoding.h"

#include <algorithm>
#include <cctype>

namespace bank {

namespace {

using store::Thousands;

// Tests ASCII digits only, whatever the locale.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Spaces, tabs and the no-break spaces (U+00A0, and U+202F that French number formats use) at both ends.
std::string trimmed(std::string_view text) {
    // Returns the byte length of the blank found at the chosen end, or 0. The loops strip
    // repeatedly, so "\xC2\xA0 12,50\t" becomes "12,50".
    auto blank = [](std::string_view t, bool front) -> std::size_t {
        for (std::string_view b : {" ", "\t", "\r", "\xC2\xA0", "\xE2\x80\xAF"})
            if (front ? t.starts_with(b) : t.ends_with(b)) return b.size();
        return 0;
    };
    while (std::size_t n = blank(text, true))
        text.remove_prefix(n);
    while (std::size_t n = blank(text, false))
        text.remove_suffix(n);
    return std::string(text);
}

std::string problem(int line, const std::string& text) {
    return "Ligne " + std::to_string(line) + " : " + text;
}

// Frames a cell's text in French quotation marks for messages.
std::string quoted(const std::string& text) {
    return "« " + text + " »";
}

// A record of the file (a line, or several when a quoted cell holds line breaks), decoded.
struct FileLine {
    int number = 0; // the line it starts on
    std::string text;
    bool notUtf8 = false;       // the profile says UTF-8 and the bytes are not
    bool unclosedQuote = false; // a quote opened and never closed
};

std::vector<FileLine> fileLines(std::string_view bytes, const store::ImportProfile& p) {
    // A UTF-8 byte order mark is dropped before anything is decoded.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // A file that is UTF-8 throughout is read so whatever the profile says: Windows-1252 text with
    // accents is never valid UTF-8, so nothing is guessed.
    const bool utf8 = store::isUtf8(bytes);
    std::vector<FileLine> lines;
    for (const store::CsvRecord& record : store::csvRecords(bytes, p.separator)) {
        FileLine line{record.line, {}, false, record.unclosedQuote};
        // A whole-UTF-8 file is kept as it is. Otherwise, a Windows-1252 profile converts each
        // record. Under any other profile, each record is checked on its own, so only the records
        // that are not UTF-8 are flagged.
        if (utf8) {
            line.text = std::string(record.text);
        } else if (p.charset == store::Charset::Windows1252) {
            line.text = store::windows1252ToUtf8(record.text);
        } else if (store::isUtf8(record.text)) {
            line.text = std::string(record.text);
        } else {
            line.text = store::windows1252ToUtf8(record.text); // shown as it probably is, and refused
            line.notUtf8 = true;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

const char* kDateFormatHelp = "(jj, mm, aaaa ou aa et leurs séparateurs, comme jj/mm/aaaa)";

// The profile's reading of one data line.
struct CellReading {
    // date holds the cell's text, replaced by the normalized date when it reads. wrong holds field
    // numbers: 0 date, 1 label, 3 debit or signed amount, 4 credit. reason is only the first
    // failure.
    std::string date, label, reference;
    std::optional<std::string> dateValue;
    std::optional<std::int64_t> amount; // credit minus debit
    std::string debitText, creditText;  // as shown in the preview
    std::set<int> wrong;
    std::string reason;
};

// Zero is shown as an empty cell, not as 0,00.
std::string amountText(std::int64_t centimes) {
    return centimes == 0 ? std::string() : store::formatCentimes(centimes);
}

std::string decimalName(char decimal) {
    return decimal == ',' ? "virgule" : "point";
}

// With balance set, a missing or unreadable date, missing label columns, a zero amount and a debit
// beside a credit are all accepted. A missing or unreadable amount column still fails.
CellReading readCells(const std::vector<std::string>& cells, const store::ImportProfile& p, bool balance) {
    CellReading r;
    auto cell = [&cells](int column) -> std::optional<std::string> {
        // Columns are numbered from 1. Column 0, or one past the line's last cell, counts as
        // absent.
        if (column <= 0 || column > int(cells.size())) return std::nullopt;
        return trimmed(cells[std::size_t(column - 1)]);
    };
    // Every failing field is marked for the preview, but only the first reason is kept, so the
    // message names the earliest problem.
    auto fail = [&r](int field, const std::string& reason) {
        r.wrong.insert(field);
        if (r.reason.empty()) r.reason = reason;
    };
    auto missing = [](int column) { return "colonne " + std::to_string(column) + " absente"; };

    if (auto d = cell(p.dateColumn)) {
        r.date = *d;
        r.dateValue = readDate(*d, p.dateFormat);
        if (!r.dateValue && !balance)
            fail(0, "date illisible " + quoted(*d) + " (" + p.dateFormat + " attendu)");
        if (r.dateValue) r.date = *r.dateValue;
    } else if (!balance) {
        fail(0, missing(p.dateColumn));
    }
    for (int column : p.labelColumns) {
        const auto text = cell(column);
        if (!text) {
            if (!balance) fail(1, missing(column));
            continue;
        }
        // Non-empty label cells are joined with single spaces: "VIR" and "LOYER" give "VIR LOYER".
        // Empty cells are skipped.
        if (!text->empty()) r.label += (r.label.empty() ? "" : " ") + *text;
    }
    // An absent reference column just leaves the reference empty; it is never a failure.
    if (p.referenceColumn > 0) r.reference = cell(p.referenceColumn).value_or("");

    // An empty cell reads as 0. An unreadable one keeps its raw text in the debit column (field 3,
    // which a signed amount also uses) or in the credit column, so the preview shows what was
    // refused.
    auto amountOf = [&](int column, int field) -> std::optional<std::int64_t> {
        const auto text = cell(column);
        if (!text) {
            fail(field, missing(column));
            return std::nullopt;
        }
        if (text->empty()) return 0;
        const auto value = readAmount(*text, p.decimalSeparator, p.thousands);
        if (!value) {
            fail(field, "montant illisible " + quoted(*text) + " (" + decimalName(p.decimalSeparator) +
                            " décimale, deux décimales au plus)");
            if (field == 3)
                r.debitText = *text;
            else
                r.creditText = *text;
        }
        return value;
    };
    if (p.amountColumn > 0) {
        const auto text = cell(p.amountColumn);
        const auto value = amountOf(p.amountColumn, 3);
        // An empty signed amount is refused on an operation; on a balance line it reads as zero.
        if (value && text && text->empty() && !balance) fail(3, "montant absent");
        if (value) {
            r.amount = *value;
            r.debitText = amountText(*value < 0 ? -*value : 0);
            r.creditText = amountText(*value > 0 ? *value : 0);
        }
    } else {
        const auto debit = amountOf(p.debitColumn, 3);
        const auto credit = amountOf(p.creditColumn, 4);
        if (debit && credit) {
            // A side is told by its column; some banks write their debits negative.
            const std::int64_t d = *debit < 0 ? -*debit : *debit, c = *credit < 0 ? -*credit : *credit;
            r.debitText = amountText(d);
            r.creditText = amountText(c);
            if (d != 0 && c != 0 && !balance)
                fail(3, "débit et crédit sur la même ligne");
            else
                r.amount = c - d;
        }
    }
    // Blank debit and credit cells, or "0,00", leave no operation to import.
    if (r.amount && *r.amount == 0 && !balance) {
        r.amount.reset();
        fail(3, "aucun montant");
    }
    return r;
}

// The data lines: the lines after those skipped, blank ones left out.
struct DataLines {
    // skipped keeps the lines under skipLines, blank or not, for the preview. data keeps only the
    // lines with text.
    std::vector<FileLine> skipped, data;
};

DataLines dataLines(std::string_view bytes, const store::ImportProfile& p) {
    DataLines out;
    for (FileLine& line : fileLines(bytes, p)) {
        // A record belongs to the skipped part when it starts at or before skipLines. Blank lines
        // after that point are dropped, so they can never be taken as balance lines.
        if (line.number <= p.skipLines)
            out.skipped.push_back(std::move(line));
        else if (!trimmed(line.text).empty())
            out.data.push_back(std::move(line));
    }
    return out;
}

const char* kNotUtf8 = "caractères illisibles en UTF-8 (le fichier est peut-être en Windows-1252)";
const char* kUnclosedQuote = "guillemet ouvert jamais fermé";

} // namespace

// Walks the format: "aaaa" takes 4 digits, "aa" takes 2 digits plus 2000, "jj" and "mm" take 2
// digits or else 1, and any other character must appear as it is. "aaaa" is tested before "aa".
// With "jj/mm/aaaa", "5/3/2024" reads day 5, month 3, year 2024, because the two-digit attempt
// fails on '/' without moving on.
std::optional<std::string> readDate(std::string_view text, std::string_view format) {
    int day = -1, month = -1, year = -1;
    std::size_t at = 0;
    for (std::size_t f = 0; f < format.size();) {
        auto token = [&](std::string_view t) { return format.substr(f).starts_with(t); };
        auto digits = [&](std::size_t n, int& out) {
            if (at + n > text.size()) return false;
            int value = 0;
            for (std::size_t k = 0; k < n; ++k) {
                if (!isDigit(text[at + k])) return false;
                value = value * 10 + (text[at + k] - '0');
            }
            out = value;
            at += n;
            return true;
        };
        if (token("aaaa")) {
            if (!digits(4, year)) return std::nullopt;
            f += 4;
        } else if (token("aa")) {
            if (!digits(2, year)) return std::nullopt;
            year += 2000;
            f += 2;
        } else if (token("jj")) {
            // A one-digit day or month is read as well when a separator follows.
            if (!digits(2, day) && !digits(1, day)) return std::nullopt;
            f += 2;
        } else if (token("mm")) {
            if (!digits(2, month) && !digits(1, month)) return std::nullopt;
            f += 2;
        } else {
            if (at >= text.size() || text[at] != format[f]) return std::nullopt;
            ++at;
            ++f;
        }
    }
    // The whole text must be used. The year must be 1970 to 9999 and the day must exist in its
    // month, so "31/02/2024" is refused.
    if (at != text.size() || day < 1 || month < 1 || month > 12 || year < 1970 || year > 9999 ||
        day > store::daysInMonth(year, month))
        return std::nullopt;
    return store::formatDate({year, month, day});
}

// Returns centimes. The sign is a leading + or -, or a trailing -. Example: "1 234,5-" with a
// comma and Thousands::Space gives digits "1234,5", whole 1234 and decimals "5", so 123450,
// negated to -123450.
std::optional<std::int64_t> readAmount(std::string_view raw, char decimalSeparator, Thousands thousands) {
    std::string text = trimmed(raw);
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.erase(0, 1);
    } else if (text.back() == '-') { // « 1 234,56- »
        negative = true;
        text.pop_back();
    }
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = std::string_view(text).substr(i);
        const bool blank = text[i] == ' ' || rest.starts_with("\xC2\xA0") || rest.starts_with("\xE2\x80\xAF");
        if (blank) {
            // Either blank setting accepts all three kinds of blank; any other setting refuses a
            // blank anywhere inside the number.
            if (thousands != Thousands::Space && thousands != Thousands::NoBreakSpace) return std::nullopt;
            // Skips the extra bytes of a multi-byte blank (two for U+202F, one for U+00A0); the
            // loop's ++i takes the first.
            i += rest.starts_with("\xE2\x80\xAF") ? 2 : rest.starts_with("\xC2\xA0") ? 1 : 0;
            continue;
        }
        // Only with Thousands::Point are dots dropped. Otherwise a dot stays and must be the
        // decimal mark, or the number is refused.
        if (text[i] == '.' && thousands == Thousands::Point) continue;
        digits += text[i];
    }
    const std::size_t separator = digits.find(decimalSeparator);
    const std::string whole = digits.substr(0, separator);
    const std::string decimals = separator == std::string::npos ? "" : digits.substr(separator + 1);
    auto allDigits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), isDigit); };
    // The decimal mark is the first one found. It must have 1 or 2 digits after it: "12," and
    // "1,234" are refused.
    if (whole.empty() || !allDigits(whole) || !allDigits(decimals) || decimals.size() > 2 ||
        (separator != std::string::npos && decimals.empty()))
        return std::nullopt;
    // Counts digits without the leading zeros. Fifteen of them times 100 stay below 10^17, far
    // from the int64 limit.
    const std::size_t significant = whole.size() - std::min(whole.find_first_not_of('0'), whole.size());
    if (significant > 15) return std::nullopt; // could not be summed exactly
    std::int64_t value = 0;
    for (char c : whole)
        value = value * 10 + (c - '0');
    value = value * 100 + (decimals.empty() ? 0 : (decimals[0] - '0') * 10) +
            (decimals.size() > 1 ? decimals[1] - '0' : 0);
    return negative ? -value : value;
}

// Returns the first French message for a profile that cannot be used, or nothing.
std::optional<std::string> profileProblem(const store::ImportProfile& p) {
    if (store::trim(p.name).empty()) return "Le profil doit avoir un nom !";
    if (p.skipLines < 0) return "Le nombre de lignes à ignorer est incorrect !";
    if (p.dateColumn <= 0) return "La colonne de la date est obligatoire !";
    if (p.labelColumns.empty()) return "Au moins une colonne de libellé est obligatoire !";
    const bool signedAmount = p.amountColumn > 0;
    const bool sides = p.debitColumn > 0 || p.creditColumn > 0;
    // Exactly one way of giving amounts is accepted: a signed column alone, or both a debit and a
    // credit column. A single side column, or all three, is refused.
    if (signedAmount == sides || (sides && (p.debitColumn <= 0 || p.creditColumn <= 0)))
        return "Indiquez soit une colonne de montant signé, soit une colonne débit et une colonne crédit !";
    if (p.decimalSeparator != ',' && p.decimalSeparator != '.')
        return "Le séparateur décimal est une virgule ou un point !";
    if (p.thousands == Thousands::Point && p.decimalSeparator == '.')
        return "Le séparateur de milliers ne peut pas être aussi le séparateur décimal !";
    if (p.dayWindow < 0 || p.dayWindow > 60) return "L'écart de dates accepté va de 0 à 60 jours !";
    const std::string& f = p.dateFormat;
    // "aaaa" also contains "aa", so either year form passes this check.
    const bool hasYear = f.find("aa") != std::string::npos;
    if (f.find("jj") == std::string::npos || f.find("mm") == std::string::npos || !hasYear)
        return "Le format de date doit contenir jj, mm et aa ou aaaa " + std::string(kDateFormatHelp) + " !";
    return std::nullopt;
}

ReadStatement readCsvStatement(std::string_view bytes, const store::ImportProfile& p,
                               const ReadProgress& progress) {
    ReadStatement out;
    out.format = "CSV";
    const DataLines lines = dataLines(bytes, p);
    const std::size_t count = lines.data.size();
    // Counted before any is read: memory follows the limit, not the file.
    if (count > kMaxOperations + (p.balanceLines ? 2 : 0)) {
        out.refusal = tooManyOperationsText(count - (p.balanceLines ? 2 : 0));
        return out;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const FileLine& line = lines.data[i];
        // Progress is reported every 2048 data lines, as lines done out of count.
        if (progress && i % 2048 == 0 && !progress(i, count)) {
            out.cancelled = true;
            return out;
        }
        const bool opening = p.balanceLines && i == 0;
        // The closing line needs at least two data lines, so a single line is only ever the
        // opening one, and the check at the end reports it.
        const bool closing = p.balanceLines && i + 1 == count && i > 0;
        // Undecodable lines and unclosed quotes are refused before any cell is read.
        if (line.notUtf8 || line.unclosedQuote) {
            out.problems.push_back(problem(line.number, line.notUtf8 ? kNotUtf8 : kUnclosedQuote));
            continue;
        }
        const CellReading r = readCells(store::csvCells(line.text, p.separator), p, opening || closing);
        // A balance line with a reason is refused like an operation, and then no balance is set.
        if (!r.reason.empty()) {
            out.problems.push_back(problem(line.number, r.reason));
            continue;
        }
        if (opening || closing) {
            if (!r.amount) {
                out.problems.push_back(problem(
                    line.number, std::string("solde ") + (opening ? "initial" : "final") + " illisible"));
                continue;
            }
            (opening ? out.opening : out.closing) = *r.amount;
            if (r.dateValue) (opening ? out.start : out.end) = *r.dateValue;
            continue;
        }
        ReadLine read;
        read.fileLine = line.number;
        // For an operation line, readCells leaves the reason empty only when both the date and a
        // non-zero amount were read.
        read.date = *r.dateValue;
        read.datenum = store::dateToDatenum(read.date);
        read.label = r.label;
        read.reference = r.reference;
        read.debit = *r.amount < 0 ? -*r.amount : 0;
        read.credit = *r.amount > 0 ? *r.amount : 0;
        out.lines.push_back(std::move(read));
    }
    if (p.balanceLines && count < 2)
        out.problems.push_back(
            "Le fichier doit commencer par le solde initial et finir par le solde final !");
    return out;
}

// Skipped lines are shown first, as "Ignorée" with their raw text as the label. Data lines follow,
// up to count lines in all, with the same choice of opening and closing lines as the import. Lines
// in error are shown with their fields marked, not dropped.
std::vector<PreviewLine> previewCsvStatement(std::string_view bytes, const store::ImportProfile& p,
                                             std::size_t count) {
    std::vector<PreviewLine> out;
    const std::string text = decodedText(bytes);
    const DataLines lines = dataLines(text, p);
    for (const FileLine& line : lines.skipped) {
        if (out.size() >= count) return out;
        PreviewLine shown;
        shown.fileLine = line.number;
        shown.kind = "Ignorée";
        shown.label = line.text;
        out.push_back(std::move(shown));
    }
    for (std::size_t i = 0; i < lines.data.size() && out.size() < count; ++i) {
        const FileLine& line = lines.data[i];
        const bool opening = p.balanceLines && i == 0;
        const bool closing = p.balanceLines && i + 1 == lines.data.size() && i > 0;
        const CellReading r = readCells(store::csvCells(line.text, p.separator), p, opening || closing);
        PreviewLine shown{line.number,  opening ? "Solde initial" : closing ? "Solde final" : "Opération",
                          r.date,       r.label,
                          r.reference,  r.debitText,
                          r.creditText, r.wrong,
                          r.reason};
        // A decoding or quote problem marks the label and replaces readCells' reason.
        if (line.notUtf8 || line.unclosedQuote) {
            shown.wrong.insert(1);
            shown.reason = line.notUtf8 ? kNotUtf8 : kUnclosedQuote;
        }
        out.push_back(std::move(shown));
    }
    return out;
}

} // namespace bank
