#pragma once
// Tab 0 of the entries window: typing entry lines into numbered folios, checking them, and the helps
// around it (lookups, creating a missing sub-account). The fields of the tab are the only state of a
// line in progress; every operation reads and updates them through EntryForm.
#include "entries/totals.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>

#include <optional>
#include <string>
#include <vector>

namespace entries {

enum class Field {
    None,
    Folio,
    Date,
    JournalCode,
    JournalTitle,
    Piece,
    Account,
    AccountTitle,
    Label,
    Debit,
    Credit,
    DueDate
};

// The texts of the entry tab, its grid and its total labels.
struct EntryForm {
    std::string folio, date, journalCode, journalTitle, piece, account, accountTitle, label, debit, credit;
    // « Échéance »: a line of a lettrable account may carry one (dd/mm/yyyy, or empty).
    std::string dueDate;
    std::string status;
    // « Écart : 1 234.56 » while the folio shown does not balance, else empty.
    std::string gap;
    // The open exercise (yyyy): a line dated in another year is refused.
    std::string exercise;
    // The last date the user typed in the window (empty when none): a folio without lines opens on it.
    std::string typedDate;
    // The stored `ligne` of the grid row loaded into the fields; empty for a line typed anew.
    std::string line;
    ui::GridRows grid;
    Totals totals; // empty until a folio is shown
    // Where the operation moved the focus; None leaves it where it is.
    Field focus = Field::None;
};

inline constexpr const char* kPendingFolio = "FOLIO EN INSTANCE DE VALIDATION !";
// The status of a validated folio: « FOLIO VALIDÉ N° <v> LE <dd/mm/yyyy> » (store::validatedFolioStatus).
inline bool isValidatedStatus(const std::string& status) {
    return status.starts_with("FOLIO VALIDÉ N° ");
}

// The entry grid: " DATE", "JL", "Pièce", "Ligne", "N° de cpte", label, "Mnt DÉBIT", "Mnt CRÉDIT".
// "Ligne" shows each line's stored number: with the folio it names the line.
enum EntryColumn {
    kDateCol,
    kJournalCol,
    kPieceCol,
    kLineCol,
    kAccountCol,
    kLabelCol,
    kDebitCol,
    kCreditCol
};

// The highest folio number plus one (1 for an empty year).
long long nextFolioNumber(store::Db& db);

inline constexpr const char* kReplaceQuestion =
    "Cette écriture existe déjà dans le folio. Voulez-vous la remplacer ?";

// Checks the line of the form and writes it into fimp. A line loaded from the grid replaces that line;
// a new line whose journal, piece and account match a line of the folio replaces it only if the user
// says so, otherwise it is added beside it with the folio's next `ligne`. A validated folio, the
// closed period and a lettered line take no change. A line of a lettrable account keeps its due date
// beside it. Each line written leaves its record in the audit trail. Returns false (with one box
// "Erreur") when the line is refused or not written.
bool recordLine(store::Db& db, ui::Dialogs& dialogs, EntryForm& form);

// The date the entry field opens on: today when it falls in the exercise, else its last day.
std::string entryDateDefault(const std::string& exercise);
// The date of a folio without lines: the last date typed in the window, else entryDateDefault.
std::string newFolioDate(const EntryForm& form);

// Shows the title of the account in the account-number field, or offers to create it (its title in
// capitals, as the tables window stores titles). Returns true when a sub-account was created (the
// window adds it to its list). The due date field takes the account's default (dueDateFor).
bool checkAccount(store::Db& db, ui::Dialogs& dialogs, EntryForm& form);
// Whether an account takes a due date (a lettrable account), and the due date a line of the form's
// account gets by default: its date plus the account's payment delay, or nothing.
bool takesDueDate(store::Db& db, const std::string& account);
std::string dueDateFor(store::Db& db, const EntryForm& form);

// Each fills one field from another when the table has a matching row; returns whether it had one.
bool lookUpJournalTitle(store::Db& db, EntryForm& form);
bool lookUpJournalCode(store::Db& db, EntryForm& form);
bool lookUpAccountNumber(store::Db& db, EntryForm& form);

// Refills the grid and totals with the lines of the folio in the folio field, in the order they were
// typed; when a read fails the grid and totals are left empty. A folio without lines shows empty: no
// line, no totals, no status, and the date of a new folio (newFolioDate).
void showFolio(store::Db& db, EntryForm& form);
// A folio brought back by its number: shown as showFolio does, and, when it has lines, the journal, piece
// and label of its last line in the fields, as they stood after that line was typed, so that a line added
// follows it.
void openFolio(store::Db& db, EntryForm& form);
// Throws store::TotalTooLarge when the balance does not fit 64 bits (showFolio tells it).
void showFolioTotals(store::Db& db, EntryForm& form);
// « Valider le folio »: a balanced folio, once the user confirms, gets the exercise's next validation
// number and today's date, after which it can no longer change; the status line says so.
void validateFolio(store::Db& db, ui::Dialogs& dialogs, EntryForm& form);
// Deletes, after confirmation, the one line the fields name: the line loaded from the grid, or else
// the first line of the folio with the journal, piece and account of the fields. Refused on a validated
// folio, in the closed period and for a lettered line.
void deleteLine(store::Db& db, ui::Dialogs& dialogs, EntryForm& form);
// Deletes, after confirmation, every line of the folio (unless it is validated, has a line in the
// closed period or a lettered line); returns its number so the window can drop it from its folio list.
std::optional<std::string> cancelFolio(store::Db& db, ui::Dialogs& dialogs, EntryForm& form);
// Empties the tab except the piece field; the date becomes that of a new folio.
void clearEntryTab(EntryForm& form);
void newFolio(store::Db& db, EntryForm& form);
// Empties the line being typed (journal, piece, account, label, amounts, a line loaded from the grid);
// the folio and its date stay. The focus goes back to the journal.
void clearEntryLine(EntryForm& form);

// Debit minus credit of a folio's lines, in centimes (0 for a folio without lines).
std::int64_t folioGap(store::Db& db, const std::string& folio);
inline constexpr const char* kLeaveFolioTitle = "Confirmation";
// « Le folio 12 n'est pas soldé (écart 1 234.56). Voulez-vous le quitter quand même ? »
std::string leaveUnbalancedFolioQuestion(const std::string& folio, std::int64_t gap);
// Whether the user may leave the folio shown: yes when it balances, else only if they say so (« Non »
// by default). A folio without a number or without lines is left freely.
bool mayLeaveFolio(store::Db& db, ui::Dialogs& dialogs, const std::string& folio);
// The nearest folio with lines after (step > 0) or before (step < 0) the given number.
std::optional<std::string> adjacentFolio(store::Db& db, const std::string& folio, int step);
// Copies a row of the entry grid into the fields, with the journal and account titles.
void loadLine(store::Db& db, EntryForm& form, int row);

// A sub-account as the account field offers it.
struct AccountChoice {
    std::string number, title;
    bool operator==(const AccountChoice&) const = default;
};
// « 411001 — SARL IBN BADIS COMMERCE »
std::string choiceText(const AccountChoice& choice);
// The sub-accounts that complete a typed text: by the start of their number, or by any part of their
// title (letter case and accents as typed or not). In number order; all of them for an empty text.
std::vector<AccountChoice> matchAccounts(const std::vector<AccountChoice>& accounts,
                                         const std::string& typed);

// The lists of the entry tab; folios are not listed (a year may hold a million), the folio field looks
// its number up.
struct EntryLists {
    std::vector<AccountChoice> accounts; // in number order
    std::vector<std::string> accountTitles, journalTitles;
};
EntryLists fillEntryLists(store::Db& db);

// The folio number of a folio text: its leading integer (0 when there is none).
long long folioValue(const std::string& text);
// Whether an amount text counts as given: it reads as an amount of some centimes (0.50 does, 0.00 not).
bool amountGiven(const std::string& text);
// dd/mm/yyyy of a datenum.
std::string datenumToDate(long long datenum);

} // namespace entries
