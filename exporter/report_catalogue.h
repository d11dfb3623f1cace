#pragma once
// The reports and statements the exporter knows, by their command-line name. Each one runs the same
// operation as its tab and gives the grid's rows as the tab shows them, the totals under it as rows, or
// its pages for a PDF, without holding a long report whole.
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <QImage>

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
    QImage letterhead;
};

struct ReportEntry {
    std::string name;                // on the command line
    std::string description;         // in --help
    std::vector<std::string> titles; // the grid's column titles
    // Runs the tab's "Afficher" and gives `sink` the grid's rows, then the totals under it as rows, each
    // as soon as it is made; false when it refused a field (its box told why).
    std::function<bool(store::Db&, ui::Dialogs&, const ExportRequest&, const ui::RowSink&)> rows;
    // Runs "Afficher", then the tab's own "Imprimer" with `pdf` (whose printer is the file); the long
    // reports draw their rows as they are read. False when it refused a field.
    std::function<bool(store::Db&, ui::Dialogs&, const ExportRequest&, ui::Dialogs& pdf)> print;
};

const std::vector<ReportEntry>& reportCatalogue();
const ReportEntry* findReport(const std::string& name);

} // namespace exporter
