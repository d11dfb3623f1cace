#pragma once
// Trial balance by class: the trial balance condensed to the classes 1 to 8 of the chart, each class
// covering the six-digit numbers k00000 to k99999.
#include "reports/trial_balance_ops.h"

namespace reports {

struct ClassBalanceRequest {
    std::string exercise;    // yyyy: the period must lie in it
    std::string periodStart; // dd/mm/yyyy
    std::string periodEnd;
};

// The "Afficher" action of the class tab: eight rows of nine cells (class digit, eight amounts) and the
// netted totals, without the trailing space of the trial balance.
BalanceDisplay showClassBalance(store::Db& db, ui::Dialogs& dialogs, const ClassBalanceRequest& request,
                                const store::Progress& progress = {});

// "Imprimer" of the class tab: the page layout of the trial balance, a class caption in the title column.
void printClassBalance(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                       const BalancePrint& print);

} // namespace reports
