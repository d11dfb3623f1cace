#pragma once
// The reference tables of an exercise (connection 0): journals (fjl), the general chart of accounts
// (fpcg) and the six-digit sub-accounts (fpcd). Every change is written at once and asks nothing.
// Save and delete operations keep the grid the window shows in step: they take its rows and either
// reload them or correct them in place.
#include "store/bank_accounts.h"
#include "store/db.h"
#include "store/lettering.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <optional>
#include <string>

namespace tables {

inline constexpr const char* kErrorTitle = "Erreur";
// A sub-account whose number is not six digits, in the sub-account grid.
inline constexpr ui::Rgb kNonConformingText{170, 0, 0};
inline constexpr ui::Rgb kNonConformingBackground{255, 215, 215};

// The four fields of an account tab (number, title, opening debit, opening credit) as typed.
struct AccountForm {
    std::string number;
    std::string title;
    std::string openingDebit;
    std::string openingCredit;
    bool operator==(const AccountForm&) const = default;
};

// Journals: code and title, listed in the order of their titles; the two opening-balance columns stay
// empty (a journal has no balance).
ui::GridRows loadJournalGrid(store::Db& db);
// The title of the journal `code`; nullopt when there is none (the title field then keeps its text).
std::optional<std::string> lookUpJournal(store::Db& db, const std::string& code);
// Creates or updates the journal; refuses an empty code or title with a box. On success `grid` is
// reloaded. Returns whether the journal was written.
bool saveJournal(store::Db& db, ui::Dialogs& dialogs, const std::string& code, const std::string& title,
                 ui::GridRows& grid);
// Deletes the journal `code` and reloads `grid`; an unknown code, or a journal that lines of the year
// use, gets a box and changes nothing. Returns true when deleted: the window then empties the code
// and title fields.
bool deleteJournal(store::Db& db, ui::Dialogs& dialogs, const std::string& code, ui::GridRows& grid);

// General chart of accounts, by number; opening balances as plain amounts ("1250000.00").
ui::GridRows loadGeneralAccountGrid(store::Db& db);
// Creates or updates the account of the form (no rule on the number's length); an empty opening amount
// is zero, an unreadable one is refused. `grid` is corrected in place: the account's first line, or a
// new last line.
bool saveGeneralAccount(store::Db& db, ui::Dialogs& dialogs, const AccountForm& form, ui::GridRows& grid);
// The stored account as its grid line shows it; nullopt when the number is unknown (a new account).
std::optional<AccountForm> lookUpGeneralAccount(store::Db& db, const std::string& number);
// Deletes the account and removes its lines from `grid`; true when deleted (empty the four fields).
bool deleteGeneralAccount(store::Db& db, ui::Dialogs& dialogs, const std::string& number, ui::GridRows& grid);

// Sub-accounts by number, or by title when `sortByTitle`; opening balances grouped ("1 250.50"). A number
// that is not six digits (made before the rule) is marked in red.
ui::GridRows loadSubAccountGrid(store::Db& db, bool sortByTitle);
// The stored sub-account as the form shows it; nullopt when the number is unknown (a new sub-account).
std::optional<AccountForm> lookUpSubAccount(store::Db& db, const std::string& number);
// Creates or updates the sub-account; its number must be six digits; an empty opening amount is zero,
// an unreadable one, or one with more than two decimals, is refused. The opening of an account carried
// line by line from the previous year, or lettered as one amount, does not change. With `party`, its
// identity and « Lettrable » flag are kept too (a payment delay that is not a number of days is refused
// before anything is written); only 40x/41x keep an identity, and the flag of an account with lettered
// lines is not removed. With `bank`, a bank sub-account (512, 514, 515, 517) keeps its bank, agency and
// RIB (a RIB that is not 20 digits is refused before anything is written; all three empty removes them);
// other accounts ignore them. Everything is written in one transaction. On success `grid` is reloaded.
bool saveSubAccount(store::Db& db, ui::Dialogs& dialogs, const AccountForm& form, bool sortByTitle,
                    ui::GridRows& grid, const std::optional<store::ThirdParty>& party = std::nullopt,
                    const std::optional<store::BankDetails>& bank = std::nullopt);
inline constexpr const char* kStillLetteredText =
    "Ce compte a des lignes lettrées : délettrez-les avant de le rendre non lettrable.";
// The identity and flag kept for the sub-account (an empty record when none).
store::ThirdParty lookUpThirdParty(store::Db& db, const std::string& number);

inline constexpr const char* kDetailedOpeningText =
    "Le solde d'ouverture de ce compte vient du report détaillé de l'exercice précédent : il ne peut être "
    "modifié ici.";
// Deletes the sub-account with its identity and bank details, and removes its lines from `grid`; true
// when deleted (empty the four fields). A sub-account that lines of the year use, or that has an opening
// balance, is refused.
bool deleteSubAccount(store::Db& db, ui::Dialogs& dialogs, const std::string& number, ui::GridRows& grid);

} // namespace tables
