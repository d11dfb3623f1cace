/*
 * Builds the declarations window's tabs and drives the G50 tab. The month field picks a month,
 * display() computes it into the grid, and each action (save typed boxes, file, transfer collected
 * VAT, liquidate) redisplays before acting and again after succeeding, so it works on the books as
 * they stand. typed_ tracks amounts typed since the month was shown, and every way of leaving them
 * goes through mayLeaveTyping, which saves, drops or stays. The settings tab moves the rules
 * between the tables and its three grids and two fields through SettingsForm, reloaded each time
 * the tab is shown; the supplier and client lists are ListTab's.
 */
#include "declarations/declarations_window.h"

#include "declarations/declaration_period.h"
#include "print/grid_page.h"
#include "print/letterhead.h"
#include "store/dates.h"
#include "ui/grid.h"
#include "ui/grid_export.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace declarations {

namespace {

const ui::Rgb kBackground{196, 214, 235};
const ui::Rgb kStatusText{59, 63, 196};

ui::GridView* makeGrid(QWidget* page, const char* name, const QRect& geometry, const QFont& font,
                       std::vector<ui::GridColumn> columns) {
    auto* grid = new ui::GridView(page);
    grid->setObjectName(name);
    grid->setGeometry(geometry);
    grid->setFont(font);
    // Row height is the font's line height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setColumns(std::move(columns));
    return grid;
}

// A grid of rules typed in place: a row typed in the last one adds an empty row after it.
void keepFreeRow(ui::GridView* grid) {
    // Only an edit in the last row adds a row, so the grid keeps one free row at its end to type a
    // new rule into.
    QObject::connect(grid->gridModel(), &ui::GridModel::cellEdited, grid, [grid](int row, int) {
        if (row + 1 != int(grid->rows().size())) return;
        ui::GridRows rows = grid->rows();
        // The new row has as many empty cells as the last one.
        rows.push_back(ui::GridRow(std::vector<std::string>(rows.back().cells.size())));
        grid->setRows(rows);
    });
}

} // namespace

DeclarationsWindow::DeclarationsWindow(ui::AppContext& context, QWidget* parent)
    : ui::ModuleWindow(context, "Déclarations fiscales...", kBackground, parent) {
    // The tabs fill the desktop less 100 pixels in each direction.
    createTabs({10, 10, desktopWidth() - 100, desktopHeight() - 100});
    // The order of addPage calls must match kG50Tab to kSettingsTab (0 to 3), since tabShown and
    // mayLeaveTab compare tab indices with those constants.
    buildG50(addPage(" G50 ", "g50Tab"));
    suppliers_ = new ListTab(*this, addPage(" État des fournisseurs ", "suppliersTab"), ListKind::Suppliers);
    clients_ = new ListTab(*this, addPage(" État clients ", "clientsTab"), ListKind::Clients);
    buildSettings(addPage(" Paramètres ", "settingsTab"));
    addClosingTab(" FERMER ");
    addHeader({ui::toQColor(kBackground), QColor(108, 108, 108), QColor(50, 50, 50)}, context.fonts[16]);
    // Each time the settings tab is shown its grids are refilled from the stored settings, which
    // replaces any edits left unsaved there.
    connect(this, &ui::ModuleWindow::tabShown, this, [this](int tab) {
        if (tab == kSettingsTab) showSettings();
    });
}

void DeclarationsWindow::buildG50(QWidget* page) {
    ui::makeLabel(page, "DÉCLARATION MENSUELLE SÉRIE G N° 50", {20, 15, 500, 30}, &context().fonts[21],
                  "g50Title");
    ui::makeLabel(page, "MOIS (mm/aaaa) :", {20, 55, 130, 20}, nullptr, "monthCaption");
    month_ = ui::makeLineEdit(page, "month", {150, 55, 80, 20});
    month_->setText(ui::qs(proposedMonth(context().session.exercise)));
    status_ = ui::makeLabel(page, "", {250, 55, 700, 20}, nullptr, "g50Status");
    ui::setTextColour(status_, kStatusText);

    std::vector<ui::GridColumn> columns;
    for (const G50Column& c : g50Columns())
        columns.push_back({ui::qs(c.title), c.width, c.amount ? 1 : 0, c.amount});
    grid_ = makeGrid(page, "g50Grid", {10, 85, 1245, 430}, context().fonts[8], std::move(columns));
    grid_->setWordWrap(true);
    // Any edit marks the month as typed, whatever the cell.
    connect(grid_->gridModel(), &ui::GridModel::cellEdited, this, [this](int, int) { typed_ = true; });
    // The export prints as « Imprimer » does and takes the period line only when a month is shown.
    ui::enableExport(grid_,
                     {&context().dialogs,
                      "G50",
                      {},
                      [this](ui::Dialogs& dialogs) { printWith(dialogs); },
                      [this] { return shown_ ? g50PeriodLine(shown_->g50, shown_->filed) : std::string(); }});

    QPushButton* print = ui::makeButton(page, "Imprimer", "print", {10, 530, 100, 30});
    QPushButton* save = ui::makeButton(page, "Enregistrer", "saveTyped", {120, 530, 110, 30});
    QPushButton* file = ui::makeButton(page, "Valider la déclaration", "file", {240, 530, 180, 30});
    QPushButton* transfer = ui::makeButton(page, "Virer la TVA encaissée", "transfer", {430, 530, 180, 30});
    QPushButton* liquidate = ui::makeButton(page, "Liquidation", "liquidate", {620, 530, 120, 30});
    QPushButton* show = ui::makeButton(page, "Afficher", "display", {1145, 530, 110, 30});
    writeActions({save, file, transfer, liquidate});
    connect(show, &QPushButton::clicked, this, [this] { display(); });
    // Return in the month field acts as « Afficher ».
    ui::onReturn(month_, [show] { show->click(); });
    connect(print, &QPushButton::clicked, this, [this] { this->print(); });
    connect(save, &QPushButton::clicked, this, [this] { saveTyped(); });
    connect(file, &QPushButton::clicked, this, [this] { this->file(); });
    connect(transfer, &QPushButton::clicked, this, [this] { transferCollected(); });
    connect(liquidate, &QPushButton::clicked, this, [this] { this->liquidate(); });
}

void DeclarationsWindow::buildSettings(QWidget* page) {
    const QFont& font = context().fonts[8];
    ui::makeLabel(page, "COMPTES DE CHIFFRE D'AFFAIRES", {10, 10, 400, 20}, nullptr, "revenueCaption");
    revenue_ = makeGrid(page, "revenueGrid", {10, 35, 380, 400}, font,
                        {{"Compte", 70}, {"Rubrique 19 %", 95}, {"Rubrique 9 %", 90}, {"Exonéré (O/N)", 95}});
    ui::makeLabel(page, "COMPTES DE TVA", {400, 10, 380, 20}, nullptr, "vatCaption");
    vat_ =
        makeGrid(page, "vatGrid", {400, 35, 380, 400}, font, {{"Compte", 70}, {"Nature", 235}, {"Taux", 50}});
    ui::makeLabel(page, "EXIGIBILITÉ DE LA TVA PAR RUBRIQUE", {790, 10, 460, 20}, nullptr, "boxesCaption");
    boxes_ = makeGrid(page, "boxesGrid", {790, 35, 465, 400}, font,
                      {{"Rubrique", 60}, {"Désignation", 255}, {"TVA due", 125}});
    ui::makeLabel(page, "Comptes d'IRG retenu :", {10, 445, 170, 20}, nullptr, "withholdingCaption");
    withholding_ = ui::makeLineEdit(page, "withholding", {180, 445, 210, 20});
    ui::makeLabel(page, "Comptes des droits de timbre :", {400, 445, 200, 20}, nullptr, "stampCaption");
    stamp_ = ui::makeLineEdit(page, "stamp", {600, 445, 180, 20});
    ui::makeLabel(
        page,
        "Un compte s'écrit par son préfixe (le plus long l'emporte). Natures de TVA : TVA collectée, "
        "TVA déductible sur immobilisations,",
        {10, 475, 1245, 20}, nullptr, "settingsHelp1");
    ui::makeLabel(
        page,
        "TVA déductible sur biens et services, TVA à décaisser, Crédit de TVA à reporter, TVA en attente "
        "(factures à encaisser), TVA à régulariser.",
        {10, 495, 1245, 20}, nullptr, "settingsHelp2");
    keepFreeRow(revenue_);
    keepFreeRow(vat_);
    QPushButton* defaults = ui::makeButton(page, "Valeurs par défaut", "defaults", {10, 530, 160, 30});
    QPushButton* save = ui::makeButton(page, "Enregistrer", "saveSettings", {1145, 530, 110, 30});
    writeActions({save, defaults, withholding_, stamp_});
    connect(defaults, &QPushButton::clicked, this, [this] { defaultSettings(); });
    connect(save, &QPushButton::clicked, this, [this] { saveSettings(); });
}

bool DeclarationsWindow::mayLeaveTyping() {
    // Commits the cell being edited first, so its value is in rows() if it is saved.
    grid_->commitTyping();
    // Nothing typed, or no month shown: leaving needs no question.
    if (!typed_ || !shown_) return true;
    switch (context().dialogs.askYesNoCancel("G50", "Enregistrer les modifications ?", ui::Answer::Yes)) {
    case ui::Answer::Yes:
        // On a refused amount typed_ stays set, so the next way out asks again.
        if (!saveTypedBoxes(context().db, context().dialogs, shown_->g50.year, shown_->g50.month,
                            grid_->rows()))
            return false; // a refused amount keeps the typing, its box told why
        typed_ = false;
        return true;
    case ui::Answer::No:
        typed_ = false;
        return true;
    // Cancel, or the question dismissed, keeps the user on the typing.
    case ui::Answer::Cancel:
        break;
    }
    return false;
}

bool DeclarationsWindow::mayLeaveTab(int tab) {
    // Only the G50 tab holds typing; the other tabs are left freely.
    return tab != kG50Tab || mayLeaveTyping();
}

void DeclarationsWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open with its typing.
    if (!mayLeaveTyping()) {
        event->ignore();
        return;
    }
    ui::ModuleWindow::closeEvent(event);
}

void DeclarationsWindow::reject() {
    // Escape goes through the same question as closing.
    if (mayLeaveTyping()) ui::ModuleWindow::reject();
}

void DeclarationsWindow::display() {
    // display itself asks first, because it replaces the grid's rows.
    if (!mayLeaveTyping()) return;
    // The grid is cleared before computing, so when showG50 fails shown_ is empty and no rows of
    // the previous month stay on screen.
    grid_->setEditableCells({});
    grid_->clearRows();
    status_->clear();
    shown_ = showG50(context().db, context().dialogs, context().session.exercise, ui::ss(month_->text()));
    if (!shown_) return;
    grid_->setRows(shown_->rows);
    grid_->resizeRowsToContents();
    status_->setText(
        ui::qs(g50PeriodLine(shown_->g50, shown_->filed) + (shown_->g50.nil() ? " — NÉANT" : "")));
    // The typed boxes are typed in place until the month is filed or the year closed.
    if (!shown_->filed && !booksRefused())
        grid_->setEditableCells([this](int row, int column) {
            return column == kG50AmountColumn && isTypedCode(grid_->rows()[std::size_t(row)].cell(0));
        });
}

void DeclarationsWindow::saveTyped() {
    grid_->commitTyping();
    if (!shown_) {
        context().dialogs.message("Erreur", "Il n'y a rien à enregistrer ! ");
        return;
    }
    // typed_ is cleared before display(), which would otherwise ask again about what was just
    // saved.
    if (saveTypedBoxes(context().db, context().dialogs, shown_->g50.year, shown_->g50.month, grid_->rows())) {
        typed_ = false;
        display();
    }
}

void DeclarationsWindow::file() {
    // Displaying first asks about unsaved typing and recomputes the month, so filing uses the
    // current figures; the second display shows the filed state.
    display();
    if (shown_ && fileG50(context().db, context().dialogs, shown_->g50)) display();
}

void DeclarationsWindow::transferCollected() {
    display();
    if (!shown_) return;
    const G50Settings settings = loadSettings(context().db);
    std::string refusal;
    // An empty list of lines means no folio; refusal then holds the reason shown to the user.
    const auto lines = collectionFolio(context().db, settings, shown_->g50, refusal);
    if (lines.empty()) {
        context().dialogs.message("Information", refusal);
        return;
    }
    // The first seven characters of the month field, "mm/aaaa", name the folio.
    const std::string label = "TVA ENCAISSEE " + ui::ss(month_->text()).substr(0, 7);
    if (recordProposedFolio(context().db, context().dialogs, context().session.exercise, shown_->g50, label,
                            lines))
        display();
}

void DeclarationsWindow::liquidate() {
    display();
    if (!shown_) return;
    // Liquidation works from the filed figures (*shown_->filed), so an unfiled month is refused.
    if (!shown_->filed) {
        context().dialogs.message(
            "Information", "Validez d'abord la déclaration : la liquidation suit les chiffres déposés.");
        return;
    }
    std::string refusal;
    const auto lines =
        liquidationFolio(context().db, loadSettings(context().db), shown_->g50, *shown_->filed, refusal);
    if (lines.empty()) {
        context().dialogs.message("Information", refusal);
        return;
    }
    const std::string label = "LIQUIDATION G50 " + ui::ss(month_->text()).substr(0, 7);
    if (recordProposedFolio(context().db, context().dialogs, context().session.exercise, shown_->g50, label,
                            lines))
        display();
}

void DeclarationsWindow::print() {
    // The name given to the print dialogs is "G50 " followed by the month field's text.
    ui::NamedPrintDialogs named(context().dialogs, "G50 " + ui::ss(month_->text()));
    printWith(named);
}

void DeclarationsWindow::printWith(ui::Dialogs& dialogs) {
    // Prints whatever the grid holds; the period line is empty when no month is shown.
    printing::GridPage page =
        printing::gridPageOf(grid_, g50Title(), shown_ ? g50PeriodLine(shown_->g50, shown_->filed) : "");
    printing::printGridPage(dialogs, printing::letterheadOf(context()), page);
}

SettingsForm DeclarationsWindow::settingsOfFields() const {
    // Each grid commits its edited cell so the form carries the last value typed.
    revenue_->commitTyping();
    vat_->commitTyping();
    boxes_->commitTyping();
    return {revenue_->rows(), vat_->rows(), boxes_->rows(), ui::ss(withholding_->text()),
            ui::ss(stamp_->text())};
}

void DeclarationsWindow::fillSettings(const SettingsForm& form) {
    revenue_->setRows(form.revenue);
    vat_->setRows(form.vat);
    boxes_->setRows(form.boxes);
    withholding_->setText(ui::qs(form.withholding));
    stamp_->setText(ui::qs(form.stamp));
    // Typed in place until the year is closed.
    const bool locked = booksRefused();
    revenue_->setEditableCells(locked ? std::function<bool(int, int)>() : [](int, int) { return true; });
    vat_->setEditableCells(locked ? std::function<bool(int, int)>() : [](int, int) { return true; });
    // Only column 2, « TVA due », of the boxes grid is typed; the rubrique and its designation
    // stay fixed.
    boxes_->setEditableCells(locked ? std::function<bool(int, int)>()
                                    : [](int, int column) { return column == 2; });
}

void DeclarationsWindow::showSettings() {
    fillSettings(settingsForm(loadSettings(context().db)));
}

void DeclarationsWindow::saveSettings() {
    // After a save the tab is refilled from the tables, so it shows the settings as stored.
    if (saveSettingsForm(context().db, context().dialogs, settingsOfFields())) {
        showSettings();
        context().dialogs.message("Confirmation", "Paramètres des déclarations enregistrés.");
    }
}

void DeclarationsWindow::defaultSettings() {
    // The defaults only fill the fields; nothing is stored until « Enregistrer ».
    fillSettings(settingsForm(declarations::defaultSettings()));
}

void openDeclarationsWindow(ui::AppContext& context, int tab) {
    // The window lives on the stack: exec() blocks until it is closed, and it is destroyed on
    // return.
    DeclarationsWindow window(context);
    window.showTab(tab);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace declarations
