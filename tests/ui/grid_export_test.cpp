/*
 * Checks the grid export features in two layers: first the pure conversions from cell texts to
 * CSV, tab-separated and spreadsheet cells, then, through a fixture, the whole path from
 * enableExport on a GridView to its context menu and the exportCsv, exportXlsx, exportPdf and
 * copySelectedRows actions. ScriptedDialogs stands in for every box: each export that asks for a
 * file needs answerSaveFile to be called first, and afterwards the recorded questions and messages
 * are compared. The failure cases check that any earlier file keeps its content and that no
 * ".part" file is left beside it.
 */
#include "ui/grid_csv.h"
#include "ui/grid_export.h"
#include "ui/pdf_file.h"
#include "ui/print_canvas.h"

#include "files/output_file.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "support/xlsx_reader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ui;
using testing_support::Box;
using testing_support::ScriptedDialogs;

namespace {

// Reads in binary so the "\r\n" line ends and the BOM bytes reach the comparisons unchanged.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The UTF-8 byte order mark that every CSV file is expected to start with.
const std::string kBom = "\xEF\xBB\xBF";

} // namespace

// An amount column converts what reads as one of our amounts; a text column never converts, and any
// text that a spreadsheet would run as a formula gets its apostrophe.
TEST(GridCsv, AmountsConvertOnlyInAmountColumnsAndFormulasNeverRun) {
    // One input text, whether it sits in an amount column, and the exact cell text expected for
    // it.
    struct Case {
        const char* text;
        bool amountColumn;
        const char* cell;
    };
    // Only amounts grouped by threes with a point and two decimals convert, for example "1 234.50"
    // to "1234,50". Wrong grouping, no grouping or a comma stays as written. A lone "-" in an
    // amount column is no amount, so it is quoted like any text that starts with a formula
    // character.
    const Case cases[] = {
        {"1 234.50", true, "1234,50"},
        {"-123.45", true, "-123,45"},
        {"-1 234.50", true, "-1234,50"},
        {"0.00", true, "0,00"},
        {"-0.05", true, "-0,05"},
        {" 7 654 321.80 ", true, "7654321,80"}, // total labels end with a space
        {"92 233 720 368 547 758.07", true, "92233720368547758,07"},
        {"1234.50", true, "1234.50"}, // not grouped: not one of our amounts
        {"1 23.45", true, "1 23.45"},
        {"12.5", true, "12.5"},
        {"1 234,50", true, "1 234,50"},
        {" TOTAUX ", true, "TOTAUX"},
        // Texts stay texts, whatever they look like.
        {"01.26", false, "01.26"}, // a piece number
        {"1 250.00", false, "1 250.00"},
        {"401000", false, "401000"},
        {"01/02/2020", false, "01/02/2020"},
        {" SOUS-TOTAL JOURNAL... ", false, "SOUS-TOTAL JOURNAL..."},
        {"=HYPERLINK(\"x\")", false, "'=HYPERLINK(\"x\")"}, // a typed label never runs as a formula
        {"+213 21", false, "'+213 21"},
        {"- frais", false, "'- frais"},
        {"-1 234.50", false, "'-1 234.50"},
        {"@x", false, "'@x"},
        {"\t=1+1", false, "'\t=1+1"},
        {"\r=1+1", false, "'\r=1+1"},
        {"-", true, "'-"},
        {"", false, ""},
    };
    // The failure message names the input and the column flag, because the same text appears in
    // both kinds of column.
    for (const Case& c : cases)
        EXPECT_EQ(spreadsheetCell(c.text, c.amountColumn), c.cell) << "'" << c.text << "' " << c.amountColumn;
    // spreadsheetAmount gives no value for anything that is not an amount, which spreadsheetCell
    // then treats as text.
    EXPECT_FALSE(spreadsheetAmount("401000"));
    EXPECT_EQ(spreadsheetAmount("-123.45"), "-123,45");
    EXPECT_FALSE(spreadsheetAmount(std::string("- ") + "123.45")); // the sign stands against the digits
}

TEST(GridCsv, FileHasBomTitlesSemicolonsQuotedCellsAndCrLf) {
    // The second row has two cells for four columns, so it ends in ";;". Cells holding ';', '"' or
    // a newline are quoted, with inner quotes doubled.
    GridRows rows = {GridRow({"401000", "Fournisseur; \"A\"", "1 234.50", "-5.00"}),
                     GridRow({"", "deux\nlignes"}), // short rows give empty cells
                     GridRow({"", "TOTAUX", "1 234.50", "-5.00"})};
    // The second field marks the amount columns. The padded title shows that titles are trimmed in
    // the header line.
    const std::vector<CsvColumn> columns{
        {"N° CPTE", false}, {"  DESIGNATION  ", false}, {"DEBIT", true}, {"CREDIT", true}};
    const std::string csv = gridToCsv(columns, rows);
    EXPECT_EQ(csv, kBom + "N° CPTE;DESIGNATION;DEBIT;CREDIT\r\n"
                          "401000;\"Fournisseur; \"\"A\"\"\";1234,50;-5,00\r\n"
                          ";\"deux\nlignes\";;\r\n"
                          ";TOTAUX;1234,50;-5,00\r\n");
    // With only the first three columns, the tab text has no BOM, no header and no quoting. A
    // newline inside a cell becomes a space, lines end in "\n" and amounts still convert.
    EXPECT_EQ(rowsToTabText(rows, {columns.begin(), columns.begin() + 3}),
              "401000\tFournisseur; \"A\"\t1234,50\n\tdeux lignes\t\n\tTOTAUX\t1234,50\n");
}

// Each test gets a fresh temporary folder, scripted dialogs and a three-row grid whose DEBIT
// column is the one converted as an amount in the exports below.
class GridExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        grid.setColumns({{"N° CPTE", 60, 2}, {"DESIGNATION", 200, 0}, {"DEBIT", 85, 1, true}});
        grid.setRows({GridRow({"401000", "Fournisseurs", "1 000.00"}),
                      GridRow({"512000", "Banque", "-250.00"}), GridRow({"530000", "Caisse", "12.00"})});
    }
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    // With no print callback the PDF entry stays disabled. The base file name is the one that
    // "balance.csv", "balance.xlsx" and "balance.pdf" are suggested from.
    ExportSource source(std::function<void(Dialogs&)> print = {}) {
        ExportSource s;
        s.dialogs = &dialogs;
        s.fileName = "balance";
        // The total row is appended after the grid rows in every export: 1000.00 - 250.00 + 12.00
        // gives 762.00.
        s.totalRows = [] { return GridRows{GridRow({"TOTAUX", "", "762.00"})}; };
        s.print = std::move(print);
        return s;
    }
    // Maps each action's text to whether it is enabled, skipping separators. The menu is owned
    // here and deleted on return.
    std::map<std::string, bool> menuState() {
        std::unique_ptr<QMenu> menu(exportMenu(&grid));
        std::map<std::string, bool> state;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) state[a->text().toStdString()] = a->isEnabled();
        return state;
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    GridView grid;
};

TEST_F(GridExportTest, GridsWithoutSourceKeepTheirBehaviourAndTheMenuFollowsWhatTheGridHolds) {
    // Before enableExport the grid keeps Qt's default context menu and single selection.
    EXPECT_FALSE(hasExport(&grid));
    EXPECT_EQ(grid.contextMenuPolicy(), Qt::DefaultContextMenu);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);

    enableExport(&grid, source());
    EXPECT_TRUE(hasExport(&grid));
    EXPECT_EQ(grid.contextMenuPolicy(), Qt::CustomContextMenu);
    // No print given: no PDF; nothing selected: nothing to copy.
    EXPECT_EQ(
        menuState(),
        (std::map<std::string, bool>{
            {kExportCsvText, true}, {kExportXlsxText, true}, {kExportPdfText, false}, {kCopyText, false}}));
    // Calling enableExport again replaces the source. The new one has a print, so PDF turns on,
    // and selecting a row turns on the copy entry.
    enableExport(&grid, source([](Dialogs&) {}));
    grid.selectRow(1);
    EXPECT_EQ(
        menuState(),
        (std::map<std::string, bool>{
            {kExportCsvText, true}, {kExportXlsxText, true}, {kExportPdfText, true}, {kCopyText, true}}));
    // With no rows every entry is disabled, PDF included, even though a print is set.
    grid.clearRows();
    EXPECT_EQ(
        menuState(),
        (std::map<std::string, bool>{
            {kExportCsvText, false}, {kExportXlsxText, false}, {kExportPdfText, false}, {kCopyText, false}}));
    // Excel comes right after CSV.
    std::unique_ptr<QMenu> menu(exportMenu(&grid));
    // Guards the two indexed reads below.
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->objectName(), "exportCsv");
    EXPECT_EQ(menu->actions()[1]->objectName(), "exportXlsx");
}

TEST_F(GridExportTest, XlsxExportWritesGridAndTotalsAsNumbersUnderThePeriod) {
    ExportSource s = source();
    s.period = [] { return std::string("Du 01/01/2026 au 31/03/2026"); };
    enableExport(&grid, s);
    // The answer has no extension, so the export writes "sortie.xlsx".
    dialogs.answerSaveFile(path("sortie")); // the extension is added
    exportXlsx(&grid);
    EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Exporter en Excel", "balance.xlsx"}}));
    EXPECT_TRUE(dialogs.messages.empty());
    const auto members = testing_support::unzipFile(path("sortie.xlsx"));
    ASSERT_TRUE(members);
    // Layout traced from the checks: the period in row 1, an empty row 2, the header in row 3 and
    // the three grid rows in rows 4 to 6, which puts the totals in row 7.
    auto cells = testing_support::sheetCells(members->at("xl/worksheets/sheet1.xml"));
    auto formats = testing_support::styleFormats(members->at("xl/styles.xml"));
    // The grid is in no window: the title block is the period alone.
    EXPECT_EQ(cells["A1"].value, "Du 01/01/2026 au 31/03/2026");
    EXPECT_EQ(cells["A3"].value, "N° CPTE");
    EXPECT_EQ(cells["A4"], (testing_support::SheetCell{"inlineStr", 0, "401000"}));
    EXPECT_EQ(cells["C4"].value, "1000");
    EXPECT_EQ(cells["C5"].value, "-250");
    // An empty type makes C7 a number cell, not a text one, and it is shown with two decimals
    // through its style.
    EXPECT_EQ(cells["C7"].type, "");
    EXPECT_EQ(cells["C7"].value, "762");
    EXPECT_EQ(formats[cells["C7"].style], "#,##0.00");
    EXPECT_EQ(cells["A7"].value, "TOTAUX");
}

TEST_F(GridExportTest, CsvExportWritesGridAndTotalsToTheChosenFile) {
    enableExport(&grid, source());
    dialogs.answerSaveFile(path("sortie")); // the extension is added
    exportCsv(&grid);
    EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Exporter en CSV", "balance.csv"}}));
    EXPECT_EQ(readFile(path("sortie.csv")), kBom + "N° CPTE;DESIGNATION;DEBIT\r\n"
                                                   "401000;Fournisseurs;1000,00\r\n"
                                                   "512000;Banque;-250,00\r\n"
                                                   "530000;Caisse;12,00\r\n"
                                                   "TOTAUX;;762,00\r\n");
    EXPECT_TRUE(dialogs.messages.empty());
    // The export writes to a ".part" file first, and that file must be gone once the export has
    // finished.
    EXPECT_FALSE(std::filesystem::exists(path("sortie.csv.part")));
}

TEST_F(GridExportTest, CsvExportRefusalsLeaveNothingOnDisk) {
    enableExport(&grid, source());
    // A cancelled dialog is silent: no message and no file.
    dialogs.answerSaveFile(std::nullopt); // cancelled
    exportCsv(&grid);
    EXPECT_TRUE(dialogs.messages.empty());

    const std::string unwritable = path("absent/sortie.csv");
    dialogs.answerSaveFile(unwritable);
    exportCsv(&grid);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Impossible d'écrire le fichier " + unwritable +
                                                                 " : Fichier ou dossier introuvable ! "}}));

    // With no rows the export reports before asking for a file, and by the end nothing at all has
    // been written into the folder.
    dialogs.clear();
    grid.clearRows();
    exportCsv(&grid); // asks nothing
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Il n'y a rien à exporter ! "}}));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(GridExportTest, PdfExportRunsThePrintOnTheFileWithoutPrinterDialog) {
    std::string drawn;
    // The print draws on whatever choosePrinter returns. During a PDF export that canvas writes
    // into the chosen file without a printer dialog.
    enableExport(&grid, source([&](Dialogs& d) {
        auto canvas = d.choosePrinter();
        ASSERT_TRUE(canvas && canvas->begin("Print-Doc"));
        canvas->drawText(100, 100, "BALANCE GENERALE", {"arial", 80}, {2, 2, 2}, std::nullopt);
        canvas->end();
        drawn = "yes";
    }));
    // The name already ends in a PDF extension, even in capitals, so it is used unchanged.
    dialogs.answerSaveFile(path("bilan.PDF"));
    exportPdf(&grid);
    EXPECT_EQ(drawn, "yes");
    EXPECT_EQ(readFile(path("bilan.PDF")).substr(0, 5), "%PDF-");
    EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Exporter en PDF", "balance.pdf"}}));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(path("bilan.PDF.part")));
}

TEST_F(GridExportTest, PdfExportThatStopsOrFailsLeavesAnyEarlierFileAsItWas) {
    // This earlier file must survive both failures below.
    std::ofstream(path("earlier.pdf")) << "earlier";
    // A print that stops before its printer (it said why itself): no further box, nothing written.
    enableExport(&grid, source([](Dialogs& d) { d.message("Erreur", "Il n'y a rien à imprimer ! "); }));
    dialogs.answerSaveFile(path("earlier.pdf"));
    exportPdf(&grid);
    // Only the print's own message was shown. The export adds no box of its own when the print
    // stops before its printer.
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Il n'y a rien à imprimer ! "}));
    // A printer that cannot start on the file.
    const std::string unwritable = path("absent/x.pdf");
    enableExport(&grid, source([](Dialogs& d) {
        auto canvas = d.choosePrinter();
        // begin fails because the folder does not exist, and the export then reports it as a write
        // error.
        EXPECT_FALSE(canvas->begin("Print-Doc"));
    }));
    dialogs.clear();
    dialogs.answerSaveFile(unwritable);
    exportPdf(&grid);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Impossible d'écrire le fichier " + unwritable +
                                                                 " : Fichier ou dossier introuvable ! "}}));
    EXPECT_EQ(readFile(path("earlier.pdf")), "earlier");
    EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST_F(GridExportTest, CopyPutsTheSelectedRowsInGridOrderOnTheClipboard) {
    enableExport(&grid, source());
    // Seeds the clipboard so the check below can show that copying with no selection leaves it
    // alone.
    QApplication::clipboard()->setText("avant");
    copySelectedRows(&grid); // nothing selected: the clipboard keeps its text
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "avant");
    auto* selection = grid.selectionModel();
    // Row 2 is selected before row 0, yet the copied text lists row 0 first.
    selection->select(grid.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(grid.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    copySelectedRows(&grid);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "401000\tFournisseurs\t1000,00\n530000\tCaisse\t12,00\n");
}

TEST_F(GridExportTest, AFileNamedThroughALinkIsWrittenThroughAndTheLinkStays) {
    // As with --sortie /dev/stdout: the link (or device) is never replaced by the new file.
    if (testing_support::kNoSymlinks) GTEST_SKIP() << testing_support::kNoSymlinksReason;
    enableExport(&grid, source([](Dialogs& d) {
        auto canvas = d.choosePrinter();
        ASSERT_TRUE(canvas->begin("Print-Doc"));
        canvas->end();
    }));
    // For each format, a link points to a file with earlier content. Exporting through the link
    // must replace the target's content while the link itself stays a link.
    for (const std::string ext : {".csv", ".pdf"}) {
        SCOPED_TRACE(ext);
        std::ofstream(path("target" + ext)) << "earlier";
        std::filesystem::create_symlink(path("target" + ext), path("link" + ext));
        dialogs.answerSaveFile(path("link" + ext));
        // The conditional expression is used only to choose which export runs.
        ext == ".csv" ? exportCsv(&grid) : exportPdf(&grid);
        EXPECT_TRUE(std::filesystem::is_symlink(path("link" + ext)));
        // A CSV target starts with the BOM followed by the first header bytes, and a PDF target
        // with "%PDF-".
        EXPECT_EQ(readFile(path("target" + ext)).substr(0, 5), ext == ".csv" ? kBom + "N\xC2" : "%PDF-");
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// A disk that fills while the export is written: one « Erreur » box saying so, the earlier file as it
// was, no part file beside it.
TEST_F(GridExportTest, ExportsOnAFullDiskKeepTheEarlierFileAndSaySo) {
    enableExport(&grid, source([](Dialogs& d) {
        auto canvas = d.choosePrinter();
        ASSERT_TRUE(canvas && canvas->begin("Print-Doc"));
        canvas->drawText(100, 100, "BALANCE GENERALE", {"arial", 80}, {2, 2, 2}, std::nullopt);
        canvas->end();
    }));
    for (const std::string name : {"balance.csv", "balance.pdf", "balance.xlsx"}) {
        SCOPED_TRACE(name);
        std::ofstream(path(name)) << "earlier";
        dialogs.clear();
        dialogs.answerSaveFile(path(name));
        // The simulated full disk is turned off again right after the export, before the checks
        // read files and before the next format runs.
        files::simulateFullDisk(100);
        name.ends_with(".csv")   ? exportCsv(&grid)
        : name.ends_with(".pdf") ? exportPdf(&grid)
                                 : exportXlsx(&grid);
        files::simulateFullDisk(std::nullopt);
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Impossible d'écrire le fichier " +
                                                                     path(name) + " : Disque plein ! "}}));
        EXPECT_EQ(readFile(path(name)), "earlier");
    }
    // Only the three earlier files remain, with no hidden or part files left by the failed writes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
