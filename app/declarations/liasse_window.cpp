/*
 * Builds one tab per liasse table, each with a title, a grid, a state line and buttons, and fills
 * them all from one optional Liasse that is computed, saved, filed or re-read after the IBS entry.
 * The member vectors are indexed by tab and sized to the table list, so tab t of the tab widget,
 * grids_[t], liasse_->tables[t] and liasseTabs()[t] all describe one table. Only four tables have
 * typed cells. Edits there set typedSinceShown_, and mayLeaveTab checks that flag before anything
 * replaces the grids: display, filing, booking the IBS and closing the window. Printing reads the
 * grid rows for a single table and liasse_ for the whole liasse.
 */
#include "declarations/liasse_window.h"

#include "declarations/liasse_print.h"
#include "print/letterhead.h"
#include "ui/grid.h"
#include "ui/grid_export.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

namespace declarations {

namespace {

const ui::Rgb kBackground{122, 170, 160};

// Object names join a kind and the tab index: nameOf("print", 2) gives "print2". Each tab's
// widgets can then be found by name.
QByteArray nameOf(const char* kind, int tab) {
    return QByteArray(kind) + QByteArray::number(tab);
}

// Shown only on the tabs that take typed cells, above their buttons.
const char* const kProposalNote =
    "En vert : proposé d'après les comptes. Ce qui est saisi le remplace ; effacé, la proposition revient.";

} // namespace

// The per-tab vectors are sized before buildTab runs, because buildTab stores into them by index.
// The closing tab is added after the table tabs, so the tab widget's indexes 0 to n - 1 stay equal
// to the table indexes that mayLeaveAll and display use.
LiasseWindow::LiasseWindow(ui::AppContext& context, QWidget* parent)
    : ui::ModuleWindow(context, "Liasse fiscale...", kBackground, parent) {
    createTabs({10, 10, desktopWidth() - 100, desktopHeight() - 100});
    const std::size_t n = liasseTabs().size();
    grids_.resize(n);
    progress_.resize(n);
    states_.resize(n);
    saves_.resize(n);
    files_.resize(n);
    typedSinceShown_.assign(n, false);
    for (int t = 0; t < int(n); ++t)
        buildTab(t);
    addClosingTab(" FERMER ");
    addHeader({ui::toQColor(kBackground), QColor(108, 108, 108), QColor(50, 50, 50)}, context.fonts[16]);
}

// Builds tab t's page and stores its grid, state label, progress bar, filing button and (on typed
// tables) save button into the vectors at index t.
void LiasseWindow::buildTab(int t) {
    const LiasseTab& tab = liasseTabs()[std::size_t(t)];
    QWidget* page = addPage(ui::qs(tab.caption), nameOf("tab", t).constData());
    QLabel* title = ui::makeLabel(page, ui::qs(tab.title), {20, 16, tabs()->width() - 60, 40},
                                  &context().fonts[21], nameOf("title", t).constData());
    // The longest titles go on two lines, in a smaller size where the tab is narrow.
    title->setWordWrap(true);
    // Lowers the point size one step at a time until the wrapped title fits the label's 40-pixel
    // height, stopping at 8 points even if the title still overflows.
    QFont font = title->font();
    const auto height = [&] {
        return QFontMetrics(font).boundingRect(title->rect(), Qt::TextWordWrap, title->text()).height();
    };
    while (font.pointSize() > 8 && height() > title->height()) {
        font.setPointSize(font.pointSize() - 1);
        title->setFont(font);
    }

    auto* grid = new ui::GridView(page);
    grid->setObjectName(nameOf("grid", t));
    grid->setGeometry(10, 90, 750, 420);
    grid->setFont(context().fonts[8]);
    // Rows are one text line plus 6 pixels tall by default; resizeRowsToContents in show lets
    // wrapped captions grow.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setWordWrap(true);
    grid->setTextElideMode(Qt::ElideNone);
    std::vector<ui::GridColumn> columns;
    for (const statements::ColumnTitle& c : tab.columns)
        columns.push_back({ui::qs(c.title), c.width, 0});
    // Indexes outside the column list are skipped instead of indexing past the vector.
    for (int c : tab.amountColumns)
        if (c >= 0 && c < int(columns.size())) columns[std::size_t(c)].amount = true;
    grid->setColumns(std::move(columns));
    // The grid is at least 750 wide and otherwise as wide as its columns, capped at the tab width
    // less 24. A full width of 900 in a 1200-wide tab gives 900, and a full width of 600 gives
    // 750.
    const int gridWidth = std::max(750, std::min(grid->fullWidth(), tabs()->width() - 24));
    grid->resize(gridWidth, grid->height());
    grids_[std::size_t(t)] = grid;
    const std::string& year = context().session.exercise;
    // The export is named from the table and the session's exercise, covers 1 January to 31
    // December of that exercise, and prints through printWith with the exporter's dialogs.
    ui::enableExport(grid, {&context().dialogs,
                            liasseExportName(tab.key) + "-" + year,
                            {},
                            [this, t](ui::Dialogs& dialogs) { printWith(t, dialogs); },
                            [year] { return ui::sheetPeriod("01/01/" + year, "31/12/" + year); }});

    // The right-hand buttons and the state label are placed from the grid's right edge, so they
    // follow its width.
    const int right = gridWidth + 10;
    // What the liasse is (filed, its red lines) under the title; tableau 9's entry beside it.
    const bool fiscal = tab.key == LiasseKey::FiscalResult;
    // On table 9 the label is 190 pixels narrower, leaving room for the IBS button placed 170
    // pixels from the right edge.
    states_[std::size_t(t)] = ui::makeLabel(page, "", {20, 60, right - 20 - (fiscal ? 190 : 0), 20}, nullptr,
                                            nameOf("state", t).constData());
    ui::setTextColour(states_[std::size_t(t)], kDifferenceInk);
    if (fiscal) {
        ibs_ = ui::makeButton(page, "Écriture de l'IBS", "bookIbs", {right - 170, 55, 170, 30});
        writeActions({ibs_});
        connect(ibs_, &QPushButton::clicked, this, [this] { bookIbs(); });
    }
    QPushButton* show =
        ui::makeButton(page, "Afficher", nameOf("display", t).constData(), {right - 110, 530, 110, 30});
    QPushButton* print = ui::makeButton(page, "Imprimer", nameOf("print", t).constData(), {10, 530, 110, 30});
    QPushButton* all =
        ui::makeButton(page, "Imprimer la liasse", nameOf("printAll", t).constData(), {130, 530, 150, 30});
    QPushButton* filed =
        ui::makeButton(page, "Liasse déposée", nameOf("filed", t).constData(), {290, 530, 130, 30});
    files_[std::size_t(t)] = filed;
    int left = right - 110;
    // Only these four tables get a save button, the proposal note and edit tracking. On the other
    // tabs saves_[t] stays null, which show checks before using it.
    const bool typedTab = tab.key == LiasseKey::Depreciation || tab.key == LiasseKey::Disposals ||
                          tab.key == LiasseKey::FiscalResult || tab.key == LiasseKey::ProfessionalTax;
    if (typedTab) {
        left -= 120;
        QPushButton* save =
            ui::makeButton(page, "Enregistrer", nameOf("save", t).constData(), {left, 530, 110, 30});
        saves_[std::size_t(t)] = save;
        writeActions({save}, ui::YearChange::Folder);
        connect(save, &QPushButton::clicked, this, [this, t] { this->save(t); });
        ui::makeLabel(page, kProposalNote, {10, 512, gridWidth, 16}, nullptr, nameOf("note", t).constData());
        // Any edit marks the tab. mayLeaveTab then compares its typed cells with the shown table
        // before asking to save.
        connect(grid->gridModel(), &ui::GridModel::cellEdited, this,
                [this, t](int, int) { typedSinceShown_[std::size_t(t)] = true; });
    }
    // The bar fills the gap between the filing button and the leftmost right-hand button, and is
    // never narrower than 40 pixels.
    progress_[std::size_t(t)] =
        ui::makeProgressBar(page, nameOf("progress", t).constData(), {430, 535, std::max(40, left - 440), 16},
                            statements::kProgressRange);
    writeActions({filed}, ui::YearChange::Folder);
    // Displaying, printing the liasse and filing act on the whole liasse, so unlike print these
    // slots do not capture t.
    connect(show, &QPushButton::clicked, this, [this] { display(); });
    connect(print, &QPushButton::clicked, this, [this, t] { this->print(t); });
    connect(all, &QPushButton::clicked, this, [this] { printAll(); });
    connect(filed, &QPushButton::clicked, this, [this] { markFiled(); });
}

// An empty liasse clears every grid and state line. Otherwise each tab gets its table's rows,
// right-aligned amount columns and editable typed cells. No cell is editable while liasseLocked
// returns a value. Once the liasse is filed, the filing and save buttons are disabled with the
// filed text as tooltip.
void LiasseWindow::show(std::optional<Liasse> liasse) {
    liasse_ = std::move(liasse);
    const bool locked = liasseLocked(context().db).has_value();
    for (std::size_t t = 0; t < grids_.size(); ++t) {
        ui::GridView* grid = grids_[t];
        // Showing a new liasse drops any earlier edit marks, since the grids are about to be
        // overwritten.
        typedSinceShown_[t] = false;
        if (!liasse_) {
            grid->setEditableCells({});
            grid->clearRows();
            states_[t]->clear();
            continue;
        }
        const LiasseTable& table = liasse_->tables[t];
        grid->setRows(table.rows);
        for (int c : liasseTabs()[t].amountColumns)
            ui::setColumnAlignment(grid, c, 1);
        grid->resizeRowsToContents();
        // The typed cell list is copied into the predicate, so the grid keeps no reference into
        // liasse_, which later calls replace.
        const std::vector<TypedCell> typed = locked ? std::vector<TypedCell>{} : table.typed;
        grid->setEditableCells(
            typed.empty() ? std::function<bool(int, int)>() : [typed](int row, int column) {
                return std::any_of(typed.begin(), typed.end(),
                                   [&](const TypedCell& c) { return c.row == row && c.column == column; });
            });
        // A filed liasse with two differences reads "LIASSE DÉPOSÉE LE … – 2 écarts en rouge sous
        // le tableau", and with one it reads "1 écart". With neither, the label is empty.
        std::string state = liasse_->filedOn ? "LIASSE DÉPOSÉE LE " + *liasse_->filedOn : "";
        if (!table.differences.empty())
            state += (state.empty() ? "" : " – ") + std::to_string(table.differences.size()) +
                     (table.differences.size() > 1 ? " écarts en rouge sous le tableau"
                                                   : " écart en rouge sous le tableau");
        states_[t]->setText(ui::qs(state));
        if (files_[t] && liasse_->filedOn) {
            files_[t]->setEnabled(false);
            files_[t]->setToolTip(ui::qs(liasseFiledText(liasse_->year)));
        }
        if (saves_[t] && liasse_->filedOn) {
            saves_[t]->setEnabled(false);
            saves_[t]->setToolTip(ui::qs(liasseFiledText(liasse_->year)));
        }
    }
    // The IBS button is enabled only when the liasse proposes an entry. Otherwise its tooltip
    // gives the refusal, or says the IBS is already booked when there is no refusal text.
    if (ibs_ && liasse_ && !booksRefused()) {
        ibs_->setEnabled(liasse_->ibsEntry.has_value());
        ibs_->setToolTip(
            ui::qs(liasse_->ibsEntry ? std::string()
                   : liasse_->ibsEntryRefusal.empty()
                       ? "L'IBS de l'exercice " + std::to_string(liasse_->year) + " est comptabilisé."
                       : liasse_->ibsEntryRefusal));
    }
}

// Unsaved typing is settled first, because recomputing replaces every grid. The current tab's bar
// follows the computation and is repainted at each step so it moves during the call, then is set
// to full at the end.
void LiasseWindow::display() {
    if (!mayLeaveAll()) return;
    const int t = tabs()->currentIndex();
    QProgressBar* bar = t >= 0 && t < int(progress_.size()) ? progress_[std::size_t(t)] : nullptr;
    show(computeLiasse(context().db, [bar](int done, int) {
        if (!bar) return;
        bar->setValue(done);
        bar->repaint();
    }));
    if (bar) bar->setValue(statements::kProgressRange);
}

// commitTyping pushes the cell being edited into rows() before they are read. On success show
// replaces liasse_ and clears the edit marks. It returns false when there is nothing to save or
// the save fails, which keeps mayLeaveTab from letting the user leave.
bool LiasseWindow::save(int t) {
    ui::GridView* grid = grids_[std::size_t(t)];
    grid->commitTyping();
    if (!liasse_) {
        context().dialogs.message("Erreur", "Il n'y a rien à enregistrer ! ");
        return false;
    }
    auto saved = saveLiasseTable(context().db, context().dialogs, *liasse_, liasseTabs()[std::size_t(t)].key,
                                 grid->rows());
    if (!saved) return false;
    show(std::move(saved));
    return true;
}

void LiasseWindow::markFiled() {
    if (!mayLeaveAll()) return;
    if (auto filed = markLiasseFiled(context().db, context().dialogs)) show(std::move(filed));
}

void LiasseWindow::bookIbs() {
    if (!mayLeaveAll()) return;
    // The liasse is recomputed after booking, since the entry changes the accounts its tables
    // read.
    if (recordIbsEntry(context().db, context().dialogs)) show(computeLiasse(context().db));
}

// Returns true without asking when there is no liasse, when nothing was typed since show, or when
// the typed cells still equal the table's values. Answering No restores the table's rows, and
// Cancel keeps the user on the tab.
bool LiasseWindow::mayLeaveTab(int t) {
    if (t < 0 || t >= int(grids_.size()) || !liasse_) return true;
    ui::GridView* grid = grids_[std::size_t(t)];
    grid->commitTyping();
    if (!typedSinceShown_[std::size_t(t)]) return true;
    const LiasseTable& table = liasse_->tables[std::size_t(t)];
    if (!typedCellsChanged(table, grid->rows())) return true;
    switch (context().dialogs.askYesNoCancel(liasseTabs()[std::size_t(t)].caption,
                                             "Enregistrer les modifications ?", ui::Answer::Yes)) {
    case ui::Answer::Yes:
        return save(t);
    case ui::Answer::No:
        grid->setRows(table.rows);
        typedSinceShown_[std::size_t(t)] = false;
        return true;
    case ui::Answer::Cancel:
        break;
    }
    return false;
}

// The first tab that refuses becomes current, so the user sees the table being asked about.
bool LiasseWindow::mayLeaveAll() {
    for (int t = 0; t < int(grids_.size()); ++t)
        if (!mayLeaveTab(t)) {
            tabs()->setCurrentIndex(t);
            return false;
        }
    return true;
}

void LiasseWindow::closeEvent(QCloseEvent* event) {
    if (!mayLeaveAll()) {
        event->ignore();
        return;
    }
    ui::ModuleWindow::closeEvent(event);
}

// Rejecting goes through the same unsaved-typing check as closing.
void LiasseWindow::reject() {
    if (mayLeaveAll()) ui::ModuleWindow::reject();
}

// The print dialogs name the document after the tab caption and the exercise.
void LiasseWindow::print(int t) {
    ui::NamedPrintDialogs named(context().dialogs,
                                liasseTabs()[std::size_t(t)].caption + " " + context().session.exercise);
    printWith(t, named);
}

// Prints the grid's rows as they stand, including typing not yet saved.
void LiasseWindow::printWith(int t, ui::Dialogs& dialogs) {
    printLiasseTable(dialogs, printing::letterheadOf(context()), liasseTabs()[std::size_t(t)].key,
                     grids_[std::size_t(t)]->rows(), context().session.dossier, context().session.exercise);
}

// The whole liasse is printed from liasse_, not from the grids, so unsaved typing is not part of
// it.
void LiasseWindow::printAll() {
    if (!liasse_) {
        context().dialogs.message("Erreur", printing::kNothingToPrint);
        return;
    }
    ui::NamedPrintDialogs named(context().dialogs, "Liasse fiscale " + context().session.exercise);
    printLiasse(named, printing::letterheadOf(context()), *liasse_, context().session.dossier,
                context().session.exercise);
}

// The window runs modally. Its tab is chosen before exec, and the window lives until exec returns.
void openLiasseWindow(ui::AppContext& context, int tab) {
    LiasseWindow window(context);
    window.showTab(tab);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace declarations
