#pragma once
// « Banque › Rapprochement »: a statement's lines beside the bank account's book lines not yet matched;
// the automatic matching, a manual match of lines whose amounts balance, undoing a match, and the entries
// the rules make for statement lines the books lack. Matches are their own table (frappro): the book
// lines never change for them.
#include "store/bank_books.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bank {

struct BookLine {
    std::int64_t folio = 0, ligne = 0;
    std::string date;
    std::int64_t datenum = 0;
    std::string journal, piece, label;
    std::int64_t debit = 0, credit = 0;
    std::int64_t code = 0; // its match, 0 when none
};

struct StatementLineView {
    store::BankStatementLine line;
    std::int64_t code = 0;
};

// The entry lines of a bank account not yet matched, by date then folio and line.
std::vector<BookLine> unmatchedBookLines(store::Db& db, const std::string& account);
// A statement's lines in their order, each with its match code.
std::vector<StatementLineView> statementLinesWithCodes(store::Db& db, std::int64_t statement);

// The statement grid: « Ligne », « Date », « Libellé », « Référence », « Débit », « Crédit », « N° rappr. »;
// matched lines in green.
ui::GridRows statementLineRows(const std::vector<StatementLineView>& lines);
// The books grid: « Date », « Folio », « JL », « Pièce », « Libellé », « Débit », « Crédit ».
ui::GridRows bookLineRows(const std::vector<BookLine>& lines);
inline constexpr ui::Rgb kMatchedBackground{214, 240, 214};

// « Rapprochement automatique » of a statement's lines not yet matched against the account's book lines
// (same amount, dates within the statement's window, then the reference), written in one RAPPROCHEMENT
// record. Says how many were matched and how many remain; returns the count, nullopt when refused.
std::optional<std::size_t> matchAutomatically(store::Db& db, ui::Dialogs& dialogs, std::int64_t statement);

struct LineKey {
    std::int64_t first = 0, second = 0; // statement and line, or folio and line
    bool operator==(const LineKey&) const = default;
};
// The selection's text under the grids: the statement lines' sum, the book lines', and their gap.
std::string selectionText(store::Db& db, const std::vector<LineKey>& statementLines,
                          const std::vector<LineKey>& bookLines);

// « Rapprocher »: statement lines (at least one) with book lines of the statement's account (at least
// one) whose amounts balance (the statement lines' credits less debits equal the book lines' debits less
// credits), none of them matched yet; one code and one RAPPROCHEMENT record. Refused otherwise with a box.
std::optional<std::int64_t> matchLines(store::Db& db, ui::Dialogs& dialogs,
                                       const std::vector<LineKey>& statementLines,
                                       const std::vector<LineKey>& bookLines);

// « Annuler le rapprochement » of a match: asks (« Non » by default), then removes it with an
// ANNULATION RAPPROCHEMENT record.
bool undoMatch(store::Db& db, ui::Dialogs& dialogs, std::int64_t code);

// Writes matches (each a list of statement lines and book lines, already checked) inside the caller's
// transaction on imp.db, codes following the highest, with one RAPPROCHEMENT record. Returns the first code.
std::optional<std::int64_t>
writeMatches(store::Db& db,
             const std::vector<std::pair<std::vector<LineKey>, std::vector<LineKey>>>& matches);

} // namespace bank
