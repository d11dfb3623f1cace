#include "declarations/fiscal_result.h"

#include "store/checked.h"

#include <algorithm>

namespace declarations {

namespace {

// a × b / c to the centime, halves away from zero, on 128 bits; c > 0.
std::int64_t scaled(std::int64_t a, __int128 b, __int128 c) {
    const __int128 product = __int128(a) * b;
    const __int128 magnitude = product < 0 ? -product : product;
    const __int128 rounded = (magnitude * 2 + c) / (c * 2);
    const __int128 result = product < 0 ? -rounded : rounded;
    if (result > INT64_MAX || result < INT64_MIN) throw store::TotalTooLarge();
    return std::int64_t(result);
}

} // namespace

std::int64_t percentOf(std::int64_t amount, std::int64_t hundredths) {
    return scaled(amount, hundredths, 10000);
}

FiscalOutcome computeFiscalResult(const FiscalInputs& in, const TaxScale& scale) {
    FiscalOutcome out;
    out.beforeDeficits = store::subtract(store::add(in.accountingResult, in.reintegrations), in.deductions);
    // The deficits are deducted from a profit only, the oldest first.
    std::int64_t room = std::max<std::int64_t>(out.beforeDeficits, 0);
    store::Sum used;
    for (std::int64_t deficit : in.deficits) {
        const std::int64_t take = std::min(std::max<std::int64_t>(deficit, 0), room);
        out.used.push_back(take);
        room -= take;
        used += take;
    }
    out.deficitsUsed = used.value();
    out.fiscalResult = store::subtract(out.beforeDeficits, out.deficitsUsed);

    // What is left of each deficit goes on, but for the oldest, whose last year this was.
    for (std::size_t i = 1; i < in.deficits.size(); ++i)
        out.carried.push_back(std::max<std::int64_t>(in.deficits[i], 0) - out.used[i]);
    out.carried.push_back(out.fiscalResult < 0 ? -out.fiscalResult : 0);

    const std::int64_t base = std::max<std::int64_t>(out.fiscalResult, 0);
    store::Sum turnover;
    for (std::int64_t t : in.turnover)
        turnover += std::max<std::int64_t>(t, 0);
    if (turnover.value() == 0) {
        out.defaultRate = true;
        out.taxAtRate = percentOf(base, scale.rates[2]);
    } else {
        // Each activity's rate on its share of the turnover, in one rounding.
        __int128 weighted = 0;
        for (std::size_t i = 0; i < in.turnover.size(); ++i)
            weighted += __int128(std::max<std::int64_t>(in.turnover[i], 0)) * scale.rates[i];
        out.taxAtRate = scaled(base, weighted, __int128(turnover.value()) * 10000);
    }
    out.taxDue = std::max(out.taxAtRate, scale.minimum);
    out.toPay = store::subtract(out.taxDue, in.instalmentsPaid);
    for (std::int64_t& instalment : out.nextInstalments)
        instalment = percentOf(out.taxDue, scale.instalmentPart);
    return out;
}

} // namespace declarations
