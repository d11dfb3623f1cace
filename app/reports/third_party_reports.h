#pragma once
// The reports of clients and suppliers: « Balance âgée », « Extrait de compte » (one account's lines with
// their lettrage codes and running balance, then what is still open) and the « Lettrage » report (an
// account's lines grouped by code). Each one is a grid the tab shows, the exporter writes and the page
// framework prints under the company's letterhead.
#include "print/letterhead.h"
#include "reports/aged_balance_ops.h"
#include "reports/journal_ops.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid.h"
#include "ui/grid_data.h"

#include <string>
#include <vector>

namespace reports {

struct ThirdPartyReport {
    bool shown = false;  // false when a field was refused (told) or a read broke off
    std::string title;   // « EXTRAIT DE COMPTE »
    std::string heading; // the line under the title: the account, its identity, the period or the date
    ui::GridRows rows;   // its totals included
    // On paper, the third party's box (name, address, identifiers) and the heading beside it, which
    // then names only the account and the period; none for a report of several accounts.
    std::vector<std::string> recipient = {};
    std::string printedHeading = {};
};

inline constexpr const char* kUnknownSubAccountText =
    "N° de compte inexistant dans la table des sous-comptes !";

std::vector<ui::GridColumn> agedBalanceColumns();
// Date, JL, pièce, libellé, échéance, code, débit, crédit, solde (debit positive).
std::vector<ui::GridColumn> accountStatementColumns();
// Code, date, JL, pièce, libellé, échéance, débit, crédit.
std::vector<ui::GridColumn> letteringReportColumns();

// The aged balance of the clients or the suppliers at `date`, with its title and total row.
ThirdPartyReport agedBalanceReport(store::Db& db, ui::Dialogs& dialogs, ThirdParties who,
                                   const std::string& date);

// The statement of `account` (a leading six-digit number; what follows it is its title) for `period`:
// the balance before it (from the exercise's first day, the opening « Solde au 01/01 » its carried items
// make), its lines with their codes and running balance, the totals of its movements and the closing
// balance, then the lines still open at its end (carried items included; those of no full code settled by
// then) with their total, which equals that balance.
ThirdPartyReport showAccountStatement(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                                      const Period& period);

// The lines of a lettrable `account` dated up to `date`, by code (a subtotal after each: soldé, or
// partiel with its gap), then those not lettered with their total.
ThirdPartyReport showLetteringReport(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                                     const std::string& exercise, const std::string& date);

// The lettrable accounts as the account field lists them: « 411001  SARL … ».
std::vector<std::string> lettrableAccountFields(store::Db& db);
// The six digits an account field starts with (« 411001  SARL … » → « 411001 »).
std::string accountOfField(const std::string& text);

// Its pages: the letterhead, the title and heading, the grid with its totals.
void printThirdPartyReport(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                           const ThirdPartyReport& report, const std::vector<ui::GridColumn>& columns);

} // namespace reports
