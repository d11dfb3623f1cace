#include "print/totals_box.h"

#include "print/print_page.h"

namespace printing {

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
    job.drawAmountRight(totals.debit, c[last - 1], kAmountMargin);
    job.drawAmountRight(totals.credit, c[last], kAmountMargin);
    at.y += job.pageY(0.6);
    job.drawText(textX, at.y, "S O L D E : ");
    job.drawAmountRight(totals.balanceDebit, c[last - 1], kAmountMargin);
    job.drawAmountRight(totals.balanceCredit, c[last], kAmountMargin);
    at.y += job.pageY(0.6);
}

} // namespace printing
