#pragma once
// Tableau 9's arithmetic: the fiscal result from the accounting result, the reintegrations, the
// deductions and the deficits of earlier years (used oldest first, each within its years), then the
// IBS at the year's rates (one rate, or each activity's on its share of the turnover), the minimum, the
// instalments paid, and the next year's instalments. Amounts in centimes.
#include "declarations/fiscal_scale.h"

#include <array>
#include <cstdint>
#include <vector>

namespace declarations {

struct FiscalInputs {
    std::int64_t accountingResult = 0; // I: the year's net result (a loss below 0)
    std::int64_t reintegrations = 0;   // II
    std::int64_t deductions = 0;       // III
    // The deficits still deductible, one per earlier year, oldest first (scale.deficitYears of them:
    // the years N - k to N - 1).
    std::vector<std::int64_t> deficits;
    // The turnover by activity, in the scale's order of rates; all zero: every activity's rate.
    std::array<std::int64_t, 3> turnover{};
    std::int64_t instalmentsPaid = 0;
};

struct FiscalOutcome {
    std::int64_t beforeDeficits = 0; // I + II - III
    std::vector<std::int64_t> used;  // of each deficit, as `deficits`
    std::int64_t deficitsUsed = 0;   // IV
    std::int64_t fiscalResult = 0;   // I + II - III - IV: a deficit below 0
    std::int64_t taxAtRate = 0;      // the fiscal result (when a profit) at the rates
    std::int64_t taxDue = 0;         // at least the minimum
    std::int64_t toPay = 0;          // the balance: taxDue - instalments, below 0 when they exceed it
    // The deficits deductible after this year, oldest first: the years N - k + 1 to N (this year's own
    // deficit last).
    std::vector<std::int64_t> carried;
    std::array<std::int64_t, 3> nextInstalments{};
    bool defaultRate = false; // no turnover given: the rate of other activities
};

FiscalOutcome computeFiscalResult(const FiscalInputs& inputs, const TaxScale& scale);

// `amount` × `hundredths` / 10 000, to the centime, halves away from zero.
std::int64_t percentOf(std::int64_t amount, std::int64_t hundredths);

} // namespace declarations
