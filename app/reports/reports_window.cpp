/*
 * Builds a modal tabbed window of accounting reports: auxiliary and centralised journals, general
 * ledger, trial balance, class balance and three third-party reports, each with selection fields,
 * a grid and "Afficher"/"Imprimer" buttons. "Afficher" clears its grid, passes the field values to
 * the matching reports:: function and loads the returned rows and totals into the grid and figure
 * labels. Printing and CSV export read back what is on screen (grid rows, label texts, date
 * fields) rather than recomputing. The constructor builds every tab before filling combos, setting
 * defaults and connecting signals, because those steps use the widgets the build methods store in
 * the tab structs.
 */
#include "reports/reports_window.h"

#include "print/letterhead.h"
#include "reports/auxiliary_journal_ops.h"
#include "reports/centralised_journal_ops.h"
#include "reports/class_balance_ops.h"
#include "reports/journal_ops.h"
#include "reports/ledger_ops.h"
#include "reports/report_exports.h"
#include "reports/trial_balance_ops.h"
#include "ui/grid.h"
#include "ui/grid_export.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace reports {

namespace {

constexpr ui::Rgb kWindowColour{200, 242, 173};
constexpr ui::Rgb kWhite{255, 255, 255};
constexpr ui::Rgb kJournalTitleColour{252, 249, 216};

// The caption and the two figures of a journal's total line, ending at `right`: each figure as wide as
// the widest amount in its font, the caption just left of them.
void addJournalFigures(QWidget* page, const std::string& prefix, const char* caption, const char* what,
                       int right, int y, const ui::ScreenFonts& fonts, FigureLabels& figures) {
    // Places the credit label so it ends at `right`, the debit label one figure width plus 10 px
    // to its left, and the 110 px caption 10 px further left. With right 880 and a width of 100,
    // the debit ends at 770 and the caption spans 550 to 660.
    const int width = ui::figureWidth(fonts[3]);
    figures.credit = ui::makeFigureLabel(page, (prefix + what + "Credit").c_str(), right, y, 20, &fonts[3]);
    figures.debit =
        ui::makeFigureLabel(page, (prefix + what + "Debit").c_str(), right - width - 10, y, 20, &fonts[3]);
    ui::makeLabel(page, caption, {right - 2 * width - 20 - 110, y, 110, 20}, &fonts[2])
        ->setAlignment(Qt::AlignCenter);
}

// The background is always set; the text colour is changed only when one is given.
void colour(QLabel* label, const std::optional<ui::Rgb>& text, const ui::Rgb& background) {
    ui::setBackground(label, background);
    if (text) ui::setTextColour(label, *text);
}

std::string name(const char* prefix, const char* suffix) {
    return std::string(prefix) + suffix;
}

// The four captioned frames with their DEBIT/CREDIT figures.
struct FigureFrames {
    // Left edge of each of the four frames; all four share frameY, frameWidth and frameHeight.
    int frameX[4];
    int frameY, frameWidth, frameHeight;
    // Left edge of the DÉBIT:/CRÉDIT: captions inside each frame.
    int captionX[4];
    // Frame titles, kBalanceGroups unless overridden, as the ledger does with kLedgerFrames.
    const char* const* captions = kBalanceGroups;
};

// The ledger's first figures are the balance brought forward to the period, not the openings.
const char* const kLedgerFrames[4] = {"ANCIEN SOLDE", kBalanceGroups[1], kBalanceGroups[2],
                                      kBalanceGroups[3]};

// The journal line of both journal tabs: its code, the list of codes and the title it names.
void addJournalChoice(QWidget* p, const std::string& prefix, int separatorWidth, const ui::ScreenFonts& fonts,
                      JournalTab& t) {
    ui::makeSeparator(p, {20, 60, separatorWidth, 4});
    ui::makeFrame(p, {10, 90, 880, 70});
    ui::makeLabel(p, "J O U R N A L :", {20, 110, 110, 20});
    t.code = ui::makeLineEdit(p, (prefix + "Code").c_str(), {130, 110, 70, 20});
    ui::setCapitals(t.code); // journal codes are stored in capitals: "vte" would name no journal
    // The list follows the same capitals rule as the code field, so a picked code matches what can
    // be typed.
    t.codes = ui::makeComboBox(p, (prefix + "Codes").c_str(), {130, 130, 70, 20}, true);
    ui::setCapitals(t.codes);
    t.title = ui::makeLabel(p, "", {210, 110, 250, 20}, &fonts[2], (prefix + "Title").c_str());
    colour(t.title, std::nullopt, kJournalTitleColour);
}

// The period and the two buttons of both journal tabs.
void addJournalPeriod(QWidget* p, const std::string& prefix, JournalTab& t) {
    ui::makeLabel(p, "PÉRIODE DU:", {540, 110, 110, 20});
    t.start = ui::makeDateField(p, (prefix + "Start").c_str(), {630, 110, 90, 20});
    ui::makeLabel(p, "AU:", {740, 110, 50, 20});
    t.end = ui::makeDateField(p, (prefix + "End").c_str(), {780, 110, 90, 20});
    t.show = ui::makeButton(p, "Afficher", (prefix + "Show").c_str(), {780, 170, 110, 30});
    t.print = ui::makeButton(p, "Imprimer", (prefix + "Print").c_str(), {10, 170, 110, 30});
}

// "N° de compte début:" and "N° de compte fin:" with their combo boxes, on one line.
void addAccountRange(QWidget* p, const std::string& prefix, int y, AccountTab& t) {
    ui::makeLabel(p, "N° de compte début:", {20, y, 100, 20});
    t.firstAccount = ui::makeComboBox(p, (prefix + "FirstAccount").c_str(), {130, y, 90, 20}, true);
    ui::setCapitals(t.firstAccount);
    ui::makeLabel(p, "N° de compte fin:", {260, y, 100, 20});
    t.lastAccount = ui::makeComboBox(p, (prefix + "LastAccount").c_str(), {360, y, 90, 20}, true);
    ui::setCapitals(t.lastAccount);
}

// `figures` must point at the opening, period, cumulated and closing labels in that order,
// matching `names`. That makes each object name prefix + name + "Debit"/"Credit", for example
// "ledgerOpeningDebit". Colours are applied only when a background is given, and the text colour
// only if one is also given.
void buildFigureFrames(QWidget* page, const char* prefix, const FigureFrames& f, FigureLabels* figures[4],
                       const std::optional<ui::Rgb>& text, const std::optional<ui::Rgb>& background) {
    static const char* const names[4] = {"Opening", "Period", "Cumulated", "Closing"};
    for (int i = 0; i < 4; ++i) {
        ui::makeCaptionedFrame(page, f.captions[i], {f.frameX[i], f.frameY, f.frameWidth, f.frameHeight});
        // Each figure as wide as the widest amount in its font, against the frame's right side.
        const int right = f.frameX[i] + f.frameWidth - 8;
        // The caption stops 4 px before the figure. For a frame at x 10, 200 wide, with the
        // caption at x 20 and a figure width of 100: right is 202 and captionWidth is 202 - 100 -
        // 4 - 20 = 78.
        const int captionWidth = right - ui::figureWidth(page->font()) - 4 - f.captionX[i];
        ui::makeLabel(page, "DÉBIT:", {f.captionX[i], f.frameY + 15, captionWidth, 20});
        ui::makeLabel(page, "CRÉDIT:", {f.captionX[i], f.frameY + 35, captionWidth, 20});
        const std::string debit = name(prefix, names[i]) + "Debit";
        const std::string credit = name(prefix, names[i]) + "Credit";
        figures[i]->debit = ui::makeFigureLabel(page, debit.c_str(), right, f.frameY + 15, 20);
        figures[i]->credit = ui::makeFigureLabel(page, credit.c_str(), right, f.frameY + 35, 20);
        if (background) {
            colour(figures[i]->debit, text, *background);
            colour(figures[i]->credit, text, *background);
        }
    }
}

// The group captions over a balance's pairs of amount columns, from `x`, `y`: a grid that shows its
// column header alone, as high as that header, so that the grid under it never hides half of it.
ui::GridView* makeHeaderGrid(QWidget* page, const char* name, int x, int y) {
    // Starts with four 170 px captions in a 690 px widget. alignGroupCaptions later resizes and
    // moves it to match the real amount columns.
    auto* header = new ui::GridView(page);
    header->setObjectName(name);
    std::vector<ui::GridColumn> captions;
    for (const char* group : kBalanceGroups)
        captions.push_back({group, 170, 2});
    header->setColumns(std::move(captions));
    header->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // No scroll bars and no focus: this grid only shows captions and is never scrolled or edited
    // on its own.
    header->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header->setFocusPolicy(Qt::NoFocus);
    header->setGeometry(x, y, 690,
                        header->horizontalHeader()->sizeHint().height() + 2 * header->frameWidth());
    return header;
}

ui::GridView* makeGrid(QWidget* page, const char* name, const QRect& geometry,
                       std::vector<ui::GridColumn> columns) {
    auto* grid = new ui::GridView(page);
    grid->setObjectName(name);
    grid->setGeometry(geometry);
    grid->setColumns(std::move(columns));
    return grid;
}

// Called with {} before each display, so a refused request leaves blank totals rather than the
// previous journal's.
void setTotals(JournalTab& tab, const JournalTotals& totals) {
    ui::setFigureText(tab.total.debit, ui::qs(totals.debit));
    ui::setFigureText(tab.total.credit, ui::qs(totals.credit));
    ui::setFigureText(tab.balance.debit, ui::qs(totals.balanceDebit));
    ui::setFigureText(tab.balance.credit, ui::qs(totals.balanceCredit));
}

// Reads the figures back as displayed, so printing and export show exactly what the user sees,
// including blanks.
JournalTotals totalsShown(const JournalTab& tab) {
    return {ui::ss(tab.total.debit->text()), ui::ss(tab.total.credit->text()),
            ui::ss(tab.balance.debit->text()), ui::ss(tab.balance.credit->text())};
}

// Pair i of `totals` (indices 2i and 2i+1) goes to frame i: opening, period, cumulated, closing.
void setFigures(const FigureLabels* figures[4], const Totals& totals) {
    for (int i = 0; i < 4; ++i) {
        ui::setFigureText(figures[i]->debit, ui::qs(totals[std::size_t(2 * i)]));
        ui::setFigureText(figures[i]->credit, ui::qs(totals[std::size_t(2 * i + 1)]));
    }
}

// `Tab` must have FigureLabels members named opening, period, cumulated and closing.
template <class Tab> void setFigures(Tab& tab, const Totals& totals) {
    const FigureLabels* figures[4] = {&tab.opening, &tab.period, &tab.cumulated, &tab.closing};
    setFigures(figures, totals);
}

// The reverse of setFigures: it rebuilds the eight texts from the labels in the same index order.
template <class Tab> Totals figuresShown(const Tab& tab) {
    Totals totals;
    const FigureLabels* figures[4] = {&tab.opening, &tab.period, &tab.cumulated, &tab.closing};
    for (std::size_t i = 0; i < 4; ++i) {
        totals[2 * i] = ui::ss(figures[i]->debit->text());
        totals[2 * i + 1] = ui::ss(figures[i]->credit->text());
    }
    return totals;
}

// The bar is repainted at once: the operation runs to its end before the window handles any event.
store::Progress progressOn(QProgressBar* bar) {
    // Captures the bar by pointer, so the callback must only be used while the tab exists, as it
    // is during the synchronous show call.
    return [bar](int done, int total) {
        // The maximum follows the total each call reports, whatever the bar was created with.
        if (bar->maximum() != total) bar->setMaximum(total);
        // A repeated count returns early, so an unchanged value does not force another repaint.
        if (bar->value() == done) return;
        bar->setValue(done);
        bar->repaint();
    };
}

} // namespace

ReportsWindow::ReportsWindow(ui::AppContext& context, QWidget* parent)
    : ui::ModuleWindow(context, "Comptabilité financière : Rapports et journaux...", kWindowColour, parent) {
    // The window fonts 1 to 3 (titles, captions, total values) stay for the rest of the run.
    context.fonts.set(1, "Trebuchet MS", 13, true);
    // Font 3 is the one addJournalFigures measures and draws the journal totals with.
    context.fonts.set(2, "Trebuchet MS", 10, true);
    context.fonts.set(3, "Trebuchet MS", 9, true);
    addHeader({ui::toQColor(kWindowColour), QColor(108, 108, 108), QColor(50, 50, 50)}, context.fonts[16]);
    // As wide as the desktop allows: the trial balance's eight amount columns each hold the widest amount.
    createTabs({10, 10, desktopWidth() - 20, desktopHeight() - 150});
    // Tabs are added in this order, which fixes the tab indices used by the tabShown handler and
    // by showTab.
    buildAuxiliaryTab();
    buildCentralisedTab();
    buildLedgerTab();
    buildBalanceTab();
    buildClassBalanceTab();
    for (ThirdPartyTab* tab : {&aged, &statement, &lettering})
        buildThirdPartyTab(*tab);
    addClosingTab(" FERMER ");

    // The combos exist only once the tabs are built, so they are filled afterwards.
    fillJournalCombos();
    fillAccountCombos();
    // Sets one alignment on every column of both balance grids. showTrialBalance and
    // showClassBalance set the alignment again after each display.
    for (BalanceTab* tab : {&balance, &classBalance})
        for (int c = 0; c < tab->grid->gridModel()->columnCount(); ++c)
            ui::setColumnAlignment(tab->grid, c, 2);
    // The group captions stand over their pairs of amount columns, however wide the columns are made.
    for (auto [tab, firstAmount] : {std::pair{&balance, 2}, {&classBalance, 1}}) {
        // Connected both to column resizes in the grid and to header layout changes, then run once
        // so the captions start out aligned. firstAmount is 2 for the trial balance (N° CPTE,
        // DÉSIGNATION) and 1 for the class balance (CLASSE).
        const auto align = [tab, firstAmount] { alignGroupCaptions(*tab, firstAmount); };
        connect(tab->grid->horizontalHeader(), &QHeaderView::sectionResized, this, align);
        connect(tab->header->horizontalHeader(), &QHeaderView::geometriesChanged, this, align);
        align();
    }
    // The first account combo picks its first number, or nothing when the list is empty.
    for (QComboBox* first : {ledger.firstAccount, balance.firstAccount})
        first->setCurrentIndex(first->count() > 0 ? 0 : -1);
    // The last account combo picks its last number. With an empty list, count() - 1 is -1, which
    // selects nothing.
    for (QComboBox* last : {ledger.lastAccount, balance.lastAccount})
        last->setCurrentIndex(last->count() - 1);
    ledger.movedOnly->setChecked(true);
    auxiliary.allJournals->setChecked(true);
    // Every period opens on the whole exercise.
    const std::pair<ui::DateField*, ui::DateField*> periods[] = {{auxiliary.start, auxiliary.end},
                                                                 {centralised.start, centralised.end},
                                                                 {ledger.start, ledger.end},
                                                                 {balance.start, balance.end},
                                                                 {classBalance.start, classBalance.end}};
    for (const auto& [start, end] : periods) {
        ui::setDateText(start, "01/01/" + context.session.exercise);
        ui::setDateText(end, "31/12/" + context.session.exercise);
    }
    // Only the statement has a start date; the aged balance and lettering tabs have only an end
    // date.
    ui::setDateText(statement.start, "01/01/" + context.session.exercise);
    for (ThirdPartyTab* tab : {&aged, &statement, &lettering})
        ui::setDateText(tab->end, "31/12/" + context.session.exercise);

    connectJournalTab(auxiliary);
    connectJournalTab(centralised);
    // Checking "all journals" clears the journal code, list text and title. Unchecking leaves
    // them, so the pick handler's setChecked(false) does not wipe the code it has just set.
    connect(auxiliary.allJournals, &QCheckBox::toggled, this, [this](bool checked) {
        if (!checked) return;
        auxiliary.code->clear();
        auxiliary.codes->setCurrentIndex(-1);
        auxiliary.codes->setEditText("");
        auxiliary.title->clear();
    });
    connect(auxiliary.show, &QPushButton::clicked, this, &ReportsWindow::showAuxiliaryJournal);
    connect(auxiliary.print, &QPushButton::clicked, this, &ReportsWindow::printAuxiliaryJournal);
    connect(centralised.show, &QPushButton::clicked, this, &ReportsWindow::showCentralisedJournal);
    connect(centralised.print, &QPushButton::clicked, this, &ReportsWindow::printCentralisedJournal);
    connect(ledger.show, &QPushButton::clicked, this, &ReportsWindow::showGeneralLedger);
    connect(ledger.print, &QPushButton::clicked, this, &ReportsWindow::printGeneralLedger);
    connect(balance.show, &QPushButton::clicked, this, &ReportsWindow::showTrialBalance);
    connect(balance.print, &QPushButton::clicked, this, &ReportsWindow::printTrialBalance);
    connect(classBalance.show, &QPushButton::clicked, this, &ReportsWindow::showClassBalance);
    connect(classBalance.print, &QPushButton::clicked, this, &ReportsWindow::printClassBalance);
    // Runs after every tab is built, because it searches each page for its fields.
    routeReturn();
    // Each tab waits on its first field, so that Return displays it at once.
    connect(this, &ui::ModuleWindow::tabShown, this, [this](int shown) {
        // Indexed by tab position, so this order must match the order of the build calls. The
        // closing tab's index is past the end and focuses nothing. The class balance has no
        // account range, so its start date comes first.
        QWidget* first[] = {auxiliary.code,     centralised.code, ledger.firstAccount, balance.firstAccount,
                            classBalance.start, aged.who,         statement.account,   lettering.account};
        if (shown >= 0 && shown < int(std::size(first))) first[shown]->setFocus();
    });
    enableJournalExport(auxiliary, "journal-auxiliaire",
                        [this](ui::Dialogs& d) { printAuxiliaryJournalWith(d); });
    enableJournalExport(centralised, "journal-centralise",
                        [this](ui::Dialogs& d) { printCentralisedJournalWith(d); });
    // The export appends the four summary rows read from the figure labels. Its sheet period comes
    // from the date fields at export time.
    ui::enableExport(
        ledger.grid,
        {&context.dialogs, "grand-livre", [this] { return ledgerTotalRows(figuresShown(ledger)); },
         [this](ui::Dialogs& d) { printGeneralLedgerWith(d); },
         [this] { return ui::sheetPeriod(ui::dateText(ledger.start), ui::dateText(ledger.end)); }});
    // The trial balance total row starts its amounts at column 2, after N° CPTE and DÉSIGNATION.
    ui::enableExport(
        balance.grid,
        {&context.dialogs, "balance",
         [this] { return ui::GridRows{balanceTotalRow(figuresShown(balance), 2)}; },
         [this](ui::Dialogs& d) { printTrialBalanceWith(d); },
         [this] { return ui::sheetPeriod(ui::dateText(balance.start), ui::dateText(balance.end)); }});
    // The class balance total row starts at column 1, after CLASSE.
    ui::enableExport(classBalance.grid,
                     {&context.dialogs, "balance-classe",
                      [this] { return ui::GridRows{balanceTotalRow(figuresShown(classBalance), 1)}; },
                      [this](ui::Dialogs& d) { printClassBalanceWith(d); },
                      [this] {
                          return ui::sheetPeriod(ui::dateText(classBalance.start),
                                                 ui::dateText(classBalance.end));
                      }});
}

void ReportsWindow::buildThirdPartyTab(ThirdPartyTab& t) {
    const ui::ScreenFonts& fonts = context().fonts;
    // These arrays are indexed by t.kind, in the order aged balance, account statement, lettering.
    static const char* const captions[] = {"Balance âgée", "Extrait de compte", "Lettrage"};
    static const char* const titles[] = {"BALANCE ÂGÉE", "EXTRAIT DE COMPTE", "LETTRAGE D'UN COMPTE"};
    static const char* const prefixes[] = {"aged", "statement", "lettering"};
    const std::string prefix = prefixes[t.kind];
    const auto name = [&prefix](const char* part) { return prefix + part; };
    // Every object name on the page starts with the kind's prefix, for example "statementGrid".
    QWidget* p = t.page = addPage(captions[t.kind], name("Page").c_str());
    ui::makeLabel(p, titles[t.kind], {20, 30, 400, 30}, &fonts[1]);
    if (t.kind == ThirdPartyTab::Aged) {
        ui::makeLabel(p, "Tiers:", {430, 55, 60, 20});
        t.who = ui::makeComboBox(p, name("Who").c_str(), {490, 55, 200, 20}, false);
        // Index 1 means suppliers; any other index means clients (see showThirdPartyReport).
        t.who->addItems({"Clients", "Fournisseurs"});
    } else {
        ui::makeLabel(p, "Compte:", {430, 55, 60, 20});
        t.account = ui::makeComboBox(p, name("Account").c_str(), {490, 55, 360, 20}, true);
        for (const std::string& field : lettrableAccountFields(context().db))
            t.account->addItem(ui::qs(field));
        // Nothing is selected at first, so showing the report needs an account to be picked or
        // typed.
        t.account->setCurrentIndex(-1);
        t.account->setEditText("");
    }
    if (t.kind == ThirdPartyTab::Statement) {
        ui::makeCaptionedFrame(p, "Période", {870, 40, 300, 50});
        ui::makeLabel(p, "DU:", {885, 55, 30, 20});
        t.start = ui::makeDateField(p, name("Start").c_str(), {915, 55, 100, 20});
        ui::makeLabel(p, "AU:", {1035, 55, 30, 20});
        t.end = ui::makeDateField(p, name("End").c_str(), {1065, 55, 100, 20});
    } else {
        ui::makeCaptionedFrame(p, "Date", {870, 40, 170, 50});
        ui::makeLabel(p, "AU:", {885, 55, 30, 20});
        t.end = ui::makeDateField(p, name("End").c_str(), {915, 55, 100, 20});
    }
    t.print = ui::makeButton(p, "Imprimer", name("Print").c_str(), {10, 100, 100, 30});
    t.show = ui::makeButton(p, "Afficher", name("Show").c_str(), {1070, 100, 100, 30});
    t.heading = ui::makeLabel(p, "", {130, 105, 930, 20}, &fonts[2], name("Heading").c_str());
    t.columns = t.kind == ThirdPartyTab::Aged        ? agedBalanceColumns()
                : t.kind == ThirdPartyTab::Statement ? accountStatementColumns()
                                                     : letteringReportColumns();
    // The grid follows the desktop height but is never shorter than 200 px.
    t.grid =
        makeGrid(p, name("Grid").c_str(), {10, 140, 1160, std::max(200, desktopHeight() - 340)}, t.columns);
    // Capturing &t is valid because t is a member of this window, which outlives its buttons.
    connect(t.show, &QPushButton::clicked, this, [this, &t] { showThirdPartyReport(t); });
    connect(t.print, &QPushButton::clicked, this, [this, &t] { printThirdPartyReport(t); });
    static const char* const files[] = {"balance-agee", "extrait-de-compte", "lettrage"};
    // No total rows are appended. The sheet period is the heading of the last shown report.
    ui::enableExport(t.grid, {&context().dialogs,
                              files[t.kind],
                              {},
                              [this, &t](ui::Dialogs& d) { printThirdPartyReportWith(t, d); },
                              [&t] { return t.shown.heading; }});
}

void ReportsWindow::showThirdPartyReport(ThirdPartyTab& t) {
    // Both are cleared first, so a refused request leaves an empty grid rather than the previous
    // report.
    t.grid->clearRows();
    t.shown = {};
    store::Db& db = context().db;
    ui::Dialogs& dialogs = context().dialogs;
    const std::string exercise = context().session.exercise;
    switch (t.kind) {
    case ThirdPartyTab::Aged:
        t.shown = agedBalanceReport(
            db, dialogs, t.who->currentIndex() == 1 ? ThirdParties::Suppliers : ThirdParties::Clients,
            ui::dateText(t.end));
        break;
    case ThirdPartyTab::Statement:
        t.shown = showAccountStatement(db, dialogs, ui::ss(t.account->currentText()),
                                       {exercise, ui::dateText(t.start), ui::dateText(t.end)});
        break;
    case ThirdPartyTab::Lettering:
        t.shown =
            showLetteringReport(db, dialogs, ui::ss(t.account->currentText()), exercise, ui::dateText(t.end));
        break;
    }
    // Rows are loaded only when the report was shown. The heading is always set from the result,
    // which was reset above.
    if (t.shown.shown) t.grid->setRows(t.shown.rows);
    t.heading->setText(ui::qs(t.shown.heading));
}

void ReportsWindow::printThirdPartyReport(ThirdPartyTab& t) {
    static const char* const names[] = {"Balance âgée", "Extrait de compte", "Lettrage"};
    // The print is named after the report and the exercise, through printName.
    ui::NamedPrintDialogs named(context().dialogs, printName(names[t.kind]));
    printThirdPartyReportWith(t, named);
}

void ReportsWindow::printThirdPartyReportWith(const ThirdPartyTab& t, ui::Dialogs& dialogs) {
    // The grid as shown; nothing shown yet prints nothing (the page says so).
    reports::printThirdPartyReport(dialogs, printing::letterheadOf(context()), t.shown, t.columns);
}

void ReportsWindow::buildAuxiliaryTab() {
    const ui::ScreenFonts& fonts = context().fonts;
    JournalTab& t = auxiliary;
    // Name and layout follow the same pattern as the other report tabs; the journal choice and
    // period come from the shared helpers.
    QWidget* p = t.page = addPage("Journal auxiliaire", "auxiliaryPage");
    ui::makeLabel(p, "JOURNAL AUXILIAIRE", {20, 30, 250, 30}, &fonts[1]);
    // The separator width differs between the two journal tabs, 180 here and 200 on the
    // centralised tab.
    addJournalChoice(p, "aux", 180, fonts, t);
    // This box exists only on the auxiliary tab; connectJournalTab checks for it before use.
    t.allJournals = new QCheckBox("Tous les journaux", p);
    t.allJournals->setObjectName("auxAll");
    t.allJournals->setGeometry(20, 130, 110, 20);
    addJournalPeriod(p, "aux", t);
    t.grid = makeGrid(p, "auxGrid", {10, 210, 880, 260}, auxiliaryJournalColumns());
    // The totals end at x 880, the grid's right edge, so they sit under the amount columns.
    addJournalFigures(p, "aux", "T O T A L :", "Total", 880, 480, fonts, t.total);
    addJournalFigures(p, "aux", "S O L D E :", "Balance", 880, 510, fonts, t.balance);
    for (QLabel* l : {t.total.debit, t.total.credit})
        colour(l, kWhite, {1, 97, 146});
    for (QLabel* l : {t.balance.debit, t.balance.credit})
        colour(l, kWhite, {45, 132, 173});
}

void ReportsWindow::buildCentralisedTab() {
    const ui::ScreenFonts& fonts = context().fonts;
    JournalTab& t = centralised;
    QWidget* p = t.page = addPage("Journal centralisé", "centralisedPage");
    ui::makeLabel(p, "JOURNAL CENTRALISÉ", {20, 30, 250, 30}, &fonts[1]);
    addJournalChoice(p, "central", 200, fonts, t);
    addJournalPeriod(p, "central", t);
    t.grid = makeGrid(p, "centralGrid", {10, 210, 880, 260}, centralisedJournalColumns());
    // The figures end at x 750, under the centralised journal's narrower amount columns.
    addJournalFigures(p, "central", "T O T A L :", "Total", 750, 480, fonts, t.total);
    addJournalFigures(p, "central", "S O L D E :", "Balance", 750, 510, fonts, t.balance);
    for (QLabel* l : {t.total.debit, t.total.credit, t.balance.debit, t.balance.credit})
        colour(l, kWhite, {194, 84, 10});
}

void ReportsWindow::buildLedgerTab() {
    const ui::ScreenFonts& fonts = context().fonts;
    LedgerTab& t = ledger;
    QWidget* p = t.page = addPage("Grand livre", "ledgerPage");
    ui::makeLabel(p, "GRAND LIVRE", {20, 20, 150, 30}, &fonts[1]);
    ui::makeSeparator(p, {20, 50, 110, 3});
    ui::makeFrame(p, {10, 70, 470, 50});
    addAccountRange(p, "ledger", 85, t);
    ui::makeCaptionedFrame(p, "Période", {540, 70, 350, 50});
    ui::makeLabel(p, "DU:", {570, 85, 40, 20});
    t.start = ui::makeDateField(p, "ledgerStart", {620, 85, 90, 20});
    ui::makeLabel(p, "AU:", {720, 85, 40, 20});
    t.end = ui::makeDateField(p, "ledgerEnd", {765, 85, 100, 20});
    t.print = ui::makeButton(p, "Imprimer", "ledgerPrint", {10, 130, 100, 30});
    t.show = ui::makeButton(p, "Afficher", "ledgerShow", {790, 130, 100, 30});
    // Created with a maximum of 200; progressOn replaces the maximum with whatever total the
    // ledger reports.
    t.progress = ui::makeProgressBar(p, "ledgerProgress", {115, 140, 670, 12}, 200);
    t.grid = makeGrid(p, "ledgerGrid", {10, 170, 880, 300}, ledgerColumns());
    FigureLabels* figures[4] = {&t.opening, &t.period, &t.cumulated, &t.closing};
    // Four 200 px frames at x 10, 230, 450 and 670 (20 px apart) at y 480, each caption 10 px
    // inside its frame. The first frame's title is "ANCIEN SOLDE". No colours are applied.
    buildFigureFrames(p, "ledger", {{10, 230, 450, 670}, 480, 200, 60, {20, 240, 460, 680}, kLedgerFrames},
                      figures, std::nullopt, std::nullopt);
    t.movedOnly = new QCheckBox("Afficher uniquement les comptes mouvementés", p);
    t.movedOnly->setObjectName("ledgerMovedOnly");
    // Placed below the frames, which end at y 540.
    t.movedOnly->setGeometry(10, 545, 300, 20);
}

void ReportsWindow::buildBalanceTab() {
    const ui::ScreenFonts& fonts = context().fonts;
    BalanceTab& t = balance;
    QWidget* p = t.page = addPage("Balance générale", "balancePage");
    // Above the frame that starts at y 50, not crossed by its line.
    ui::makeLabel(p, "BALANCE GÉNÉRALE", {20, 17, 250, 30}, &fonts[1], "balanceTitle");
    ui::makeFrame(p, {10, 50, 500, 50});
    addAccountRange(p, "balance", 65, t);
    ui::makeCaptionedFrame(p, "Période", {600, 50, 350, 50});
    ui::makeLabel(p, "DU:", {630, 65, 40, 20});
    t.start = ui::makeDateField(p, "balanceStart", {670, 65, 90, 20});
    ui::makeLabel(p, "AU:", {790, 65, 40, 20});
    t.end = ui::makeDateField(p, "balanceEnd", {820, 65, 100, 20});
    t.print = ui::makeButton(p, "Imprimer", "balancePrint", {10, 110, 100, 30});
    ui::makeFrame(p, {120, 110, 720, 30});
    t.progress = ui::makeProgressBar(p, "balanceProgress", {130, 120, 700, 15}, 300);
    t.show = ui::makeButton(p, "Afficher", "balanceShow", {850, 110, 100, 30});
    t.header = makeHeaderGrid(p, "balanceHeader", 270, 150);
    // The grid starts just under the header, so the two touch. Its height, 470 - gridTop, keeps
    // its bottom at y 469 above the frames at y 490.
    const int gridTop = t.header->geometry().bottom() + 1;
    t.grid = makeGrid(p, "balanceGrid", {10, gridTop, 950, 470 - gridTop}, trialBalanceColumns());
    FigureLabels* figures[4] = {&t.opening, &t.period, &t.cumulated, &t.closing};
    buildFigureFrames(p, "balance", {{10, 250, 490, 730}, 490, 230, 60, {20, 260, 500, 740}}, figures, kWhite,
                      ui::Rgb{64, 118, 179});
}

void ReportsWindow::buildClassBalanceTab() {
    const ui::ScreenFonts& fonts = context().fonts;
    BalanceTab& t = classBalance;
    QWidget* p = t.page = addPage("Balance par classe", "classBalancePage");
    ui::makeLabel(p, "BALANCE PAR CLASSE", {20, 30, 250, 30}, &fonts[1]);
    ui::makeCaptionedFrame(p, "Période", {600, 40, 350, 50});
    ui::makeLabel(p, "DU:", {630, 55, 40, 20});
    t.start = ui::makeDateField(p, "classStart", {670, 55, 90, 20});
    ui::makeLabel(p, "AU:", {790, 55, 40, 20});
    t.end = ui::makeDateField(p, "classEnd", {820, 55, 100, 20});
    t.print = ui::makeButton(p, "Imprimer", "classPrint", {10, 100, 100, 30});
    ui::makeFrame(p, {120, 100, 720, 30});
    t.progress = ui::makeProgressBar(p, "classProgress", {130, 110, 700, 15}, 300);
    t.show = ui::makeButton(p, "Afficher", "classShow", {850, 100, 100, 30});
    // This x is only a start; alignGroupCaptions moves the header over the amount columns.
    t.header = makeHeaderGrid(p, "classHeader", 70, 140);
    const int gridTop = t.header->geometry().bottom() + 1;
    t.grid = makeGrid(p, "classGrid", {10, gridTop, 950, 420 - gridTop}, classBalanceColumns());
    FigureLabels* figures[4] = {&t.opening, &t.period, &t.cumulated, &t.closing};
    buildFigureFrames(p, "class", {{10, 250, 490, 730}, 430, 230, 60, {20, 260, 500, 740}}, figures,
                      std::nullopt, ui::Rgb{245, 234, 189});
}

void ReportsWindow::connectJournalTab(JournalTab& tab) {
    // Picking a journal copies its code into the code field, shows its title and empties the list's own
    // text; on the auxiliary journal it also leaves "all journals".
    connect(tab.codes, &QComboBox::activated, this, [this, &tab](int index) {
        // An empty list text is ignored, so an activation that leaves the list blank does not
        // replace the code.
        if (index < 0 || tab.codes->currentText().isEmpty()) return;
        const QString code = tab.codes->itemText(index);
        // The list's own text is cleared before the code is copied, so the code field alone holds
        // the chosen journal.
        tab.codes->setCurrentIndex(-1);
        tab.codes->setEditText("");
        tab.code->setText(code);
        showJournalTitle(tab);
        // Unchecking sends toggled(false), which the constructor's handler ignores, so the code
        // just set survives.
        if (tab.allJournals) tab.allJournals->setChecked(false);
    });
}

// Caption i spans amount columns firstAmount + 2i and the one after it. For the trial balance
// (firstAmount 2), caption 0 covers columns 2 and 3 and caption 3 covers columns 8 and 9. Each
// caption's width is the sum of those two section sizes.
void ReportsWindow::alignGroupCaptions(BalanceTab& tab, int firstAmount) {
    const QHeaderView* columns = tab.grid->horizontalHeader();
    std::vector<ui::GridColumn> captions = tab.header->gridModel()->columns();
    int width = 0;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const int first = firstAmount + 2 * int(i);
        captions[i].width = columns->sectionSize(first) + columns->sectionSize(first + 1);
        width += captions[i].width;
    }
    // sectionViewportPosition follows the grid's horizontal scroll, so the captions move with the
    // columns they name.
    const int x = tab.grid->x() + tab.grid->frameWidth() + columns->sectionViewportPosition(firstAmount);
    tab.header->setColumns(std::move(captions));
    // As high as its captions in the font the window gives it, the grid starting under it.
    const QHeaderView* groups = tab.header->horizontalHeader();
    const int height =
        std::max(groups->minimumHeight(), groups->sizeHint().height()) + 2 * tab.header->frameWidth();
    // The header widget is shifted left by its frame so that its caption area starts exactly at x.
    tab.header->setGeometry(x - tab.header->frameWidth(), tab.header->y(),
                            width + 2 * tab.header->frameWidth(), height);
    const int top = tab.header->geometry().bottom() + 1;
    // The grid is moved under the header with its bottom edge kept in place, so only its height
    // changes.
    if (tab.grid->y() != top)
        tab.grid->setGeometry(tab.grid->x(), top, tab.grid->width(), tab.grid->geometry().bottom() + 1 - top);
}

void ReportsWindow::routeReturn() {
    // Return in a tab's fields runs its « Afficher »; it never prints.
    const std::pair<QWidget*, QPushButton*> tabs[] = {
        {auxiliary.page, auxiliary.show}, {centralised.page, centralised.show},   {ledger.page, ledger.show},
        {balance.page, balance.show},     {classBalance.page, classBalance.show}, {aged.page, aged.show},
        {statement.page, statement.show}, {lettering.page, lettering.show}};
    for (const auto& [page, show] : tabs) {
        auto display = [show] { show->click(); };
        for (QLineEdit* field : page->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(field->parentWidget())) ui::onReturn(field, display);
        for (QComboBox* combo : page->findChildren<QComboBox*>())
            ui::onReturn(combo, display);
        for (QCheckBox* box : page->findChildren<QCheckBox*>())
            ui::onReturn(box, display);
    }
}

void ReportsWindow::fillJournalCombos() {
    const std::vector<std::string> codes = journalCodes(context().db);
    for (QComboBox* combo : {auxiliary.codes, centralised.codes}) {
        // The combos are refilled from scratch, so calling this again does not duplicate codes.
        combo->clear();
        for (const std::string& code : codes)
            combo->addItem(ui::qs(code));
        // No journal is selected, so the list shows no text until one is picked.
        combo->setCurrentIndex(-1);
    }
}

void ReportsWindow::fillAccountCombos() {
    // All four range combos get the same sub-account numbers. Their selections are set afterwards
    // in the constructor.
    const std::vector<std::string> numbers = subAccountNumbers(context().db);
    for (QComboBox* combo :
         {ledger.firstAccount, ledger.lastAccount, balance.firstAccount, balance.lastAccount}) {
        combo->clear();
        for (const std::string& number : numbers)
            combo->addItem(ui::qs(number));
    }
}

std::string ReportsWindow::printName(const std::string& report) const {
    // The report name followed by a space and the session's exercise.
    return report + " " + context().session.exercise;
}

Period ReportsWindow::periodOf(const JournalTab& tab) const {
    // The dates are passed as typed; checking them is left to the reports:: functions.
    return {context().session.exercise, ui::dateText(tab.start), ui::dateText(tab.end)};
}

void ReportsWindow::showJournalTitle(JournalTab& tab) {
    // An unknown code leaves the previous title in place.
    if (auto title = journalTitle(context().db, ui::ss(tab.code->text()))) tab.title->setText(ui::qs(*title));
}

void ReportsWindow::showAuxiliaryJournal() {
    JournalTab& t = auxiliary;
    // Grid and totals are cleared first. The returned rows are loaded whatever the outcome, so a
    // refusal leaves an empty grid.
    t.grid->clearRows();
    setTotals(t, {});
    const JournalDisplay d =
        reports::showAuxiliaryJournal(context().db, context().dialogs, ui::ss(t.code->text()), periodOf(t));
    t.grid->setRows(d.rows);
    // Columns 0 to 6 get alignment 2; the debit and credit columns 7 and 8 get alignment 1.
    for (int c = 0; c <= 8; ++c)
        ui::setColumnAlignment(t.grid, c, c <= 6 ? 2 : 1);
    setTotals(t, d.totals);
}

void ReportsWindow::printAuxiliaryJournal() {
    ui::NamedPrintDialogs named(context().dialogs, printName("Journal auxiliaire"));
    printAuxiliaryJournalWith(named);
}

void ReportsWindow::printAuxiliaryJournalWith(ui::Dialogs& dialogs) {
    const JournalTab& t = auxiliary;
    // Prints the grid, totals, title and dates exactly as they are on the tab.
    reports::printAuxiliaryJournal(dialogs, printing::letterheadOf(context()),
                                   {t.grid->rows(), totalsShown(t), ui::ss(t.title->text()),
                                    ui::dateText(t.start), ui::dateText(t.end)});
}

void ReportsWindow::showCentralisedJournal() {
    JournalTab& t = centralised;
    t.grid->clearRows();
    setTotals(t, {});
    const JournalDisplay d =
        reports::showCentralisedJournal(context().db, context().dialogs, ui::ss(t.code->text()), periodOf(t));
    t.grid->setRows(d.rows);
    // The account number and title (columns 0 and 1) get alignment 2; the two amounts get
    // alignment 1.
    for (int c = 0; c <= 3; ++c)
        ui::setColumnAlignment(t.grid, c, c <= 1 ? 2 : 1);
    setTotals(t, d.totals);
}

void ReportsWindow::printCentralisedJournal() {
    ui::NamedPrintDialogs named(context().dialogs, printName("Journal centralisé"));
    printCentralisedJournalWith(named);
}

void ReportsWindow::printCentralisedJournalWith(ui::Dialogs& dialogs) {
    const JournalTab& t = centralised;
    reports::printCentralisedJournal(dialogs, printing::letterheadOf(context()),
                                     {t.grid->rows(), totalsShown(t), ui::ss(t.title->text()),
                                      ui::dateText(t.start), ui::dateText(t.end)});
}

void ReportsWindow::enableJournalExport(JournalTab& tab, const std::string& fileName,
                                        std::function<void(ui::Dialogs&)> print) {
    // The lambdas keep a pointer to the tab, a window member. The total rows are placed by the
    // grid's column count: 9 or 4.
    const JournalTab* t = &tab;
    ui::enableExport(
        tab.grid,
        {&context().dialogs, fileName,
         [t] { return journalTotalRows(totalsShown(*t), t->grid->gridModel()->columns().size()); },
         std::move(print), [t] { return ui::sheetPeriod(ui::dateText(t->start), ui::dateText(t->end)); }});
}

void ReportsWindow::showGeneralLedger() {
    LedgerTab& t = ledger;
    t.grid->clearRows();
    // The request is forgotten before showing and recorded only on success. A refused or empty
    // display then makes printing skip the fglprint refill.
    t.shown.reset();
    const reports::LedgerRequest request{context().session.exercise,
                                         ui::ss(t.firstAccount->currentText()),
                                         ui::ss(t.lastAccount->currentText()),
                                         ui::dateText(t.start),
                                         ui::dateText(t.end),
                                         t.movedOnly->isChecked()};
    const LedgerDisplay d =
        reports::showGeneralLedger(context().db, context().dialogs, request, progressOn(t.progress));
    // On refusal the grid stays empty and the figure labels keep their previous values.
    if (!d.shown) return;
    t.shown = request;
    t.grid->setRows(d.rows);
    for (int c = 0; c <= 6; ++c)
        ui::setColumnAlignment(t.grid, c, c <= 3 ? 2 : c == 4 ? 0 : 1);
    setFigures(t, d.summary);
}

void ReportsWindow::printGeneralLedger() {
    ui::NamedPrintDialogs named(context().dialogs, printName("Grand livre"));
    printGeneralLedgerWith(named);
}

void ReportsWindow::printGeneralLedgerWith(ui::Dialogs& dialogs) {
    const LedgerTab& t = ledger;
    // The start date is read at print time, so it can differ from the one the grid was shown with.
    const std::string start = ui::dateText(t.start);
    // The lines of the ledger on the grid, read when printing rather than written at every display.
    if (t.shown && !reports::refillLedgerPrint(context().db, *t.shown)) return;
    // Runs after the refill and before printing, because the print reads the brought-forward
    // balances it writes to flastsolde. A failure stops the print.
    if (!reports::computeBroughtForward(context().db, t.grid->rows(), start)) return;
    reports::printGeneralLedger(context().db, dialogs, printing::letterheadOf(context()),
                                {t.grid->rows(), start, ui::dateText(t.end)});
}

void ReportsWindow::showTrialBalance() {
    BalanceTab& t = balance;
    t.grid->clearRows();
    const BalanceDisplay d = reports::showTrialBalance(
        context().db, context().dialogs,
        {context().session.exercise, ui::ss(t.firstAccount->currentText()),
         ui::ss(t.lastAccount->currentText()), ui::dateText(t.start), ui::dateText(t.end)},
        progressOn(t.progress));
    // Rows and figures change only on success; a refusal leaves the cleared grid and the old
    // figures.
    if (!d.shown) return;
    t.grid->setRows(d.rows);
    // N° CPTE and DÉSIGNATION get alignment 2; the eight amount columns get alignment 1.
    for (int c = 0; c <= 9; ++c)
        ui::setColumnAlignment(t.grid, c, c <= 1 ? 2 : 1);
    setFigures(t, d.totals);
}

void ReportsWindow::printTrialBalance() {
    ui::NamedPrintDialogs named(context().dialogs, printName("Balance générale"));
    printTrialBalanceWith(named);
}

void ReportsWindow::printTrialBalanceWith(ui::Dialogs& dialogs) {
    const BalanceTab& t = balance;
    reports::printTrialBalance(dialogs, printing::letterheadOf(context()),
                               {t.grid->rows(), figuresShown(t), ui::dateText(t.start), ui::dateText(t.end)});
}

void ReportsWindow::showClassBalance() {
    BalanceTab& t = classBalance;
    t.grid->clearRows();
    const BalanceDisplay d = reports::showClassBalance(
        context().db, context().dialogs,
        {context().session.exercise, ui::dateText(t.start), ui::dateText(t.end)}, progressOn(t.progress));
    if (!d.shown) return;
    t.grid->setRows(d.rows);
    for (int c = 0; c <= 8; ++c)
        ui::setColumnAlignment(t.grid, c, c == 0 ? 2 : 1);
    setFigures(t, d.totals);
}

void ReportsWindow::printClassBalance() {
    ui::NamedPrintDialogs named(context().dialogs, printName("Balance par classe"));
    printClassBalanceWith(named);
}

void ReportsWindow::printClassBalanceWith(ui::Dialogs& dialogs) {
    const BalanceTab& t = classBalance;
    // Reads the grid and figure labels as shown, the same data the class balance export uses.
    reports::printClassBalance(dialogs, printing::letterheadOf(context()),
                               {t.grid->rows(), figuresShown(t), ui::dateText(t.start), ui::dateText(t.end)});
}

void openReportsWindow(ui::AppContext& context, int tab) {
    // The window lives on the stack, so it is destroyed when exec() returns. The tab is chosen
    // before the window opens.
    ReportsWindow window(context);
    window.showTab(tab);
    window.exec();
}

} // namespace reports
