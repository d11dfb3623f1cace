#pragma once
// Printed pages for a grid that has no print of its own (balance checks, balance by class,
// statements), in the style of the printed reports: letterhead, title, period line, grey heading band,
// ruled table with amounts drawn from the right, rows with a background on a grey band, closing bar.
// A text is measured as drawn: one too long for its column goes on further lines of its row, never
// cut and never over the next column.
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include "print/letterhead.h"

#include <string>
#include <vector>

namespace ui {
class GridView;
}

namespace printing {

struct GridPage {
    std::string title;
    std::string period;              // the line under the title, as it should read; may be empty
    std::vector<std::string> titles; // column titles (blanks around them are dropped)
    std::vector<int> widths;         // the grid's column widths on screen, shared out over 19 cm
    std::vector<bool> amounts;       // the columns that hold amounts (drawn from the right)
    ui::GridRows rows;               // the total rows included
    // Whom the report is for (a third party's name, address, identifiers), in a box on the right of
    // the first page, beside the title and the period line.
    std::vector<std::string> recipient = {};
};

// The page of a grid as it stands: its column titles and widths, its rows.
GridPage gridPageOf(const ui::GridView* grid, std::string title, std::string period);

// "Période du: 01/01/2020 au 31/12/2020"
std::string periodLine(const std::string& start, const std::string& end);

// Starts like every print (an empty grid says "Il n'y a rien à imprimer ! "; then the printer choice).
void printGridPage(ui::Dialogs& dialogs, const Letterhead& letterhead, const GridPage& page);

} // namespace printing
