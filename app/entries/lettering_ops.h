#pragma once
// « Lettrage » (a tab of the entries window): the lines of one lettrable account with their due dates and
// codes, the running total of the lines chosen, lettering them together (a full code when they balance,
// a partial one, shown in small letters, after a question otherwise) and unlettering a code. Lettering is
// not a change of the books: validated folios and closed periods take it; a closed year does not.
#include "entries/entry_ops.h"
#include "store/db.h"
#include "store/lettering.h"
#include "store/matches.h"
#include "store/opening_items.h"
#include "store/trail.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace entries {

// Which lines the tab lists: « non lettrées » (no full code: partial ones stay open), « toutes »,
// « lettrées » (with a code).
enum class LetteringChoice { Open, All, Lettered };
inline constexpr const char* kLetteringChoiceTexts[] = {"non lettrées", "toutes", "lettrées"};

// The grid: date, journal, piece, label, due date, debit, credit, code.
enum LetteringColumn {
    kLetDate,
    kLetJournal,
    kLetPiece,
    kLetLabel,
    kLetDue,
    kLetDebit,
    kLetCredit,
    kLetCode
};

inline constexpr const char* kNotLettrableText = store::kNotLettrableText;

// Whether `account` may be lettered (a six-digit sub-account, 40x, 41x or flagged); the refusal is told.
bool isLettrableAccount(store::Db& db, ui::Dialogs& dialogs, const std::string& account);
// Runs `change` in one transaction on imp.db, its records through the writer: all of it or nothing.
bool inLetteringTransaction(store::Db& db, const std::function<bool(store::TrailWriter&)>& change);

// The lettrable accounts with their titles, in number order: what the tab's account field completes.
std::vector<AccountChoice> lettrableAccountChoices(store::Db& db);

struct LetteringList {
    bool shown = false; // false when the account was refused (told)
    std::string account, title;
    std::vector<store::BookLine> lines; // those listed, one per row
    ui::GridRows rows;
    std::string balance; // « Solde : 1 234.00 D »
};

// « Afficher »: the lines of a lettrable account, in date order, the opening items first (« A NOUVEAU »).
LetteringList showLettering(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                            LetteringChoice choice);
// A grid row as the tab shows a line (its code in small letters when partial).
ui::GridRow letteringRow(const store::BookLine& line);

// The running total of the chosen lines: « 3 ligne(s) : débit 1 000.00, crédit 400.00, écart 600.00 ».
std::string selectionText(const std::vector<const store::BookLine*>& chosen);

// « Lettrer » (L): the lines of `account` get one code. A line of another account is refused, a line
// fully lettered too; a line of a partial code brings its whole code, whose letters the set keeps. A set
// that does not balance asks « La sélection n'est pas soldée (écart x). Lettrer partiellement ? »
// (« Non » by default) and gets a partial code. Returns the code given; nullopt when refused or not
// confirmed (nothing written).
std::optional<std::string> letterLines(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                                       const std::vector<store::LineKey>& lines);

// « Délettrer » (D): the codes of the chosen lines are removed whole, after a question (« Non » by
// default). Returns whether anything was unlettered.
bool unletterLines(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                   const std::vector<store::LineKey>& lines);

// « Échéance… »: the due date of one entry line of a lettrable account changes (or goes, with an empty
// text), with its ECHEANCE record: it lies beside the line, so a validated folio takes it too.
bool setDueDate(store::Db& db, ui::Dialogs& dialogs, const std::string& account, const store::LineKey& line,
                const std::string& date);

} // namespace entries
