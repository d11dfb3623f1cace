/*
 * Turns a declaration list's columns and grid rows into one printable grid page under the given
 * title and period.
 */
#include "declarations/list_print.h"

namespace declarations {

printing::GridPage declarationPage(std::string title, std::string period,
                                   const std::vector<G50Column>& columns, const ui::GridRows& rows) {
    printing::GridPage page;
    page.title = std::move(title);
    page.period = std::move(period);
    for (const G50Column& c : columns) {
        page.titles.push_back(c.title);
        // A column without a printed width (zero) keeps its screen width on paper.
        page.widths.push_back(c.printWidth ? c.printWidth : c.width);
        page.amounts.push_back(c.amount);
    }
    page.rows = rows;
    return page;
}

} // namespace declarations
