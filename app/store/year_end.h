#pragma once
// What a year's end carries into the next year: every sub-account's closing balance becomes its opening
// balance there, except classes 6 and 7, which are closed into the result (120000 for a profit, 129000 for
// a loss); and the table of bil.db where the closing keeps each closed year's figures. Shared by the
// closing, the creation of a year and the sign-in that brings provisional openings up to date.
#include "store/db.h"
#include "store/trail.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// The figures saved for `year` in `schema`.fcloture on `conn`, as trail items (kind F), in table order;
// none when the table is missing.
std::vector<std::string> closedYearItems(Db& db, int conn, const std::string& schema, int year);

// One sub-account of the next year as a year's end leaves it.
struct CarriedBalance {
    std::string numcpte, lib;
    std::int64_t debit = 0, credit = 0; // one side only
    bool operator==(const CarriedBalance&) const = default;
};

// A sub-account with its closing balance (debit minus credit), in the chart's order.
struct ClosingBalance {
    std::string numcpte, lib;
    std::int64_t net = 0;
};
// The next year's openings from the closing balances: classes 6 and 7 at zero and their net added to
// 120000 or 129000 (appended with its title when the chart lacks it). Throws TotalTooLarge.
std::vector<CarriedBalance> carriedBalances(std::vector<ClosingBalance> closing);

// The closing balances of the books at `books` as the next year's openings: each sub-account's openings
// plus every line of it (in fpcd's order), classes 6 and 7 at zero and their net added to 120000 or
// 129000 (appended with its title when the chart lacks it). Lines on numbers without a sub-account are
// carried nowhere. nullopt when a read broke off (reported); throws TotalTooLarge past 64 bits.
std::optional<std::vector<CarriedBalance>> carriedBalances(Db& db, const BooksPlace& books);

// Whether the openings of `tables`.fpcd on `conn` are `balances` (every other sub-account at zero);
// nullopt when the read broke off.
std::optional<bool> openingsAre(Db& db, int conn, const std::string& tables,
                                const std::vector<CarriedBalance>& balances);

struct BookLine;
struct CarriedStatement;
struct LetteringChange;

// Records the figures of `year` saved in `bil`.fcloture on `conn` (the previous year's, in a next year's
// bil.db), with those they replaced: the statements' N - 1 columns are then checked like the books.
bool recordSavedFigures(Db& db, int conn, const std::string& bil, const TrailPlace& trail, int year,
                        const std::vector<std::string>& replaced = {});

// Inside the caller's transaction: the openings of `tables`.fpcd on `conn` become `balances` (sub-accounts
// the year lacks are created with their titles, the others open at zero; nothing else of the year
// changes), with a REPORT record in `trail` naming `from`, the head of the year they come from. With
// `items`, the year's detailed opening items become them in the same record (opening_items.h): an item
// whose origin and content are unchanged keeps its number and its matches; a lettrage that held an item
// that goes keeps its other lines (followLetteringOfItems), and a bank match on it goes whole; a new item
// keeps the partial code it carried. The lettrages that lost a line go to `letteringChanges`, for the
// user to be told. With `statements`, the bank's carried statements become them too (bank_books.h).
bool carryForward(Db& db, int conn, const std::string& tables, const TrailPlace& trail,
                  const std::vector<CarriedBalance>& balances, const TrailHead& from,
                  const std::vector<BookLine>* items = nullptr,
                  const std::vector<CarriedStatement>* statements = nullptr,
                  std::vector<LetteringChange>* letteringChanges = nullptr);

} // namespace store
