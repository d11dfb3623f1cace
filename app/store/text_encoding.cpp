/*
 * Turns text files of unknown encoding into UTF-8 and cuts spreadsheet exports into records and
 * cells. asUtf8 chooses the decoder from a byte-order mark, then from whether the bytes already
 * form UTF-8, and otherwise falls back to Windows-1252 through a 32-entry table for the bytes 0x80
 * to 0x9F. Every decoder emits its code points through appendUtf8. csvRecords cuts the whole text
 * into records, following quotes so that a quoted line break stays inside its record, and csvCells
 * then splits one record. Both apply the rule that a quote opens a cell only when what precedes it
 * in that cell is blank.
 */
#include "store/text_encoding.h"

namespace store {

namespace {

// Windows-1252's characters 0x80 to 0x9F (0 where it has none: read as Latin-1).
constexpr char16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one code point in 1 to 4 bytes. The lead byte's high bits give the length, and each
// following byte carries six bits after the bits 10. Example: U+00E9 gives C3 A9, and U+20AC gives
// E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);

bool isUtf8(std::string_view text) {
    // Checks only the byte shapes. A lead byte announces 0 to 3 continuation bytes, each of which
    // must be 10xxxxxx. A lead byte of any other form, such as a stray continuation byte or a byte
    // from F8 up, fails. Empty text counts as UTF-8.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The lead byte and all its continuations must lie inside the text. Example: a lone C3 at
        // the end leaves 1 byte, its lead, with 1 continuation announced; 1 <= 1, so the text
        // fails.
        if (more < 0 || text.size() - i <= std::size_t(more)) return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + std::size_t(k)]) >> 6) != 2) return false;
        i += std::size_t(more) + 1;
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view text) {
    std::string out;
    // Leaves room for the bytes that grow to two or three.
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Bytes outside 0x80 to 0x9F, and the table's zeros, become the code point of the same
        // value, which is Latin-1's reading: 0xE9 becomes U+00E9, written as C3 A9.
        const char16_t mapped = c >= 0x80 && c < 0xA0 ? kWindows1252[c - 0x80] : 0;
        appendUtf8(out, mapped ? mapped : c);
    }
    return out;
}

std::string asUtf8(std::string_view text) {
    // The UTF-16 marks are tested first. The UTF-8 mark is only dropped, so the rest still goes
    // through the UTF-8 test. Plain ASCII passes that test and is copied unchanged.
    if (text.starts_with("\xFF\xFE")) return utf16ToUtf8(text.substr(2), false);
    if (text.starts_with("\xFE\xFF")) return utf16ToUtf8(text.substr(2), true);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (isUtf8(text)) return std::string(text);
    return windows1252ToUtf8(text);
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    // Builds one 16-bit unit from two bytes, in the byte order that the mark gave.
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    // Steps two bytes at a time, so an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t c = unit(i);
        // A high surrogate followed by a low one makes one code point, and the loop skips the low
        // unit. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A high surrogate at the end or before a non-low unit, and any low surrogate met alone,
        // become U+FFFD.
        appendUtf8(out, c >= 0xD800 && c < 0xE000 ? char32_t(0xFFFD) : c);
    }
    return out;
}

namespace {

// Spaces, tabs and the no-break spaces (U+00A0, U+202F) alone.
bool onlyBlanks(std::string_view text) {
    // Carriage returns also count as blanks. Any other byte, including a C2 or E2 not followed by
    // the rest of its no-break space, makes the text not blank.
    while (!text.empty()) {
        if (text[0] == ' ' || text[0] == '\t' || text[0] == '\r')
            text.remove_prefix(1);
        else if (text.starts_with("\xC2\xA0"))
            text.remove_prefix(2);
        else if (text.starts_with("\xE2\x80\xAF"))
            text.remove_prefix(3);
        else
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> csvCells(std::string_view line, char separator) {
    // Starts with one empty cell, so an empty record gives one empty cell and n separators give n
    // + 1 cells.
    std::vector<std::string> cells(1);
    bool inQuote = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuote) {
            if (c == '\r' || c == '\n') {
                // A label written over several lines reads as one.
                if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
                // Runs after the CR LF check above, so a CR LF counts as one break, and no space
                // is added when the cell already ends with one.
                if (!cells.back().ends_with(' ')) cells.back() += ' ';
            } else if (c != '"')
                cells.back() += c;
            else if (i + 1 < line.size() && line[i + 1] == '"')
                cells.back() += line[++i];
            else
                inQuote = false;
        } else if (c == '"' && onlyBlanks(cells.back())) {
            // A quote opens a cell only when the cell so far is blank, and those blanks are
            // dropped; a quote after other text stays as text. After the closing quote, characters
            // are appended again. Example: `  "a;b" ;c` with ';' gives the cells `a;b ` and `c`.
            cells.back().clear();
            inQuote = true;
        } else if (c == separator) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

std::vector<CsvRecord> csvRecords(std::string_view text, char separator) {
    std::vector<CsvRecord> records;
    // The file's line number of the record being cut. Each record moves it on by one plus the line
    // breaks its quotes held.
    int line = 1;
    std::size_t start = 0;
    while (start < text.size()) {
        // cellBlank follows csvCells' rule for where a quote may open, so both functions agree on
        // quoting. Here each blank byte counts on its own, including each byte of the no-break
        // spaces.
        bool inQuote = false, cellBlank = true;
        int lines = 0; // line breaks inside quotes
        std::size_t at = start, end = text.npos;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (inQuote) {
                if (c == '"') {
                    if (at + 1 < text.size() && text[at + 1] == '"')
                        ++at;
                    else
                        inQuote = false;
                } else if (c == '\n') {
                    // Counted so that the records after this one keep the file's line numbers.
                    ++lines;
                }
            } else if (c == '\n') {
                end = at;
                break;
            } else if (c == '"' && cellBlank) {
                inQuote = true;
            } else if (c == separator) {
                cellBlank = true;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\xC2' && c != '\xA0' && c != '\xE2' &&
                       c != '\x80' && c != '\xAF') {
                cellBlank = false; // the no-break spaces' bytes, in UTF-8 and Windows-1252, count as blanks
            }
        }
        CsvRecord record{line, {}, false};
        if (inQuote) {
            // Never closed: read as the line it starts on, and said so, rather than swallow the file.
            record.unclosedQuote = true;
            end = text.find('\n', start);
            lines = 0;
        }
        if (end == text.npos) end = text.size();
        std::string_view body = text.substr(start, end - start);
        // Only a CR just before the break is dropped, so CR LF files give the same records as LF
        // files.
        if (body.ends_with('\r')) body.remove_suffix(1);
        record.text = body;
        records.push_back(record);
        line += lines + 1;
        // When the text ends with a line break, start passes the text's end and no empty record
        // follows.
        start = end + 1;
    }
    return records;
}

} // namespace store
