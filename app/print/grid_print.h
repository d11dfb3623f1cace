#pragma once
// Grids that have no report of their own (the folio being entered, the consultation of entries) print
// in the journals' style: letterhead, title, period, grey heading band, ruled rows, totals box and
// closing bar, with a page break at 24 cm.
#include "print/totals_box.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include "print/letterhead.h"

#include <cstddef>
#include <string>
#include <vector>

namespace printing {

struct GridPrintColumn {
    std::size_t cell = 0; // grid cell printed in this column
    std::string heading;
    bool amount = false; // drawn from the right against the column's right boundary
};

struct GridPrint {
    std::string title;                    // at (1.2 cm, 4.0 cm)
    std::string periodLine;               // at (13.5 cm, 4.0 cm); may be empty
    std::string subtitle;                 // at (1.2 cm, 5.4 cm) when not empty
    std::vector<double> boundariesCm;     // one more than the columns; the last three columns are the
    std::vector<GridPrintColumn> columns; // label, debit and credit that the totals box sits under
    const ui::RowSource& rows;
    JournalTotals totals;
};

void printGridReport(ui::Dialogs& dialogs, const Letterhead& letterhead, const GridPrint& print);

// The folio grid of the entries window: date, JL, piece, line, account, label, debit, credit.
void printFolio(ui::Dialogs& dialogs, const Letterhead& letterhead, const std::string& folio,
                const ui::GridRows& rows, const JournalTotals& totals);
// The consultation grid: folio, date, JL, piece, account, label, debit, credit.
void printConsultation(ui::Dialogs& dialogs, const Letterhead& letterhead, const std::string& start,
                       const std::string& end, const ui::RowSource& rows, const JournalTotals& totals);

} // namespace printing
