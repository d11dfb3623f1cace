/*
 * Builds the bank window as five tabs: importing a statement file through a CSV profile, matching
 * statement lines with the account's unmatched book lines, showing and printing the reconciliation
 * report, editing import profiles, and editing labelling rules. Each build* method lays out one
 * page and connects its buttons. The fill* methods then load accounts, profiles, statements and
 * rules from context().db. Several id vectors run parallel to grid rows or combo entries, so a
 * clicked row or index becomes a database id by position; each must be refilled together with its
 * widget. Actions hand db and dialogs to the ops functions and refresh the lists only when those
 * report success.
 */
#include "bank/bank_window.h"

#include "bank/profile_ops.h"
#include "bank/rules_ops.h"
#include "bank/statement_ops.h"
#include "print/letterhead.h"
#include "store/dates.h"
#include "store/import_profiles.h"
#include "ui/grid.h"
#include "ui/grid_export.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <set>

namespace bank {

namespace {

// Background colour of the module window, also reused as the first header colour in the
// constructor.
const ui::Rgb kBackground{150, 190, 215};

// Each selected cell gives its own index, so a row with three selected cells appears three times;
// the set keeps each row once and sorts them, e.g. cells in rows 5, 2, 5 give {2, 5}. With no
// selection model the result is empty.
std::vector<int> selectedRows(const ui::GridView* grid) {
    std::set<int> rows;
    if (grid->selectionModel())
        for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
            rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

// Lowest selected row, or -1 when nothing is selected; cells in rows 4 and 2 give 2.
int currentRow(const ui::GridView* grid) {
    const auto rows = selectedRows(grid);
    return rows.empty() ? -1 : rows.front();
}

// Refills the combo but keeps the entry whose text was current, if it is still in the list.
// Clearing and adding change the current index, so a combo with an index-changed handler, such as
// account_, runs that handler during the refill.
void fillCombo(QComboBox* combo, const std::vector<std::string>& items) {
    const QString was = combo->currentText();
    combo->clear();
    for (const std::string& item : items)
        combo->addItem(ui::qs(item));
    if (const int at = combo->findText(was); at >= 0) combo->setCurrentIndex(at);
}

} // namespace

// Every page is built before any fill call, because fillAccounts alone writes into combos on three
// different pages. The statement list is filled before the matching choice.
BankWindow::BankWindow(ui::AppContext& context, QWidget* parent)
    : ui::ModuleWindow(context, "Banque", kBackground, parent) {
    // The tab area is sized from the desktop, keeping 10 px at the left and top and leaving
    // margins at the right and bottom.
    createTabs({10, 10, desktopWidth() - 40, desktopHeight() - 100});
    buildStatements(addPage("Relevés", "statementsTab"));
    buildMatching(addPage("Rapprochement", "matchingTab"));
    buildReport(addPage("État de rapprochement", "reportTab"));
    buildProfiles(addPage("Profils d'import", "profilesTab"));
    buildRules(addPage("Règles", "rulesTab"));
    addClosingTab(" FERMER ");
    addHeader({ui::toQColor(kBackground), QColor(60, 60, 60), QColor(30, 30, 30)}, context.fonts[16]);
    fillAccounts();
    fillProfiles();
    fillStatementList();
    fillStatementChoice();
    fillRules();
    // Index 1 is the second page added, « Rapprochement ». Its statement choice is rebuilt each
    // time it is shown, so counts changed elsewhere are current.
    connect(this, &ui::ModuleWindow::tabShown, this, [this](int tab) {
        if (tab == 1) fillStatementChoice();
    });
}

// Shared grid setup: each row is the font's line height plus 6 px, e.g. 20 px for a 14 px line.
ui::GridView* BankWindow::makeGrid(QWidget* page, const char* name, const QRect& geometry,
                                   std::vector<ui::GridColumn> columns) {
    auto* grid = new ui::GridView(page);
    grid->setObjectName(name);
    grid->setGeometry(geometry);
    grid->setFont(context().fonts[8]);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setColumns(std::move(columns));
    return grid;
}

// « Relevés »: the file, its preview, the statement's fields, then the account's statements.
void BankWindow::buildStatements(QWidget* page) {
    ui::makeLabel(page, "Compte bancaire", {10, 12, 110, 20});
    account_ = ui::makeComboBox(page, "account", {120, 10, 330, 24}, false);
    ui::makeLabel(page, "Profil (CSV)", {470, 12, 90, 20});
    profile_ = ui::makeComboBox(page, "profile", {560, 10, 360, 24}, false);
    ui::makeLabel(page, "Fichier", {10, 42, 110, 20});
    file_ = ui::makeLineEdit(page, "file", {120, 40, 680, 24});
    QPushButton* browse = ui::makeButton(page, "Parcourir…", "browse", {810, 38, 110, 28});
    QPushButton* read = ui::makeButton(page, "Lire le fichier", "readFile", {930, 38, 130, 28});

    const int y = 74;
    ui::makeLabel(page, "N°", {10, y + 2, 30, 20});
    number_ = ui::makeLineEdit(page, "number", {40, y, 70, 24});
    ui::makeLabel(page, "Du", {120, y + 2, 25, 20});
    start_ = ui::makeLineEdit(page, "start", {145, y, 90, 24});
    ui::makeLabel(page, "Au", {245, y + 2, 25, 20});
    end_ = ui::makeLineEdit(page, "end", {270, y, 90, 24});
    ui::makeLabel(page, "Solde initial", {375, y + 2, 85, 20});
    opening_ = ui::makeLineEdit(page, "opening", {460, y, 130, 24});
    ui::makeLabel(page, "Solde final", {600, y + 2, 75, 20});
    closing_ = ui::makeLineEdit(page, "closing", {675, y, 130, 24});
    QPushButton* import = ui::makeButton(page, "Importer le relevé", "import", {930, y - 2, 130, 28});
    // Balances are amounts, so they are right-aligned like the amount columns of the grids.
    for (QLineEdit* field : {opening_, closing_})
        field->setAlignment(Qt::AlignRight);

    // The preview grid takes its titles, widths and amount flags from previewColumns(). The third
    // field is 1 for amount columns and for any 50-wide column, the same value the fixed grids
    // here give numeric columns such as « Ligne ».
    std::vector<ui::GridColumn> previewed;
    for (const PreviewColumn& c : previewColumns())
        previewed.push_back({ui::qs(c.title), c.width, c.amount || c.width == 50 ? 1 : 0, c.amount});
    preview_ = makeGrid(page, "preview", {10, 108, 1050, 180}, previewed);
    // Two lines high, because readFile puts the read's notes under its summary, one per line.
    summary_ = ui::makeLabel(page, "", {10, 291, 1050, 46}, nullptr, "summary");

    ui::makeLabel(page, "Relevés du compte", {10, 340, 300, 20});
    statements_ = makeGrid(page, "statements", {10, 362, 900, 150},
                           {{"N°", 140, 0},
                            {"Du", 90, 0},
                            {"Au", 90, 0},
                            {"Solde initial", 130, 1, true},
                            {"Solde final", 130, 1, true},
                            {"Opérations", 90, 1},
                            {"Rapprochées", 100, 1}});
    QPushButton* remove = ui::makeButton(page, "Supprimer le relevé", "deleteStatement", {920, 362, 140, 28});

    // The account's details, printed on its état de rapprochement: shown here, typed with the
    // sub-account.
    ui::makeLabel(page, "Banque", {935, 402, 60, 20});
    bankName_ = ui::makeLineEdit(page, "bankName", {995, 400, 220, 24});
    ui::makeLabel(page, "Agence", {935, 432, 60, 20});
    agency_ = ui::makeLineEdit(page, "agency", {995, 430, 220, 24});
    ui::makeLabel(page, "RIB", {935, 462, 60, 20});
    rib_ = ui::makeLineEdit(page, "rib", {995, 460, 220, 24});
    // Read-only: these fields only show the chosen account's stored details, written by
    // showAccountDetails.
    for (QLineEdit* field : {bankName_, agency_, rib_})
        field->setReadOnly(true);
    ui::makeLabel(page, "Coordonnées saisies dans\nTables › Table des sous-comptes", {935, 490, 280, 36},
                  nullptr, "detailsHint");

    // The dialog opens on the current file text. The field changes only when a file is actually
    // chosen.
    connect(browse, &QPushButton::clicked, this, [this] {
        if (auto chosen =
                context().dialogs.chooseOpenFile("Relevé bancaire", ui::ss(file_->text()),
                                                 "Relevés (*.csv *.txt *.ofx *.qfx *.xml);;Tous (*)"))
            file_->setText(ui::qs(*chosen));
    });
    connect(read, &QPushButton::clicked, this, &BankWindow::readFile);
    writeActions({import, remove});
    connect(import, &QPushButton::clicked, this, &BankWindow::importFile);
    connect(remove, &QPushButton::clicked, this, &BankWindow::deleteChosenStatement);
    // Changing the account refreshes only this page's list and details; the « Rapprochement »
    // choice covers every account and needs no refresh here.
    connect(account_, &QComboBox::currentIndexChanged, this, [this] {
        fillStatementList();
        showAccountDetails();
    });
}

void BankWindow::buildMatching(QWidget* page) {
    ui::makeLabel(page, "Relevé", {10, 12, 60, 20});
    statement_ = ui::makeComboBox(page, "statement", {70, 10, 520, 24}, false);
    QPushButton* automatic =
        ui::makeButton(page, "Rapprochement automatique", "autoMatch", {600, 8, 200, 28});
    QPushButton* rules = ui::makeButton(page, "Écritures par règles", "ruleEntries", {810, 8, 160, 28});

    // One above the other: each as wide as the page, amounts whole.
    ui::makeLabel(page, "Opérations du relevé", {10, 42, 300, 20});
    bankGrid_ = makeGrid(page, "bankLines", {10, 62, 1290, 200},
                         {{"Ligne", 50, 1},
                          {"Date", 90, 0},
                          {"Libellé", 520, 0},
                          {"Référence", 150, 0},
                          {"Débit", 160, 1, true},
                          {"Crédit", 160, 1, true},
                          {"N° rappr.", 80, 1}});
    ui::makeLabel(page, "Écritures du compte non rapprochées", {10, 268, 300, 20});
    bookGrid_ = makeGrid(page, "bookLines", {10, 288, 1290, 200},
                         {{"Date", 90, 0},
                          {"Folio", 60, 1},
                          {"JL", 50, 0},
                          {"Pièce", 90, 0},
                          {"Libellé", 580, 0},
                          {"Débit", 160, 1, true},
                          {"Crédit", 160, 1, true}});
    // Extended selection lets several lines be picked on each side, so one bank line can be
    // matched with several book lines or the reverse. Every selection change recomputes the
    // selection label.
    for (ui::GridView* grid : {bankGrid_, bookGrid_}) {
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { updateSelection(); });
    }
    selection_ = ui::makeLabel(page, "", {380, 499, 700, 20}, nullptr, "selection");
    QPushButton* match = ui::makeButton(page, "Rapprocher", "match", {10, 495, 140, 28});
    QPushButton* undo = ui::makeButton(page, "Annuler le rapprochement", "undoMatch", {160, 495, 200, 28});
    // Choosing another statement reloads both grids. fillStatementChoice blocks this signal while
    // it rebuilds the list.
    connect(statement_, &QComboBox::currentIndexChanged, this, [this] { fillMatching(); });
    writeActions({automatic, rules, match, undo});
    connect(automatic, &QPushButton::clicked, this, &BankWindow::autoMatch);
    connect(rules, &QPushButton::clicked, this, &BankWindow::ruleEntries);
    connect(match, &QPushButton::clicked, this, &BankWindow::matchSelection);
    connect(undo, &QPushButton::clicked, this, &BankWindow::undoChosenMatch);
}

void BankWindow::buildReport(QWidget* page) {
    ui::makeLabel(page, "Compte bancaire", {10, 12, 110, 20});
    reportAccount_ = ui::makeComboBox(page, "reportAccount", {120, 10, 330, 24}, false);
    ui::makeLabel(page, "Au", {470, 12, 25, 20});
    reportDate_ = ui::makeDateField(page, "reportDate", {495, 10, 100, 24});
    // The default date is today when the year of today's text, its characters from the seventh on
    // in a dd/mm/yyyy text, equals the session's exercise. Otherwise it is the exercise's last
    // day, 31/12.
    const std::string today = store::formatDate(store::today());
    ui::setDateText(reportDate_, today.substr(6) == context().session.exercise
                                     ? today
                                     : "31/12/" + context().session.exercise);
    QPushButton* show = ui::makeButton(page, "Afficher", "showReport", {610, 8, 110, 28});
    QPushButton* print = ui::makeButton(page, "Imprimer", "printReport", {730, 8, 110, 28});
    std::vector<ui::GridColumn> columns;
    // Report columns are 20 px wider than reconciliationColumns() gives, and amount columns get
    // the numeric flag.
    for (const ReconciliationColumn& c : reconciliationColumns())
        columns.push_back({ui::qs(c.title), c.width + 20, c.amount ? 1 : 0, c.amount});
    report_ = makeGrid(page, "report", {10, 44, 1010, 440}, columns);
    verdict_ = ui::makeLabel(page, "", {10, 492, 700, 24}, &context().fonts[16], "verdict");
    // The grid's export reuses the report in shown_: printing goes through
    // printReconciliationWith, and the heading is empty while nothing has been computed.
    ui::enableExport(report_, {&context().dialogs,
                               "etat_rapprochement",
                               {},
                               [this](ui::Dialogs& dialogs) { printReconciliationWith(dialogs); },
                               [this] { return shown_ ? reconciliationHeading(*shown_) : std::string(); }});
    connect(show, &QPushButton::clicked, this, &BankWindow::showReconciliation);
    // Return in the account or the date displays the report, as in the reports window.
    for (QWidget* field : std::initializer_list<QWidget*>{reportAccount_, reportDate_})
        ui::onReturn(field, [show] { show->click(); });
    // Printing from the button wraps the dialogs so the print job is named after the chosen
    // account's number.
    connect(print, &QPushButton::clicked, this, [this] {
        ui::NamedPrintDialogs named(context().dialogs,
                                    "État de rapprochement " + chosenAccount(reportAccount_));
        printReconciliationWith(named);
    });
}

void BankWindow::buildProfiles(QWidget* page) {
    profiles_ = makeGrid(
        page, "profiles", {10, 10, 530, 170},
        {{"Nom", 205, 0}, {"Séparateur", 80, 0}, {"Jeu", 75, 0}, {"Date", 70, 0}, {"Montant(s)", 70, 0}});
    // A clicked row loads the profile whose name is in its first cell.
    connect(profiles_, &ui::GridView::rowClicked, this, [this](int row) { loadProfile(row); });

    // Caption 150 px wide, with the edit box starting right after it at x + 150.
    auto field = [page](const char* caption, const char* name, int x, int y, int width) {
        ui::makeLabel(page, caption, {x, y + 2, 150, 20});
        return ui::makeLineEdit(page, name, {x + 150, y, width, 24});
    };
    auto choice = [page](const char* caption, const char* name, int x, int y, int width,
                         const std::vector<std::string>& items, bool editable) {
        ui::makeLabel(page, caption, {x, y + 2, 150, 20});
        QComboBox* combo = ui::makeComboBox(page, name, {x + 150, y, width, 24}, editable);
        fillCombo(combo, items);
        return combo;
    };
    const int x1 = 560, x2 = 915;
    profileName_ = field("Nom", "profileName", x1, 10, 520);
    separator_ = choice("Séparateur", "separator", x1, 40, 120, separatorChoices(), false);
    charset_ = choice("Jeu de caractères", "charset", x2, 40, 120, charsetChoices(), false);
    skipLines_ = field("Lignes à ignorer", "skipLines", x1, 70, 60);
    dayWindow_ = field("Jours (± rapprochement)", "dayWindow", x2, 70, 60);
    dateColumn_ = field("Colonne de la date", "dateColumn", x1, 100, 60);
    // The only editable combo here, so a date format missing from the list can be typed.
    dateFormat_ = choice("Format de la date", "dateFormat", x2, 100, 120, dateFormatChoices(), true);
    labelColumns_ = field("Colonne(s) du libellé", "labelColumns", x1, 130, 60);
    referenceColumn_ = field("Colonne de la référence", "referenceColumn", x2, 130, 60);
    amountColumn_ = field("Colonne montant signé", "amountColumn", x1, 160, 60);
    debitColumn_ = field("Colonne débit", "debitColumn", x2, 160, 60);
    creditColumn_ = field("Colonne crédit", "creditColumn", x2, 190, 60);
    decimal_ = choice("Séparateur décimal", "decimal", x1, 190, 60, decimalChoices(), false);
    thousands_ = choice("Milliers", "thousands", x1, 220, 140, thousandsChoices(), false);
    balanceLines_ = new QCheckBox("Première et dernière lignes : soldes initial et final", page);
    balanceLines_->setObjectName("balanceLines");
    balanceLines_->setGeometry(x2, 220, 360, 24);

    ui::makeLabel(page, "Fichier d'essai", {10, 254, 100, 20});
    sample_ = ui::makeLineEdit(page, "sample", {110, 252, 640, 24});
    QPushButton* browse = ui::makeButton(page, "Parcourir…", "sampleBrowse", {760, 250, 110, 28});
    QPushButton* preview = ui::makeButton(page, "Aperçu", "profilePreview", {880, 250, 90, 28});
    QPushButton* save = ui::makeButton(page, "Enregistrer", "saveProfile", {980, 250, 100, 28});
    QPushButton* remove = ui::makeButton(page, "Supprimer", "deleteProfile", {1090, 250, 100, 28});
    profilePreview_ = makeGrid(page, "profilePreviewGrid", {10, 286, 1180, 230},
                               {{"Ligne", 50, 1},
                                {"Nature", 100, 0},
                                {"Date", 85, 0},
                                {"Libellé", 300, 0},
                                {"Référence", 100, 0},
                                {"Débit", 100, 1, true},
                                {"Crédit", 100, 1, true},
                                {"Remarque", 320, 0}});
    // Choosing a sample file previews it at once with the profile as typed.
    connect(browse, &QPushButton::clicked, this, [this] {
        if (auto chosen = context().dialogs.chooseOpenFile("Fichier d'essai", ui::ss(sample_->text()),
                                                           "Relevés CSV (*.csv *.txt);;Tous (*)")) {
            sample_->setText(ui::qs(*chosen));
            previewProfile();
        }
    });
    connect(preview, &QPushButton::clicked, this, &BankWindow::previewProfile);
    connect(save, &QPushButton::clicked, this, &BankWindow::saveProfileForm);
    connect(remove, &QPushButton::clicked, this, &BankWindow::deleteChosenProfile);
}

void BankWindow::buildRules(QWidget* page) {
    rules_ = makeGrid(page, "rules", {10, 10, 760, 300},
                      {{"N°", 50, 1},
                       {"Compte bancaire", 130, 0},
                       {"Le libellé contient", 300, 0},
                       {"Compte", 100, 0},
                       {"Journal", 80, 0}});
    // Copies the clicked rule into the form. editedRule_ becomes that rule's id, or 0 when the row
    // has no id. saveRule sends it as the rule's id, and deleteChosenRule treats 0 as no rule
    // chosen.
    connect(rules_, &ui::GridView::rowClicked, this, [this](int row) {
        const ui::GridRow r = rules_->rows()[std::size_t(row)];
        editedRule_ = row < int(ruleIds_.size()) ? ruleIds_[std::size_t(row)] : 0;
        ruleAccount_->setCurrentText(ui::qs(r.cell(1)));
        ruleText_->setText(ui::qs(r.cell(2)));
        ruleCounterpart_->setText(ui::qs(r.cell(3)));
        ruleJournal_->setText(ui::qs(r.cell(4)));
    });
    ui::makeLabel(page, "Compte bancaire", {790, 12, 150, 20});
    ruleAccount_ = ui::makeComboBox(page, "ruleAccount", {940, 10, 120, 24}, false);
    ui::makeLabel(page, "Le libellé contient", {790, 42, 150, 20});
    ruleText_ = ui::makeLineEdit(page, "ruleText", {940, 40, 240, 24});
    ui::makeLabel(page, "Compte (contrepartie)", {790, 72, 150, 20});
    ruleCounterpart_ = ui::makeLineEdit(page, "ruleCounterpart", {940, 70, 120, 24});
    ui::makeLabel(page, "Journal", {790, 102, 150, 20});
    ruleJournal_ = ui::makeLineEdit(page, "ruleJournal", {940, 100, 120, 24});
    ui::setCapitals(ruleJournal_);
    QPushButton* fresh = ui::makeButton(page, "Nouvelle", "newRule", {790, 140, 120, 28});
    QPushButton* save = ui::makeButton(page, "Enregistrer", "saveRule", {920, 140, 120, 28});
    QPushButton* remove = ui::makeButton(page, "Supprimer", "deleteRule", {1050, 140, 120, 28});
    // Starts a blank rule. Resetting editedRule_ to 0 makes the next save send id 0 and stops
    // deletion. The account combo keeps its value.
    connect(fresh, &QPushButton::clicked, this, [this] {
        editedRule_ = 0;
        rules_->clearSelection();
        for (QLineEdit* f : {ruleText_, ruleCounterpart_, ruleJournal_})
            f->clear();
        ruleText_->setFocus();
    });
    writeActions({save, remove});
    connect(save, &QPushButton::clicked, this, &BankWindow::saveRule);
    connect(remove, &QPushButton::clicked, this, &BankWindow::deleteChosenRule);
}

// accounts_ is set before the combos are refilled, because refilling account_ runs its handler,
// which reads accounts_ through chosenAccount. The two account combos list accounts in the order
// of accounts_, so their index picks the account.
void BankWindow::fillAccounts() {
    accounts_ = store::bankAccounts(context().db);
    std::vector<std::string> items;
    for (const store::BankAccount& a : accounts_)
        items.push_back(store::bankAccountText(a));
    fillCombo(account_, items);
    fillCombo(reportAccount_, items);
    // « Tous » comes first, so this combo's indexes are one past accounts_. It is read by its text
    // (saveRule), never by index.
    std::vector<std::string> numbers{"Tous"};
    for (const store::BankAccount& a : accounts_)
        numbers.push_back(a.number);
    fillCombo(ruleAccount_, numbers);
    showAccountDetails();
}

// When no account is chosen, or the index falls outside accounts_, default details are used, which
// empties the three fields.
void BankWindow::showAccountDetails() {
    const int at = account_->currentIndex();
    const store::BankDetails details =
        at >= 0 && at < int(accounts_.size()) ? accounts_[std::size_t(at)].details : store::BankDetails{};
    bankName_->setText(ui::qs(details.bank));
    agency_->setText(ui::qs(details.agency));
    rib_->setText(ui::qs(details.rib));
}

// The profile combo holds only names, which readFile and importFile pass on as text. The grid gets
// one row per profile from profileListRows.
void BankWindow::fillProfiles() {
    const std::vector<store::ImportProfile> profiles = store::importProfiles(context().db);
    std::vector<std::string> names;
    for (const store::ImportProfile& p : profiles)
        names.push_back(p.name);
    fillCombo(profile_, names);
    profiles_->setRows(profileListRows(profiles));
}

// Account number behind the combo's current index, or an empty string when none is chosen. Valid
// only for combos filled in accounts_ order.
std::string BankWindow::chosenAccount(const QComboBox* combo) const {
    const int at = combo->currentIndex();
    return at >= 0 && at < int(accounts_.size()) ? accounts_[std::size_t(at)].number : std::string();
}

// listedStatements_[i] is the id of row i of the list; deleteChosenStatement relies on both coming
// from the same call.
void BankWindow::fillStatementList() {
    const std::vector<StatementSummary> list = accountStatements(context().db, chosenAccount(account_));
    listedStatements_.clear();
    for (const StatementSummary& s : list)
        listedStatements_.push_back(s.statement.id);
    statements_->setRows(statementListRows(list));
}

void BankWindow::fillStatementChoice() {
    // Kept by its id: its text holds its counts, which the action just changed.
    const auto was = chosenStatement();
    // Without the blocker, clear() and each addItem would fire currentIndexChanged and reload the
    // grids for every entry. fillMatching runs once at the end instead.
    const QSignalBlocker quiet(statement_);
    statement_->clear();
    choosableStatements_.clear();
    // One entry per statement of every account, e.g. "512100 — <title> (12/40)" for 12 matched
    // lines out of 40. choosableStatements_ gets the ids in the same order.
    for (const store::BankAccount& a : accounts_)
        for (const StatementSummary& s : accountStatements(context().db, a.number)) {
            choosableStatements_.push_back(s.statement.id);
            statement_->addItem(ui::qs(a.number + " — " + statementTitle(s.statement) + " (" +
                                       std::to_string(s.matched) + "/" + std::to_string(s.lines) + ")"));
        }
    // When the statement chosen before is still listed, it is chosen again. Otherwise the combo
    // stays on its first entry, or none if the list is empty.
    const auto at = std::find(choosableStatements_.begin(), choosableStatements_.end(), was.value_or(0));
    if (was && at != choosableStatements_.end())
        statement_->setCurrentIndex(int(at - choosableStatements_.begin()));
    fillMatching();
}

// The list must be refreshed before the choice, which then refreshes the matching grids.
void BankWindow::statementsChanged() {
    fillStatementList();
    fillStatementChoice();
}

// The returned callback holds `bar` by reference, so the caller's pointer must outlive the read.
// readFile and importFile keep it local and reset it right after the call, which closes the
// dialog.
ReadProgress BankWindow::readingProgress(std::unique_ptr<QProgressDialog>& bar) {
    return [this, &bar](std::size_t done, std::size_t total) {
        // Made on the first call only, so a read that never reports makes no dialog.
        if (!bar) {
            bar = std::make_unique<QProgressDialog>(QString::fromUtf8("Lecture du fichier…"),
                                                    QString::fromUtf8("Annuler"), 0, 1000, this);
            bar->setObjectName("readingProgress");
            bar->setWindowModality(Qt::WindowModal);
            bar->setMinimumDuration(1000); // shown only for a reading that lasts
            // With auto-close off the dialog stays up at 100 % until the caller resets the
            // pointer.
            bar->setAutoClose(false);
        }
        // The progress is scaled to 0..1000, with done capped at total: 3 of 7 gives 428, 9 of 7
        // gives 1000. A zero total gives 0 rather than a division by zero.
        bar->setValue(total == 0 ? 0 : int(std::min<std::size_t>(done, total) * 1000 / total));
        // Returns false once « Annuler » is pressed, so the reader is told to stop.
        return !bar->wasCanceled();
    };
}

// Id of the statement behind the combo's index, or nullopt for no entry or an index beyond the id
// list.
std::optional<std::int64_t> BankWindow::chosenStatement() const {
    const int at = statement_->currentIndex();
    if (at < 0 || at >= int(choosableStatements_.size())) return std::nullopt;
    return choosableStatements_[std::size_t(at)];
}

// statementLines_ and bookLines_ are kept in grid row order so selected rows can be turned into
// line keys. The book side lists the unmatched book lines of the statement's own account. With no
// statement both grids empty. The selection label is recomputed last.
void BankWindow::fillMatching() {
    const auto id = chosenStatement();
    statementLines_ = id ? statementLinesWithCodes(context().db, *id) : std::vector<StatementLineView>{};
    const auto statement = id ? loadStatement(context().db, *id) : std::nullopt;
    bookLines_ = statement ? unmatchedBookLines(context().db, statement->account) : std::vector<BookLine>{};
    bankGrid_->setRows(statementLineRows(statementLines_));
    bookGrid_->setRows(bookLineRows(bookLines_));
    updateSelection();
}

void BankWindow::fillRules() {
    const std::vector<BankRule> rules = bankRules(context().db);
    ruleIds_.clear();
    for (const BankRule& r : rules)
        ruleIds_.push_back(r.id);
    rules_->setRows(ruleRows(rules));
}

// The form starts with an empty number, period and balances. After the read its fields are copied
// into the edit boxes, so what the read found can be checked or corrected before « Importer le
// relevé ».
void BankWindow::readFile() {
    StatementForm form{
        chosenAccount(account_), ui::ss(profile_->currentText()), ui::ss(file_->text()), "", "", "", "", ""};
    std::unique_ptr<QProgressDialog> bar;
    const auto preview = readStatementFile(context().db, context().dialogs, form, readingProgress(bar));
    // Closes the progress dialog before the preview is filled or any message shows.
    bar.reset();
    // A failed or cancelled read leaves the preview and the fields as they were.
    if (!preview) return;
    preview_->setRows(preview->rows);
    std::string summary = preview->summary;
    for (const std::string& note : preview->notes)
        summary += "\n" + note;
    summary_->setText(ui::qs(summary));
    number_->setText(ui::qs(form.number));
    start_->setText(ui::qs(form.start));
    end_->setText(ui::qs(form.end));
    opening_->setText(ui::qs(form.opening));
    closing_->setText(ui::qs(form.closing));
}

// Unlike readFile, the number, dates and balances come from the edit boxes, so corrections typed
// there are what gets imported.
void BankWindow::importFile() {
    const StatementForm form{chosenAccount(account_),  ui::ss(profile_->currentText()), ui::ss(file_->text()),
                             ui::ss(number_->text()),  ui::ss(start_->text()),          ui::ss(end_->text()),
                             ui::ss(opening_->text()), ui::ss(closing_->text())};
    std::unique_ptr<QProgressDialog> bar;
    const auto id = importStatement(context().db, context().dialogs, form, readingProgress(bar));
    bar.reset();
    if (!id) return;
    // The line count is read back from the database for the new statement, then the preview is
    // cleared and both statement lists refreshed.
    context().dialogs.message("Confirmation", "Relevé n° " + form.number + " importé : " +
                                                  std::to_string(statementLines(context().db, *id).size()) +
                                                  " opération(s).");
    preview_->clearRows();
    summary_->clear();
    statementsChanged();
}

// The first selected row of the list picks the statement, through listedStatements_.
void BankWindow::deleteChosenStatement() {
    const int row = currentRow(statements_);
    if (row < 0 || row >= int(listedStatements_.size())) {
        context().dialogs.message("Erreur", "Choisissez le relevé à supprimer !");
        return;
    }
    if (deleteStatement(context().db, context().dialogs, listedStatements_[std::size_t(row)]))
        statementsChanged();
}

void BankWindow::autoMatch() {
    const auto id = chosenStatement();
    if (!id) {
        context().dialogs.message("Erreur", "Choisissez le relevé à rapprocher !");
        return;
    }
    // Lists are refreshed only when matchAutomatically reports a change.
    if (matchAutomatically(context().db, context().dialogs, *id)) statementsChanged();
}

// Bank lines count only while their code is 0, meaning not yet matched. Book lines are all
// unmatched already. Bank keys are a statement id with a line number; book keys are a folio with a
// line. With nothing selected the label is emptied and selectionText is not called.
void BankWindow::updateSelection() {
    std::vector<LineKey> bank, books;
    for (int row : selectedRows(bankGrid_))
        if (row < int(statementLines_.size()) && statementLines_[std::size_t(row)].code == 0)
            bank.push_back({statementLines_[std::size_t(row)].line.statement,
                            statementLines_[std::size_t(row)].line.line});
    for (int row : selectedRows(bookGrid_))
        if (row < int(bookLines_.size()))
            books.push_back({bookLines_[std::size_t(row)].folio, bookLines_[std::size_t(row)].ligne});
    selection_->setText(bank.empty() && books.empty() ? QString()
                                                      : ui::qs(selectionText(context().db, bank, books)));
}

// Builds keys from the selected rows of both grids. Here a bank line is included whatever its
// code, and matchLines decides what to accept.
void BankWindow::matchSelection() {
    std::vector<LineKey> bank, books;
    for (int row : selectedRows(bankGrid_))
        if (row < int(statementLines_.size()))
            bank.push_back({statementLines_[std::size_t(row)].line.statement,
                            statementLines_[std::size_t(row)].line.line});
    for (int row : selectedRows(bookGrid_))
        if (row < int(bookLines_.size()))
            books.push_back({bookLines_[std::size_t(row)].folio, bookLines_[std::size_t(row)].ligne});
    if (matchLines(context().db, context().dialogs, bank, books)) statementsChanged();
}

// Code of the first selected bank line, or 0 when none is selected. undoMatch receives the 0 as
// is.
void BankWindow::undoChosenMatch() {
    const int row = currentRow(bankGrid_);
    const std::int64_t code =
        row >= 0 && row < int(statementLines_.size()) ? statementLines_[std::size_t(row)].code : 0;
    if (undoMatch(context().db, context().dialogs, code)) statementsChanged();
}

void BankWindow::ruleEntries() {
    const auto id = chosenStatement();
    if (!id) {
        context().dialogs.message("Erreur", "Choisissez le relevé !");
        return;
    }
    // Lists are refreshed only when recordRuleEntries reports entries written.
    if (recordRuleEntries(context().db, context().dialogs, *id)) statementsChanged();
}

// The grid, verdict and shown_ are all reset first, so a failed computation leaves no earlier
// report on screen or in shown_.
void BankWindow::showReconciliation() {
    report_->clearRows();
    verdict_->clear();
    shown_ = computeReconciliation(context().db, context().dialogs, context().session.exercise,
                                   chosenAccount(reportAccount_), ui::dateText(reportDate_));
    if (!shown_) return;
    report_->setRows(reconciliationRows(*shown_));
    verdict_->setText(ui::qs(reconciliationVerdict(*shown_)));
    // Green when the gap is exactly zero, red for any other gap.
    ui::setTextColour(verdict_, shown_->gap() == 0 ? ui::Rgb{0, 110, 0} : ui::Rgb{190, 0, 0});
}

// Prints the report last shown. A new one is computed from the current account and date only when
// none is shown, and nothing is printed if that also fails.
void BankWindow::printReconciliationWith(ui::Dialogs& dialogs) {
    if (!shown_) showReconciliation();
    if (!shown_) return;
    printReconciliation(dialogs, printing::letterheadOf(context()), *shown_);
}

void BankWindow::loadProfile(int row) {
    // The profile is looked up by the name in the row's first cell. If it is no longer stored, the
    // form is left unchanged.
    const auto profile = store::importProfile(context().db, profiles_->rows()[std::size_t(row)].cell(0));
    if (!profile) return;
    const ProfileForm f = formOf(*profile);
    profileName_->setText(ui::qs(f.name));
    separator_->setCurrentText(ui::qs(f.separator));
    charset_->setCurrentText(ui::qs(f.charset));
    skipLines_->setText(ui::qs(f.skipLines));
    dateColumn_->setText(ui::qs(f.dateColumn));
    dateFormat_->setCurrentText(ui::qs(f.dateFormat));
    labelColumns_->setText(ui::qs(f.labelColumns));
    amountColumn_->setText(ui::qs(f.amountColumn));
    debitColumn_->setText(ui::qs(f.debitColumn));
    creditColumn_->setText(ui::qs(f.creditColumn));
    decimal_->setCurrentText(ui::qs(f.decimalSeparator));
    thousands_->setCurrentText(ui::qs(f.thousands));
    referenceColumn_->setText(ui::qs(f.referenceColumn));
    dayWindow_->setText(ui::qs(f.dayWindow));
    balanceLines_->setChecked(f.balanceLines);
    // A sample file is previewed again with the loaded settings. With no sample file there is no
    // preview.
    if (!sample_->text().isEmpty()) previewProfile();
}

namespace {
// Builds the form from the widgets' text in ProfileForm's field order, since the braces fill
// fields by position. A new field means a matching change here.
ProfileForm typedProfile(QLineEdit* name, QComboBox* separator, QComboBox* charset, QLineEdit* skip,
                         QLineEdit* dateColumn, QComboBox* dateFormat, QLineEdit* labels, QLineEdit* amount,
                         QLineEdit* debit, QLineEdit* credit, QComboBox* decimal, QComboBox* thousands,
                         QLineEdit* reference, QLineEdit* days, QCheckBox* balances) {
    return {ui::ss(name->text()),           ui::ss(separator->currentText()),
            ui::ss(charset->currentText()), ui::ss(skip->text()),
            ui::ss(dateColumn->text()),     ui::ss(dateFormat->currentText()),
            ui::ss(labels->text()),         ui::ss(amount->text()),
            ui::ss(debit->text()),          ui::ss(credit->text()),
            ui::ss(decimal->currentText()), ui::ss(thousands->currentText()),
            ui::ss(reference->text()),      ui::ss(days->text()),
            balances->isChecked()};
}
} // namespace

void BankWindow::previewProfile() {
    // The sample file is used when one is given; otherwise the file typed on « Relevés ».
    const std::string file =
        ui::ss(sample_->text()).empty() ? ui::ss(file_->text()) : ui::ss(sample_->text());
    const auto bytes = fileBytes(file);
    if (!bytes) {
        // An empty name asks for a sample file; otherwise the read failed for the named file.
        context().dialogs.message("Erreur", file.empty() ? "Choisissez un fichier d'essai !"
                                                         : "Lecture du fichier " + file + " impossible !");
        return;
    }
    // The preview uses the settings as typed, not as saved, so a profile can be tried before «
    // Enregistrer ».
    profilePreview_->setRows(profilePreviewRows(
        *bytes, typedProfile(profileName_, separator_, charset_, skipLines_, dateColumn_, dateFormat_,
                             labelColumns_, amountColumn_, debitColumn_, creditColumn_, decimal_, thousands_,
                             referenceColumn_, dayWindow_, balanceLines_)));
}

void BankWindow::saveProfileForm() {
    // On success both the profile grid and the « Relevés » profile combo are refilled.
    if (saveProfile(context().db, context().dialogs,
                    typedProfile(profileName_, separator_, charset_, skipLines_, dateColumn_, dateFormat_,
                                 labelColumns_, amountColumn_, debitColumn_, creditColumn_, decimal_,
                                 thousands_, referenceColumn_, dayWindow_, balanceLines_)))
        fillProfiles();
}

void BankWindow::deleteChosenProfile() {
    // Deletes by the name typed in the form, not by the selected grid row.
    if (deleteProfile(context().db, context().dialogs, ui::ss(profileName_->text()))) fillProfiles();
}

// editedRule_ 0 sends id 0; otherwise the id of the clicked rule. The account is the combo's text,
// possibly « Tous ».
void BankWindow::saveRule() {
    const BankRule rule{editedRule_, ui::ss(ruleAccount_->currentText()), ui::ss(ruleText_->text()),
                        ui::ss(ruleCounterpart_->text()), ui::ss(ruleJournal_->text())};
    if (const auto id = saveBankRule(context().db, context().dialogs, rule)) {
        // Keeps the saved rule's id, so a second save sends the same id and « Supprimer » targets
        // this rule.
        editedRule_ = *id;
        fillRules();
    }
}

void BankWindow::deleteChosenRule() {
    // No rule chosen: refused before any confirmation.
    if (editedRule_ == 0) {
        context().dialogs.message("Erreur", "Choisissez la règle à supprimer !");
        return;
    }
    if (!context().dialogs.askYesNo("Confirmation",
                                    "Supprimer la règle n° " + std::to_string(editedRule_) + " ?"))
        return;
    // After deletion the form no longer refers to a stored rule, so editedRule_ goes back to 0.
    // The fields keep their text.
    if (deleteBankRule(context().db, context().dialogs, editedRule_)) {
        editedRule_ = 0;
        fillRules();
    }
}

// The window lives on the stack: exec() blocks in its loop until it is closed, then it is
// destroyed on return.
void openBankWindow(ui::AppContext& context, int tab) {
    BankWindow window(context);
    window.showTab(tab);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace bank
