#pragma once
// The reports and statements the exporter knows, by their command-line name. Each one runs the same
// operation as its tab and gives back the grid as the tab shows it, the totals under it as rows, and
// its pages for a PDF.
#include "print/letterhead.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace exporter {

// The selection a tab's fields would hold.
struct ExportRequest {
    std::string dossier, exercise;
    std::string start, end;                // dd/mm/yyyy as typed
    std::string firstAccount, lastAccount; // six digits as typed
    std::string journal;                   // journal code, empty for every journal
    printing::Letterhead letterhead;
};

struct ExportTable {
    std::vector<std::string> titles; // the grid's column titles
    ui::GridRows rows;               // the grid's rows, then the total rows
    // The tab's own "Imprimer" over these rows (without the total rows: the print draws its totals).
    std::function<void(ui::Dialogs&)> print;
    // What the tab's "Attention" box would say; the export goes on.
    std::string warning;
    // The integrity check found the books changed outside the program: exported, then status 3.
    bool broken = false;
};

struct ReportEntry {
    std::string name;        // on the command line
    std::string description; // in --help
    // Runs the tab's "Afficher"; nullopt when it refused a field (its box told why).
    std::function<std::optional<ExportTable>(store::Db&, ui::Dialogs&, const ExportRequest&)> run;
};

const std::vector<ReportEntry>& reportCatalogue();
const ReportEntry* findReport(const std::string& name);

} // namespace exporter
