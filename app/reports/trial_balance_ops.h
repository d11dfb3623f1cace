#pragma once
// Trial balance: per sub-account of a number range its opening balance, its movements of a period,
// its cumulated movements up to the period end and its new balance, through the scratch table fbal.
#include "reports/account_sums.h"
#include "store/db.h"
#include "store/progress.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include "print/letterhead.h"

#include <string>

namespace printing {
class PrintJob;
}

namespace reports {

struct TrialBalanceRequest {
    std::string exercise; // yyyy: the period must lie in it
    std::string firstAccount;
    std::string lastAccount;
    std::string periodStart; // dd/mm/yyyy
    std::string periodEnd;
};

struct BalanceDisplay {
    bool shown = false; // false when a field was refused with a message
    ui::GridRows rows;  // number (and title), then the eight amounts; none when a read or write failed
    Totals totals;      // column sums: the new-balance pair is the sum of debit and of credit balances
};

inline constexpr int kBalanceProgressMax = 300;

// The "Afficher" action of the trial balance tab; the totals end with a space, as the tab shows them.
BalanceDisplay showTrialBalance(store::Db& db, ui::Dialogs& dialogs, const TrialBalanceRequest& request,
                                const store::Progress& progress = {});

// Shared with the balance by class: lists fbal in number order into `out` (with the titles or not)
// and fills its totals (the sum of each column), each followed by `totalSuffix`.
void listBalanceTable(store::Db& db, ProgressCounter& bar, bool withTitles, const std::string& totalSuffix,
                      BalanceDisplay& out);

// Writes one fbal row; the new balance is split on its side from the other six amounts. False when the
// write failed (reported); throws store::TotalTooLarge when the balance does not fit 64 bits.
bool insertBalanceRow(store::Db& db, const std::string& number, const std::string& title,
                      std::int64_t openingDebit, std::int64_t openingCredit, std::int64_t periodDebit,
                      std::int64_t periodCredit, std::int64_t cumulatedDebit, std::int64_t cumulatedCredit);

// What "Imprimer" reads from a balance tab: the grid and the total labels as displayed, and the period
// fields as they are at the time of printing (not checked).
struct BalancePrint {
    const ui::GridRows& rows;
    Totals totals;
    std::string start;
    std::string end;
};

// Titles of a printed balance; the trial balance and the balance by class share one page layout.
struct BalanceLayout {
    std::string title;
    std::string numberHeading;
    std::string titleHeading;
};
extern const BalanceLayout kTrialBalanceLayout;

// Prints the grid 25 lines a page (number, title on as many lines as it needs, eight amounts; a page
// ends sooner when wrapped titles fill it), then the totals box, which moves to a page of its own when
// 23 lines or more (or as much height) are on the last page.
void printTrialBalance(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                       const BalancePrint& print);

// The header of every page: letterhead, title, period line, group captions and the heading band; sets
// the eleven column boundaries and leaves the current y on the first row (7.2 cm).
void trialBalancePageHeader(printing::PrintJob& job, const std::string& start, const std::string& end,
                            const BalanceLayout& layout = kTrialBalanceLayout);

// The print of both balances; `rows` hold the number, the title and the eight amounts.
void printBalance(ui::Dialogs& dialogs, const printing::Letterhead& letterhead, const BalancePrint& print,
                  const BalanceLayout& layout);

} // namespace reports
