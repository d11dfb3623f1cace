#pragma once
// The liasse printed as the forms: each table on its own A4 pages under the letterhead, with its title,
// the year's closing date and the company's NIF, its rows as its tab shows them and its red lines; the
// whole liasse as one document, its tables in order (the TAP's only for the years that still had it).
#include "declarations/liasse_ops.h"
#include "print/letterhead.h"
#include "statements/statement_print.h"
#include "ui/dialogs.h"

#include <string>

namespace declarations {

// The rows of a table its page shows: tableau 9 without the accounts its proposals read.
ui::GridRows printedRows(LiasseKey key, const ui::GridRows& rows);
// The print of one table's printed rows (which it refers to).
statements::StatementPrint liasseTablePrint(LiasseKey key, const std::string& dossier,
                                            const std::string& exercise, const ui::GridRows& printed);
// Whether the whole liasse of `year` prints the table.
bool printedInLiasse(LiasseKey key, int year);

// « Imprimer » of a tab: its rows (the printer dialog, or the file of `dialogs`).
void printLiasseTable(ui::Dialogs& dialogs, const printing::Letterhead& letterhead, LiasseKey key,
                      const ui::GridRows& rows, const std::string& dossier, const std::string& exercise);
// « Imprimer la liasse »: every table of `liasse`, each from a new page.
void printLiasse(ui::Dialogs& dialogs, const printing::Letterhead& letterhead, const Liasse& liasse,
                 const std::string& dossier, const std::string& exercise);

// The names the exporter takes: « liasse-tableau-1 » … « liasse-tableau-8-1 » …, and « liasse ».
std::string liasseExportName(LiasseKey key);
inline constexpr const char* kWholeLiasseExport = "liasse";

} // namespace declarations
