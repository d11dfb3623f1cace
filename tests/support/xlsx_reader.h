#pragma once
// Reads back what a workbook holds, to check the files the program writes: the zip's members inflated
// with zlib (both builds have it), a sheet's cells and the number formats of its styles.
#include <map>
#include <optional>
#include <string>

namespace testing_support {

// Every member of the zip at `path` by name, inflated; nullopt when the file is no readable zip.
std::optional<std::map<std::string, std::string>> unzipFile(const std::string& path);

struct SheetCell {
    std::string type;  // the t attribute: "" (a number), "inlineStr", "s", "str"...
    int style = 0;     // the s attribute
    std::string value; // <v>, or the text of an inline string
    bool operator==(const SheetCell&) const = default;
};

// The cells of a sheet's XML by reference (« B7 »).
std::map<std::string, SheetCell> sheetCells(const std::string& sheetXml);

// The number format of each cell style of styles.xml ("General", "#,##0.00", "dd/mm/yyyy"...).
std::map<int, std::string> styleFormats(const std::string& stylesXml);

} // namespace testing_support
