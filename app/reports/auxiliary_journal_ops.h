#pragma once
// The auxiliary journal: every entry line of a period in journal order, for one journal or for all
// (then each journal is closed by a sub-total row), with the totals and the balance of the period.
#include "reports/journal_ops.h"
#include "ui/dialogs.h"

#include "print/letterhead.h"

namespace reports {

inline constexpr const char* kSubTotalLabel = "SOUS-TOTAL JOURNAL...";
inline constexpr ui::Rgb kSubTotalCodeColour{120, 120, 120};   // cells 0 to 5 of a sub-total row
inline constexpr ui::Rgb kSubTotalAmountColour{201, 243, 250}; // cells 6 to 8

// "Afficher": lines of the period whose journal is `filter` (all journals when it is empty).
// An invalid date shows its box and gives nothing.
JournalDisplay showAuxiliaryJournal(store::Db& db, ui::Dialogs& dialogs, const std::string& filter,
                                    const std::string& start, const std::string& end);

// "Imprimer": the grid as displayed on A4 pages, a sub-total row on a grey band, then the totals box.
void printAuxiliaryJournal(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                           const JournalPrint& print);

} // namespace reports
