/*
 * Edits an exercise's reference tables in a window with a journal tab, a general-chart tab, a
 * sub-account tab and a closing tab. Each tab's fields are read into an AccountForm, and for
 * sub-accounts also into a ThirdParty and a BankDetails. Each save or delete handler passes the
 * tables_ops call a copy of its grid's rows and puts the rows back into the grid only when that
 * call succeeds. The sub-account number decides whether the third-party frame or the bank frame is
 * shown, which fields may be typed in, and the « Lettrable » flag. Clicking a grid row copies it
 * into the form, and Return moves from field to field.
 */
#include "tables/tables_window.h"

#include "ui/grid.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace tables {

using ui::qs;
using ui::ss;

namespace {

// Also the first colour of the header, so that the header blends into the window.
const ui::Rgb kBackground{184, 135, 166};
// Index into context.fonts for the tab titles; kHeaderFont below is the header's.
constexpr int kTitleFont = 13;
constexpr int kHeaderFont = 16;

// The third value of each column is its alignment: 2 centred, 1 right, 0 left. Widths are 80, 500,
// 120 and 120 for the number, title, debit and credit columns.
std::vector<ui::GridColumn> accountColumns(bool subAccounts) {
    // Sub-accounts: number centred, balances on the right; the general chart keeps every column left.
    return {{"N° COMPTE", 80, subAccounts ? 2 : 0},
            {"I N T I T U L É   D U   C O M P T E", 500, 0},
            {"SOLDE OUV. DÉBIT", 120, subAccounts ? 1 : 0, true},
            {"SOLDE OUV. CRÉDIT", 120, subAccounts ? 1 : 0, true}};
}

// The grid is created with `parent`, so Qt deletes it with the page.
ui::GridView* makeGrid(QWidget* parent, const char* name, const QRect& geometry,
                       std::vector<ui::GridColumn> columns) {
    auto* grid = new ui::GridView(parent);
    grid->setObjectName(name);
    grid->setGeometry(geometry);
    grid->setColumns(std::move(columns));
    return grid;
}

} // namespace

// Text exactly as typed, not trimmed or converted; saveGeneralAccount and saveSubAccount do the
// checking. On the journal form the debit and credit parts are never used.
AccountForm TablesWindow::Form::read() const {
    return {ss(key->text()), ss(title->text()), ss(debit->text()), ss(credit->text())};
}

void TablesWindow::Form::clear() const {
    for (QLineEdit* field : {key, title, debit, credit})
        field->clear();
}

// writable_ is computed once, from whether the entries connection is read-only.
// followSubAccountNumber uses it to decide whether the party and bank fields can be edited, so it
// must be set before the sub-account tab is built.
TablesWindow::TablesWindow(ui::AppContext& context, int tab, QWidget* parent)
    : ui::ModuleWindow(context, "Logiciel de comptabilité (normes IAS-IFRS) - Mise à jour des tables",
                       kBackground, parent),
      db_(context.db), dialogs_(context.dialogs), writable_(!context.db.isReadOnly(store::kEntries)) {
    setObjectName("tablesWindow");
    // A sizing border and a minimise box, no maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Background, white and a pale yellow, in the order the header takes them.
    addHeader({ui::toQColor(kBackground), QColor(255, 255, 255), QColor(237, 237, 128)},
              context.fonts[kHeaderFont]);
    // The tabs fill the desktop, less 450 pixels of width and 150 of height.
    createTabs({10, 10, desktopWidth() - 450, desktopHeight() - 150});
    buildJournalTab();
    // The tabs are built in the order journals, general chart, sub-accounts. The tabShown handler
    // relies on indexes 0, 1 and 2 matching journals_, accounts_ and subAccounts_.
    buildAccountTab(false);
    buildAccountTab(true);
    // The closing tab comes fourth (index 3), and the tabShown handler gives it no focus.
    addClosingTab(" FERMER");

    journals_.grid->setRows(loadJournalGrid(db_));
    accounts_.grid->setRows(loadGeneralAccountGrid(db_));
    // This must come after buildAccountTab(true), which creates sortByTitle_ and
    // nonConformingLegend_; reloadSubAccounts reads the first and showSubAccounts the second.
    reloadSubAccounts();
    // This must come after every tab is built, because it connects the party and bank fields that
    // buildPartyFields and buildBankFields create.
    routeReturn();

    // The key field of the shown tab takes the focus, so typing can start with a code or number.
    // Any index outside 0–2 is ignored.
    connect(this, &ui::ModuleWindow::tabShown, this, [this](int shown) {
        const Form* forms[] = {&journals_, &accounts_, &subAccounts_};
        if (shown >= 0 && shown < 3) forms[shown]->key->setFocus();
    });
    // `tab` counts tabs in the order in which they were added above.
    showTab(tab);
}

QWidget* TablesWindow::buildJournalTab() {
    QWidget* page = addPage(" Table des journaux", "journalsPage");
    const QFont& titleFont = context().fonts[kTitleFont];
    ui::makeLabel(page, "TABLE DES JOURNAUX", {20, 30, 244, 30}, &titleFont, "journalsTitle");
    ui::makeSeparator(page, {20, 60, 220, 4});
    ui::makeFrame(page, {10, 90, 750, 80});
    ui::makeLabel(page, "Code journal:", {20, 108, 80, 20});
    journals_.key = ui::makeLineEdit(page, "journalCode", {150, 108, 100, 20});
    ui::setCapitals(journals_.key);
    ui::makeLabel(page, "Libellé du journal:", {320, 108, 120, 20});
    // Titles keep the case they are typed in, as the titles already in the books do.
    journals_.title = ui::makeLineEdit(page, "journalTitle", {480, 108, 250, 20});
    // A journal has no opening balance: these two fields are read by nothing.
    ui::makeLabel(page, "Solde d'ouverture (débit):", {20, 133, 150, 20});
    journals_.debit = ui::makeLineEdit(page, "journalDebit", {150, 133, 100, 20});
    ui::makeLabel(page, "Solde d'ouverture (crédit):", {320, 133, 150, 20});
    journals_.credit = ui::makeLineEdit(page, "journalCredit", {480, 133, 100, 20});
    auto* save = ui::makeButton(page, "Valider", "journalSave", {660, 193, 100, 30});
    auto* remove = ui::makeButton(page, "Supprimer", "journalDelete", {10, 193, 100, 30});
    // The two balance columns stay empty, because loadJournalGrid fills them with "".
    journals_.grid = makeGrid(page, "journalGrid", {10, 243, 750, 250},
                              {{"Code", 80, 2},
                               {"LIBELLÉ DU JOURNAL", 260, 2},
                               {"SOLDE OUV. DÉBIT", 120, 0},
                               {"SOLDE OUV. CRÉDIT", 120, 0}});

    writeActions({save, remove});
    connect(save, &QPushButton::clicked, this, &TablesWindow::onSaveJournal);
    connect(remove, &QPushButton::clicked, this, &TablesWindow::onDeleteJournal);
    // Only the code and title are copied from a clicked row. The journal's balance fields
    // therefore keep whatever was typed in them.
    connectGrid(journals_, 2);
    return page;
}

// Builds both account tabs from one layout. Object names are the prefix plus a part, so
// name("Grid") gives "accountGrid" or "subAccountGrid".
QWidget* TablesWindow::buildAccountTab(bool subAccounts) {
    Form& form = subAccounts ? subAccounts_ : accounts_;
    const char* prefix = subAccounts ? "subAccount" : "account";
    auto name = [&](const char* part) { return QByteArray(prefix) + part; };
    const QByteArray numberName = name("Number"), titleName = name("Title"), debitName = name("Debit"),
                     creditName = name("Credit"), saveName = name("Save"), deleteName = name("Delete"),
                     gridName = name("Grid");

    QWidget* page = subAccounts ? addPage("Table des sous-comptes", "subAccountsPage")
                                : addPage("Plan comptable général", "accountsPage");
    const QFont& titleFont = context().fonts[kTitleFont];
    ui::makeLabel(page, subAccounts ? "TABLE DES SOUS-COMPTES" : "PLAN COMPTABLE GÉNÉRAL",
                  {20, 30, subAccounts ? 350 : 600, 30}, &titleFont,
                  subAccounts ? "subAccountsTitle" : "accountsTitle");
    ui::makeSeparator(page, {20, 60, 270, 4});
    ui::makeFrame(page, {10, 90, 830, 80});
    ui::makeLabel(page, "N° de compte:", {20, 108, 80, 20});
    form.key = ui::makeLineEdit(page, numberName.constData(), {160, 108, 80, 20});
    ui::makeLabel(page, "Désignation du compte:", {320, 108, 150, 20});
    form.title = ui::makeLineEdit(page, titleName.constData(), {470, 108, 350, 20});
    ui::makeLabel(page, "Solde d'ouverture (débit):", {20, 133, 150, 20});
    form.debit = ui::makeLineEdit(page, debitName.constData(), {160, 133, 80, 20});
    ui::makeLabel(page, "Solde d'ouverture (crédit):", {320, 133, 150, 20});
    form.credit = ui::makeLineEdit(page, creditName.constData(), {470, 133, 100, 20});
    // An opening balance shows whole, up to the widest amount.
    for (QLineEdit* field : {form.debit, form.credit})
        field->resize(std::max(field->width(), ui::figureFieldWidth(field)), field->height());
    // The sub-accounts have a second frame, the third party's or the bank's: their buttons and grid come
    // under it.
    const int buttonsTop = subAccounts ? 265 : 193;
    // Both frames must exist before followSubAccountNumber runs, because it touches both. With an
    // empty number it sets their first visibility and enabling.
    if (subAccounts) {
        buildPartyFields(page);
        buildBankFields(page);
        followSubAccountNumber("");
        // A number typed or looked up tells which fields apply.
        connect(form.key, &QLineEdit::textChanged, this,
                [this](const QString& number) { followSubAccountNumber(ss(number)); });
    }
    auto* save = ui::makeButton(page, "Valider", saveName.constData(), {740, buttonsTop, 100, 30});
    if (subAccounts) {
        // sortByTitle_ exists only once the sub-account tab is built; reloadSubAccounts and
        // onSaveSubAccount dereference it.
        sortByTitle_ = new QCheckBox("Trier sur le libellé du compte", page);
        sortByTitle_->setObjectName("sortByTitle");
        // Wider than its place when the face needs it, so that the caption is never cut.
        sortByTitle_->setGeometry(250, buttonsTop, std::max(150, sortByTitle_->sizeHint().width()), 20);
        // Ticking or clearing the box reloads the sub-accounts from the database in the new order.
        connect(sortByTitle_, &QCheckBox::toggled, this, &TablesWindow::reloadSubAccounts);
    }
    auto* remove = ui::makeButton(page, "Supprimer", deleteName.constData(), {10, buttonsTop, 100, 30});
    form.grid = makeGrid(page, gridName.constData(),
                         subAccounts ? QRect{10, 305, 830, 240} : QRect{10, 243, 830, 300},
                         accountColumns(subAccounts));

    if (subAccounts) {
        // It is shown only while the grid holds a red row; showSubAccounts decides this each time
        // the rows change.
        nonConformingLegend_ =
            ui::makeLabel(page,
                          "En rouge : sous-compte dont le numéro n'a pas six chiffres (aucune écriture ne "
                          "peut plus y être passée).",
                          {10, 548, 830, 20}, nullptr, "nonConformingLegend");
        ui::setTextColour(nonConformingLegend_, kNonConformingText);
        connect(save, &QPushButton::clicked, this, &TablesWindow::onSaveSubAccount);
        connect(remove, &QPushButton::clicked, this, &TablesWindow::onDeleteSubAccount);
    } else {
        connect(save, &QPushButton::clicked, this, &TablesWindow::onSaveGeneralAccount);
        connect(remove, &QPushButton::clicked, this, &TablesWindow::onDeleteGeneralAccount);
    }
    writeActions({save, remove});
    // All four columns are copied. The general grid shows plain amounts, so a copied row that is
    // saved again keeps its balances.
    connectGrid(form, 4);
    return page;
}

// The third-party frame sits between the account fields and the buttons, which the sub-account tab
// therefore places at 265.
void TablesWindow::buildPartyFields(QWidget* page) {
    ui::makeFrame(page, {10, 175, 830, 80}, "partyFrame");
    party_.lettrable = new QCheckBox("Lettrable", page);
    party_.lettrable->setObjectName("subAccountLettrable");
    // The flag is never hidden: it stays beside both the identity fields and the bank fields.
    party_.lettrable->setGeometry(20, 183, std::max(110, party_.lettrable->sizeHint().width()), 20);
    struct Field {
        QLineEdit** field;
        const char *caption, *name;
        QRect label, box;
    };
    const Field fields[] = {
        {&party_.name, "Raison sociale:", "partyName", {140, 183, 100, 20}, {240, 183, 330, 20}},
        {&party_.delay, "Délai de paiement (jours):", "partyDelay", {590, 183, 170, 20}, {770, 183, 50, 20}},
        {&party_.address, "Adresse:", "partyAddress", {20, 208, 80, 20}, {100, 208, 470, 20}},
        {&party_.phone, "Téléphone:", "partyPhone", {590, 208, 80, 20}, {670, 208, 150, 20}},
        {&party_.nif, "NIF:", "partyNif", {20, 233, 30, 20}, {50, 233, 130, 20}},
        {&party_.nis, "NIS:", "partyNis", {190, 233, 30, 20}, {220, 233, 130, 20}},
        {&party_.rc, "RC:", "partyRc", {360, 233, 25, 20}, {385, 233, 100, 20}},
        {&party_.article, "Art. imp.:", "partyArticle", {495, 233, 60, 20}, {555, 233, 95, 20}},
        {&party_.email, "E-mail:", "partyEmail", {660, 233, 50, 20}, {710, 233, 110, 20}},
    };
    for (const Field& f : fields) {
        // The captions are kept together so that followSubAccountNumber can hide them with the
        // fields when the frame gives way to the bank's.
        party_.captions.push_back(ui::makeLabel(page, f.caption, f.label));
        *f.field = ui::makeLineEdit(page, f.name, f.box);
    }
    // The flag is handed to writeActions together with the nine fields.
    std::vector<QWidget*> writes{party_.lettrable};
    for (QLineEdit* field : party_.fields())
        writes.push_back(field);
    writeActions(writes);
}

// The bank fields lie on the same coordinates as the identity fields. followSubAccountNumber shows
// only one of the two sets at a time.
void TablesWindow::buildBankFields(QWidget* page) {
    struct Field {
        QLineEdit** field;
        const char *caption, *name;
        QRect label, box;
    };
    // On the identity's lines, beside the flag: the bank where the name is, the agency on the address.
    const Field fields[] = {
        {&bank_.bank, "Banque:", "bankName", {140, 183, 100, 20}, {240, 183, 330, 20}},
        {&bank_.agency, "Agence:", "bankAgency", {20, 208, 80, 20}, {100, 208, 470, 20}},
        {&bank_.rib, "RIB:", "bankRib", {20, 233, 80, 20}, {100, 233, 250, 20}},
    };
    for (const Field& f : fields) {
        bank_.captions.push_back(ui::makeLabel(page, f.caption, f.label));
        *f.field = ui::makeLineEdit(page, f.name, f.box);
    }
    // The hint joins the captions, so it appears and hides with the bank fields.
    bank_.captions.push_back(ui::makeLabel(page, "20 chiffres (les espaces sont ignorés)",
                                           {360, 233, 300, 20}, nullptr, "bankRibHint"));
    std::vector<QWidget*> writes;
    for (QLineEdit* field : bank_.fields())
        writes.push_back(field);
    writeActions(writes);
}

// This order pairs, position by position, with the values arrays in read and show. A field added
// or moved here must be added or moved there too.
std::vector<QLineEdit*> TablesWindow::PartyFields::fields() const {
    return {name, address, nif, nis, rc, article, phone, email, delay};
}

store::ThirdParty TablesWindow::PartyFields::read(const std::string& account) const {
    store::ThirdParty party;
    party.account = account;
    // A disabled box reads as false, whatever its tick. A 40x/41x account's box is ticked but
    // disabled, so it reads false, which is also what saveSubAccount stores for those accounts.
    party.lettrable = lettrable->isEnabled() && lettrable->isChecked();
    std::string* values[] = {&party.name,    &party.address, &party.nif,   &party.nis,  &party.rc,
                             &party.article, &party.phone,   &party.email, &party.delay};
    const auto boxes = fields();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        *values[i] = ss(boxes[i]->text());
    return party;
}

// Only the texts and the tick change here, not the enabling. followSubAccountNumber, run
// afterwards by showSubAccountDetails, may tick the box again.
void TablesWindow::PartyFields::show(const store::ThirdParty& party) const {
    const std::string* values[] = {&party.name,    &party.address, &party.nif,   &party.nis,  &party.rc,
                                   &party.article, &party.phone,   &party.email, &party.delay};
    const auto boxes = fields();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(qs(*values[i]));
    lettrable->setChecked(party.lettrable);
}

std::vector<QLineEdit*> TablesWindow::BankFields::fields() const {
    return {bank, agency, rib};
}

// Untrimmed. saveSubAccount trims the values and checks the RIB before anything is written.
store::BankDetails TablesWindow::BankFields::read() const {
    return {ss(bank->text()), ss(agency->text()), ss(rib->text())};
}

void TablesWindow::BankFields::show(const store::BankDetails& details) const {
    bank->setText(qs(details.bank));
    agency->setText(qs(details.agency));
    rib->setText(qs(details.rib));
}

// It runs on every change of the number's text, so the frames switch while it is typed. For a bank
// number such as 512001, the bank fields are shown and editable and the identity is hidden. For a
// 40x/41x number, the identity fields are editable and the flag is locked and ticked. For any
// other number, such as 601000, the identity fields are shown but disabled and only the flag can
// change. All editing also requires writable_.
void TablesWindow::followSubAccountNumber(const std::string& number) {
    const bool bankAccount = store::isBankAccountNumber(number);
    const bool thirdParty = store::isThirdPartyAccount(number);
    for (QWidget* caption : party_.captions)
        caption->setVisible(!bankAccount);
    for (QLineEdit* field : party_.fields()) {
        field->setVisible(!bankAccount);
        field->setEnabled(writable_ && thirdParty);
    }
    for (QWidget* caption : bank_.captions)
        caption->setVisible(bankAccount);
    for (QLineEdit* field : bank_.fields()) {
        field->setVisible(bankAccount);
        field->setEnabled(writable_ && bankAccount);
    }
    party_.lettrable->setEnabled(writable_ && !thirdParty);
    if (thirdParty) party_.lettrable->setChecked(true);
}

// The stored details are shown first and the number's rules applied last, so the rules decide the
// final enabling and the flag of a third-party account.
void TablesWindow::showSubAccountDetails(const std::string& number) {
    party_.show(lookUpThirdParty(db_, number));
    bank_.show(store::bankDetails(db_, number));
    followSubAccountNumber(number);
}

// `form` is one of the three member forms, so the reference held by the lambdas stays valid as
// long as the window exists. Its address also tells whether it is the sub-account form.
void TablesWindow::connectGrid(const Form& form, int columns) {
    // A click, or a key moving the selected row, copies the row into the form.
    auto copy = [this, &form, columns](int row) {
        // Guards against a row index outside the rows the grid holds, for example a click below
        // the last line.
        if (row < 0 || row >= int(form.grid->rows().size())) return;
        QLineEdit* fields[] = {form.key, form.title, form.debit, form.credit};
        for (int c = 0; c < columns; ++c)
            fields[c]->setText(form.grid->cellText(row, c));
        // Setting the key text has already run followSubAccountNumber. Here the copied number's
        // stored identity and bank details are loaded as well.
        if (&form == &subAccounts_) showSubAccountDetails(ss(form.key->text()));
    };
    connect(form.grid, &ui::GridView::rowClicked, this, copy);
    // Arrow keys move the current row; this copies the row just as a click does.
    connect(form.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [copy, grid = form.grid](const QModelIndex& current) {
                // Focus alone can make a row current without selecting it: that copies nothing.
                if (current.isValid() && grid->selectionModel()->isRowSelected(current.row()))
                    copy(current.row());
            });
}

void TablesWindow::routeReturn() {
    // Return moves through the three forms: the key looks the row up, the last field saves.
    ui::onReturn(journals_.key, [this] {
        // For an unknown code, the typed title stays, so a new journal can be entered.
        if (auto title = lookUpJournal(db_, ss(journals_.key->text()))) journals_.title->setText(qs(*title));
        journals_.title->setFocus();
    });
    ui::onReturn(journals_.title, [this] { onSaveJournal(); });
    ui::onReturn(accounts_.key, [this] {
        // For an unknown number, the typed fields stay, and Return then just moves on, which
        // enters a new account.
        if (auto found = lookUpGeneralAccount(db_, ss(accounts_.key->text()))) {
            accounts_.title->setText(qs(found->title));
            accounts_.debit->setText(qs(found->openingDebit));
            accounts_.credit->setText(qs(found->openingCredit));
        }
        accounts_.title->setFocus();
    });
    ui::onReturn(accounts_.title, [this] { accounts_.debit->setFocus(); });
    ui::onReturn(accounts_.debit, [this] { accounts_.credit->setFocus(); });
    ui::onReturn(accounts_.credit, [this] { onSaveGeneralAccount(); });
    ui::onReturn(subAccounts_.key, [this] {
        // The lookup also reloads the identity and bank frames for the number.
        onLookUpSubAccount();
        subAccounts_.title->setFocus();
    });
    ui::onReturn(subAccounts_.title, [this] { subAccounts_.debit->setFocus(); });
    ui::onReturn(subAccounts_.debit, [this] { subAccounts_.credit->setFocus(); });
    ui::onReturn(subAccounts_.credit, [this] { onSaveSubAccount(); });
    // Through the identity in reading order; the last saves.
    const std::vector<QLineEdit*> order = {party_.name,  party_.delay,   party_.address,
                                           party_.phone, party_.nif,     party_.nis,
                                           party_.rc,    party_.article, party_.email};
    // Each field's Return moves to the next field in the list.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        ui::onReturn(order[i], [next = order[i + 1]] { next->setFocus(); });
    ui::onReturn(order.back(), [this] { onSaveSubAccount(); });
    ui::onReturn(bank_.bank, [this] { bank_.agency->setFocus(); });
    ui::onReturn(bank_.agency, [this] { bank_.rib->setFocus(); });
    // The RIB is the bank frame's last field, so Return there saves, as the e-mail field does for
    // the identity.
    ui::onReturn(bank_.rib, [this] { onSaveSubAccount(); });
}

void TablesWindow::onSaveJournal() {
    // The save works on a copy of the rows. The grid shows the new rows only when the save returns
    // true.
    ui::GridRows rows = journals_.grid->rows();
    if (saveJournal(db_, dialogs_, ss(journals_.key->text()), ss(journals_.title->text()), rows))
        journals_.grid->setRows(std::move(rows));
}

void TablesWindow::onDeleteJournal() {
    ui::GridRows rows = journals_.grid->rows();
    // After a failed delete the fields keep their text, so the value can be corrected.
    if (!deleteJournal(db_, dialogs_, ss(journals_.key->text()), rows)) return;
    journals_.key->clear();
    journals_.title->clear();
    journals_.grid->setRows(std::move(rows));
}

void TablesWindow::onSaveGeneralAccount() {
    ui::GridRows rows = accounts_.grid->rows();
    if (saveGeneralAccount(db_, dialogs_, accounts_.read(), rows)) accounts_.grid->setRows(std::move(rows));
}

void TablesWindow::onDeleteGeneralAccount() {
    ui::GridRows rows = accounts_.grid->rows();
    if (!deleteGeneralAccount(db_, dialogs_, ss(accounts_.key->text()), rows)) return;
    accounts_.clear();
    accounts_.grid->setRows(std::move(rows));
}

void TablesWindow::onLookUpSubAccount() {
    // For an unknown number, the title and balances stay as typed. The frames still show whatever
    // is stored for that number, which is an empty identity record from lookUpThirdParty.
    if (auto found = lookUpSubAccount(db_, ss(subAccounts_.key->text()))) {
        subAccounts_.title->setText(qs(found->title));
        subAccounts_.debit->setText(qs(found->openingDebit));
        subAccounts_.credit->setText(qs(found->openingCredit));
    }
    showSubAccountDetails(ss(subAccounts_.key->text()));
}

void TablesWindow::onSaveSubAccount() {
    ui::GridRows rows = subAccounts_.grid->rows();
    const AccountForm form = subAccounts_.read();
    // Both the identity and the bank details are always read. saveSubAccount decides, from the
    // number, which of them it keeps.
    if (!saveSubAccount(db_, dialogs_, form, sortByTitle_->isChecked(), rows, party_.read(form.number),
                        bank_.read()))
        return;
    showSubAccounts(std::move(rows));
    bank_.show(store::bankDetails(db_, form.number)); // as kept: trimmed, the RIB's spaces dropped
}

void TablesWindow::onDeleteSubAccount() {
    ui::GridRows rows = subAccounts_.grid->rows();
    if (!deleteSubAccount(db_, dialogs_, ss(subAccounts_.key->text()), rows)) return;
    // Everything is emptied, and the frames are set back to their no-number state.
    subAccounts_.clear();
    party_.show({});
    bank_.show({});
    followSubAccountNumber("");
    showSubAccounts(std::move(rows));
}

void TablesWindow::reloadSubAccounts() {
    // Used at start-up and whenever the sort box is toggled.
    showSubAccounts(loadSubAccountGrid(db_, sortByTitle_->isChecked()));
}

// Every path that changes the sub-account rows in this window goes through here, so the legend
// always matches the rows. The scan stops at the first red row.
void TablesWindow::showSubAccounts(ui::GridRows rows) {
    bool marked = false;
    for (std::size_t i = 0; i < rows.size() && !marked; ++i)
        marked = rows.colours(i).background == kNonConformingBackground;
    nonConformingLegend_->setVisible(marked);
    subAccounts_.grid->setRows(std::move(rows));
}

void openTablesWindow(ui::AppContext& context, int tab) {
    // The window lives on the stack and is destroyed once exec returns, which is when it is
    // closed.
    TablesWindow window(context, tab);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace tables
