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
// UTF-8 as it is (a leading byte-order mark dropped), anything else read as Windows-1252.
std::string asUtf8(std::string_view text);

// The cells of a line of a spreadsheet's file, `separator` between them; a cell may be quoted ("…;…", ""
// for a quote), blanks before its opening quote dropped.
std::vector<std::string> csvCells(std::string_view line, char separator);

} // namespace store
