/*
 * Wires a report grid to its export menu and writes its rows out as a CSV file, an Excel workbook,
 * a PDF or clipboard text. enableExport attaches a hidden child object holding the ExportSource,
 * and every other entry point finds it again by object name, so the source lives and dies with the
 * grid. Each file export asks for a path through chooseFile, then streams the rows through
 * writeGridRows: the model's source when it has one, else the shown rows, then the totals. Once
 * the file is written, it asks whether the rows read were whole, and reports changed rows ahead of
 * any write failure.
 */
#include "ui/grid_export.h"

#include "ui/grid_csv.h"
#include "ui/module_window.h"
#include "ui/pdf_file.h"

#include "store/company.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace ui {

namespace {

// Holds the source on the grid it serves, so the grid class itself stays as it is.
class GridExporter : public QObject {
  public:
    // Parenting to the grid makes Qt delete the exporter with it; the fixed object name is what
    // exporterOf looks for.
    GridExporter(GridView* grid, ExportSource source) : QObject(grid), source(std::move(source)) {
        setObjectName("gridExport");
    }
    ExportSource source;
};

// Only direct children of the grid are searched; a null grid gives null.
GridExporter* exporterOf(const GridView* grid) {
    return grid ? grid->findChild<GridExporter*>("gridExport", Qt::FindDirectChildrenOnly) : nullptr;
}

// Appends the extension unless the path already ends with it, letter case ignored: « Bilan.CSV »
// stays as it is for ".csv", « Bilan » becomes « Bilan.csv ».
std::string withExtension(std::string path, const std::string& extension) {
    if (path.size() < extension.size() ||
        !std::equal(extension.rbegin(), extension.rend(), path.rbegin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        path += extension;
    return path;
}

// The file to write, after the check that there is something to write; nullopt when the user stops.
std::optional<std::string> chooseFile(GridView* grid, const std::string& title, const std::string& filter,
                                      const std::string& extension) {
    GridExporter* exporter = exporterOf(grid);
    // Without an exporter or its dialogs there is no way to ask or warn, so the export does
    // nothing.
    if (!exporter || !exporter->source.dialogs) return std::nullopt;
    Dialogs& dialogs = *exporter->source.dialogs;
    if (grid->shownRows().size() == 0) {
        dialogs.message("Erreur", kNothingToExport);
        return std::nullopt;
    }
    auto path = dialogs.chooseSaveFile(title, exporter->source.fileName + extension, filter);
    // A cancelled dialog and an empty answer both stop the export.
    if (!path || path->empty()) return std::nullopt;
    return withExtension(*path, extension);
}

} // namespace

void enableExport(GridView* grid, ExportSource source) {
    // Deleting the previous exporter first leaves one exporter child, so exporterOf finds the new
    // source.
    if (GridExporter* old = exporterOf(grid)) delete old;
    new GridExporter(grid, std::move(source));
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid](const QPoint& at) {
        // The menu is built afresh on each right click, so its enabled states follow the current
        // rows and selection; the unique_ptr deletes it once exec returns.
        std::unique_ptr<QMenu> menu(exportMenu(grid));
        menu->exec(grid->viewport()->mapToGlobal(at));
    });
    auto* copy = new QAction(grid);
    copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut makes Ctrl+C act only while this grid has focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QAction::triggered, grid, [grid] { copySelectedRows(grid); });
    grid->addAction(copy);
}

bool hasExport(const GridView* grid) {
    return exporterOf(grid) != nullptr;
}

QMenu* exportMenu(GridView* grid) {
    auto* menu = new QMenu(grid);
    menu->setObjectName("exportMenu");
    // CSV and Excel need shown rows; PDF also needs a print function; Copier needs a selection.
    const bool filled = grid->shownRows().size() > 0;
    QAction* csv = menu->addAction(QString::fromUtf8(kExportCsvText), grid, [grid] { exportCsv(grid); });
    csv->setObjectName("exportCsv");
    csv->setEnabled(filled);
    QAction* xlsx = menu->addAction(QString::fromUtf8(kExportXlsxText), grid, [grid] { exportXlsx(grid); });
    xlsx->setObjectName("exportXlsx");
    xlsx->setEnabled(filled);
    QAction* pdf = menu->addAction(QString::fromUtf8(kExportPdfText), grid, [grid] { exportPdf(grid); });
    pdf->setObjectName("exportPdf");
    const GridExporter* exporter = exporterOf(grid);
    pdf->setEnabled(filled && exporter && exporter->source.print);
    menu->addSeparator();
    QAction* copy = menu->addAction(QString::fromUtf8(kCopyText), grid, [grid] { copySelectedRows(grid); });
    copy->setObjectName("copyRows");
    copy->setEnabled(grid->selectionModel() && grid->selectionModel()->hasSelection());
    return menu;
}

std::vector<CsvColumn> csvColumns(const std::vector<GridColumn>& columns) {
    std::vector<CsvColumn> out;
    // A column counts as dates by its file title alone, through isDateTitle; the amount flag comes
    // from the grid column itself.
    for (const GridColumn& column : columns)
        out.push_back(
            {fileTitle(column).toStdString(), column.amount, isDateTitle(fileTitle(column).toStdString())});
    return out;
}

namespace {

// Row by row: the grid's rows, then the total rows of its source. False when the rows read were not whole.
template <class Writer> bool writeGridRows(const GridView* grid, Writer& writer) {
    // The model's source, when it has one, is read instead of the shown rows; either way the rows
    // reach the writer one at a time.
    const std::shared_ptr<const RowSource> source = grid->gridModel()->source();
    const RowSource& rows = source ? *source : grid->shownRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        writer.row(rows.row(i));
    if (const GridExporter* exporter = exporterOf(grid); exporter && exporter->source.totalRows)
        for (const GridRow& row : exporter->source.totalRows())
            writer.row(row);
    // whole() is asked after every read, so a change or failed read anywhere in the loop makes the
    // result false.
    return rows.whole();
}

// Row by row: a year's grid is never copied whole into one text. False when the rows read were not whole.
bool writeGridCsv(const GridView* grid, std::ostream& out) {
    CsvWriter csv(out, csvColumns(grid->gridModel()->columns()));
    const bool whole = writeGridRows(grid, csv);
    // finish() writes the BOM and the titles when no row came, so an empty grid still gives its
    // header line.
    csv.finish();
    return whole;
}

} // namespace

std::string gridCsv(const GridView* grid) {
    std::ostringstream out;
    // The whole flag is dropped here: the text is returned even when the rows changed while being
    // read.
    writeGridCsv(grid, out);
    return out.str();
}

void exportCsv(GridView* grid) {
    auto path = chooseFile(grid, "Exporter en CSV", "Fichiers CSV (*.csv)", ".csv");
    if (!path) return;
    bool whole = true;
    std::string failure;
    // The callback hands writeFileWith whether the rows were whole; when the result is not
    // Written, the rows-changed message comes before the failure text, which comes before the
    // generic text for the path.
    const WriteResult written = writeFileWith(
        *path,
        [grid, &whole](std::ostream& out) {
            whole = writeGridCsv(grid, out);
            return whole;
        },
        &failure);
    if (written != WriteResult::Written)
        exporterOf(grid)->source.dialogs->message("Erreur", !whole            ? kRowsChangedText
                                                            : failure.empty() ? writeFailureText(*path)
                                                                              : failure);
}

SheetHeading sheetHeading(const GridView* grid) {
    SheetHeading heading;
    const ModuleWindow* window = nullptr;
    // Climbs the parent widgets to the first ModuleWindow; a grid outside one gets only the
    // period, if any.
    for (const QWidget* w = grid; w && !window; w = w->parentWidget())
        window = qobject_cast<const ModuleWindow*>(w);
    if (window) {
        if (const QTabWidget* tabs = window->tabs())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(grid))
                    heading.title = tabs->tabText(i).remove('&').trimmed().toStdString();
        heading.company = store::loadCompanyIdentity(window->context().db).name;
    }
    if (const GridExporter* exporter = exporterOf(grid); exporter && exporter->source.period)
        heading.period = exporter->source.period();
    return heading;
}

void exportXlsx(GridView* grid) {
    auto path = chooseFile(grid, "Exporter en Excel", "Fichiers Excel (*.xlsx)", ".xlsx");
    if (!path) return;
    const GridExporter* exporter = exporterOf(grid);
    bool whole = true;
    std::string failure;
    const WriteResult written = writeFileNamed(
        *path,
        [&](const std::string& part) {
            // The writer is built inside the callback, on the path that writeFileNamed passes as
            // `part`, with the same columns as the CSV.
            XlsxWriter xlsx(part, csvColumns(grid->gridModel()->columns()), sheetHeading(grid),
                            exporter->source.fileName);
            whole = writeGridRows(grid, xlsx);
            // Rows that were not whole stop the workbook before finish(), so none is completed
            // from a mix of states.
            if (!whole) return NamedWrite{false, {}, {}};
            const std::error_code error = xlsx.finish();
            return NamedWrite{true, error, xlsx.refusal()};
        },
        &failure);
    if (written != WriteResult::Written)
        exporter->source.dialogs->message("Erreur", !whole            ? kRowsChangedText
                                                    : failure.empty() ? writeFailureText(*path)
                                                                      : failure);
}

void exportPdf(GridView* grid) {
    GridExporter* exporter = exporterOf(grid);
    if (!exporter || !exporter->source.print) return;
    auto path = chooseFile(grid, "Exporter en PDF", "Fichiers PDF (*.pdf)", ".pdf");
    if (!path) return;
    Dialogs& dialogs = *exporter->source.dialogs;
    const std::shared_ptr<const RowSource> source = grid->gridModel()->source();
    const RowSource& rows = source ? *source : grid->shownRows();
    std::string failure;
    // Whether the rows were whole is asked through a callback, after the print has read them; only
    // a Failed result is reported.
    if (printToPdf(
            dialogs, *path, exporter->source.print, [&rows] { return rows.whole(); }, &failure) ==
        WriteResult::Failed)
        dialogs.message("Erreur", !rows.whole()     ? kRowsChangedText
                                  : failure.empty() ? writeFailureText(*path)
                                                    : failure);
}

void copySelectedRows(GridView* grid) {
    if (!grid->selectionModel()) return;
    QModelIndexList selected = grid->selectionModel()->selectedRows();
    // Sorting by row puts the clipboard lines in the grid's order, whatever order the rows were
    // clicked in.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const RowSource& shown = grid->shownRows();
    GridRows rows;
    for (const QModelIndex& index : selected)
        if (index.row() < int(shown.size())) rows.push_back(shown.row(std::size_t(index.row())));
    // With nothing to copy, the clipboard keeps its content.
    if (rows.empty()) return;
    QApplication::clipboard()->setText(
        QString::fromStdString(rowsToTabText(rows, csvColumns(grid->gridModel()->columns()))));
}

} // namespace ui
