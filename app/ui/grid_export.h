#pragma once
// The context menu of a report grid: "Exporter en CSV…", "Exporter en Excel…", "Exporter en PDF…" and
// "Copier". A window
// turns it on by giving the grid an export source; grids without one keep their usual behaviour.
#include "ui/dialogs.h"
#include "ui/grid.h"
#include "ui/grid_csv.h"
#include "ui/grid_xlsx.h"

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace ui {

struct ExportSource {
    Dialogs* dialogs = nullptr;
    std::string fileName; // proposed name, without extension
    // Rows written after the grid's own: the totals a tab shows in labels under the grid.
    std::function<GridRows()> totalRows;
    // Draws the tab's pages (its own "Imprimer", or a page in the same style) with these boxes,
    // whose printer is the PDF file; no PDF export without it.
    std::function<void(Dialogs&)> print;
    // The period a workbook's title block names (« Du 01/01/2026 au 31/12/2026 »); none when not given.
    std::function<std::string()> period = {};
};

inline constexpr const char* kExportCsvText = "Exporter en CSV…";
inline constexpr const char* kExportPdfText = "Exporter en PDF…";
inline constexpr const char* kExportXlsxText = "Exporter en Excel…";
inline constexpr const char* kCopyText = "Copier";
inline constexpr const char* kNothingToExport = "Il n'y a rien à exporter ! ";
inline constexpr const char* kRowsChangedText =
    "Les écritures ont changé ou n'ont pas pu être lues pendant l'export : le fichier n'a pas été écrit. "
    "Affichez de nouveau puis recommencez.";

// Turns the menu on (and several-row selection, and Ctrl+C) for `grid`.
void enableExport(GridView* grid, ExportSource source);
bool hasExport(const GridView* grid);

// The menu as the right click shows it, actions enabled by what the grid holds; owned by the caller.
QMenu* exportMenu(GridView* grid);

// The columns as the CSV takes them: titles, and which hold amounts.
std::vector<CsvColumn> csvColumns(const std::vector<GridColumn>& columns);
// The CSV of the grid: its titles, its rows, then the total rows of its source.
std::string gridCsv(const GridView* grid);

// The title block of the grid's workbook: its tab's caption, the company of its window, the period of
// its source.
SheetHeading sheetHeading(const GridView* grid);

// The menu's actions: each asks for the file, then writes it, or says why not.
void exportCsv(GridView* grid);
void exportXlsx(GridView* grid);
void exportPdf(GridView* grid);
// The selected rows, tab-separated, to the clipboard.
void copySelectedRows(GridView* grid);

} // namespace ui
