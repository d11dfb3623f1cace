#pragma once
// The reports and statements the exporter knows, by their command-line name. Each one runs the same
// operation as its tab and gives the grid's rows as the tab shows them, the totals under it as rows, or
// its pages for a PDF, without holding a long report whole.
#include "print/letterhead.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_csv.h"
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
    std::string account;                   // the bank account of the état de rapprochement
    std::string file, profile;             // the statement file read by lecture-releve, its CSV profile
    std::string month;                     // mm/aaaa of a monthly declaration
    std::string quarter;                   // n/aaaa (or Tn/aaaa) of a quarterly one
    bool allAccounts = false; // the ledger's box « uniquement les comptes mouvementés » unticked
    printing::Letterhead letterhead;
};

// How a tab's "Afficher" ended.
struct Shown {
    explicit Shown(bool ok = false, std::string warning = {}) : ok(ok), warning(std::move(warning)) {}
    bool ok;             // false when it refused a field (its box told why)
    std::string warning; // what the tab's "Attention" box would say; the export goes on
    // The integrity check found the books changed outside the program: exported, then status 3.
    bool broken = false;
};

struct ReportEntry {
    std::string name;                   // on the command line
    std::string description;            // in --help
    std::vector<ui::CsvColumn> columns; // the grid's column titles, and which hold amounts
    // Runs the tab's "Afficher" and gives `sink` the grid's rows, then the totals under it as rows, each
    // as soon as it is made.
    std::function<Shown(store::Db&, ui::Dialogs&, const ExportRequest&, const ui::RowSink&)> rows;
    // Runs "Afficher", then the tab's own "Imprimer" with `pdf` (whose printer is the file); the long
    // reports draw their rows as they are read.
    std::function<Shown(store::Db&, ui::Dialogs&, const ExportRequest&, ui::Dialogs& pdf)> print;
    // The period a workbook's title block names, when it is not the dates --du and --au.
    std::function<std::string(const ExportRequest&)> period = {};
};

const std::vector<ReportEntry>& reportCatalogue();
const ReportEntry* findReport(const std::string& name);

} // namespace exporter
