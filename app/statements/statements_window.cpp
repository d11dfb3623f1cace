#include "statements/statements_window.h"

#include "print/letterhead.h"
#include "statements/statement_exports.h"
#include "statements/statement_ops.h"
#include "statements/statement_print.h"
#include "statements/typed_schedules.h"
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

namespace statements {

namespace {

const ui::Rgb kBackground{229, 127, 136};

QByteArray nameOf(const char* kind, int tab) {
    return QByteArray(kind) + QByteArray::number(tab);
}

} // namespace

StatementsWindow::StatementsWindow(ui::AppContext& context, QWidget* parent)
    : ui::ModuleWindow(context, "Tableaux du bilan fiscal...", kBackground, parent) {
    createTabs({10, 10, desktopWidth() - 100, desktopHeight() - 100});
    const auto& tabs = statementTabs();
    for (int t = 0; t < kStatementTabs; ++t)
        buildTab(t, tabs[std::size_t(t)]);
    addClosingTab(" FERMER ");
    addHeader({ui::toQColor(kBackground), QColor(108, 108, 108), QColor(50, 50, 50)}, context.fonts[16]);
}

void StatementsWindow::buildTab(int t, const TabLayout& layout) {
    QWidget* page = addPage(ui::qs(layout.caption), nameOf("tab", t).constData());
    QLabel* title = ui::makeLabel(page, ui::qs(layout.title), {20, 50, layout.titleWidth, 30},
                                  &context().fonts[21], nameOf("title", t).constData());
    // Where the title face is missing, its substitute can be wider: a smaller size keeps the whole
    // title within its place, clear of the date controls.
    QFont font = title->font();
    while (font.pointSize() > 8 && QFontMetrics(font).horizontalAdvance(title->text()) > layout.titleWidth) {
        font.setPointSize(font.pointSize() - 1);
        title->setFont(font);
    }
    // The balance sheet opens on the last day of the exercise, the other tabs on the whole exercise.
    const std::string& exercise = context().session.exercise;
    if (layout.closingDate) {
        ui::makeLabel(page, "ARRÊTÉ AU:", {580, 50, 110, 20}, nullptr, nameOf("dateCaption", t).constData());
        auto* closing = ui::makeDateField(page, nameOf("closingDate", t).constData(), {670, 50, 90, 20});
        ui::setDateText(closing, lastDayOf(exercise));
        dates_[std::size_t(t)] = {nullptr, closing};
    } else {
        const auto& x = layout.dateX;
        const int y = layout.dateY;
        ui::makeLabel(page, "PÉRIODE DU", {x[0], y, layout.periodLabelWidth, 20}, nullptr,
                      nameOf("dateCaption", t).constData());
        auto* from = ui::makeDateField(page, nameOf("dateFrom", t).constData(), {x[1], y, 90, 20});
        ui::makeLabel(page, "AU", {x[2], y, 40, 20}, nullptr, nameOf("dateToCaption", t).constData());
        auto* to = ui::makeDateField(page, nameOf("dateTo", t).constData(), {x[3], y, 90, 20});
        ui::setDateText(from, firstDayOf(exercise));
        ui::setDateText(to, lastDayOf(exercise));
        dates_[std::size_t(t)] = {from, to};
    }

    auto* grid = new ui::GridView(page);
    grid->setObjectName(nameOf("grid", t));
    grid->setGeometry(10, 110, layout.gridWidth, 400);
    grid->setFont(context().fonts[8]);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setWordWrap(true);
    grid->setTextElideMode(Qt::ElideNone);
    std::vector<ui::GridColumn> columns;
    for (const ColumnTitle& c : layout.columns)
        columns.push_back({ui::qs(c.title), c.width, 0});
    // The captions' column as wide as its longest caption, where the page has the room: none is cut.
    int others = 0;
    for (std::size_t c = 1; c < columns.size(); ++c)
        others += columns[c].width;
    const int room = tabs()->width() - 24 - others - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
    for (const std::string& caption : rowCaptionsOf(t)) {
        const int needed = grid->fontMetrics().horizontalAdvance(ui::qs(caption)) + 12;
        columns[0].width = std::max(columns[0].width, std::min(room, needed));
        // Where the amounts want more than the page has, the captions keep their room and the grid
        // scrolls sideways rather than wrapping each caption a word a line.
        columns[0].least = std::max(columns[0].least, needed);
    }
    for (int c : amountColumnsOf(t))
        if (c >= 0 && c < int(columns.size())) columns[std::size_t(c)].amount = true;
    grid->setColumns(std::move(columns));
    // As wide as its columns beside the scroll bar, within the tab page: no column hidden.
    const int gridWidth = std::max(layout.gridWidth, std::min(grid->fullWidth(), tabs()->width() - 24));
    grid->resize(gridWidth, grid->height());
    grids_[std::size_t(t)] = grid;
    ui::enableExport(
        grid,
        {&context().dialogs,
         exportNameOf(t),
         {},
         [this, t](ui::Dialogs& dialogs) { printWith(t, dialogs); },
         [this, t] { return statementDateLine(context().session.exercise, shownAt_[std::size_t(t)]); }});

    const int right = gridWidth + 10; // the button ends where the grid ends
    QPushButton* show =
        ui::makeButton(page, "Afficher", nameOf("display", t).constData(), {right - 110, 530, 110, 30});
    // A typed schedule has « Enregistrer » beside « Afficher ».
    const int saveWidth = isTypedTab(t) ? 120 : 0;
    progress_[std::size_t(t)] = ui::makeProgressBar(page, nameOf("progress", t).constData(),
                                                    {130, 535, right - 250 - saveWidth, 16}, kProgressRange);
    QPushButton* print = ui::makeButton(page, "Imprimer", nameOf("print", t).constData(), {10, 530, 110, 30});
    connect(show, &QPushButton::clicked, this, [this, t] { display(t); });
    // Return in a date displays the statement, as in the reports.
    for (ui::DateField* field : {dates_[std::size_t(t)].first, dates_[std::size_t(t)].second})
        if (field) ui::onReturn(field, [show] { show->click(); });
    connect(print, &QPushButton::clicked, this, [this, t] { this->print(t); });
    if (isTypedTab(t)) {
        QPushButton* save =
            ui::makeButton(page, "Enregistrer", nameOf("save", t).constData(), {right - 230, 530, 110, 30});
        writeActions({save});
        connect(save, &QPushButton::clicked, this, [this, t] { this->save(t); });
        connect(grid->gridModel(), &ui::GridModel::cellEdited, this, [this, grid, t](int, int) {
            typedSinceShown_[std::size_t(t)] = true;
            const ui::GridRows rows = withFreeRow(t, grid->rows());
            if (rows.size() != grid->rows().size()) grid->setRows(rows);
        });
    }
}

Period StatementsWindow::periodOfTab(int t) const {
    const auto& [from, to] = dates_[std::size_t(t)];
    const std::string exercise = context().session.exercise;
    // The balance sheet has its closing date alone: the first day of the exercise stands for the start.
    return periodOf(exercise, from ? ui::dateText(from) : firstDayOf(exercise), ui::dateText(to));
}

void StatementsWindow::showView(int t, StatementView view) {
    ui::GridView* grid = grids_[std::size_t(t)];
    grid->setRows(std::move(view.rows));
    for (int column : view.rightAligned)
        ui::setColumnAlignment(grid, column, 1);
    // A caption longer than its column goes on two lines, as on paper, rather than being cut.
    grid->resizeRowsToContents();
    if (isTypedTab(t)) {
        shownRows_[std::size_t(t)] = grid->rows();
        typedSinceShown_[std::size_t(t)] = false;
        // Typed in place until the year is closed.
        const bool locked = typedSchedulesLocked(context().db).has_value();
        grid->setEditableCells(locked ? std::function<bool(int, int)>() : [grid, t](int row, int column) {
            return isTypedCell(t, grid->rows(), row, column);
        });
    }
    if (!view.warning.empty()) context().dialogs.message("Attention", view.warning);
}

bool StatementsWindow::save(int t) {
    ui::GridView* grid = grids_[std::size_t(t)];
    grid->commitTyping();
    if (shownAt_[std::size_t(t)].empty()) {
        context().dialogs.message("Erreur", "Il n'y a rien à enregistrer ! ");
        return false;
    }
    std::optional<StatementView> view =
        saveTypedSchedule(t, workspace_, context().db, context().dialogs, periodOfTab(t), grid->rows());
    if (!view) return false;
    showView(t, std::move(*view));
    return true;
}

bool StatementsWindow::mayLeaveTab(int t) {
    if (t < 0 || t >= kStatementTabs || !isTypedTab(t)) return true;
    ui::GridView* grid = grids_[std::size_t(t)];
    grid->commitTyping();
    if (!typedSinceShown_[std::size_t(t)] || !typedCellsChanged(t, shownRows_[std::size_t(t)], grid->rows()))
        return true;
    switch (context().dialogs.askYesNoCancel(statementTabs()[std::size_t(t)].caption,
                                             "Enregistrer les modifications ?", ui::Answer::Yes)) {
    case ui::Answer::Yes:
        return save(t); // a number refused keeps the tab, its box told why
    case ui::Answer::No:
        grid->setRows(shownRows_[std::size_t(t)]);
        typedSinceShown_[std::size_t(t)] = false;
        return true;
    case ui::Answer::Cancel:
        break;
    }
    return false;
}

bool StatementsWindow::mayLeaveAll() {
    for (int t = 0; t < kStatementTabs; ++t)
        if (!mayLeaveTab(t)) {
            tabs()->setCurrentIndex(t);
            return false;
        }
    return true;
}

void StatementsWindow::closeEvent(QCloseEvent* event) {
    if (!mayLeaveAll()) {
        event->ignore();
        return;
    }
    ui::ModuleWindow::closeEvent(event);
}

void StatementsWindow::reject() {
    if (mayLeaveAll()) ui::ModuleWindow::reject();
}

void StatementsWindow::display(int t) {
    if (!displayActionOf(t)) return;
    if (!mayLeaveTab(t)) return;
    ui::GridView* grid = grids_[std::size_t(t)];
    QProgressBar* bar = progress_[std::size_t(t)];
    grid->setEditableCells({});
    grid->clearRows();
    // Nothing shown, nothing typed: a refused display leaves nothing to save.
    shownRows_[std::size_t(t)] = {};
    typedSinceShown_[std::size_t(t)] = false;
    shownAt_[std::size_t(t)].clear();
    const auto& [from, to] = dates_[std::size_t(t)];
    const std::string exercise = context().session.exercise;
    const std::string end = ui::dateText(to);
    // The balance sheet has its closing date alone: the first day of the exercise stands for the start.
    const std::string start = from ? ui::dateText(from) : firstDayOf(exercise);
    std::optional<StatementView> view = displayStatement(t, workspace_, context().db, context().dialogs,
                                                         exercise, start, end, [bar](int done, int) {
                                                             bar->setValue(done);
                                                             bar->repaint();
                                                         });
    if (!view) return;
    shownAt_[std::size_t(t)] = end;
    showView(t, std::move(*view));
}

void StatementsWindow::print(int t) {
    ui::NamedPrintDialogs named(context().dialogs,
                                statementTabs()[std::size_t(t)].caption + " " + context().session.exercise);
    printWith(t, named);
}

void StatementsWindow::printWith(int t, ui::Dialogs& dialogs) {
    if (!displayActionOf(t)) return;
    const ui::GridRows rows = grids_[std::size_t(t)]->rows();
    printStatement(
        dialogs, printing::letterheadOf(context()),
        tabPrint(t, context().session.dossier, context().session.exercise, rows, shownAt_[std::size_t(t)]));
}

void openStatementsWindow(ui::AppContext& context, int tab) {
    StatementsWindow window(context);
    window.showTab(tab);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace statements
