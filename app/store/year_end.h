#pragma once
// What a year's end does to the books, shared by the year-end closing and by a new year opened while
// the previous one still holds its entries: every sub-account's closing balance becomes its opening
// balance, except classes 6 and 7, which are closed into the result (120000 for a profit, 129000 for
// a loss); and the table of bil.db where the closing keeps each closed year's figures.
#include "store/db.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace store {

inline constexpr const char* kProfitAccount = "120000";
inline constexpr const char* kProfitTitle = "RESULTAT DE L'EXERCICE (BENEFICE)";
inline constexpr const char* kLossAccount = "129000";
inline constexpr const char* kLossTitle = "RESULTAT DE L'EXERCICE (PERTE)";

// The closed years' figures per sub-account, in bil.db.
inline constexpr const char* kClosedYearTable = "fcloture";
// Creates the table in `schema` ("main", or the name bil.db is attached under) when it is missing:
// exercise folders made before it existed do not have it.
std::string closedYearTableSql(std::string_view schema);
// On connection 3; false (reported) when bil.db cannot take it.
bool ensureClosedYearTable(Db& db);
// Whether bil.db holds the table and figures saved for `year`.
bool hasClosedYear(Db& db, int year);
// « L'exercice <year> est clôturé : il ne peut plus être modifié. » once `year` is closed, else
// nothing: the one place that says whether what the accountant types in a year may still change.
std::optional<std::string> closedYearRefusal(Db& db, int year);

// Runs the statements of a year end inside the caller's transaction, on a connection whose main
// database is table.db with imp.db attached as imp and bal.db as bal.
struct YearEndRunner {
    std::function<bool(std::string_view sql, const Params& params)> run;
    std::function<std::int64_t(std::string_view sql)> scalar;
};

// bal.fbal := one row per sub-account with its closing balance (opening + every entry line) as
// AsD or AsC, the side of its sign.
bool fillClosingBalances(const YearEndRunner& runner);
// Classes 6 and 7 close at zero and their net is added to 120000 (profit) or 129000 (loss), the
// account created in fpcd when missing. Run after fillClosingBalances.
bool closeResultIntoEquity(const YearEndRunner& runner);
// fpcd's opening balances := bal.fbal.
bool applyNewOpenings(const YearEndRunner& runner);

} // namespace store
