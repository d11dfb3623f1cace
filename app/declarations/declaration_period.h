#pragma once
// What the declarations share besides the G50's rules: the month or quarter a list covers, the identity
// of the third parties it names, and the colours of its rows.
#include "store/db.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace declarations {

// Months `first` to `last` of `year`: one month, or a quarter.
struct DeclarationPeriod {
    int year = 0, first = 0, last = 0;
    bool quarter() const { return last != first; }
    std::int64_t firstDay() const;
    std::int64_t lastDay() const;
    bool operator==(const DeclarationPeriod&) const = default;
};

// "mm/aaaa" (a month) or "Tn/aaaa" (quarter n, 1 to 4) of the exercise `year`; nullopt otherwise.
std::optional<DeclarationPeriod> periodOf(const std::string& text, int year);
// « Mois de novembre 2026 », « 1er trimestre 2026 », « 4e trimestre 2026 »
std::string periodText(const DeclarationPeriod& period);
// The month a declaration is usually made for: the one before today's, within the exercise (mm/aaaa).
std::string proposedMonth(const std::string& exercise);

// A third party as the sub-account table types it; its name is the sub-account's title when the
// table gives none.
struct Party {
    std::string name, address, nif, rc, article;
};
// The third parties of the sub-accounts from `low` (included) to `high` (excluded).
std::map<std::string, Party> partiesOf(store::Db& db, const std::string& low, const std::string& high);

inline constexpr ui::Rgb kSectionColour{200, 200, 200};
inline constexpr ui::Rgb kTotalColour{230, 230, 230};
inline constexpr ui::Rgb kWarningText{200, 0, 0};

// The amount as the grids show it; blank when zero.
std::string amountOrBlank(long long centimes);

} // namespace declarations
