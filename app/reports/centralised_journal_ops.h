#pragma once
// The centralised journal: for one journal over a period, one row per sub-account it moved with the
// account's debit and credit totals, then the journal's totals and balance.
#include "reports/journal_ops.h"
#include "ui/dialogs.h"

#include "print/letterhead.h"

namespace reports {

// "Afficher": the sub-accounts journal `code` moved in the period, in number order. An empty code
// selects nothing. A date that is not a day of the exercise shows its box and gives nothing.
JournalDisplay showCentralisedJournal(store::Db& db, ui::Dialogs& dialogs, const std::string& code,
                                      const Period& period);

// "Imprimer": 25 rows a page, then the totals box.
void printCentralisedJournal(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                             const JournalPrint& print);

} // namespace reports
