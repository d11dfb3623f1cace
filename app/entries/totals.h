#pragma once
// The four total labels under the entry and consultation grids, and the period check of tabs 1 to 3.
#include "reports/journal_ops.h"
#include "ui/dialogs.h"

#include <cstdint>
#include <string>

namespace entries {

struct Totals {
    std::string debit, credit, debitBalance, creditBalance;
    bool operator==(const Totals&) const = default;
};

// groupThousands(centimesToAmount(...)) of a sum read as text ("" when there was no line).
std::string display(const std::string& centimes);

// Both bounds of a period must be valid dates; the first wrong one is told in a box "Erreur"
// (the same check and texts as the reports).
using reports::checkPeriod;

} // namespace entries
