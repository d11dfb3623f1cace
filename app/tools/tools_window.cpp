/*
 * Builds the modal tools window from seven addPage pages, each a form whose buttons call the tools
 * operations with the shared context's database, dialogs and session and then refresh what the
 * window shows. The widgets the handlers need later are kept in members that are set while each
 * page is built. So the constructor must build every page before it fills the backup folder and
 * lists, sets the enablement and calls writeActions. Long operations report through Status and
 * Progress callbacks that repaint at once. After a restore or a year-end closing, the
 * closed-period labels and the year are read again.
 */
#include "tools/tools_window.h"

#include "tools/backup_ops.h"
#include "tools/balance_import_ops.h"
#include "tools/closing_ops.h"
#include "tools/company_ops.h"
#include "tools/initialisation_ops.h"
#include "tools/period_ops.h"
#include "ui/grid.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace tools {

namespace {

// Colours of the folder label, the backup, restore and import grids, the status texts and the red
// remarks, as red, green, blue from 0 to 255.
constexpr ui::Rgb kFolderBackground{253, 242, 176};
constexpr ui::Rgb kListBackground{221, 242, 228};
constexpr ui::Rgb kStatusText{59, 63, 196};
constexpr ui::Rgb kRemarkText{246, 24, 9};

// The platform's window colour from the application palette. Qt gives each component in 0 to 255,
// so narrowing to uint8 loses nothing. The constructor uses it both for the window and for the
// header's background.
ui::Rgb defaultBackground() {
    const QColor c = QApplication::palette().color(QPalette::Window);
    return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
}

// The red lines of the closing and initialisation tabs.
struct Remark {
    // UTF-8 text, which remark() converts with QString::fromUtf8.
    const char* text;
    // Position and size in the page's own coordinates.
    QRect geometry;
};

// What the closing does, and what it wants first.
const Remark kClosingRemarks[] = {
    {"CE MODULE CLÔTURE L'EXERCICE EN COURS : SES ÉCRITURES SONT CONSERVÉES ET RESTENT CONSULTABLES "
     "(JOURNAUX, "
     "GRAND LIVRE,",
     {20, 90, 850, 30}},
    {"BALANCES, ÉTATS), MAIS PLUS RIEN NE POURRA Y ÊTRE AJOUTÉ, MODIFIÉ OU SUPPRIMÉ. SES SOLDES DE CLÔTURE "
     "DEVIENNENT",
     {20, 110, 850, 30}},
    {"LES SOLDES D'OUVERTURE DE L'EXERCICE SUIVANT, QUI EST CRÉÉ S'IL N'EXISTE PAS ENCORE.",
     {20, 130, 850, 30}},
    {"LA CLÔTURE N'EST POSSIBLE QU'APRÈS LE DERNIER JOUR DE L'EXERCICE, L'EXERCICE PRÉCÉDENT CLÔTURÉ ET TOUS "
     "LES FOLIOS VALIDÉS.",
     {20, 150, 850, 30}},
    {"UNE COPIE DE L'EXERCICE EST FAITE DANS OLDATA AVANT LA CLÔTURE ; SAUVEGARDEZ AUSSI VOTRE BASE DE "
     "DONNÉES "
     "AUPARAVANT.",
     {20, 170, 850, 30}},
};

// Three warning lines at y 110, 130 and 150, inside the frame that buildInitialisationTab draws
// from y 70 to 180.
const Remark kInitialisationRemarks[] = {
    {"CE MODULE VA SUPPRIMER TOUTES LES DONNÉES DE L'EXERCICE EN COURS. CES DONNÉES DEVIENNENT "
     "IRRÉCUPÉRABLES.",
     {20, 110, 750, 20}},
    {"VOUS POUVEZ INITIALISER UNE OU PLUSIEURS BASES DE DONNÉES. MAIS IL EST RECOMMANDÉ DE FAIRE UNE "
     "SAUVEGARDE",
     {20, 130, 780, 20}},
    {"AVANT DE LANCER L'INITIALISATION.", {20, 150, 400, 20}},
};

// Makes one label for the remark, in the remark colour. Nothing keeps the label: it is placed once
// and never changed.
void remark(QWidget* page, const Remark& r) {
    ui::setTextColour(ui::makeLabel(page, QString::fromUtf8(r.text), r.geometry), kRemarkText);
}

// Status and bar are repainted at once: the operation runs to its end before the window handles any
// event, so typed keys and clicks wait until it is over.
Status statusOf(QLabel* label) {
    // The lambda holds only the label pointer, and the label lives as long as the window that
    // makes every call through it.
    return [label](const std::string& text) {
        label->setText(ui::qs(text));
        label->repaint();
    };
}

store::Progress progressOf(QProgressBar* bar) {
    // The second argument, the total, is ignored because makeProgressBar sets the bar's range once
    // (kClosingSteps or kInitialisationSteps). So `done` must count in those steps.
    return [bar](int done, int) {
        bar->setValue(done);
        bar->repaint();
    };
}

} // namespace

// Order matters here. backupFolder_, both lists, the check boxes and the buttons looked up by name
// exist only once their page is built. That is why the folder text, the lists, the enablement and
// writeActions all come after every addPage.
ToolsWindow::ToolsWindow(ui::AppContext& context)
    : ui::ModuleWindow(context, QString::fromUtf8("Logiciel de comptabilité - Outils"), defaultBackground()) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Taken once from today's date, so every backup made while this window stays open uses the
    // same folder name.
    backupName_ = backupFolderName(store::today());
    addHeader({ui::toQColor(defaultBackground()), QColor(108, 108, 108), QColor(50, 50, 50)},
              context.fonts[16]);
    // The tab area leaves 350 pixels of the desktop's width and 200 of its height outside it.
    createTabs(QRect(10, 10, desktopWidth() - 350, desktopHeight() - 200));
    buildBackupTab(addPage("Sauvegarde générale", "backupPage"), false);
    buildBackupTab(addPage("Restaurer une sauvegarde", "restorePage"), true);
    buildClosingTab(addPage(QString::fromUtf8(" Clôture annuelle"), "closingPage"));
    buildInitialisationTab(
        addPage(QString::fromUtf8(" Initialisation de bases de données"), "initialisationPage"));
    buildCompanyTab(addPage(QString::fromUtf8("Société"), "companyPage"));
    buildPeriodTab(addPage(QString::fromUtf8("Clôture de période"), "periodPage"));
    buildImportTab(addPage(QString::fromUtf8("Reprise d'une balance"), "importPage"));
    addClosingTab(" Fermer ");
    backupFolder_->setText(ui::qs(backupFolderPath(context.session, backupName_).string()));
    fillBackupLists();

    // Each box is enabled only where the database offers that choice, and the Initialiser button
    // follows offered.initialise().
    const InitialisationChoices offered = initialisationChoices(context.db);
    subAccounts_->setEnabled(offered.subAccounts);
    entries_->setEnabled(offered.entries);
    // findChild looks the button up by the object name given in buildInitialisationTab, and
    // returns nullptr if that name changes.
    findChild<QPushButton*>("initialiseButton")->setEnabled(offered.initialise());
    // Everything but the backup changes the year; a restore only swaps its folder, which a closed year
    // allows.
    std::vector<QWidget*> changes;
    // Every name in this list must match the object name given to its button when its page was
    // built.
    for (const char* name :
         {"closeExerciseButton", "initialiseButton", "closePeriodButton", "importButton", "companySave"})
        changes.push_back(findChild<QPushButton*>(name));
    writeActions(changes);
    writeActions({findChild<QPushButton*>("restoreButton")}, ui::YearChange::Folder);
}

// Builds the backup page, or with `restore` the restore page, from one layout. The flag picks the
// texts and object names, which members receive the folder label, list and status, and which slot
// the button calls.
void ToolsWindow::buildBackupTab(QWidget* page, bool restore) {
    const ui::ScreenFonts& fonts = context().fonts;
    ui::makeLabel(page, restore ? "RESTAURER UNE BASE SAUVEGARDÉE" : "SAUVEGARDE GÉNÉRALE",
                  QRect(20, 20, 560, 30), &fonts[5]);
    ui::makeFrame(page, QRect(10, 50, 600, 50))->setFrameShadow(QFrame::Plain);
    ui::makeLabel(page, QString::fromUtf8(restore ? "Dossier à restaurer : " : "Dossier de sauvegarde : "),
                  QRect(20, 68, 150, 20));
    QLabel* folder =
        ui::makeLabel(page, "", QRect(170, 68, 400, 20), nullptr, restore ? "restoreFolder" : "backupFolder");
    ui::setBackground(folder, kFolderBackground);
    QPushButton* button =
        ui::makeButton(page,
                       QString::fromUtf8(restore ? "Restaurer la sauvegarde sélectionnée"
                                                 : "Sauvegarder la base de données"),
                       restore ? "restoreButton" : "backupButton", QRect(410, 108, 200, 30));
    auto* list = new ui::GridView(page);
    list->setObjectName(restore ? "restoreList" : "backupList");
    list->setGeometry(10, 158, 600, 260);
    // Wide enough for a backup of the former layout: "01/02/2024 (ancien format)".
    list->setColumns({{"Date de sauvegarde", 180, 0},
                      {QString(30, ' ') + QString::fromUtf8(" Nom du dossier sauvegardé"), 400, 0}});
    list->setBackground(ui::toQColor(kListBackground));
    QLabel* status = ui::makeLabel(page, "", QRect(20, 438, 600, 20), &fonts[2],
                                   restore ? "restoreStatus" : "backupStatus");
    ui::setTextColour(status, kStatusText);

    if (restore) {
        restoreFolder_ = folder;
        restoreList_ = list;
        restoreStatus_ = status;
        connect(button, &QPushButton::clicked, this, &ToolsWindow::restore);
        // A click on a row puts that row's folder column into the label that restore() reads.
        // Clicks outside the rows, such as -1, and rows whose second cell is empty change nothing.
        connect(list, &ui::GridView::rowClicked, this, [this](int row) {
            if (row < 0 || row >= int(restoreList_->rows().size())) return;
            const std::string path = restoreList_->rows().cell(std::size_t(row), 1);
            if (!path.empty()) restoreFolder_->setText(ui::qs(path));
        });
    } else {
        backupFolder_ = folder;
        backupList_ = list;
        backupStatus_ = status;
        connect(button, &QPushButton::clicked, this, &ToolsWindow::backup);
    }
}

void ToolsWindow::buildClosingTab(QWidget* page) {
    const ui::ScreenFonts& fonts = context().fonts;
    auto* picture = new QLabel(page);
    picture->setObjectName("closingPicture");
    picture->setPixmap(QPixmap::fromImage(context().pictures[ui::kToolsPicture]));
    picture->move(10, 26);
    picture->adjustSize();
    ui::makeLabel(page, " CLÔTURE DE L'EXERCICE", QRect(40, 30, 500, 30), &fonts[5]);
    auto* remarks = new QGroupBox("R E M A R Q U E S    I M P O R T A N T E S", page);
    remarks->setGeometry(10, 70, 870, 150);
    // The group box was created after the picture and the title, so it would cover them; lower()
    // puts it beneath both. The remark labels made after it stay on top.
    remarks->lower();
    for (const Remark& r : kClosingRemarks)
        remark(page, r);
    ui::makeLabel(page, "B O N N E   A N N É E !", QRect(20, 190, 850, 20))->setAlignment(Qt::AlignCenter);
    QPushButton* close = ui::makeButton(page, QString::fromUtf8("Clôturer l'exercice"), "closeExerciseButton",
                                        QRect(740, 240, 140, 30));
    // Its range is kClosingSteps; progressOf moves it as closeExercise reports each step.
    closingProgress_ = ui::makeProgressBar(page, "closingProgress", QRect(160, 245, 575, 15), kClosingSteps);
    QPushButton* quit = ui::makeButton(page, "Quitter", "closingQuit", QRect(10, 240, 140, 30));
    closingStatus_ = ui::makeLabel(page, "", QRect(20, 300, 600, 20), nullptr, "closingStatus");
    connect(close, &QPushButton::clicked, this, &ToolsWindow::closeExercise);
    // Quitter closes the whole tools window, not only this tab.
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
}

// The check boxes are built enabled and unchecked here; afterwards the constructor disables the
// ones the database does not offer.
void ToolsWindow::buildInitialisationTab(QWidget* page) {
    const ui::ScreenFonts& fonts = context().fonts;
    ui::makeLabel(page, QString::fromUtf8(" INITIALISATION DE BASES DE DONNÉES"), QRect(55, 20, 400, 30),
                  &fonts[5]);
    ui::makeFrame(page, QRect(10, 70, 800, 110));
    ui::makeLabel(page, "A V E R T I S S E M E N T", QRect(20, 85, 700, 20))->setAlignment(Qt::AlignCenter);
    for (const Remark& r : kInitialisationRemarks)
        remark(page, r);
    ui::makeLabel(page, "SÉLECTIONNEZ LES BASES DE DONNÉES À INITIALISER", QRect(10, 220, 800, 20))
        ->setAlignment(Qt::AlignCenter);
    ui::makeFrame(page, QRect(10, 240, 800, 50));
    // initialise() reads entries_ and subAccounts_ as the choice {entries, subAccounts}, in that
    // order.
    entries_ = new QCheckBox(QString::fromUtf8("Tous les mouvements (écritures comptables)"), page);
    entries_->setObjectName("entriesCheck");
    entries_->setGeometry(20, 258, 300, 20);
    subAccounts_ = new QCheckBox("Table des sous-comptes", page);
    subAccounts_->setObjectName("subAccountsCheck");
    subAccounts_->setGeometry(350, 258, 200, 20);
    ui::makeFrame(page, QRect(10, 298, 800, 50));
    QPushButton* quit = ui::makeButton(page, "Quitter", "initialisationQuit", QRect(20, 310, 100, 30));
    initialisationProgress_ =
        ui::makeProgressBar(page, "initialisationProgress", QRect(130, 315, 540, 14), kInitialisationSteps);
    QPushButton* initialise =
        ui::makeButton(page, "Initialiser", "initialiseButton", QRect(680, 310, 120, 30));
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    connect(initialise, &QPushButton::clicked, this, &ToolsWindow::initialise);
}

// Builds the closed-period page. showClosedPeriod runs at the end because it needs periodStatus_
// and fingerprint_, so the page shows the state at opening.
void ToolsWindow::buildPeriodTab(QWidget* page) {
    const ui::ScreenFonts& fonts = context().fonts;
    ui::makeLabel(page, QString::fromUtf8(" CLÔTURE DE PÉRIODE"), QRect(20, 20, 560, 30), &fonts[5]);
    ui::makeFrame(page, QRect(10, 50, 700, 180));
    ui::makeLabel(page, QString::fromUtf8("Clôturer la période jusqu'au :"), QRect(20, 68, 180, 20));
    periodDate_ = ui::makeDateField(page, "periodDate", QRect(210, 68, 90, 20));
    QPushButton* close = ui::makeButton(page, QString::fromUtf8("Clôturer la période"), "closePeriodButton",
                                        QRect(320, 63, 160, 30));
    periodStatus_ = ui::makeLabel(page, "", QRect(20, 110, 600, 20), &fonts[2], "periodStatus");
    ui::setTextColour(periodStatus_, kStatusText);
    fingerprint_ = ui::makeLabel(page, "", QRect(20, 135, 600, 20), &fonts[2], "periodFingerprint");
    ui::setTextColour(fingerprint_, kStatusText);
    remark(page,
           {"LES FOLIOS VALIDÉS ET LES ÉCRITURES DE LA PÉRIODE CLÔTURÉE NE PEUVENT PLUS ÊTRE MODIFIÉS :",
            {20, 165, 680, 20}});
    remark(page, {"CORRIGEZ-LES PAR UNE ÉCRITURE D'EXTOURNE.", {20, 185, 680, 20}});
    remark(page,
           {"NOTEZ L'EMPREINTE : ELLE FIGURE AUSSI AU BAS DE CHAQUE PAGE IMPRIMÉE.", {20, 205, 680, 20}});
    QPushButton* check = ui::makeButton(page, QString::fromUtf8("Contrôler l'intégrité"), "integrityButton",
                                        QRect(10, 240, 180, 30));
    connect(close, &QPushButton::clicked, this, &ToolsWindow::closePeriod);
    // showIntegrityCheck shows its verdict in its own box; its true or false result is not used
    // here.
    connect(check, &QPushButton::clicked, this,
            [this] { showIntegrityCheck(context().db, context().dialogs); });
    showClosedPeriod();
}

// Reads the lock date and the trail's last record from the database on every call, so the labels
// follow whatever the last operation wrote, whether it succeeded or not.
void ToolsWindow::showClosedPeriod() {
    periodStatus_->setText(ui::qs(closedPeriodStatus(store::lockDate(context().db))));
    fingerprint_->setText(ui::qs(currentFingerprint(context().db)));
}

// The typed date goes as text, and tools::closePeriod checks it, asks for confirmation and may
// write nothing. Its result is dropped because showClosedPeriod reads the lock again either way.
void ToolsWindow::closePeriod() {
    tools::closePeriod(context().db, context().dialogs, context().session.exercise,
                       ui::dateText(periodDate_));
    showClosedPeriod();
}

void ToolsWindow::buildImportTab(QWidget* page) {
    const ui::ScreenFonts& fonts = context().fonts;
    ui::makeLabel(page, QString::fromUtf8(" REPRISE D'UNE BALANCE DE CLÔTURE"), QRect(20, 20, 560, 30),
                  &fonts[5]);
    remark(page,
           {"LE FICHIER CSV DE LA BALANCE DE CLÔTURE DE L'EXERCICE PRÉCÉDENT : COMPTE ; INTITULÉ ; SOLDE "
            "DÉBITEUR ; SOLDE CRÉDITEUR.",
            {20, 55, 860, 20}});
    remark(page,
           {"POUR UN PREMIER EXERCICE, AVANT TOUTE SAISIE : LES SOLDES D'OUVERTURE ET LES COLONNES N-1 DU "
            "BILAN EN VIENNENT.",
            {20, 75, 860, 20}});
    ui::makeLabel(page, "Fichier :", QRect(20, 110, 60, 20));
    importFile_ = ui::makeLineEdit(page, "importFile", QRect(80, 110, 510, 20));
    QPushButton* choose = ui::makeButton(page, QString::fromUtf8("Choisir le fichier..."), "importChoose",
                                         QRect(600, 105, 160, 30));
    QPushButton* show = ui::makeButton(page, "Afficher", "importShow", QRect(770, 105, 110, 30));
    importGrid_ = new ui::GridView(page);
    importGrid_->setObjectName("importGrid");
    importGrid_->setGeometry(10, 145, 870, 240);
    importGrid_->setBackground(ui::toQColor(kListBackground));
    importGrid_->setColumns({{QString::fromUtf8("N° de cpte"), 70, 2},
                             {QString::fromUtf8("Intitulé"), 240, 0},
                             {QString::fromUtf8("Solde débit N-1"), 110, 1, true},
                             {QString::fromUtf8("Solde crédit N-1"), 110, 1, true},
                             {QString::fromUtf8("Ouverture débit"), 110, 1, true},
                             {QString::fromUtf8("Ouverture crédit"), 110, 1, true},
                             {"Sous-compte", 80, 2}});
    importSummary_ = ui::makeLabel(page, "", QRect(10, 392, 870, 36), &fonts[2], "importSummary");
    importSummary_->setWordWrap(true);
    ui::setTextColour(importSummary_, kStatusText);
    QPushButton* take =
        ui::makeButton(page, "Reprendre la balance", "importButton", QRect(720, 435, 160, 30));
    connect(choose, &QPushButton::clicked, this, &ToolsWindow::chooseImportFile);
    connect(show, &QPushButton::clicked, this, &ToolsWindow::previewImport);
    connect(take, &QPushButton::clicked, this, &ToolsWindow::runImport);
    // Return in the file field clicks Afficher, so a typed path is previewed just like a chosen
    // one.
    ui::onReturn(importFile_, [show] { show->click(); });
}

// The file box starts at the typed path, or at the program's folder when the field is empty. A
// cancelled box (nullopt) leaves the field and the grid as they were.
void ToolsWindow::chooseImportFile() {
    const std::string start = ui::ss(importFile_->text());
    if (const auto file = context().dialogs.chooseOpenFile(
            "Balance de clôture", start.empty() ? context().session.programDir.string() : start,
            "Fichiers CSV (*.csv *.txt);;Tous les fichiers (*)")) {
        importFile_->setText(ui::qs(*file));
        // A chosen file is previewed at once.
        previewImport();
    }
}

// The grid and the summary are cleared first. A file that cannot be read or is refused (no plan)
// then leaves them empty instead of still showing the previous file's balance.
void ToolsWindow::previewImport() {
    importGrid_->clearRows();
    importSummary_->clear();
    const auto plan = previewClosingBalance(context().db, context().dialogs, context().session,
                                            ui::ss(importFile_->text()));
    if (!plan) return;
    importGrid_->setRows(balanceImportRows(*plan));
    importSummary_->setText(ui::qs(balanceImportSummary(*plan)));
}

// Reads the file named in the field again instead of reusing the preview's plan, so an edited
// field imports the new file. On failure the summary keeps the preview's text.
void ToolsWindow::runImport() {
    if (!importClosingBalance(context().db, context().dialogs, context().session,
                              ui::ss(importFile_->text())))
        return;
    importSummary_->setText(QString::fromUtf8("Balance reprise : les soldes d'ouverture sont en place."));
}

// Eight labelled fields 28 pixels apart from y 66 (the last at 262), inside the frame that runs
// from y 50 to 300.
void ToolsWindow::buildCompanyTab(QWidget* page) {
    const ui::ScreenFonts& fonts = context().fonts;
    ui::makeLabel(page, QString::fromUtf8(" IDENTITÉ DE LA SOCIÉTÉ"), QRect(20, 20, 560, 30), &fonts[5]);
    ui::makeFrame(page, QRect(10, 50, 700, 250));
    struct Line {
        const char* caption;
        const char* name;
        int width;
    };
    static const Line lines[] = {
        {"Raison sociale :", "companyName", 500},
        {"Activité :", "companyActivity", 500},
        {"Adresse :", "companyAddress", 500},
        {"Téléphone :", "companyPhone", 250},
        {"N° RC :", "companyRc", 250},
        {"NIF :", "companyNif", 250},
        {"NIS :", "companyNis", 250},
        {"Article d'imposition :", "companyArticle", 250},
    };
    int y = 66;
    for (const Line& line : lines) {
        ui::makeLabel(page, QString::fromUtf8(line.caption), QRect(20, y, 160, 20));
        // companyFields_ is filled in the order of `lines`: name, activity, address, phone, RC,
        // NIF, NIS, article. Loading through values[] and saving in saveCompany both rely on this
        // order.
        companyFields_.push_back(ui::makeLineEdit(page, line.name, QRect(180, y, line.width, 20)));
        y += 28;
    }
    ui::makeLabel(page, QString::fromUtf8("Ces informations figurent en tête de chaque page imprimée."),
                  QRect(20, 310, 500, 20));
    QPushButton* save = ui::makeButton(page, "Valider", "companySave", QRect(580, 310, 130, 30));
    companyStatus_ = ui::makeLabel(page, "", QRect(20, 345, 600, 20), &fonts[2], "companyStatus");
    ui::setTextColour(companyStatus_, kStatusText);
    connect(save, &QPushButton::clicked, this, &ToolsWindow::saveCompany);
    // Return goes down the form as it is filled in, and saves it from the last field.
    for (std::size_t i = 0; i < companyFields_.size(); ++i)
        ui::onReturn(companyFields_[i], [this, i] {
            // `i` is captured by value, so each field sends focus to the next one, and the eighth
            // (i = 7) saves instead.
            if (i + 1 < companyFields_.size())
                companyFields_[i + 1]->setFocus();
            else
                saveCompany();
        });

    const store::CompanyIdentity c = store::loadCompanyIdentity(context().db);
    // Same order as `lines`, so values[i] fills companyFields_[i], with one entry per field.
    const std::string* values[] = {&c.name, &c.activity, &c.address, &c.phone,
                                   &c.rc,   &c.nif,      &c.nis,     &c.article};
    for (std::size_t i = 0; i < companyFields_.size(); ++i)
        companyFields_[i]->setText(ui::qs(*values[i]));
    // Each time the company page becomes the shown tab, focus goes to the company name field.
    // Other pages, told apart by object name, are left alone.
    connect(this, &ui::ModuleWindow::tabShown, this, [this](int shown) {
        if (tabs()->widget(shown)->objectName() == "companyPage") companyFields_.front()->setFocus();
    });
}

// The status is cleared first, so a refused save leaves no earlier kCompanySaved message. The
// eight field texts go in brace order, indices 0 to 7 as built.
void ToolsWindow::saveCompany() {
    companyStatus_->clear();
    auto field = [this](std::size_t i) { return ui::ss(companyFields_[i]->text()); };
    if (tools::saveCompany(context().db, context().dialogs,
                           {field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7)}))
        companyStatus_->setText(QString::fromUtf8(kCompanySaved));
}

// Both lists get the same rows, read once from the session's backups.
void ToolsWindow::fillBackupLists() {
    const ui::GridRows rows = listBackups(context().session);
    backupList_->setRows(rows);
    restoreList_->setRows(rows);
}

// The status label repaints at each step through statusOf.
void ToolsWindow::backup() {
    backupData(context().dialogs, context().session, backupName_, statusOf(backupStatus_));
    fillBackupLists(); // the new backup is listed at once
}

void ToolsWindow::restore() {
    restoreBackup(context().db, context().dialogs, context().session, ui::ss(restoreFolder_->text()),
                  statusOf(restoreStatus_));
    fillBackupLists(); // as the folder holds them now
    // The restored data can carry another closed period and fingerprint, and refreshYear follows
    // the year. Both run whether or not the restore went through.
    showClosedPeriod();
    refreshYear();
}

void ToolsWindow::closeExercise() {
    tools::closeExercise(context().db, context().dialogs, context().session, statusOf(closingStatus_),
                         progressOf(closingProgress_));
    // The closing can change the lock and the fingerprint, so the labels are read again and the
    // year refreshed. This runs even when the closing was refused.
    showClosedPeriod();
    refreshYear();
}

// Only the entries box is reset from the returned choices; the sub-accounts box keeps the state
// the user gave it.
void ToolsWindow::initialise() {
    const InitialisationChoices shown = initialiseTables(context().db, context().dialogs, context().session,
                                                         {entries_->isChecked(), subAccounts_->isChecked()},
                                                         progressOf(initialisationProgress_));
    entries_->setChecked(shown.entries);
}

// The window lives on the stack. exec() runs it modally and maximised, then returns when it is
// closed, which destroys it and all its widgets.
void openToolsWindow(ui::AppContext& context, int tab) {
    ToolsWindow window(context);
    window.showTab(tab);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace tools
