// The exporter's workbooks say what its CSV says, figure for figure, with numbers and dates typed.
#include "exporter/export_command.h"
#include "exporter/report_catalogue.h"
#include "fixture_year.h"
#include "store/company.h"
#include "store/dates.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/xlsx_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using testing_support::SheetCell;

namespace {

// The status stays -1 until run() sets it from the exporter.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Splits one CSV line at ";" outside quotes, dropping the quotes themselves; a doubled quote
// inside quotes gives one. For example, "a;b";"x""y" gives a;b and x"y. An empty line still gives
// one empty cell.
std::vector<std::string> splitCsvLine(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cells.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// Turns a zero-based column index into spreadsheet letters in bijective base 26. Column 0 gives n
// = 1 and "A", and column 25 gives "Z". Column 26 gives n = 27, whose last letter is (27 - 1) % 26
// = 0, "A", then n = 1 gives "A", so "AA".
std::string columnName(std::size_t column) {
    std::string name;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

class XlsxExportTest : public ::testing::Test {
  protected:
    // The local Db closes when SetUp returns, so the exporter later opens the files itself. The
    // identity's name is the one the sheets show in A2.
    void SetUp() override {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::writeFixtureYear(db);
        ASSERT_TRUE(store::saveCompanyIdentity(
            db, {"SARL TEST & FILS", "Négoce", "Alger", "", "RC1", "NIF1", "NIS1", "ART1"}));
    }
    // Standard input holds a fixed line, and the exit status and both output streams are kept for
    // the caller to check.
    Outcome run(std::vector<std::string> args) {
        std::istringstream in("407193\n");
        std::ostringstream out, err;
        Outcome r;
        r.status = exporter::runExport(args, folder.path(), {in, out, err, false});
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    // The report's sheet and the number format of its cells' styles.
    struct Sheet {
        // Cells are keyed by references such as "A1", and formats by style index.
        std::map<std::string, SheetCell> cells;
        std::map<int, std::string> formats;
    };
    // The workbook goes to a file under "exports", so nothing should reach standard output. Its
    // first sheet and its styles are read back from the zip.
    Sheet xlsx(const std::vector<std::string>& args, const std::string& name) {
        const fs::path file = folder.path() / "exports" / name;
        fs::create_directories(file.parent_path());
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--format", "xlsx", "--sortie", file.string()});
        const Outcome r = run(all);
        EXPECT_EQ(r.status, exporter::kExitOk) << r.err;
        EXPECT_EQ(r.out, "");
        const auto members = testing_support::unzipFile(file.string());
        EXPECT_TRUE(members);
        // When the file cannot be unzipped, an empty Sheet makes every later lookup find nothing.
        if (!members) return {};
        return {testing_support::sheetCells(members->at("xl/worksheets/sheet1.xml")),
                testing_support::styleFormats(members->at("xl/styles.xml"))};
    }

    // Declared before the folder, so the fixed day is already in place when the folder is made.
    testing_support::TodayIs afterTheYear{{2021, 1, 4}};
    testing_support::ProgramFolder folder;
};

} // namespace

// Every CSV cell under the titles is in the sheet under its header row: amounts as numbers of the same
// value, dates as the same days, texts as the same texts (without the CSV's apostrophe).
TEST_F(XlsxExportTest, SheetHoldsTheCsvFigureForFigure) {
    for (const std::string report : {"balance", "grand-livre"}) {
        SCOPED_TRACE(report);
        const std::vector<std::string> args = {"--dossier", "1", "--exercice", "2020", "--rapport", report};
        const Outcome csv = run(args);
        ASSERT_EQ(csv.status, exporter::kExitOk) << csv.err;
        Sheet sheet = xlsx(args, report + ".xlsx");
        // Dereferenced without a check, because both reports in the loop are expected in the
        // catalogue.
        const exporter::ReportEntry& entry = *exporter::findReport(report);

        EXPECT_EQ(sheet.cells["A1"].value, report == "balance" ? "Balance générale" : "Grand livre");
        EXPECT_EQ(sheet.cells["A2"].value, "SARL TEST & FILS");
        EXPECT_EQ(sheet.cells["A3"].value, "Du 01/01/2020 au 31/12/2020");
        // getline splits at LF only, so each line's CR is removed below.
        std::istringstream lines(csv.out.substr(3)); // after the BOM
        std::string line;
        // Rows 1 to 3 hold the title, the company and the period, so the CSV's first line, its
        // titles, lands on row 5.
        std::size_t row = 5, amounts = 0, dates = 0; // the titles are the fifth row
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::vector<std::string> cells = splitCsvLine(line);
            ASSERT_EQ(cells.size(), entry.columns.size()) << line;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const std::string ref = columnName(c) + std::to_string(row);
                SCOPED_TRACE(ref + " " + line);
                // A missing cell is compared as a default SheetCell, so an empty CSV cell matches
                // it.
                const SheetCell cell = sheet.cells.count(ref) ? sheet.cells[ref] : SheetCell{};
                const std::string& text = cells[c];
                // An amount cell must be numeric, with an empty type and the same value. For
                // example, "388012,34" becomes "388012.34" and is compared as a double.
                if (row > 5 && entry.columns[c].amount && text.find(',') != std::string::npos) {
                    std::string point = text;
                    point[point.find(',')] = '.';
                    EXPECT_EQ(cell.type, "");
                    EXPECT_EQ(std::stod(cell.value), std::stod(point));
                    EXPECT_EQ(sheet.formats[cell.style], "#,##0.00");
                    ++amounts;
                } else if (row > 5 && entry.columns[c].date && store::dateToDatenum(text) >= 0) {
                    EXPECT_EQ(cell.type, "");
                    EXPECT_EQ(sheet.formats[cell.style], "dd/mm/yyyy");
                    // Excel's day 25569 is 01/01/1970, datenum's 0.
                    EXPECT_EQ(
                        store::formatDate(store::dateOfDatenum((std::stoll(cell.value) - 25569) * 86400)),
                        text);
                    // The serial converts through days since 1970. For example, 43831 - 25569 =
                    // 18262 days gives 01/01/2020.
                    ++dates;
                } else {
                    // The CSV's leading apostrophe on a text is not carried into the sheet.
                    EXPECT_EQ(cell.value, text.starts_with("'") ? text.substr(1) : text);
                    if (!text.empty()) {
                        EXPECT_EQ(cell.type, "inlineStr");
                    }
                }
            }
            ++row;
        }
        // These are lower bounds that keep the loop from passing on a near-empty export.
        EXPECT_GT(row, 10u);
        EXPECT_GT(amounts, 10u);
        if (report == "grand-livre") {
            EXPECT_GT(dates, 5u);
        }
        // Nothing under the rows: no provisional notice for a first year.
        EXPECT_FALSE(sheet.cells.count("A" + std::to_string(row)));
    }
}

// The year after an open year: the notice the CSV writes under its rows is under the sheet's, and on
// the error stream.
TEST_F(XlsxExportTest, ProvisionalOpeningsAreNotedUnderTheRows) {
    {
        // The block closes the Db, so 2021 is on disk before the exporter opens it.
        store::Db next;
        folder.openExercise(next, "1", "2021");
    }
    const std::vector<std::string> args = {"--dossier", "1", "--exercice", "2021", "--rapport", "balance"};
    const Outcome csv = run(args);
    ASSERT_EQ(csv.status, exporter::kExitOk) << csv.err;
    const std::string notice = "Soldes d'ouverture provisoires (exercice 2020 non clôturé)";
    // Each CSV line ends in CR LF, so this counts the titles, the rows and the notice.
    const std::size_t csvRows = std::size_t(std::count(csv.out.begin(), csv.out.end(), '\n'));
    ASSERT_NE(csv.out.find(notice), std::string::npos);
    Sheet sheet = xlsx(args, "balance-2021.xlsx");
    // The CSV's titles and rows, its notice last: the sheet's from row 5.
    const std::string last = "A" + std::to_string(4 + csvRows);
    EXPECT_EQ(sheet.cells[last], (SheetCell{"inlineStr", 0, notice}));
    // The cell just below the notice must be empty.
    EXPECT_FALSE(sheet.cells.count("A" + std::to_string(5 + csvRows)));
}
