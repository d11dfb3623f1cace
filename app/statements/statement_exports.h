#pragma once
// The computed statements under the names the exporter takes and export files are proposed with.
#include <string>
#include <vector>

namespace statements {

struct StatementExport {
    int tab = 0;
    std::string name;        // "bilan-actif"
    std::string description; // in the exporter's help
};

// Tabs 0 to 14, in tab order.
const std::vector<StatementExport>& statementExports();
// The name of a tab; empty for any other number.
std::string exportNameOf(int tab);

} // namespace statements
