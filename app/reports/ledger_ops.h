#pragma once
// General ledger: per sub-account of a number range its opening balance, its lines of a period, its
// period and cumulated totals and its balance. Its print reads the lines from fglprint, which is
// refilled when printing, with the balances brought forward of flastsolde.
#include "reports/account_sums.h"
#include "store/db.h"
#include "store/progress.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include "print/letterhead.h"

#include <string>

namespace reports {

struct LedgerRequest {
    std::string exercise; // yyyy: the period must lie in it
    std::string firstAccount;
    std::string lastAccount;
    std::string periodStart; // dd/mm/yyyy
    std::string periodEnd;
    bool movedOnly = true; // "Afficher uniquement les comptes mouvementés"
};

struct LedgerDisplay {
    bool shown = false; // false when a field was refused with a message
    ui::GridRows rows;  // seven cells: folio, date, journal, piece, label, debit, credit
    Totals summary;     // the eight figures under the grid
};

inline constexpr int kLedgerProgressMax = 200;
inline constexpr int kLedgerLabelCell = 4;
inline constexpr ui::Rgb kLedgerBandColour{245, 232, 109};
inline constexpr ui::Rgb kLedgerSeparatorColour{145, 145, 145};

// The "Afficher" action of the ledger tab. The progress bar advances by one per account.
LedgerDisplay showGeneralLedger(store::Db& db, ui::Dialogs& dialogs, const LedgerRequest& request,
                                const store::Progress& progress = {});
// The same rows given to `sink` one by one as they are made (the display's rows stay empty).
LedgerDisplay listGeneralLedger(store::Db& db, ui::Dialogs& dialogs, const LedgerRequest& request,
                                const ui::RowSink& sink, const store::Progress& progress = {});

// Refills fglprint with the lines of a ledger that was shown (`shown`: its request), in the grid's
// order, for its print: done when printing, so that showing a year's ledger does not write it first.
// False, with fglprint as it was, when a read or a write failed (told).
bool refillLedgerPrint(store::Db& db, const LedgerRequest& shown);

// The account number of a ledger header row ("COMPTE 401000 title"), empty for any other row.
std::string ledgerHeaderAccount(const ui::GridRow& row);

// Refills flastsolde from the ledger grid: for each account header row whose account exists, the
// balance brought forward to the period start (opening balance + net of the earlier lines). False, with
// flastsolde left as it was, when a read or write failed or a balance was too large (told): the ledger
// is then not printed.
bool computeBroughtForward(store::Db& db, const ui::GridRows& grid, const std::string& periodStart);

// What "Imprimer" reads from the ledger tab: the grid as displayed and the period fields as they are
// at the time of printing (not checked).
struct LedgerPrint {
    const ui::GridRows& rows;
    std::string start;
    std::string end;
};

// Prints the lines of fglprint grouped by account, then journal, then folio: per account its title,
// the balance brought forward from flastsolde (refillLedgerPrint and computeBroughtForward run first),
// its lines, its total and its balance. When fglprint holds no line there is nothing to print, whatever the
// grid shows.
void printGeneralLedger(store::Db& db, ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                        const LedgerPrint& print);

} // namespace reports
