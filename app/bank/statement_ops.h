#pragma once
// « Banque › Relevés »: importing a bank's statement file into the exercise of its last day, the list of a
// bank account's statements, and deleting one while none of its lines is matched.
#include "bank/statement_reading.h"
#include "store/bank_books.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bank {

// The fields of the import, as typed; reading the file proposes the last five.
struct StatementForm {
    std::string account; // the bank sub-account, six digits
    std::string profile; // the import profile of a CSV file (OFX and camt.053 need none)
    std::string file;
    std::string number, start, end, opening, closing;
};

// The file's lines as they will be imported: file line, date, label, reference, debit, credit, and the
// reason a line cannot be read (its row in red).
struct StatementFilePreview {
    ui::GridRows rows;
    std::string summary; // « CSV : 42 opérations, débits 1 234.00, crédits 2 345.00 »
    // What the reading changed or found: a number of the file already imported, a statement that does not
    // follow the previous one.
    std::vector<std::string> notes;
};
inline constexpr ui::Rgb kWrongBackground{255, 205, 205};

// « Lire le fichier »: reads it (a CSV through the form's profile) and proposes the statement's number,
// period and balances: the file's when it gives them; otherwise the next number of the account, its
// earliest and latest days, the closing balance of the account's previous statement as opening and the
// opening plus the lines as closing. A number of the file that the account has already gives way to the
// next free one, said in the notes. nullopt after the box that says why the file cannot be read, or when
// `progress` cancelled the reading.
std::optional<StatementFilePreview> readStatementFile(store::Db& db, ui::Dialogs& dialogs,
                                                      StatementForm& form, const ReadProgress& progress = {});

// The preview's columns: « Ligne », « Date », « Libellé », « Référence », « Débit », « Crédit », « Remarque
// ».
struct PreviewColumn {
    const char* title;
    int width;
    bool amount;
};
const std::vector<PreviewColumn>& previewColumns();

// « Lire le fichier » as rows, for a reading from the command line: the proposed number and period, the
// opening balance, the operations (the unreadable lines with their reason), the closing balance, the
// notes and the summary; balances on the side the bank writes them (money the company has in
// « Crédit »). Refused with a box, like the window: an account that is not a bank sub-account, a file
// that cannot be read. Writes nothing.
std::optional<ui::GridRows> statementReadingRows(store::Db& db, ui::Dialogs& dialogs, StatementForm& form);

// « Importer le relevé »: reads the file again and records the statement with its lines and the trail's
// RELEVE record, in one transaction. Refused, with one box "Erreur" and nothing written: a closed year,
// an account that is not a bank sub-account, unreadable lines (listed with their line numbers), no line,
// a number already imported for the account, a period that does not end in the exercise or leaves lines
// out, a statement whose opening plus its lines is not its closing (« Le relevé n'est pas équilibré :
// écart x »), lines equal (date, amounts, label) to lines of an earlier statement of the account
// (listed). Then a statement that does not follow the account's previous one (see chainGaps) is imported
// only on « Oui » (« Non » by default). The lines are kept in date order. Returns the new statement's id.
std::optional<std::int64_t> importStatement(store::Db& db, ui::Dialogs& dialogs, const StatementForm& form,
                                            const ReadProgress& progress = {});

// How a statement starting on `start` with `opening` fails to follow `previous`, the last one ending
// before it: its opening is not the previous closing, or days between them are on no statement. One
// sentence each, naming the figures or the days; none when they chain.
std::vector<std::string> chainGaps(const store::BankStatement& previous, const std::string& start,
                                   std::int64_t opening);

// The bytes of a file named in UTF-8; nullopt when it cannot be read.
std::optional<std::string> fileBytes(const std::string& file);

struct StatementSummary {
    store::BankStatement statement;
    int lines = 0, matched = 0;
};
// The statements of a bank account, by last day then number.
std::vector<StatementSummary> accountStatements(store::Db& db, const std::string& account);
// « N° », « Du », « Au », « Solde initial », « Solde final », « Opérations », « Rapprochées ».
ui::GridRows statementListRows(const std::vector<StatementSummary>& statements);
// « Relevé n° 3 du 01/01/2020 au 31/01/2020 »
std::string statementTitle(const store::BankStatement& statement);

std::optional<store::BankStatement> loadStatement(store::Db& db, std::int64_t id);
std::vector<store::BankStatementLine> statementLines(store::Db& db, std::int64_t id);

// « Supprimer le relevé »: asks (« Non » by default), then removes the statement and its lines with a
// SUPPRESSION RELEVE record. Refused while one of its lines is matched, and in a closed year.
bool deleteStatement(store::Db& db, ui::Dialogs& dialogs, std::int64_t id);

// The lines of a problem list, at most 20 of them, then how many more.
std::string listedProblems(const std::vector<std::string>& problems);

} // namespace bank
