#pragma once
// Lines matched to others (lettrage, and any matching kept beside the lines in imp.db) are out of reach
// of changes: a line's number is reused after a deletion, and a changed amount would leave its match
// unbalanced. Every such table is named here once; the guard asks each of them.
#include "store/db.h"
#include "store/trail.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace store {

// A line of the year by its folio and number; folio 0 names an opening item of the year (fouverture)
// by its number, and line 0 of folio 0 an account's opening balance carried as one amount.
struct LineKey {
    std::int64_t folio = 0;
    std::int64_t ligne = 0;
    auto operator<=>(const LineKey&) const = default;
};

// For hashed lookups of an account's lines: a big account's lines are found in constant time.
struct LineKeyHash {
    std::size_t operator()(const LineKey& key) const noexcept {
        return std::hash<std::int64_t>{}(key.folio * 1000003 + key.ligne);
    }
};

inline constexpr const char* kLetteredLineText = "Cette écriture est lettrée : délettrez-la d'abord.";

// A table of imp.db that matches lines by its integer columns folio and ligne, and the refusal of a
// change to a line it holds. Another matching adds its table here, and what becomes of its matches on
// opening items that recomputed openings replace in carryForward (year_end.h).
struct MatchTable {
    const char* table;
    const char* refusal;
};
inline constexpr const char* kReconciledLineText =
    "Cette écriture est rapprochée : annulez le rapprochement d'abord.";
inline constexpr MatchTable kMatchTables[] = {
    {"flettrage", kLetteredLineText},
    {"frappro", kReconciledLineText},
};

// Whether a line (folio > 0) may be changed or deleted: nullopt when no match table holds it; else the
// refusal's text, empty when a read broke off (the error box told it). A table a year lacks holds nothing.
std::optional<std::string> matchedLineRefusal(Db& db, const LineKey& line, const TrailPlace& place = {});
// The same for every line of a folio at once (a folio cancelled whole).
std::optional<std::string> matchedFolioRefusal(Db& db, std::int64_t folio, const TrailPlace& place = {});

} // namespace store
