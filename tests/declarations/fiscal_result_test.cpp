// Tableau 9's arithmetic as a table of cases, and the dated scale it reads.
#include "declarations/fiscal_result.h"
#include "declarations/fiscal_scale.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace declarations;

namespace {

constexpr std::int64_t kDinar = 100;

TaxScale scale2025() {
    const auto s = taxScale(2025);
    EXPECT_TRUE(s);
    return s.value_or(TaxScale{});
}

} // namespace

TEST(FiscalScale, TheShippedTableReadsAndGivesEveryYearItsValues) {
    std::vector<std::string> problems;
    EXPECT_FALSE(scaleRows(&problems).empty());
    EXPECT_TRUE(problems.empty()) << problems.front();
    for (int year = 2015; year <= 2030; ++year) {
        std::string missing;
        const auto s = taxScale(year, &missing);
        ASSERT_TRUE(s) << year << " " << missing;
        EXPECT_EQ(s->rates, (std::array<std::int64_t, 3>{1900, 2300, 2600})) << year;
        EXPECT_EQ(s->minimum, 10000 * kDinar);
        EXPECT_EQ(s->instalmentPart, 3000);
        EXPECT_EQ(s->deficitYears, 4);
        EXPECT_EQ(s->instalments[0].first.day, 20);
        EXPECT_EQ(s->instalments[0].first.month, 2);
        EXPECT_EQ(s->instalments[2].second.month, 11);
        EXPECT_EQ(s->filing.month, 4);
    }
    // Before the table's first year, nothing is made up: the missing key is named.
    std::string missing;
    EXPECT_FALSE(taxScale(2010, &missing));
    EXPECT_EQ(missing, "taux-production");
    EXPECT_EQ(shownRate(1900), "19 %");
    EXPECT_EQ(shownRate(2350), "23,5 %");
    EXPECT_EQ(shownRate(2325), "23,25 %");
}

// One year's tableau 9 from its inputs.
TEST(FiscalResult, CasesOfTheYear) {
    const TaxScale s = scale2025();
    struct Case {
        const char* what;
        FiscalInputs in;
        std::int64_t fiscal, taxAtRate, due, toPay;
        std::vector<std::int64_t> used, carried;
        bool defaultRate;
    };
    const std::vector<std::int64_t> none(4, 0);
    const Case cases[] = {
        // 1 000 000 + 50 000 - 10 000 at 26 %: 270 400; a third of the instalments' 30 % each.
        {"profit with reintegrations and deductions",
         {1000000 * kDinar, 50000 * kDinar, 10000 * kDinar, none, {}, 200000 * kDinar},
         1040000 * kDinar,
         270400 * kDinar,
         270400 * kDinar,
         70400 * kDinar,
         none,
         none,
         true},
        // The oldest deficit first, each within its four years; what is left goes on but for the oldest.
        {"deficits used oldest first",
         {120000 * kDinar, 0, 0, {0, 0, 100000 * kDinar, 50000 * kDinar}, {}, 0},
         0,
         0,
         10000 * kDinar,
         10000 * kDinar,
         {0, 0, 100000 * kDinar, 20000 * kDinar},
         {0, 0, 30000 * kDinar, 0},
         true},
        {"a deficit of four years ago is used, its rest lost",
         {30000 * kDinar, 0, 0, {80000 * kDinar, 0, 0, 0}, {}, 0},
         0,
         0,
         10000 * kDinar,
         10000 * kDinar,
         {30000 * kDinar, 0, 0, 0},
         {0, 0, 0, 0},
         true},
        // A loss pays the minimum and is carried as the latest deficit; earlier ones wait.
        {"loss year",
         {-40000 * kDinar, 5000 * kDinar, 0, {0, 0, 0, 7000 * kDinar}, {}, 0},
         -35000 * kDinar,
         0,
         10000 * kDinar,
         10000 * kDinar,
         none,
         {0, 0, 7000 * kDinar, 35000 * kDinar},
         true},
        // 20 000 at 26 % is 5 200: the minimum is due.
        {"minimum tax",
         {20000 * kDinar, 0, 0, none, {}, 0},
         20000 * kDinar,
         5200 * kDinar,
         10000 * kDinar,
         10000 * kDinar,
         none,
         none,
         true},
        // Instalments beyond the IBS leave a balance below zero: an overpayment.
        {"instalments exceed the IBS",
         {100000 * kDinar, 0, 0, none, {}, 30000 * kDinar},
         100000 * kDinar,
         26000 * kDinar,
         26000 * kDinar,
         -4000 * kDinar,
         none,
         none,
         true},
        // 60 % production at 19 %, 40 % other at 26 %: 21,8 % on 1 000 000.
        {"rates by activity",
         {1000000 * kDinar, 0, 0, none, {600 * kDinar, 0, 400 * kDinar}, 0},
         1000000 * kDinar,
         218000 * kDinar,
         218000 * kDinar,
         218000 * kDinar,
         none,
         none,
         false},
        // To the centime, halves away from zero: 1 000.01 at 19 % is 190.0019.
        {"rounding",
         {100001, 0, 0, none, {1, 0, 0}, 0},
         100001,
         19000,
         10000 * kDinar,
         10000 * kDinar,
         none,
         none,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FiscalOutcome o = computeFiscalResult(c.in, s);
        EXPECT_EQ(o.fiscalResult, c.fiscal);
        EXPECT_EQ(o.taxAtRate, c.taxAtRate);
        EXPECT_EQ(o.taxDue, c.due);
        EXPECT_EQ(o.toPay, c.toPay);
        EXPECT_EQ(o.used, c.used);
        EXPECT_EQ(o.carried, c.carried);
        EXPECT_EQ(o.defaultRate, c.defaultRate);
        EXPECT_EQ(o.deficitsUsed, std::accumulate(o.used.begin(), o.used.end(), std::int64_t(0)));
        for (std::int64_t instalment : o.nextInstalments)
            EXPECT_EQ(instalment, percentOf(c.due, 3000));
    }
}

// A loss carried over the years that follow, each year's carried deficits the next year's: used while
// the profits allow within four years, then gone.
TEST(FiscalResult, ALossIsCarriedAndUsedOverFourYears) {
    const TaxScale s = scale2025();
    std::vector<std::int64_t> deficits(4, 0);
    const std::int64_t results[] = {-1000, 200, 300, 100, 100, 500};
    const std::int64_t fiscal[] = {-1000, 0, 0, 0, 0, 500};
    // The loss of the first year is the latest of the second year's deficits, then one place older
    // each year: 200, 300, 100 and 100 of it are used; its last 300 never.
    const std::int64_t usedOfTheLoss[] = {0, 200, 300, 100, 100};
    for (std::size_t year = 0; year < std::size(results); ++year) {
        SCOPED_TRACE(year);
        const FiscalOutcome o = computeFiscalResult({results[year] * kDinar, 0, 0, deficits, {}, 0}, s);
        EXPECT_EQ(o.fiscalResult, fiscal[year] * kDinar);
        if (year >= 1 && year <= 4) {
            EXPECT_EQ(o.used[4 - year], usedOfTheLoss[year] * kDinar);
        }
        const std::int64_t left = year == 0  ? 1000
                                  : year < 4 ? 1000 - 200 - (year >= 2 ? 300 : 0) - (year >= 3 ? 100 : 0)
                                             : 0;
        if (year < 4) {
            EXPECT_EQ(o.carried[3 - year], left * kDinar);
        }
        deficits = o.carried;
    }
    EXPECT_EQ(deficits, std::vector<std::int64_t>(4, 0));
}
