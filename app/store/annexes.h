#pragma once
// The annex schedules the accountant types (participations, maturities of receivables and debts,
// shares, staff), kept in bil.db one row per cell and exercise. Every save appends a record to the
// trail (items "A"), which the integrity check replays against the table.
#include "store/db.h"

#include <string>
#include <string_view>
#include <vector>

namespace store {

inline constexpr const char* kAnnexTable = "fannexe";

// Creates the table in `schema` when it is missing: exercise folders made before it do not have it.
std::string annexTableSql(std::string_view schema);
// On connection 3; false (reported) when bil.db cannot take it.
bool ensureAnnexTable(Db& db);

struct AnnexCell {
    int row = 0;
    int column = 0;
    std::string value; // amounts in centimes, counts as whole numbers, texts as typed
    bool operator==(const AnnexCell&) const = default;
};

// Where bil.db is: connection 3, or attached under `schema` to another connection.
struct SheetPlace {
    int conn = kSheet;
    std::string schema = "main";
};

// The cells of one schedule of `exercise`, by row then column; none when the table is missing.
std::vector<AnnexCell> annexCells(Db& db, int exercise, const std::string& schedule,
                                  const SheetPlace& place = {});
// "A|exercise|schedule|row|column|value"
std::string annexItem(int exercise, const std::string& schedule, const AnnexCell& cell);
// Every stored cell of every exercise as items; none when bil.db is not open or has no table.
std::vector<std::string> annexItems(Db& db, const SheetPlace& place = {});

// Replaces the cells of one schedule of `exercise` and appends their record to the trail, in one
// transaction over bil.db and imp.db: false (reported) when it was rolled back. Nothing is written
// when the cells are those stored.
bool saveAnnexCells(Db& db, int exercise, const std::string& schedule, const std::vector<AnnexCell>& cells);

} // namespace store
