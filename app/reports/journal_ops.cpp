/*
 * Gives the journals their selection lists from fjl and fpcd and the title of a journal code. It
 * formats debit, credit and balance labels, and runs the period checks that show a box and return
 * false.
 */
#include "reports/journal_ops.h"

#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

namespace reports {

namespace {

// Gives column 0 of each row of sql, in the order the query returns them.
std::vector<std::string> firstColumn(store::Db& db, int conn, const char* sql) {
    std::vector<std::string> out;
    db.query(conn, sql);
    while (db.next(conn))
        out.push_back(db.text(conn, 0));
    return out;
}

} // namespace

std::vector<std::string> journalCodes(store::Db& db) {
    return firstColumn(db, store::kTables, "select * from fjl order by codejl");
}

std::vector<std::string> subAccountNumbers(store::Db& db) {
    return firstColumn(db, store::kTables, "select * from fpcd order by numcpte");
}

std::optional<std::string> journalTitle(store::Db& db, const std::string& code) {
    db.query(store::kTables, "select * from fjl where codejl=?", {code});
    if (!db.next(store::kTables)) return std::nullopt;
    return db.text(store::kTables, 1);
}

// Each label ends with a space. The balance goes on one side only: debit 150000 and credit 200000
// give -50000, so balanceCredit shows 50000 and balanceDebit is " ". A zero balance goes on the
// debit side.
JournalTotals journalTotals(std::int64_t debit, std::int64_t credit) {
    JournalTotals t;
    t.debit = store::formatCentimes(debit) + " ";
    t.credit = store::formatCentimes(credit) + " ";
    const std::int64_t balance = store::subtract(debit, credit);
    t.balanceDebit = balance >= 0 ? store::formatCentimes(balance) + " " : " ";
    t.balanceCredit = balance < 0 ? store::formatCentimes(store::negate(balance)) + " " : " ";
    return t;
}

bool checkPeriod(ui::Dialogs& dialogs, const std::string& start, const std::string& end) {
    if (!store::isValidDate(start)) {
        dialogs.message("Erreur", "Date début incorrecte ! ");
        return false;
    }
    if (!store::isValidDate(end)) {
        dialogs.message("Erreur", "Date fin incorrecte ! ");
        return false;
    }
    return true;
}

bool checkReportPeriod(ui::Dialogs& dialogs, const Period& period) {
    if (const auto refusal = periodRefusal(period)) {
        dialogs.message(kErrorTitle, *refusal);
        return false;
    }
    return true;
}

} // namespace reports
