#include "ui/grid_xlsx.h"
#include "ui/pdf_file.h"

#include "files/output_file.h"
#include "files/system.h"

#include "support/xlsx_reader.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ui;
using testing_support::SheetCell;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sheet's cells and the number format of each style, read back from the file.
struct Sheet {
    std::map<std::string, SheetCell> cells;
    std::map<int, std::string> formats;
    std::string xml, files;
    std::string format(const std::string& ref) { return formats[cells[ref].style]; }
};

Sheet readSheet(const std::string& path) {
    Sheet sheet;
    const auto members = testing_support::unzipFile(path);
    EXPECT_TRUE(members) << path;
    if (!members) return sheet;
    for (const auto& [name, content] : *members)
        sheet.files += name + " ";
    sheet.xml = members->count("xl/worksheets/sheet1.xml") ? members->at("xl/worksheets/sheet1.xml") : "";
    sheet.cells = testing_support::sheetCells(sheet.xml);
    sheet.formats =
        testing_support::styleFormats(members->count("xl/styles.xml") ? members->at("xl/styles.xml") : "");
    return sheet;
}

// A number cell: no type, a value that reads as `expected` exactly.
void expectNumber(Sheet& sheet, const std::string& ref, double expected, const std::string& format) {
    SCOPED_TRACE(ref);
    const SheetCell cell = sheet.cells[ref];
    EXPECT_EQ(cell.type, "");
    EXPECT_EQ(std::stod(cell.value.empty() ? "nan" : cell.value), expected) << cell.value;
    EXPECT_EQ(sheet.format(ref), format);
}

void expectText(Sheet& sheet, const std::string& ref, const std::string& text) {
    SCOPED_TRACE(ref);
    EXPECT_EQ(sheet.cells[ref].type, "inlineStr");
    EXPECT_EQ(sheet.cells[ref].value, text);
}

} // namespace

// A double holds an amount exactly up to 15 significant digits (and Excel shows 15): those are
// numbers, larger ones keep their centimes as a text; what is no amount of ours is no number.
TEST(GridXlsx, AmountsAreNumbersOnlyWhereADoubleKeepsTheirCentimes) {
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"1 234.56", 1234.56},
        {"0.07", 0.07}, // printed 0.07000000000000001, which reads back as this same double
        {"-1 234.50", -1234.5},
        {"0.00", 0.0},
        {" 7 654 321.80 ", 7654321.8},
        {"9 999 999 999 999.99", 9999999999999.99}, // 15 digits: the largest exact one
        {"-9 999 999 999 999.99", -9999999999999.99},
        {"10 000 000 000 000.00", std::nullopt},     // 16 digits
        {"999 999 999 999 999.99", std::nullopt},    // the largest amount the books take
        {"92 233 720 368 547 758.07", std::nullopt}, // beyond int64 centimes
        {"1234.50", std::nullopt},
        {"TOTAUX", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sheetAmount(c.text), c.number) << c.text;
        if (c.number) { // the double's centimes, shown with 15 digits as a spreadsheet does
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.2f", *c.number);
            EXPECT_EQ(spreadsheetAmount(c.text).value_or(""), [s = std::string(shown)]() mutable {
                if (auto dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
                return s;
            }()) << c.text;
        }
    }
    EXPECT_TRUE(isDateTitle("Date"));
    EXPECT_TRUE(isDateTitle(" DATE"));
    EXPECT_TRUE(isDateTitle("ÉCHÉANCE"));
    EXPECT_FALSE(isDateTitle("DATENUM"));
    EXPECT_FALSE(isDateTitle("LIBELLE"));
}

class XlsxFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    QTemporaryDir dir;
    const std::vector<CsvColumn> columns{
        {"DATE", false, true}, {"LIBELLE", false}, {"DEBIT", true}, {"CREDIT", true}};
};

TEST_F(XlsxFileTest, CellsAreTypedUnderATitleBlockAndAFrozenHeader) {
    const std::string file = path("journal.xlsx");
    XlsxWriter xlsx(file, columns,
                    {"Journal auxiliaire", "SARL EXEMPLE & FILS", "Du 01/01/2026 au 31/12/2026"},
                    "journal-auxiliaire");
    xlsx.row(GridRow({"05/01/2026", "Achat <fournitures>", "1 234.56", "0.07"}));
    xlsx.row(GridRow({"29/02/2024", "=1+1", "12 345 678 901 234.50", "-0.05"}));
    xlsx.row(GridRow({"31/02/2026", "01/02/2026"})); // no such day; a date in a text column
    xlsx.row(GridRow({"", " TOTAUX ", "12 345 678 902 469.06", "0.02"}));
    xlsx.note("Soldes d'ouverture provisoires (exercice 2025 non clôturé)");
    ASSERT_FALSE(xlsx.finish());
    EXPECT_EQ(xlsx.refusal(), "");

    Sheet sheet = readSheet(file);
    expectText(sheet, "A1", "Journal auxiliaire");
    expectText(sheet, "A2", "SARL EXEMPLE & FILS");
    expectText(sheet, "A3", "Du 01/01/2026 au 31/12/2026");
    EXPECT_FALSE(sheet.cells.count("A4"));
    expectText(sheet, "A5", "DATE");
    expectText(sheet, "D5", "CREDIT");
    // The rows under the header scroll, the header stays.
    EXPECT_NE(sheet.xml.find(R"(<pane ySplit="5" topLeftCell="A6" activePane="bottomLeft" state="frozen"/>)"),
              std::string::npos)
        << sheet.xml.substr(0, 800);

    expectNumber(sheet, "A6", 46027, "dd/mm/yyyy"); // days since 30/12/1899
    expectText(sheet, "B6", "Achat <fournitures>");
    expectNumber(sheet, "C6", 1234.56, "#,##0.00");
    expectNumber(sheet, "D6", 0.07, "#,##0.00");
    expectNumber(sheet, "A7", 45351, "dd/mm/yyyy");
    expectText(sheet, "B7", "=1+1"); // a text, never a formula
    EXPECT_EQ(sheet.xml.find("<f>"), std::string::npos);
    expectText(sheet, "C7", "12345678901234,50");
    expectNumber(sheet, "D7", -0.05, "#,##0.00");
    expectText(sheet, "A8", "31/02/2026");
    expectText(sheet, "B8", "01/02/2026");
    EXPECT_FALSE(sheet.cells.count("C8"));
    expectText(sheet, "B9", "TOTAUX");
    expectText(sheet, "A10", "Soldes d'ouverture provisoires (exercice 2025 non clôturé)");
    // Written in a stream: no shared strings.
    EXPECT_EQ(sheet.files.find("sharedStrings"), std::string::npos) << sheet.files;
}

TEST_F(XlsxFileTest, WithoutHeadingTheHeaderIsTheFirstRow) {
    const std::string file = path("sans-titre.xlsx");
    XlsxWriter xlsx(file, columns, {}, "a:b/c[d]*?e\\ and a name longer than thirty-one characters");
    xlsx.row(GridRow({"01/01/2026", "x", "1.00"}));
    ASSERT_FALSE(xlsx.finish());
    Sheet sheet = readSheet(file);
    expectText(sheet, "A1", "DATE");
    expectNumber(sheet, "C2", 1, "#,##0.00");
    EXPECT_NE(sheet.xml.find(R"(<pane ySplit="1" topLeftCell="A2")"), std::string::npos);
    const auto workbook = testing_support::unzipFile(file)->at("xl/workbook.xml");
    EXPECT_NE(workbook.find(R"(<sheet name="abcde and a name longer than th")"), std::string::npos)
        << workbook;
}

// The rows wait in temporary files in the folder of the file being written, never in the user's TMP
// (which a narrow name may not reach) nor in the current folder. Linux shows a process's open files in
// /proc, the deleted temporaries with them.
TEST_F(XlsxFileTest, TemporaryPartsAreWrittenBesideTheFile) {
#if defined(_WIN32)
    GTEST_SKIP() << "a process's open files are listed in /proc on Linux only";
#endif
    const std::filesystem::path fds = "/proc/self/fd";
    if (!std::filesystem::exists(fds))
        GTEST_SKIP() << "a process's open files are listed in /proc on Linux only";
    const std::filesystem::path folder = files::utf8Path(path("exports é"));
    std::filesystem::create_directory(folder);
    auto openBeside = [&] {
        std::vector<std::string> beside;
        for (const auto& fd : std::filesystem::directory_iterator(fds)) {
            std::error_code ec;
            const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
            if (!ec && target.starts_with((folder / "").string())) beside.push_back(target);
        }
        return beside;
    };
    {
        // One dropped unfinished keeps nothing open.
        XlsxWriter dropped((folder / "dropped.xlsx").string(), columns, {}, "journal");
        dropped.row(GridRow({"05/01/2026", "Achat", "1.00", ""}));
        ASSERT_FALSE(openBeside().empty());
    }
    EXPECT_EQ(openBeside(), std::vector<std::string>());
    XlsxWriter xlsx((folder / "journal.xlsx").string(), columns, {}, "journal");
    xlsx.row(GridRow({"05/01/2026", "Achat", "1.00", ""}));
    const std::vector<std::string> beside = openBeside();
    ASSERT_FALSE(beside.empty());
    for (const std::string& target : beside)
        EXPECT_TRUE(target.ends_with(" (deleted)")) << target; // gone from the folder as soon as opened
    ASSERT_FALSE(xlsx.finish());
    Sheet sheet = readSheet((folder / "journal.xlsx").string());
    expectText(sheet, "B2", "Achat");
}

// Through the checked part file: a disk that fills, a writer that stops, a folder that is not there each
// leave the earlier file as it was and no part file beside it.
TEST_F(XlsxFileTest, AFailedWriteLeavesTheEarlierFile) {
    const std::string file = path("balance.xlsx");
    std::ofstream(file) << "earlier";
    const auto write = [this](bool finished) {
        return [this, finished](const std::string& part) {
            XlsxWriter xlsx(part, columns, {"Balance", "", ""}, "balance");
            xlsx.row(GridRow({"01/01/2026", "x", "1.00"}));
            if (!finished) return NamedWrite{false, {}, {}};
            return NamedWrite{true, xlsx.finish(), xlsx.refusal()};
        };
    };
    std::string failure;
    files::simulateFullDisk(100);
    EXPECT_EQ(writeFileNamed(file, write(true), &failure), WriteResult::Failed);
    files::simulateFullDisk(std::nullopt);
    EXPECT_EQ(failure, "Impossible d'écrire le fichier " + file + " : Disque plein ! ");
    EXPECT_EQ(writeFileNamed(file, write(false), &failure), WriteResult::NothingWritten);
    EXPECT_EQ(writeFileNamed(
                  file,
                  [](const std::string&) {
                      return NamedWrite{true, {}, kTooManyRowsText};
                  },
                  &failure),
              WriteResult::Failed);
    EXPECT_EQ(failure, "Impossible d'écrire le fichier " + file + " : " + kTooManyRowsText + " ! ");
    EXPECT_EQ(readFile(file), "earlier");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const std::string absent = path("absent/balance.xlsx");
    EXPECT_EQ(writeFileNamed(absent, write(true), &failure), WriteResult::Failed);
    EXPECT_EQ(failure, "Impossible d'écrire le fichier " + absent + " : Fichier ou dossier introuvable ! ");

    EXPECT_EQ(writeFileNamed(file, write(true), &failure), WriteResult::Written);
    EXPECT_EQ(readFile(file).substr(0, 2), "PK");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

#ifndef _WIN32
#include <clocale>
#include <cstdlib>

// A program under a French locale (Qt takes the user's) prints "1234,56" with printf: the cells keep
// their decimal point, and the program its locale.
TEST_F(XlsxFileTest, NumbersKeepTheirPointUnderACommaLocale) {
    const std::string locales = path("locales");
    std::filesystem::create_directory(locales);
    const std::string make = "localedef -i fr_FR -f UTF-8 " + locales + "/fr_FR.UTF-8 >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make fr_FR.UTF-8 here";
    setenv("LOCPATH", locales.c_str(), 1);
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"));
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    EXPECT_STREQ(printed, "1,50"); // the locale is in force
    const std::string file = path("fr.xlsx");
    XlsxWriter xlsx(file, columns, {}, "balance");
    xlsx.row(GridRow({"", "", "1 234.56"}));
    const std::error_code error = xlsx.finish();
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    EXPECT_STREQ(printed, "1,50");
    std::setlocale(LC_NUMERIC, before.c_str());
    unsetenv("LOCPATH");
    ASSERT_FALSE(error);
    Sheet sheet = readSheet(file);
    EXPECT_EQ(sheet.cells["C2"].value, "1234.56");
}
#endif
