// The liasse's window: a tab per table with its title, grid and buttons clear of one another; « Afficher »
// fills every tab; a typed figure is saved by « Enregistrer » and shown again, the others stay read-only.
#include "declarations/liasse_window.h"

#include "exporter/export_command.h"
#include "liasse_year.h"
#include "support/fixed_clock.h"
#include "support/layout_check.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "support/xlsx_reader.h"
#include "ui/grid.h"
#include "ui/grid_export.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace declarations;

namespace {

// Fixture that opens exercise 2025 of dossier "1" and writes the hand-worked year into it, so
// every test starts from the same books.
class LiasseWindowTest : public ::testing::Test {
  protected:
    // The exercise is opened first because writeLiasseYear writes into the tables and entries of
    // whatever exercise the database has open; the fonts are loaded before any window is built.
    void SetUp() override {
        context.session = folder.openExercise(db, "1", "2025");
        context.fonts.load();
        writeLiasseYear(db);
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    // Declared after db and dialogs because members are built in declaration order, so both exist
    // when the context takes them; its session is filled in SetUp.
    ui::AppContext context{db, dialogs, {}, {}, {}};
};

} // namespace

TEST_F(LiasseWindowTest, EveryTableHasItsTabAndTypedFiguresAreSaved) {
    LiasseWindow window(context);
    EXPECT_EQ(window.windowTitle(), "Liasse fiscale...");
    const auto& tabs = liasseTabs();
    // One tab per liasse table, plus a last tab labelled " FERMER ".
    ASSERT_EQ(window.tabs()->count(), int(tabs.size()) + 1);
    EXPECT_EQ(window.tabs()->tabText(int(tabs.size())), " FERMER ");
    for (int t = 0; t < int(tabs.size()); ++t) {
        SCOPED_TRACE(tabs[std::size_t(t)].caption);
        EXPECT_EQ(window.tabs()->tabText(t).toStdString(), tabs[std::size_t(t)].caption);
        // Each title label is found by its object name, "title" followed by the tab's index.
        auto* title = window.findChild<QLabel*>(QString("title%1").arg(t));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text().toStdString(), tabs[std::size_t(t)].title);
        // The title's text, word-wrapped to the label's width, must fit in the label's height, so
        // no line of a long title is cut off.
        EXPECT_LE(title->fontMetrics().boundingRect(title->rect(), Qt::TextWordWrap, title->text()).height(),
                  title->height());
        // layoutFaults must report nothing for the tab's page: title, grid and buttons do not
        // overlap.
        EXPECT_EQ(testing_support::layoutFaults(window.tabs()->widget(t)), std::vector<std::string>{});
        EXPECT_EQ(window.grid(t)->model()->columnCount(), int(tabs[std::size_t(t)].columns.size()));
    }

    // The grids are empty until display computes the liasse; after it, every grid has at least one
    // row.
    window.display();
    ASSERT_TRUE(window.liasse());
    for (int t = 0; t < int(tabs.size()); ++t)
        EXPECT_GT(window.grid(t)->model()->rowCount(), 0) << tabs[std::size_t(t)].caption;
    // Tableau 9 takes its typed lines only.
    const int nine = tabIndex(LiasseKey::FiscalResult);
    ui::GridView* grid = window.grid(nine);
    // Stays -1 when no row has that caption, which the ASSERT_GE below catches; when several rows
    // match, the last one is kept.
    int other = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString().trimmed() == "Autres réintégrations") other = r;
    ASSERT_GE(other, 0);
    // Only the typed cell is editable: column 1 of row 0 and the caption column of the same row
    // stay read-only.
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(other, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(other, 0)) & Qt::ItemIsEditable);
    // "2 500" is typed unformatted; after the save the grid shows "2 500.00", so the saved value
    // was read back and formatted again.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(other, 1), "2 500"));
    ASSERT_TRUE(window.save(nine));
    EXPECT_EQ(window.grid(nine)->model()->index(other, 1).data().toString(), "2 500.00");
    EXPECT_EQ(window.findChild<QPushButton*>("filed3")->text(), "Liasse déposée");
    EXPECT_TRUE(dialogs.messages.empty());
}

// Table 12 in Excel from the window's menu and from the exporter: the same cells under the title block,
// the amounts numbers, the account and the NIF texts (its leading zeros kept), the red lines texts.
TEST_F(LiasseWindowTest, ATableInExcelHasItsAmountsAsNumbers) {
    // The clock is fixed after the year's end for both exports.
    const testing_support::TodayIs afterTheYear{{2026, 3, 2}};
    const std::filesystem::path exports = folder.path() / "exports";
    std::filesystem::create_directories(exports);
    LiasseWindow window(context);
    window.display();
    const int fees = tabIndex(LiasseKey::Fees);
    // The scripted save dialog answers a path without an extension; the file read back below is
    // fenetre.xlsx.
    dialogs.answerSaveFile((exports / "fenetre").string());
    ui::exportXlsx(window.grid(fees));
    EXPECT_TRUE(dialogs.messages.empty());
    std::istringstream in("407193\n");
    std::ostringstream out, err;
    // The same table is exported a second time, through the command-line exporter, to a separate
    // file.
    ASSERT_EQ(exporter::runExport({"--dossier", "1", "--exercice", "2025", "--rapport", "liasse-tableau-12",
                                   "--format", "xlsx", "--sortie", (exports / "export.xlsx").string()},
                                  folder.path(), {in, out, err, false}),
              exporter::kExitOk)
        << err.str();

    const auto fromWindow = testing_support::unzipFile((exports / "fenetre.xlsx").string());
    const auto fromExporter = testing_support::unzipFile((exports / "export.xlsx").string());
    ASSERT_TRUE(fromWindow && fromExporter);
    // Cells are keyed by their reference, such as "E5".
    auto cells = testing_support::sheetCells(fromWindow->at("xl/worksheets/sheet1.xml"));
    const auto formats = testing_support::styleFormats(fromWindow->at("xl/styles.xml"));
    EXPECT_EQ(cells["A1"].value, liasseTab(LiasseKey::Fees).caption);
    EXPECT_EQ(cells["A2"].value, "Du 01/01/2025 au 31/12/2025");
    EXPECT_EQ(cells["E4"].value, "Montant");
    using testing_support::SheetCell;
    // Text cells are inline strings with style 0, so the account and the NIF keep their leading
    // zeros.
    EXPECT_EQ(cells["A5"], (SheetCell{"inlineStr", 0, "SARL CABINET EL AMEL"}));
    EXPECT_EQ(cells["B5"], (SheetCell{"inlineStr", 0, "401001"}));
    EXPECT_EQ(cells["C5"], (SheetCell{"inlineStr", 0, "000216001234567"}));
    // An empty type marks a numeric cell: "110 000.00" in the grid is stored as 110000 and shown
    // through the "#,##0.00" format.
    EXPECT_EQ(cells["E5"].type, "");
    EXPECT_EQ(cells["E5"].value, "110000");
    EXPECT_EQ(formats.at(cells["E5"].style), "#,##0.00");
    EXPECT_EQ(cells["E6"].value, "70000");
    EXPECT_EQ(cells["E7"].type, "");
    EXPECT_EQ(cells["E7"].value, "180000"); // the total
    EXPECT_EQ(cells["A8"], (SheetCell{"inlineStr", 0,
                                      "Charges sans fournisseur crédité sur leur folio, non reprises : "
                                      "5 000.00 (folios 5)"}));
    EXPECT_EQ(cells["A9"], (SheetCell{"inlineStr", 0, "NIF manquant : FOURNISSEUR SANS NIF (401002)"}));

    const auto exported = testing_support::sheetCells(fromExporter->at("xl/worksheets/sheet1.xml"));
    std::size_t compared = 0;
    for (const auto& [at, cell] : exported) {
        // The row number is read from the first digit of the reference onward, so "E12" gives 12;
        // rows 1 to 3 hold each file's own title block and are skipped.
        if (std::stoi(at.substr(at.find_first_of("0123456789"))) < 4) continue; // the title blocks differ
        EXPECT_EQ(cells[at], cell) << at;
        ++compared;
    }
    // Requiring at least 15 compared cells keeps the loop from passing on an export with no data
    // rows.
    EXPECT_GE(compared, 15u);
}
