/*
 * Builds the entries window, a set of tabs: line entry (0), consultation (1), the journal and
 * folio balance checks (2, 3), folio validation (4) and lettering (5), then a closing tab. Each
 * operation on the entry tab goes through onForm. readForm copies the widgets into an EntryForm,
 * one of the entries operations changes that form, and applyForm writes it back with the reacting
 * fields' signals blocked and then moves the focus. shownFolio_ is the folio the grid shows;
 * settleFolio takes a typed folio number, after mayLeaveFolio agrees, before a button acts on it.
 * The consultation keeps a shared row source whose change callback shows the same period again at
 * the same scroll position. The completers and lists are filled the first time their tab shows.
 */
#include "entries/entries_window.h"

#include "entries/auto_lettering_ops.h"
#include "entries/balance_ops.h"
#include "entries/consultation_ops.h"
#include "entries/folio_validation_ops.h"
#include "entries/locked_folio_ops.h"
#include "print/grid_page.h"
#include "print/grid_print.h"
#include "print/letterhead.h"
#include "reports/report_exports.h"
#include "store/dates.h"
#include "ui/grid.h"
#include "ui/grid_export.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <type_traits>

namespace entries {

using ui::makeButton;
using ui::makeLabel;
using ui::qs;
using ui::ss;

namespace {

// kWindowColour tints the window and its header. kTotalColour and kBalanceColour are the
// backgrounds of the total and balance figures, and kStatusColour is the text colour of the folio
// status and of the gap under the balance.
constexpr ui::Rgb kWindowColour{250, 205, 123};
constexpr ui::Rgb kTitleFieldColour{245, 245, 245};
constexpr ui::Rgb kTotalColour{222, 239, 131};
constexpr ui::Rgb kBalanceColour{198, 245, 233};
constexpr ui::Rgb kStatusColour{246, 114, 9};

// Only the cells are compared, not the colours. applyForm uses this to leave the grid alone when
// an operation hands back the lines as they were.
bool sameCells(const ui::GridRows& a, const ui::GridRows& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].cells != b[i].cells) return false;
    return true;
}

// Writes only a different text: setting an equal text into the editor would still move its cursor
// to the end and drop its undo history.
void setComboText(QComboBox* combo, const std::string& text) {
    if (combo->currentText() != qs(text)) combo->setEditText(qs(text));
}

// Same reason as setComboText: QLineEdit::setText moves the cursor and clears the undo history
// even for the same text.
void setFieldText(QLineEdit* field, const std::string& text) {
    if (field->text() != qs(text)) field->setText(qs(text));
}

} // namespace

EntriesWindow::EntriesWindow(ui::AppContext& context, QWidget* parent)
    : ui::ModuleWindow(context, "Écritures comptables...", kWindowColour, parent), db_(context.db),
      dialogs_(context.dialogs) {
    // This window's faces replace fonts 1 to 3 for the rest of the run. The face name is not an
    // installed font: like the desktop it was chosen on, fall back on an Arial-metric face.
    QFont::insertSubstitution("Trebushet ms", "Liberation Sans");
    // Font 1 serves the titles and the tabs, font 2 the captions and lists, and font 3 the total
    // figures and the gap.
    context.fonts.set(1, "Trebushet ms", 13, true);
    context.fonts.set(2, "Trebushet ms", 10, true);
    context.fonts.set(3, "Trebushet ms", 9, true);
    addHeader({ui::toQColor(kWindowColour), QColor(108, 108, 108), QColor(50, 50, 50)}, context.fonts[16]);
    // The panel is the desktop less 310 pixels wide and less 150 high: on a 1366×768 desktop that
    // is 1056×618, before the widening for the titles below.
    QTabWidget* panel =
        createTabs(QRect(10, 10, desktopWidth() - 310, desktopHeight() - 150), &context.fonts[1]);
    // Inside the panel the fields keep the usual colours, not the window's.
    const QPalette usual = QApplication::palette();
    QPalette inside = usual;
    // Each colour is set one by one, even to its own value, because setColor marks the role as set
    // on this palette. A plain copy of the application palette would leave the roles unset, and
    // the panel would still inherit the window's tinted colours from its parent.
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            inside.setColor(group, QPalette::ColorRole(role), usual.color(group, QPalette::ColorRole(role)));
    panel->setPalette(inside);

    buildEntryTab(addPage("Écritures comptables", "entriesPage"));
    buildConsultationTab(addPage("Consultation des écritures comptables", "consultationPage"));
    // The prefix names the period fields, the button and the grid (journalFrom, journalShow,
    // journalGrid), and "journal" also makes the button call showJournalBalances instead of
    // showFolioBalances. The period is kept by reference for the button's lambda.
    journalGrid_ = buildBalanceTab(addPage("Soldes par journal", "journalBalancePage"),
                                   "CONTRÔLE DES SOLDES PAR JOURNAL", 320, "journal", {255, 240, 245},
                                   {{"CODE", 60, 2},
                                    {"J O U R N A L", 200, 2},
                                    {"D É B I T", 110, 1, true},
                                    {"C R É D I T", 110, 1, true},
                                    {"S O L D E", 110, 1, true}},
                                   journalPeriod_);
    folioGrid_ = buildBalanceTab(addPage("Soldes par folio", "folioBalancePage"),
                                 "CONTRÔLE DES SOLDES PAR FOLIO", 300, "folio", {224, 255, 255},
                                 {{"N° FOLIO", 80, 2},
                                  {"D A T E", 80, 2},
                                  {"D É B I T", 110, 1, true},
                                  {"C R É D I T", 110, 1, true},
                                  {"S O L D E", 110, 1, true}},
                                 folioPeriod_);
    buildValidationTab(addPage("Validation des folios", "validationPage"));
    buildLetteringTab(addPage("Lettrage", "letteringPage"));
    addClosingTab(" FERMER ");
    // In this window's large tab font, the six titles need more than the panel's usual width on a
    // 1366-pixel desktop: the panel takes what they need, up to the window's width, so that none hides.
    const int titles = panel->tabBar()->sizeHint().width() + 4;
    if (titles > panel->width()) panel->resize(std::min(titles, desktopWidth() - 20), panel->height());
    // Must come after the tabs are built: the exports keep the consultation, journal and folio
    // grids' pointers, which are null before.
    enableExports();
    // Every period opens on the whole exercise.
    for (const Period* period : {&consultationPeriod_, &journalPeriod_, &folioPeriod_}) {
        // The exercise is joined as the year of the dates, so every period runs from the
        // exercise's 1 January to its 31 December.
        ui::setDateText(period->from, "01/01/" + context.session.exercise);
        ui::setDateText(period->to, "31/12/" + context.session.exercise);
    }

    // The entry tab's lists are filled the first time it shows, also when the window opens on it.
    connect(this, &ui::ModuleWindow::tabShown, this, [this](int tab) {
        // The other tabs wait on the start of their period.
        const Period* periods[] = {&consultationPeriod_, &journalPeriod_, &folioPeriod_};
        // Tab 4 (validation) gets no focus here.
        if (tab >= 1 && tab <= 3) periods[tab - 1]->from->setFocus(Qt::OtherFocusReason);
        if (tab == 1) refreshConsultation();
        if (tab == 5) letteringAccount_->setFocus(Qt::OtherFocusReason);
        // Everything below concerns the entry tab only.
        if (tab != 0) return;
        // The first time it shows, the tab waits on its first field.
        if (!listsFilled_) folio_->setFocus(Qt::OtherFocusReason);
        // listsFilled_ is read before this call because fillListsIfEmpty sets it, so the folio
        // field gets the focus only on the first showing.
        fillListsIfEmpty();
    });
}

// applyForm runs whether or not the operation succeeded, so the status, gap and focus an operation
// leaves in the form are shown even after a refusal. An operation that returns a value (bool for
// recordLine, or whatever reverseFolio and cancelFolio return) has it passed back to the caller.
template <class Op> auto EntriesWindow::onForm(Op op) {
    EntryForm form = readForm();
    // if constexpr picks the branch at compile time: a void operation cannot have its result
    // stored in a variable.
    if constexpr (std::is_void_v<decltype(op(form))>) {
        op(form);
        applyForm(form);
    } else {
        auto result = op(form);
        applyForm(form);
        return result;
    }
}

void EntriesWindow::buildEntryTab(QWidget* page) {
    const ui::AppContext& c = context();
    const QFont* f1 = &c.fonts[1];
    const QFont* f2 = &c.fonts[2];

    makeLabel(page, "ÉCRITURES COMPTABLES", {20, 30, 250, 30}, f1);
    ui::makeSeparator(page, {20, 60, 210, 4});
    makeLabel(page, "N° FOLIO :", {480, 40, 80, 20}, f2);
    // A plain field: a year may hold a million folios, far too many for a list. The number typed is
    // looked up when the field is left; Up and Down go to the next folio that has lines.
    folio_ = ui::makeLineEdit(page, "folio", {560, 40, 70, 20});
    folio_->setFont(*f2);
    // Digits only, up to twelve, and empty is accepted so the field can be cleared to leave the
    // folio shown.
    folio_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,12}"), folio_));
    // The window filters this field's keys and focus changes: see eventFilter for Up, Down, Tab
    // and leaving the field.
    folio_->installEventFilter(this);
    makeLabel(page, "DATE :", {760, 40, 70, 20}, f2);
    date_ = ui::makeDateField(page, "date", {840, 40, 90, 20});
    date_->setFont(*f2);
    // The entry date starts at entryDateDefault of the exercise, the same value the validation
    // period ends on.
    ui::setDateText(date_, entryDateDefault(c.session.exercise));

    ui::makeFrame(page, {10, 90, 950, 110});
    makeLabel(page, "JOURNAL :", {20, 110, 90, 20});
    journalCode_ = ui::makeLineEdit(page, "journalCode", {120, 110, 80, 20});
    // The journal code is kept in capitals as it is typed; the title beside it keeps its case.
    ui::setCapitals(journalCode_);
    journalTitle_ = ui::makeComboBox(page, "journalTitle", {230, 110, 400, 20}, true);
    journalTitle_->setFont(*f2);
    ui::setBackground(journalTitle_, kTitleFieldColour);
    QLabel* pieceCaption = makeLabel(page, "N° DE PIÈCE:", {750, 110, 80, 20});
    piece_ = ui::makeLineEdit(page, "piece", {840, 110, 90, 20});

    makeLabel(page, "N° De COMPTE:", {20, 139, 90, 20});
    account_ = ui::makeLineEdit(page, "account", {120, 139, 80, 20});
    account_->setToolTip("N° ou partie de l'intitulé ; F4 : la liste des comptes");
    accountTitle_ = ui::makeComboBox(page, "accountTitle", {230, 139, 400, 20}, true);
    accountTitle_->setFont(*f2);
    ui::setBackground(accountTitle_, kTitleFieldColour);
    QLabel* debitCaption = makeLabel(page, "Mnt DÉBIT:", {750, 139, 100, 20});
    debit_ = ui::makeLineEdit(page, "debit", {840, 139, 90, 20});
    debit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    makeLabel(page, "LIBELLÉ DE L'OPÉRATION :", {20, 168, 150, 20});
    // Titles and labels keep the case they are typed in; only the codes are capitals.
    label_ = ui::makeLineEdit(page, "label", {230, 168, 300, 20});
    QLabel* creditCaption = makeLabel(page, "Mnt CRÉDIT:", {750, 168, 100, 20});
    // Only a line of a lettrable account takes a due date: the field is enabled for those alone.
    QLabel* dueCaption = makeLabel(page, "ÉCHÉANCE :", {545, 168, 75, 20});
    dueDate_ = ui::makeLineEdit(page, "dueDate", {625, 168, 90, 20});
    // Ten characters at most, digits and slashes, the length of a dd/mm/yyyy date.
    dueDate_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9/]{0,10}"), dueDate_));
    dueDate_->setEnabled(false);
    credit_ = ui::makeLineEdit(page, "credit", {840, 168, 90, 20});
    credit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The amounts hold the widest one whole, and the piece above them takes the same width; their
    // captions stand just left of them.
    const int amountsX = 930 - ui::figureFieldWidth(debit_);
    for (QLineEdit* field : {piece_, debit_, credit_})
        field->setGeometry(std::min(840, amountsX), field->y(), 930 - std::min(840, amountsX), 20);
    for (QLabel* caption : {pieceCaption, debitCaption, creditCaption})
        caption->setGeometry(std::min(750, amountsX - 90), caption->y(), 90, 20);
    // The due date stands left of the credit's caption, the label gives up what they need.
    dueDate_->move(std::min(625, creditCaption->x() - 95), dueDate_->y());
    dueCaption->move(dueDate_->x() - 80, dueCaption->y());
    label_->resize(std::min(300, dueCaption->x() - 5 - label_->x()), label_->height());

    connect(makeButton(page, "Imprimer", "printFolio", {10, 218, 100, 30}), &QPushButton::clicked, this,
            &EntriesWindow::printFolioGrid);
    auto* remove = makeButton(page, "Supprimer l'écriture", "deleteLine", {150, 218, 140, 30});
    auto* next = makeButton(page, "Nouveau folio", "newFolio", {550, 218, 150, 30});
    auto* record = makeButton(page, "Valider la saisie", "recordLine", {810, 218, 150, 30});

    entryGrid_ = new ui::GridView(page);
    entryGrid_->setObjectName("entryGrid");
    entryGrid_->setGeometry(10, 258, 950, 200);
    entryGrid_->setBackground(ui::toQColor({175, 238, 238}));
    entryGrid_->setColumns({{" DATE", 80, 2},
                            {"JL", 50, 2},
                            {"Pièce", 60, 2},
                            {"Ligne", 50, 2},
                            {"N° de cpte", 80, 2},
                            {"LIBELLÉ DE L'OPÉRATION", 300, 2},
                            {"Mnt DÉBIT", 120, 1, true},
                            {"Mnt CRÉDIT", 120, 1, true}});

    auto* cancel = makeButton(page, "Annuler le folio", "cancelFolio", {10, 468, 150, 30});
    auto* validate = makeButton(page, "Valider le folio", "validateFolio", {180, 468, 150, 30});
    validate->setToolTip("Valider le folio (F9)");
    auto* reverse = makeButton(page, "Extourner le folio", "reverseFolio", {350, 468, 150, 30});
    // The shortcut belongs to the whole window, so it acts only while the entry tab is current.
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(f9, &QShortcut::activated, this, [this, validate] {
        // Emitted rather than clicked: where the button is disabled (a closed year, a read-only window)
        // the refusal still says why.
        if (tabs()->currentIndex() == 0) emit validate->clicked();
    });
    // The totals' right edge lines up with the grid's (x 10 + width 950).
    entryTotals_ = makeTotals(page, 960, 468, "entry");
    // Under the balance, the difference that keeps the folio from balancing.
    gap_ = makeLabel(page, "", {620, 522, 340, 20}, &c.fonts[3], "entryGap");
    gap_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::setTextColour(gap_, kStatusColour);
    status_ = makeLabel(page, "", {20, 518, 400, 30}, f2, "folioStatus");
    ui::setTextColour(status_, kStatusColour);

    // The titles' lists open from their arrows; typing is never completed in place (a completed title
    // would start its lookup before the user has finished typing).
    for (QComboBox* combo : {journalTitle_, accountTitle_})
        combo->setCompleter(nullptr);
    // The account field offers the accounts whose number starts, or whose title holds, what is typed.
    accountChoices_ = new QStandardItemModel(this);
    // The completer is attached with setWidget instead of QLineEdit::setCompleter, so it does not
    // follow the typing by itself. offerAccounts fills the model and opens the popup.
    accountCompleter_ = new QCompleter(accountChoices_, this);
    // Unfiltered: the popup shows the model exactly as offerAccounts filled it, since the matching
    // is already done there.
    accountCompleter_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // The text taken from a chosen row is its UserRole data, which offerAccounts sets to the bare
    // account number, not the shown choice text.
    accountCompleter_->setCompletionRole(Qt::UserRole);
    accountCompleter_->setMaxVisibleItems(12);
    accountCompleter_->setWidget(account_);
    accountCompleter_->popup()->setObjectName("accountChoices");
    connect(accountCompleter_, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& number) {
                account_->setText(number); // its reaction checks it and moves on to the label
            });
    // textEdited comes only from the user's typing, so the number written by the completer or by
    // applyForm offers nothing.
    connect(account_, &QLineEdit::textEdited, this, [this] { offerAccounts(false); });
    // F4, or Down in the field, opens the list: every account for an empty field.
    for (int key : {Qt::Key_F4, Qt::Key_Down})
        ui::onKey(account_, key, [this] { offerAccounts(account_->text().isEmpty()); });

    // Tab follows the line as it is typed: journal, piece, account, label, amounts, then the lines.
    QWidget* order[] = {folio_,        date_,  journalCode_, journalTitle_, piece_,  account_,
                        accountTitle_, label_, dueDate_,     debit_,        credit_, entryGrid_};
    // Each widget is chained to the next, giving Tab the order of the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Return moves along the line and records it; see returnPressed.
    const std::pair<QWidget*, Field> returnFields[] = {{folio_, Field::Folio},
                                                       {date_, Field::Date},
                                                       {piece_, Field::Piece},
                                                       {label_, Field::Label},
                                                       {debit_, Field::Debit},
                                                       {credit_, Field::Credit},
                                                       {dueDate_, Field::DueDate},
                                                       {account_, Field::Account},
                                                       {accountTitle_, Field::AccountTitle},
                                                       {journalCode_, Field::JournalCode},
                                                       {journalTitle_, Field::JournalTitle}};
    for (const auto& [widget, field] : returnFields)
        ui::onReturn(widget, [this, field] { returnPressed(field); });

    // A date typed by the user is the date of the next new folio.
    connect(date_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only a valid date typed by the user is kept. Dates set by the window go through
        // setDateText and do not emit textEdited.
        if (store::isValidDate(ss(text))) typedDate_ = ss(text);
    });
    // Reactions to typing; the window's own changes of a field do not trigger them again.
    connect(journalCode_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An emptied code looks nothing up. A lookup's own writes do not come back here, since
        // applyForm blocks the code and title signals.
        if (!text.isEmpty()) onForm([this](EntryForm& f) { lookUpJournalTitle(db_, f); });
    });
    connect(journalTitle_, &QComboBox::editTextChanged, this,
            [this] { onForm([this](EntryForm& f) { lookUpJournalCode(db_, f); }); });
    connect(account_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Six characters make a whole account number, which is checked at once; a seventh
        // character is never reached by this path.
        if (text.size() == 6) {
            runCheckAccount();
            return;
        }
        // The title beside the number is that number's: none until it is whole.
        const QSignalBlocker block(accountTitle_);
        accountTitle_->setEditText("");
    });
    connect(accountTitle_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (text.isEmpty()) return;
        // Focus leaves the title only once it names an account, so that a title can be typed out.
        onForm([this](EntryForm& f) {
            // Until a title names an account, the focus stays in the title so the user can go on
            // typing it.
            if (lookUpAccountNumber(db_, f)) f.focus = Field::Label;
        });
    });

    connect(remove, &QPushButton::clicked, this, [this] {
        // settleFolio first takes a folio number typed but not yet opened. If mayLeaveFolio
        // refuses, the button does nothing.
        if (settleFolio()) onForm([this](EntryForm& f) { deleteLine(db_, dialogs_, f); });
    });
    connect(next, &QPushButton::clicked, this, [this] {
        // After settleFolio, shownFolio_ is the folio being left, and mayLeaveFolio is asked about
        // it before an empty new folio replaces it.
        if (!settleFolio() || !mayLeaveFolio(db_, dialogs_, shownFolio_)) return;
        onForm([this](EntryForm& f) {
            newFolio(db_, f);
            f.focus = Field::Date;
        });
    });
    // In a year that may not change, no line is typed only to be refused at its end: its fields are
    // disabled with the buttons (the folio field stays, to read the folios).
    writeActions({remove, record, cancel, validate, reverse, date_, journalCode_, journalTitle_, piece_,
                  account_, accountTitle_, label_, dueDate_, debit_, credit_});
    // Recording the line is the same as Return in the credit field, the last field of a line.
    connect(record, &QPushButton::clicked, this, [this] { returnPressed(Field::Credit); });
    connect(validate, &QPushButton::clicked, this, [this] {
        if (settleFolio()) onForm([this](EntryForm& f) { validateFolio(db_, dialogs_, f); });
    });
    connect(reverse, &QPushButton::clicked, this, [this] {
        // The result onForm passes back is not used: applyForm has already shown what the
        // operation left.
        if (settleFolio()) onForm([this](EntryForm& f) { return reverseFolio(db_, dialogs_, f); });
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (settleFolio()) onForm([this](EntryForm& f) { return cancelFolio(db_, dialogs_, f); });
    });

    // The arrows (or a click) on the lines load the current one into the fields; Return goes on to its
    // account, Suppr offers to delete it.
    connect(entryGrid_, &ui::GridView::rowClicked, this, &EntriesWindow::loadRow);
    connect(entryGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Focus alone can make a row current without selecting it: that loads nothing.
                if (current.isValid() && entryGrid_->selectionModel()->isRowSelected(current.row()))
                    loadRow(current.row());
            });
    // Return on a line puts the focus into its account field, ready to change the line loaded
    // there.
    ui::onReturn(entryGrid_, [this] { focusField(Field::Account); });
    ui::onKey(entryGrid_, Qt::Key_Delete, [this] { deleteRow(); });
}

// Example: with a figure width of 100 and right = 960, the credit figures end at 960, the debit
// figures at 850, and the captions stand at 640. The labels are named from the prefix
// (entryTotalDebit, consultationCreditBalance, …) and returned in the order debit, credit, debit
// balance, credit balance.
EntriesWindow::TotalLabels EntriesWindow::makeTotals(QWidget* page, int right, int y, const char* prefix) {
    const ui::AppContext& c = context();
    // Each figure holds the widest amount in its font, whatever face stands for it; the captions sit
    // just left of them.
    const int width = ui::figureWidth(c.fonts[3]);
    const int debitRight = right - width - 10;
    auto caption = [&](const QString& text, int top) {
        makeLabel(page, text, {debitRight - width - 110, top, 110, 20}, &c.fonts[2])
            ->setAlignment(Qt::AlignCenter);
    };
    auto amount = [&](const char* name, int end, int top, const ui::Rgb& colour) {
        QLabel* label =
            ui::makeFigureLabel(page, (std::string(prefix) + name).c_str(), end, top, 20, &c.fonts[3]);
        ui::setBackground(label, colour);
        return label;
    };
    caption("T O T A L :", y);
    caption("S O L D E :", y + 30);
    return {amount("TotalDebit", debitRight, y, kTotalColour), amount("TotalCredit", right, y, kTotalColour),
            amount("DebitBalance", debitRight, y + 30, kBalanceColour),
            amount("CreditBalance", right, y + 30, kBalanceColour)};
}

void EntriesWindow::buildConsultationTab(QWidget* page) {
    const ui::AppContext& c = context();
    makeLabel(page, "CONSULTATION DES ÉCRITURES COMPTABLES", {20, 30, 400, 30}, &c.fonts[1]);
    ui::makeSeparator(page, {20, 60, 390, 4});
    ui::makeCaptionedFrame(page, "Période", {630, 30, 300, 50});
    makeLabel(page, "Du:", {640, 45, 30, 20});
    consultationPeriod_.from = ui::makeDateField(page, "consultationFrom", {680, 45, 90, 20});
    makeLabel(page, "Au:", {790, 45, 30, 20});
    consultationPeriod_.to = ui::makeDateField(page, "consultationTo", {820, 45, 90, 20});
    connect(makeButton(page, "Imprimer", "printConsultation", {10, 95, 100, 30}), &QPushButton::clicked, this,
            &EntriesWindow::printConsultationGrid);
    auto* show = makeButton(page, "Afficher", "consultationShow", {830, 95, 100, 30});
    // One account's lines (completed by number or title), and the lettrable ones by their lettrage.
    makeLabel(page, "Compte:", {125, 100, 55, 20});
    consultationAccount_ = ui::makeLineEdit(page, "consultationAccount", {180, 100, 300, 20});
    consultationAccount_->setToolTip("N° ou partie de l'intitulé ; vide : tous les comptes");
    makeLabel(page, "Lignes:", {495, 100, 50, 20});
    // The items follow kLetteringStateTexts, so the current index converts directly to
    // LetteringState (Any, Open, Lettered) in showConsultationOf.
    consultationState_ = ui::makeComboBox(page, "consultationState", {545, 100, 130, 20}, false);
    for (const char* text : kLetteringStateTexts)
        consultationState_->addItem(qs(text));
    // The completer matches anywhere in « number title », without regard to case. Its model is
    // filled the first time tab 1 shows, from the same lists as the entry tab.
    auto* accounts = new QStandardItemModel(this);
    auto* completer = new QCompleter(accounts, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    consultationAccount_->setCompleter(completer);
    completer->popup()->setMinimumWidth(380);
    connect(this, &ui::ModuleWindow::tabShown, this, [this, accounts](int tab) {
        if (tab != 1 || accounts->rowCount() > 0) return;
        for (const AccountChoice& choice : fillEntryLists(db_).accounts)
            accounts->appendRow(new QStandardItem(qs(choice.number + " " + choice.title)));
    });
    // Return in the account field or the lines choice shows the consultation, as the Afficher
    // button does.
    ui::onReturn(consultationAccount_, [show] { show->click(); });
    ui::onReturn(consultationState_, [show] { show->click(); });

    consultationGrid_ = new ui::GridView(page);
    consultationGrid_->setObjectName("consultationGrid");
    consultationGrid_->setGeometry(10, 135, 920, 300);
    consultationGrid_->setBackground(ui::toQColor({255, 215, 0}));
    consultationGrid_->setColumns({{"Folio", 60, 2},
                                   {"Date", 80, 2},
                                   {"JL", 50, 2},
                                   {"Pièce", 60, 2},
                                   {"N° de cpte", 80, 2},
                                   {"LIBELLÉ DE L'OPÉRATION", 300, 2},
                                   {"Mnt DÉBIT", 120, 1, true},
                                   {"Mnt CRÉDIT", 120, 1, true}});
    // The totals' right edge is 930, the right edge of this tab's grid (x 10 + width 920).
    consultationTotals_ = makeTotals(page, 930, 445, "consultation");

    // Return in the period displays it, as in the reports.
    for (ui::DateField* field : {consultationPeriod_.from, consultationPeriod_.to})
        ui::onReturn(field, [show] { show->click(); });
    connect(show, &QPushButton::clicked, this, [this] {
        showConsultationOf(ui::dateText(consultationPeriod_.from), ui::dateText(consultationPeriod_.to));
    });
}

void EntriesWindow::showConsultationOf(const std::string& from, const std::string& to, bool again) {
    // The first visible row is noted before the grid is emptied, so that showing the period again
    // can scroll back to it.
    const int top = consultationGrid_->rowAt(0);
    consultationGrid_->clearRows();
    // The old source is dropped before the new count, so the grid and this window no longer hold
    // it while the new rows are counted.
    consultation_.reset();
    Consultation shown = showConsultation(
        db_, dialogs_, from, to,
        {ss(consultationAccount_->text()), LetteringState(consultationState_->currentIndex())});
    if (shown.rows) {
        // Lines changed since (in this window or by another program) are shown at once: the rows are
        // read from the books as they are scrolled to.
        shown.rows->whenBooksChange(
            [this] { QTimer::singleShot(0, this, [this] { refreshConsultation(); }); });
        consultation_ = shown.rows;
        consultationGrid_->setSource(std::move(shown.rows));
    }
    // The period shown is kept even when the period was refused. Refreshes, prints and exports use
    // it rather than the date fields.
    consultedFrom_ = from;
    consultedTo_ = to;
    // Without totals (a refused period), the labels keep what they showed before.
    if (shown.totals) showTotals(consultationTotals_, *shown.totals);
    if (again && top > 0)
        QTimer::singleShot(0, consultationGrid_, [grid = consultationGrid_, top] {
            grid->scrollTo(grid->model()->index(top, 0), QAbstractItemView::PositionAtTop);
        });
}

void EntriesWindow::refreshConsultation() {
    // Shows the consultation again only if one is held and the books changed since it was counted.
    // The same period and scroll position are reused, even if other dates were typed since.
    if (consultation_ && consultation_->booksChanged())
        showConsultationOf(consultedFrom_, consultedTo_, true);
}

ui::GridView* EntriesWindow::buildBalanceTab(QWidget* page, const QString& title, int separatorWidth,
                                             const char* prefix, const ui::Rgb& background,
                                             std::vector<ui::GridColumn> columns, Period& period) {
    const ui::AppContext& c = context();
    const std::string p = prefix;
    makeLabel(page, title, {20, 30, 400, 30}, &c.fonts[1]);
    ui::makeSeparator(page, {20, 60, separatorWidth, 4});
    ui::makeFrame(page, {10, 90, 380, 50});
    makeLabel(page, "Période du:", {40, 110, 70, 20});
    period.from = ui::makeDateField(page, (p + "From").c_str(), {110, 110, 90, 20});
    makeLabel(page, "Au:", {220, 110, 30, 20});
    period.to = ui::makeDateField(page, (p + "To").c_str(), {260, 110, 90, 20});
    auto* show = makeButton(page, "Afficher", (p + "Show").c_str(), {560, 100, 100, 30});
    auto* grid = new ui::GridView(page);
    grid->setObjectName(qs(p + "Grid"));
    grid->setGeometry(10, 150, 650, 260);
    grid->setBackground(ui::toQColor(background));
    grid->setColumns(std::move(columns));
    const bool journals = p == "journal";
    for (ui::DateField* field : {period.from, period.to})
        ui::onReturn(field, [show] { show->click(); });
    // The grid is emptied before the period is read, so a refused period leaves an empty grid
    // instead of the old balances.
    connect(show, &QPushButton::clicked, this, [this, grid, &period, journals] {
        grid->clearRows();
        const std::string from = ui::dateText(period.from), to = ui::dateText(period.to);
        grid->setRows(journals ? showJournalBalances(db_, dialogs_, from, to)
                               : showFolioBalances(db_, dialogs_, from, to));
    });
    return grid;
}

void EntriesWindow::buildValidationTab(QWidget* page) {
    const ui::AppContext& c = context();
    makeLabel(page, "VALIDATION DES FOLIOS", {20, 30, 400, 30}, &c.fonts[1]);
    ui::makeSeparator(page, {20, 60, 230, 4});
    ui::makeFrame(page, {10, 90, 530, 50});
    makeLabel(page, "Journal :", {20, 110, 60, 20});
    validationJournal_ = ui::makeComboBox(page, "validationJournal", {80, 110, 80, 20}, false);
    // The journal list is read once, when the tab is built.
    for (const std::string& code : validationJournals(db_))
        validationJournal_->addItem(qs(code));
    makeLabel(page, "Période du:", {180, 110, 70, 20});
    validationPeriod_.from = ui::makeDateField(page, "validationFrom", {250, 110, 90, 20});
    makeLabel(page, "Au:", {360, 110, 30, 20});
    validationPeriod_.to = ui::makeDateField(page, "validationTo", {400, 110, 90, 20});
    // From the exercise's first day to today, or to its last day once the year is over.
    ui::setDateText(validationPeriod_.from, "01/01/" + c.session.exercise);
    ui::setDateText(validationPeriod_.to, entryDateDefault(c.session.exercise));
    auto* show = makeButton(page, "Afficher", "validationShow", {560, 100, 100, 30});

    validationGrid_ = new ui::GridView(page);
    validationGrid_->setObjectName("validationGrid");
    validationGrid_->setGeometry(10, 150, 760, 330);
    validationGrid_->setBackground(ui::toQColor({240, 248, 255}));
    validationGrid_->setColumns({{"N° FOLIO", 80, 2},
                                 {"D A T E", 90, 2},
                                 {"JOURNAL", 80, 2},
                                 {"D É B I T", 130, 1, true},
                                 {"C R É D I T", 130, 1, true},
                                 {"É T A T", 220, 2}});
    validationCount_ = makeLabel(page, "", {10, 490, 560, 20}, &c.fonts[2], "validationCount");
    // The progress bar's range is 0 to 100.
    validationProgress_ = ui::makeProgressBar(page, "validationProgress", {10, 522, 560, 15}, 100);
    auto* validate = makeButton(page, "Valider les folios", "validationValidate", {600, 514, 170, 30});

    // Return in the journal or the period displays it, as in the other period tabs.
    for (QWidget* field :
         std::initializer_list<QWidget*>{validationJournal_, validationPeriod_.from, validationPeriod_.to})
        ui::onReturn(field, [show] { show->click(); });
    connect(show, &QPushButton::clicked, this, [this] { showFoliosToValidate(); });
    writeActions({validate});
    // The validate button is one of the write actions, so it is disabled with the others.
    connect(validate, &QPushButton::clicked, this, &EntriesWindow::validateShownFolios);
}

void EntriesWindow::buildLetteringTab(QWidget* page) {
    const ui::AppContext& c = context();
    makeLabel(page, "LETTRAGE", {20, 30, 400, 30}, &c.fonts[1]);
    ui::makeSeparator(page, {20, 60, 120, 4});
    ui::makeFrame(page, {10, 90, 950, 50});
    makeLabel(page, "N° DE COMPTE :", {20, 110, 95, 20});
    letteringAccount_ = ui::makeLineEdit(page, "letteringAccount", {120, 110, 80, 20});
    letteringAccount_->setToolTip("N° ou partie de l'intitulé ; vide : tous les comptes lettrables "
                                  "(lettrage automatique)");
    letteringTitle_ = makeLabel(page, "", {210, 110, 300, 20}, &c.fonts[2], "letteringTitle");
    makeLabel(page, "Lignes :", {520, 110, 50, 20});
    letteringChoice_ = ui::makeComboBox(page, "letteringChoice", {575, 110, 120, 20}, false);
    for (const char* text : kLetteringChoiceTexts)
        letteringChoice_->addItem(qs(text));
    auto* show = makeButton(page, "Afficher", "letteringShow", {720, 100, 100, 30});

    // The accounts that can be lettered complete the number by its digits or its title.
    auto* accounts = new QStandardItemModel(this);
    auto* completer = new QCompleter(accounts, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionRole(Qt::DisplayRole);
    letteringAccount_->setCompleter(completer);
    completer->popup()->setMinimumWidth(380); // the number and the whole title
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
        // Only the number before the first space is kept from a chosen « 411001 title », and the
        // lines are shown at once.
        letteringAccount_->setText(text.section(' ', 0, 0));
        showLetteringLines();
    });
    connect(this, &ui::ModuleWindow::tabShown, this, [this, accounts](int tab) {
        // Filled once, the first time tab 5 shows, with the lettrable accounts only.
        if (tab != 5 || accounts->rowCount() > 0) return;
        for (const AccountChoice& choice : lettrableAccountChoices(db_))
            accounts->appendRow(new QStandardItem(qs(choice.number + " " + choice.title)));
    });

    letteringGrid_ = new ui::GridView(page);
    letteringGrid_->setObjectName("letteringGrid");
    letteringGrid_->setGeometry(10, 150, 950, 300);
    letteringGrid_->setBackground(ui::toQColor({255, 250, 240}));
    letteringGrid_->setColumns({{" DATE", 80, 2},
                                {"JL", 45, 2},
                                {"Pièce", 60, 2},
                                {"LIBELLÉ DE L'OPÉRATION", 280, 0},
                                {"ÉCHÉANCE", 80, 2},
                                {"Mnt DÉBIT", 120, 1, true},
                                {"Mnt CRÉDIT", 120, 1, true},
                                {"CODE", 50, 2}});
    letteringGrid_->setToolTip("Espace : choisir la ligne ; L : lettrer ; D : délettrer");
    letteringSelection_ = makeLabel(page, "", {10, 458, 600, 20}, &c.fonts[2], "letteringSelection");
    letteringBalance_ = makeLabel(page, "", {620, 458, 340, 20}, &c.fonts[2], "letteringBalance");
    letteringBalance_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* letter = makeButton(page, "Lettrer (L)", "letteringLetter", {10, 490, 140, 30});
    auto* unletter = makeButton(page, "Délettrer (D)", "letteringUnletter", {170, 490, 140, 30});
    auto* automatic = makeButton(page, "Lettrage automatique", "letteringAutomatic", {760, 490, 200, 30});

    writeActions({letter, unletter, automatic});
    // Return in the account or the lines shown displays them, as in the other tabs.
    for (QWidget* field : std::initializer_list<QWidget*>{letteringAccount_, letteringChoice_})
        ui::onReturn(field, [show] { show->click(); });
    connect(show, &QPushButton::clicked, this, &EntriesWindow::showLetteringLines);
    connect(letteringChoice_, &QComboBox::currentIndexChanged, this, [this] {
        // Changing the lines choice re-reads only when an account's list is shown.
        if (!letteringList_.account.empty()) showLetteringLines();
    });
    // Space and a double click toggle the same row flag; L and D act on all the rows chosen.
    ui::onKey(letteringGrid_, Qt::Key_Space,
              [this] { toggleLetteringRow(letteringGrid_->currentIndex().row()); });
    ui::onKey(letteringGrid_, Qt::Key_L, [this] { letterChosenLines(); });
    ui::onKey(letteringGrid_, Qt::Key_D, [this] { unletterChosenLines(); });
    connect(letteringGrid_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { toggleLetteringRow(index.row()); });
    connect(letter, &QPushButton::clicked, this, &EntriesWindow::letterChosenLines);
    connect(unletter, &QPushButton::clicked, this, &EntriesWindow::unletterChosenLines);
    connect(automatic, &QPushButton::clicked, this, &EntriesWindow::letterAutomatically);
}

void EntriesWindow::showLetteringLines() {
    // Only the first six characters are passed: « 411001 SARL … » gives 411001, and a part of a
    // title is cut to its first six characters.
    const std::string typed = ss(letteringAccount_->text()).substr(0, 6);
    letteringList_ = showLettering(db_, dialogs_, typed, LetteringChoice(letteringChoice_->currentIndex()));
    // Each new list starts with no line chosen: one false flag per line.
    letteringChosen_.assign(letteringList_.lines.size(), false);
    letteringTitle_->setText(qs(letteringList_.title));
    letteringBalance_->setText(qs(letteringList_.balance));
    showLetteringChoice();
    if (letteringList_.shown) letteringGrid_->setFocus(Qt::OtherFocusReason);
}

void EntriesWindow::toggleLetteringRow(int row) {
    // A row outside the list (none current, or a stale index) changes nothing.
    if (row < 0 || std::size_t(row) >= letteringChosen_.size()) return;
    letteringChosen_[std::size_t(row)] = !letteringChosen_[std::size_t(row)];
    showLetteringChoice();
    // Space moves on, as lines are chosen one after the other.
    if (row + 1 < letteringGrid_->rowCountShown())
        letteringGrid_->setCurrentIndex(letteringGrid_->gridModel()->index(row + 1, 0));
}

void EntriesWindow::showLetteringChoice() {
    // The list's own rows are copied and only the chosen ones recoloured, so unchoosing a row
    // brings back its first colours.
    static const ui::Rgb chosenColour{255, 215, 120};
    ui::GridRows rows;
    std::vector<const store::BookLine*> chosen;
    for (std::size_t i = 0; i < letteringList_.rows.size(); ++i) {
        ui::GridRow row = letteringList_.rows[i];
        if (letteringChosen_[i]) {
            row.background = chosenColour;
            // The pointers into letteringList_.lines are used at once by selectionText, before the
            // list can be read again.
            chosen.push_back(&letteringList_.lines[i]);
        }
        rows.push_back(row);
    }
    // setRows replaces the model, so the current row is noted and set again; otherwise the cursor
    // would not stay where Space left it.
    const QModelIndex current = letteringGrid_->currentIndex();
    letteringGrid_->setRows(std::move(rows));
    if (current.isValid() && current.row() < letteringGrid_->rowCountShown())
        letteringGrid_->setCurrentIndex(letteringGrid_->gridModel()->index(current.row(), 0));
    // The selection label is emptied when no line is chosen.
    letteringSelection_->setText(chosen.empty() ? QString() : qs(selectionText(chosen)));
}

void EntriesWindow::letterChosenLines() {
    std::vector<store::LineKey> chosen;
    for (std::size_t i = 0; i < letteringChosen_.size(); ++i)
        if (letteringChosen_[i]) chosen.push_back(letteringList_.lines[i].key);
    // No lettering is done without an account whose lines are shown. After a lettering is
    // recorded, the list is read again, which also clears the choice.
    if (letteringList_.account.empty()) return;
    if (letterLines(db_, dialogs_, letteringList_.account, chosen)) showLetteringLines();
}

void EntriesWindow::unletterChosenLines() {
    std::vector<store::LineKey> chosen;
    for (std::size_t i = 0; i < letteringChosen_.size(); ++i)
        if (letteringChosen_[i]) chosen.push_back(letteringList_.lines[i].key);
    // Without a choice, the line under the cursor.
    const int row = letteringGrid_->currentIndex().row();
    // The cursor's line is used only when nothing is chosen and the row lies within the list.
    if (chosen.empty() && row >= 0 && std::size_t(row) < letteringList_.lines.size())
        chosen.push_back(letteringList_.lines[std::size_t(row)].key);
    if (letteringList_.account.empty()) return;
    if (unletterLines(db_, dialogs_, letteringList_.account, chosen)) showLetteringLines();
}

void EntriesWindow::letterAutomatically() {
    // Cut to six characters as in showLetteringLines. The tooltip gives the empty field's meaning,
    // every lettrable account.
    const std::string account = ss(letteringAccount_->text()).substr(0, 6);
    const Proposals proposals = proposeLettering(db_, dialogs_, account);
    // A refused request returns here; proposeLettering is left to tell the user why.
    if (!proposals.shown) return;
    if (proposals.sets.empty()) {
        dialogs_.message("Lettrage automatique", "Aucune proposition de lettrage.");
        return;
    }
    const ui::GridRows rows = proposalRows(proposals);
    const ui::Answer all = dialogs_.askYesNoCancel(
        "Lettrage automatique", proposalCountText(proposals) + ".\nLes accepter toutes ? (Non : une par une)",
        ui::Answer::No);
    // With No, the proposals are asked one by one, each defaulting to Yes. Cancel stops the asking
    // but keeps the ones already accepted.
    if (all == ui::Answer::Cancel) return;
    std::vector<std::size_t> chosen;
    if (all == ui::Answer::No) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ui::GridRow& r = rows[i];
            const ui::Answer one = dialogs_.askYesNoCancel("Lettrage automatique",
                                                           "Compte " + r.cell(0) + " (" + r.cell(1) +
                                                               ") : " + r.cell(2) + " lignes, " + r.cell(3) +
                                                               " depuis le " + r.cell(4) + ". Lettrer ?",
                                                           ui::Answer::Yes);
            if (one == ui::Answer::Cancel) break;
            if (one == ui::Answer::Yes) chosen.push_back(i);
        }
        // No chosen proposal letters nothing. An empty list reaches acceptProposals only after Yes
        // to all.
        if (chosen.empty()) return;
    }
    const auto lettered = acceptProposals(db_, dialogs_, proposals, chosen);
    if (!lettered) return;
    dialogs_.message("Lettrage automatique", std::to_string(*lettered) + " lettrage(s) effectué(s).");
    // The shown account's list is read again so that it shows the new codes.
    if (!letteringList_.account.empty()) showLetteringLines();
}

bool EntriesWindow::showFoliosToValidate() {
    // Emptied first: a refused period or journal leaves no old list on the screen, and false is
    // returned.
    validationGrid_->clearRows();
    validationCount_->clear();
    FolioList list = listFolios(db_, dialogs_,
                                {ss(validationJournal_->currentText()), ui::dateText(validationPeriod_.from),
                                 ui::dateText(validationPeriod_.to)});
    if (!list.shown) return false;
    validationGrid_->setRows(std::move(list.rows));
    validationCount_->setText(qs(folioCountText(list.counts)));
    return true;
}

void EntriesWindow::validateShownFolios() {
    // The question is about the folios on the screen: the list is brought up to date from the fields first.
    if (!showFoliosToValidate()) return;
    // The bar starts at zero and goes back to zero afterwards, whether the validation succeeds or
    // fails.
    validationProgress_->setValue(0);
    // The bar is repainted at once: the validation runs to its end before any other event.
    const auto validated =
        validateFolios(db_, dialogs_,
                       {ss(validationJournal_->currentText()), ui::dateText(validationPeriod_.from),
                        ui::dateText(validationPeriod_.to)},
                       [this](int done, int) {
                           // Only the first value given to the callback is shown on the bar; the
                           // second is not used.
                           validationProgress_->setValue(done);
                           validationProgress_->repaint();
                       });
    validationProgress_->setValue(0);
    // After a validation, the list is read again to show the folios' new state.
    if (validated) showFoliosToValidate();
}

EntryForm EntriesWindow::readForm() const {
    EntryForm form;
    form.folio = ss(folio_->text());
    form.date = ui::dateText(date_);
    form.journalCode = ss(journalCode_->text());
    form.journalTitle = ss(journalTitle_->currentText());
    form.piece = ss(piece_->text());
    form.account = ss(account_->text());
    form.accountTitle = ss(accountTitle_->currentText());
    form.label = ss(label_->text());
    form.debit = ss(debit_->text());
    form.credit = ss(credit_->text());
    form.dueDate = ss(dueDate_->text());
    // The status and the gap are read back from their labels, so an operation that leaves them
    // unchanged keeps what was shown.
    form.status = ss(status_->text());
    form.gap = ss(gap_->text());
    form.exercise = context().session.exercise;
    form.typedDate = typedDate_;
    // loadedLine_ carries the line loaded from the grid between operations; loadLine sets it and
    // applyForm stores it again.
    form.line = loadedLine_;
    form.grid = entryGrid_->rows();
    form.totals = {ss(entryTotals_.debit->text()), ss(entryTotals_.credit->text()),
                   ss(entryTotals_.debitBalance->text()), ss(entryTotals_.creditBalance->text())};
    return form;
}

void EntriesWindow::applyForm(const EntryForm& form) {
    {
        // The window's own changes are not typing: they must not start the reactions again.
        const QSignalBlocker b1(folio_), b2(journalCode_), b3(journalTitle_), b4(account_), b5(accountTitle_);
        setFieldText(folio_, form.folio);
        if (ui::dateText(date_) != form.date) ui::setDateText(date_, form.date);
        setFieldText(journalCode_, form.journalCode);
        setComboText(journalTitle_, form.journalTitle);
        setFieldText(piece_, form.piece);
        setFieldText(account_, form.account);
        setComboText(accountTitle_, form.accountTitle);
        setFieldText(label_, form.label);
        setFieldText(debit_, form.debit);
        setFieldText(credit_, form.credit);
        setFieldText(dueDate_, form.dueDate);
    }
    // Enabled only for a non-empty account of a lettrable kind, in books that are not refused;
    // takesDueDate reads the database at each apply.
    dueDate_->setEnabled(!booksRefused() && !form.account.empty() && takesDueDate(db_, form.account));
    status_->setText(qs(form.status));
    gap_->setText(qs(form.gap));
    loadedLine_ = form.line;
    // What the operations leave in the folio field is the folio they show.
    shownFolio_ = form.folio;
    if (!sameCells(entryGrid_->rows(), form.grid)) entryGrid_->setRows(form.grid);
    showTotals(entryTotals_, form.totals);
    // The focus comes last, after every field and the grid hold their new contents.
    focusField(form.focus);
}

namespace {

printing::JournalTotals printedTotals(QLabel* debit, QLabel* credit, QLabel* debitBalance,
                                      QLabel* creditBalance) {
    // Label texts are passed as shown, in the order debit, credit, debit balance, credit balance.
    return {ss(debit->text()), ss(credit->text()), ss(debitBalance->text()), ss(creditBalance->text())};
}

} // namespace

void EntriesWindow::printFolioGrid() {
    const TotalLabels& t = entryTotals_;
    // The name given to the print boxes is the folio number and the exercise.
    ui::NamedPrintDialogs named(dialogs_, "Folio " + ss(folio_->text()) + " " + context().session.exercise);
    printing::printFolio(named, printing::letterheadOf(context()), ss(folio_->text()), entryGrid_->rows(),
                         printedTotals(t.debit, t.credit, t.debitBalance, t.creditBalance));
}

void EntriesWindow::printConsultationGrid() {
    ui::NamedPrintDialogs named(dialogs_, "Consultation des écritures " + context().session.exercise);
    printConsultationWith(named);
}

void EntriesWindow::printConsultationWith(ui::Dialogs& dialogs) {
    const TotalLabels& t = consultationTotals_;
    // Kept alive through the print's boxes, during which the consultation may be shown again.
    const std::shared_ptr<ConsultationRows> held = consultation_;
    // The period printed is the one last shown, not the one in the date fields.
    printing::printConsultation(dialogs, printing::letterheadOf(context()), consultedFrom_, consultedTo_,
                                consultationGrid_->shownRows(),
                                printedTotals(t.debit, t.credit, t.debitBalance, t.creditBalance));
}

void EntriesWindow::enableExports() {
    const TotalLabels* t = &consultationTotals_;
    // The consultation export appends its total rows, sized to the grid's column count, prints
    // through printConsultationWith, and is dated with the period last shown.
    ui::enableExport(consultationGrid_,
                     {&dialogs_, "consultation",
                      [this, t] {
                          return reports::journalTotalRows(
                              printedTotals(t->debit, t->credit, t->debitBalance, t->creditBalance),
                              consultationGrid_->gridModel()->columns().size());
                      },
                      [this](ui::Dialogs& dialogs) { printConsultationWith(dialogs); },
                      [this] { return ui::sheetPeriod(consultedFrom_, consultedTo_); }});
    // The balance checks have no print of their own: a page in the same style, period from the fields.
    auto checkPage = [this](ui::GridView* grid, const char* title, const Period* period) {
        // The export gets a print function that lays out the grid as a page, with its title and a
        // line for the period.
        return [this, grid, title, period](ui::Dialogs& dialogs) {
            printing::printGridPage(
                dialogs, printing::letterheadOf(context()),
                printing::gridPageOf(
                    grid, title, printing::periodLine(ui::dateText(period->from), ui::dateText(period->to))));
        };
    };
    auto checkPeriod = [](const Period* period) {
        // These periods are read from the fields when the export runs, not from the period last
        // shown.
        return [period] { return ui::sheetPeriod(ui::dateText(period->from), ui::dateText(period->to)); };
    };
    ui::enableExport(journalGrid_,
                     {&dialogs_,
                      "soldes-par-journal",
                      {},
                      checkPage(journalGrid_, "CONTRÔLE DES SOLDES PAR JOURNAL", &journalPeriod_),
                      checkPeriod(&journalPeriod_)});
    ui::enableExport(folioGrid_, {&dialogs_,
                                  "soldes-par-folio",
                                  {},
                                  checkPage(folioGrid_, "CONTRÔLE DES SOLDES PAR FOLIO", &folioPeriod_),
                                  checkPeriod(&folioPeriod_)});
}

void EntriesWindow::showTotals(const TotalLabels& labels, const Totals& totals) {
    // Each figure is written as given: the Totals texts are already formatted amounts.
    ui::setFigureText(labels.debit, qs(totals.debit));
    ui::setFigureText(labels.credit, qs(totals.credit));
    ui::setFigureText(labels.debitBalance, qs(totals.debitBalance));
    ui::setFigureText(labels.creditBalance, qs(totals.creditBalance));
}

void EntriesWindow::focusField(Field field) {
    QWidget* widget = nullptr;
    switch (field) {
    // None leaves the focus where it is: the operation chose no field.
    case Field::None:
        return;
    case Field::Folio:
        widget = folio_;
        break;
    case Field::Date:
        widget = date_;
        break;
    case Field::JournalCode:
        widget = journalCode_;
        break;
    case Field::JournalTitle:
        widget = journalTitle_;
        break;
    case Field::Piece:
        widget = piece_;
        break;
    case Field::Account:
        widget = account_;
        break;
    case Field::AccountTitle:
        widget = accountTitle_;
        break;
    case Field::Label:
        widget = label_;
        break;
    case Field::Debit:
        widget = debit_;
        break;
    case Field::Credit:
        widget = credit_;
        break;
    case Field::DueDate:
        widget = dueDate_;
        break;
    }
    widget->setFocus(Qt::OtherFocusReason);
}

void EntriesWindow::runCheckAccount() {
    // The offer is closed, since a whole number needs no list.
    accountCompleter_->popup()->hide();
    std::string created;
    onForm([this, &created](EntryForm& f) {
        // Whatever checkAccount decides, the focus goes to the label afterwards, because f.focus
        // is set last.
        f.accountTitle.clear(); // shown again only if the number names an account
        if (checkAccount(db_, dialogs_, f)) created = f.account;
        f.focus = Field::Label;
    });
    // When checkAccount returns true, the number and the title it left are added to accounts_. The
    // list is sorted again by number so the completer offers the account without reading the lists
    // again.
    if (created.empty()) return;
    accounts_.push_back({created, ss(accountTitle_->currentText())});
    std::sort(accounts_.begin(), accounts_.end(),
              [](const AccountChoice& a, const AccountChoice& b) { return a.number < b.number; });
}

void EntriesWindow::offerAccounts(bool all) {
    const QString typed = account_->text();
    // With all, an empty search makes matchAccounts return the whole list.
    const std::vector<AccountChoice> found = matchAccounts(accounts_, all ? "" : ss(typed));
    accountChoices_->clear();
    for (const AccountChoice& choice : found) {
        auto* item = new QStandardItem(qs(choiceText(choice)));
        item->setData(qs(choice.number), Qt::UserRole);
        item->setEditable(false);
        accountChoices_->appendRow(item);
    }
    QAbstractItemView* popup = accountCompleter_->popup();
    // Nothing to offer for a number typed out: it is checked as it is.
    const bool whole = found.size() == 1 && qs(found.front().number) == typed;
    // An empty field offers nothing unless every account was asked for, with F4 or Down.
    if (found.empty() || whole || (!all && typed.isEmpty())) {
        popup->hide();
        return;
    }
    // As wide as the number and title fields together: « 411001 — SARL IBN BADIS COMMERCE ».
    accountCompleter_->complete(QRect(0, 0, std::max(account_->width(), 510), account_->height()));
    // A title searched for: Return takes the first account found. A number being typed: nothing is
    // taken before it is whole, or chosen with the arrows.
    const bool byTitle = std::any_of(typed.begin(), typed.end(), [](QChar ch) { return !ch.isDigit(); });
    popup->setCurrentIndex(byTitle ? popup->model()->index(0, 0) : QModelIndex());
}

bool EntriesWindow::settleFolio() {
    const long long typed = folioValue(ss(folio_->text()));
    // The number is rewritten from its value, so a value of 7 is shown as 7; zero or no number
    // means no folio.
    const std::string folio = typed > 0 ? std::to_string(typed) : "";
    // Nested calls while settling (through the focus moves of applyForm or of a refusal) return
    // true without asking again.
    if (settling_ || folio == shownFolio_) {
        // For the folio already shown, only the text is tidied, silently, and nothing is reloaded.
        if (!settling_ && ss(folio_->text()) != folio) {
            const QSignalBlocker block(folio_);
            folio_->setText(qs(folio));
        }
        return true;
    }
    settling_ = true;
    // mayLeaveFolio is asked about the folio being left, before the typed one is opened.
    const bool leave = mayLeaveFolio(db_, dialogs_, shownFolio_);
    if (leave) {
        onForm([this, &folio](EntryForm& f) {
            f.folio = folio;
            // An emptied folio field clears the tab instead of opening a folio.
            if (f.folio.empty())
                clearEntryTab(f);
            else
                openFolio(db_, f);
        });
    } else {
        // On refusal, the folio shown comes back into the field, selected, so a new number
        // replaces it.
        folio_->setText(qs(shownFolio_));
        folio_->setFocus(Qt::OtherFocusReason);
        folio_->selectAll();
    }
    settling_ = false;
    return leave;
}

void EntriesWindow::stepFolio(int step) {
    // adjacentFolio gives the next folio with lines in the direction of step; when there is none,
    // the field is left unchanged.
    if (const auto folio = adjacentFolio(db_, ss(folio_->text()), step)) {
        folio_->setText(qs(*folio));
        settleFolio();
    }
    // Selected in every case, so a number typed next replaces the one shown.
    folio_->selectAll();
}

void EntriesWindow::loadRow(int row) {
    onForm([this, row](EntryForm& f) { loadLine(db_, f, row); });
}

void EntriesWindow::deleteRow() {
    const QModelIndex current = entryGrid_->currentIndex();
    if (!current.isValid()) return;
    // The row is loaded into the form first, so deleteLine acts on that line; the delete is then a
    // second onForm pass.
    loadRow(current.row());
    onForm([this](EntryForm& f) { deleteLine(db_, dialogs_, f); });
}

void EntriesWindow::escapePressed() {
    // Outside the entry tab, Escape keeps the window's usual behaviour.
    if (tabs()->currentIndex() != 0) {
        ui::ModuleWindow::escapePressed();
        return;
    }
    accountCompleter_->popup()->hide();
    {
        const QSignalBlocker block(folio_);
        folio_->setText(qs(shownFolio_)); // a number typed but not taken goes too
    }
    // Only the line's fields are cleared; the folio and its lines stay.
    onForm([](EntryForm& f) { clearEntryLine(f); });
}

void EntriesWindow::closeEvent(QCloseEvent* event) {
    // A refusal to leave the folio keeps the window open.
    if (!mayLeaveFolio(db_, dialogs_, shownFolio_)) {
        event->ignore();
        return;
    }
    ui::ModuleWindow::closeEvent(event);
}

bool EntriesWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only the folio field is handled here; every other object goes to the base class.
    if (watched != folio_) return ui::ModuleWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl and Alt combinations (the window's shortcuts) pass through untouched.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            stepFolio(key->key() == Qt::Key_Down ? 1 : -1);
            // Up and Down are consumed, so the field never gets them.
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // A settled folio lets Tab through. The FocusOut that follows finds the folio shown
            // and returns at once; a refusal eats the Tab.
            return !settleFolio(); // on the folio shown, the focus stays
        default:
            return false;
        }
    }
    // Leaving the field another way (a click elsewhere) takes the number too; a box opening does not.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // ActiveWindowFocusReason and PopupFocusReason are left alone, since focus leaves that way
        // when a box or popup opens. Any other reason settles the number.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) settleFolio();
    }
    // The focus change itself always goes on.
    return false;
}

void EntriesWindow::returnPressed(Field from) {
    // Along the line as an accountant types a folio: folio, date, journal, piece, account, label,
    // amounts; the journal and the account are looked up on the way, and the line is recorded at its end.
    switch (from) {
    case Field::Folio:
        if (settleFolio()) focusField(Field::Date);
        break;
    case Field::Date:
        focusField(Field::JournalCode);
        break;
    case Field::JournalCode:
        if (!journalCode_->text().isEmpty()) onForm([this](EntryForm& f) { lookUpJournalTitle(db_, f); });
        focusField(Field::Piece);
        break;
    case Field::JournalTitle:
        if (!journalTitle_->currentText().isEmpty())
            onForm([this](EntryForm& f) { lookUpJournalCode(db_, f); });
        focusField(Field::Piece);
        break;
    case Field::Piece:
        focusField(Field::Account);
        break;
    case Field::Account:
        // A whole number is checked and the focus goes on to the label; otherwise the matching
        // accounts are offered, and the focus stays in the field.
        if (account_->text().size() == 6)
            runCheckAccount(); // then on to the label
        else
            offerAccounts(false);
        break;
    case Field::AccountTitle:
        if (!accountTitle_->currentText().isEmpty())
            onForm([this](EntryForm& f) { lookUpAccountNumber(db_, f); });
        focusField(Field::Label);
        break;
    case Field::Label:
        focusField(Field::Debit);
        break;
    case Field::Debit:
        // A debit given records the line; an empty debit moves on to the credit.
        focusField(amountGiven(ss(debit_->text())) ? recordFromFields(from) : Field::Credit);
        break;
    case Field::Credit:
        focusField(recordFromFields(from));
        break;
    case Field::DueDate:
        focusField(Field::Debit);
        break;
    default:
        break;
    }
}

Field EntriesWindow::recordFromFields(Field from) {
    // A folio number typed and not yet taken is taken first: the line goes where the grid shows.
    if (!settleFolio()) return Field::Folio;
    Field at = from; // a refused line keeps the focus where Return was pressed
    onForm([this, &at](EntryForm& f) {
        const bool ok = recordLine(db_, dialogs_, f);
        // After a recorded line, recordLine's form focus is the target. applyForm has already
        // focused it, and returnPressed focuses the returned field again.
        if (ok) at = f.focus;
        return ok;
    });
    return at;
}

void EntriesWindow::setList(QComboBox* combo, const std::vector<std::string>& items) {
    // The list's changes must not reach the title's lookup reaction.
    const QSignalBlocker block(combo);
    const QString text = combo->currentText();
    combo->clear();
    QStringList list;
    list.reserve(qsizetype(items.size()));
    for (const auto& item : items)
        list.append(qs(item));
    combo->addItems(list);
    // addItems into an empty combo makes the first item current and puts it in the editor. Index
    // −1 plus the saved text keep what the user had typed.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

void EntriesWindow::fillListsIfEmpty() {
    if (listsFilled_) return;
    // Set before reading, so the lists are read at most once per window, even if the read fails.
    listsFilled_ = true;
    EntryLists lists = fillEntryLists(db_);
    accounts_ = std::move(lists.accounts);
    setList(accountTitle_, lists.accountTitles);
    setList(journalTitle_, lists.journalTitles);
}

void openEntriesWindow(ui::AppContext& context, int tab) {
    EntriesWindow window(context);
    // The tab is chosen before the window is shown and before its modal loop starts.
    window.showTab(tab);
    // Maximised, the window fills the desktop with its title bar under any window manager.
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace entries
