#pragma once
// The four total labels of a journal-style grid and the box that prints them under its table.
#include <cstddef>
#include <string>

namespace printing {

class PrintJob;

// The four total labels of a journal tab, each text followed by one space; all empty after a refusal.
struct JournalTotals {
    std::string debit;
    std::string credit;
    std::string balanceDebit;  // debit - credit when it is 0 or more, else the space alone
    std::string balanceCredit; // credit - debit when debit - credit is negative, else the space alone
    bool operator==(const JournalTotals&) const = default;
};

// The end of a printed journal: rules the page's table down to the current y (T), then draws the
// totals box from column `firstBoxColumn` to the last one, T to T + 1.6 cm, with "T O T A U X: " and
// "S O L D E : " at `textX` and the label amounts against the last two columns.
void drawJournalTotals(PrintJob& job, const JournalTotals& totals, std::size_t firstBoxColumn, int textX);

} // namespace printing
