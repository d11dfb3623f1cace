#pragma once
// Text files from other programs: spreadsheets and banks write UTF-8 or, on Windows, Windows-1252. Our own
// table: the Windows build's Qt has no ICU to decode it.
#include <string>
#include <string_view>
#include <vector>

namespace store {

bool isUtf8(std::string_view text);
// Windows-1252 bytes as UTF-8 (the five bytes it leaves undefined read as Latin-1).
std::string windows1252ToUtf8(std::string_view text);
// UTF-8 as it is (a leading byte-order mark dropped), UTF-16 after its byte-order mark decoded, anything
// else read as Windows-1252.
std::string asUtf8(std::string_view text);

// UTF-16 text (after its byte-order mark, little- or big-endian) as UTF-8; a lone surrogate becomes
// U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);

// The cells of a record of a spreadsheet's file, `separator` between them; a cell may be quoted ("…;…", ""
// for a quote, line breaks), blanks before its opening quote dropped. A line break inside quotes is read
// as a space.
std::vector<std::string> csvCells(std::string_view record, char separator);

// A record of a spreadsheet's file as RFC 4180 cuts them: a quoted cell may run over several lines.
struct CsvRecord {
    int line = 0;               // the line of the file it starts on, from 1
    std::string_view text;      // without its line break
    bool unclosedQuote = false; // a quote opened and never closed: the record stops at its first line's end
};
// The records of a file's text (bytes in UTF-8 or Windows-1252: quotes, separators and line breaks are
// the same bytes in both). Empty lines are records too, so that line numbers stay the file's.
std::vector<CsvRecord> csvRecords(std::string_view text, char separator);

} // namespace store
