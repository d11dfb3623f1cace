#include "reports/journal_ops.h"

#include "reports/print_page.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

namespace reports {

namespace {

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

void drawJournalTotals(PrintJob& job, const JournalTotals& totals, std::size_t firstBoxColumn, int textX) {
    PageCursor& at = job.cursor;
    const std::vector<int>& c = at.columns;
    const std::size_t last = c.size() - 1;
    const int tableBottom = at.y;
    job.ruleTable(c, tableBottom);
    at.y = tableBottom + job.pageY(0.5);
    job.selectFont(job.fonts().heading);
    const int boxBottom = tableBottom + job.pageY(1.6);
    job.drawLine(c[firstBoxColumn], boxBottom, c[last], boxBottom, kTotalsRuleColour);
    for (std::size_t column : {firstBoxColumn, last, firstBoxColumn + 1, firstBoxColumn + 2})
        job.drawLine(c[column], tableBottom, c[column], boxBottom, kTotalsRuleColour);
    job.drawText(textX, at.y, "T O T A U X: ");
    job.drawAmountRight(totals.debit, c[last - 1], 0.4, 0.18);
    job.drawAmountRight(totals.credit, c[last], 0.4, 0.18);
    at.y += job.pageY(0.6);
    job.drawText(textX, at.y, "S O L D E : ");
    job.drawAmountRight(totals.balanceDebit, c[last - 1], 0.4, 0.18);
    job.drawAmountRight(totals.balanceCredit, c[last], 0.4, 0.18);
    at.y += job.pageY(0.6);
}

} // namespace reports
