#pragma once
// The état de rapprochement of a bank account at a date: the balance per books and per bank (the last
// statement ending on or before the date), the book lines not on a statement, the statement lines not in
// the books, and the check « solde comptable = solde du relevé + débits comptables non relevés − crédits
// comptables non relevés − crédits du relevé non comptabilisés + débits du relevé non comptabilisés » to
// the centime. Balances are in the books' sense: money the company has at the bank is positive (the
// account's debit balance, the statement's credit balance).
#include "bank/reconciliation_ops.h"
#include "print/letterhead.h"
#include "store/bank_accounts.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bank {

struct OpenStatementLine {
    store::BankStatementLine line;
    std::string statementNumber;
};

struct Reconciliation {
    std::string account, title, date;
    store::BankDetails details;
    store::BankStatement statement; // the last one ending on or before the date
    std::int64_t bookBalance = 0, bankBalance = 0;
    std::vector<BookLine> bookLines;               // in the books up to the date, not on a statement
    std::vector<OpenStatementLine> statementLines; // on the statements up to the date, not in the books
    std::int64_t bookDebits = 0, bookCredits = 0;  // of those book lines
    std::int64_t statementDebits = 0,
                 statementCredits = 0; // of those statement lines, as the bank wrote them
    // The statement's balance + book debits − book credits − statement credits + statement debits.
    std::int64_t reconciled = 0;
    // The statements up to the date that do not follow the one before (« Relevé n° 3 : … »): a gap there
    // is the bank's, not the books'.
    std::vector<std::string> chainBreaks;
    std::int64_t gap() const { return bookBalance - reconciled; }
};

// Refused with a box (nullopt): a date outside the exercise, an account that is not a bank sub-account,
// no statement of the account ending on or before the date. A match counts at the date only when each of
// its lines is there (book lines dated up to it, statement lines of statements ending up to it).
std::optional<Reconciliation> computeReconciliation(store::Db& db, ui::Dialogs& dialogs,
                                                    const std::string& exercise, const std::string& account,
                                                    const std::string& date);

// « Date », « Référence », « Libellé », « Débit », « Crédit », « Solde »: the two lists with their totals,
// then the check line by line, then the statements that do not chain.
ui::GridRows reconciliationRows(const Reconciliation& r);
// « ÉTAT DE RAPPROCHEMENT BANCAIRE »
inline constexpr const char* kReconciliationTitle = "ÉTAT DE RAPPROCHEMENT BANCAIRE";
// « Compte 512001 BANQUE AGENCE 177 – BNA, agence 177, RIB … – au 31/01/2020 »
std::string reconciliationHeading(const Reconciliation& r);
// « Rapprochement équilibré » or « Écart à expliquer : 12.50 »
std::string reconciliationVerdict(const Reconciliation& r);

struct ReconciliationColumn {
    const char* title;
    int width;
    bool amount;
};
const std::vector<ReconciliationColumn>& reconciliationColumns();

// Its pages: the letterhead, the title and heading, the rows, each page's foot.
void printReconciliation(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                         const Reconciliation& r);

} // namespace bank
