#pragma once
// The annual declaration's own figures, kept in bil.db: the cells the accountant types in the liasse's
// tables, and, once the liasse is marked « déposée », the whole liasse as it was filed and the day it was
// marked. A liasse is prepared after the year's last entries and often after its closing: its typed cells
// change until it is filed, closed year or not, then never. Every save is a LIASSE record of the trail
// (items "Y"), the filing a LIASSE DEPOSEE record (item "U" and the filed cells as "Y"), which the
// integrity check replays, also after a closing: they change nothing the books' seal covers.
#include "store/annexes.h"
#include "store/db.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

inline constexpr const char* kLiasseTable = "fliasse";
inline constexpr const char* kLiasseFilingTable = "fliasse_depot";
// The filed copy of a table is kept under its key with this prefix; no typed cell is ever saved there.
inline constexpr const char* kFiledPrefix = "depose-";

struct LiasseCell {
    std::string table; // the table's key: "5", "9", "depose-9" …
    int row = 0;
    int column = 0;
    std::string value; // amounts in centimes, texts as typed; a filed cell as it was shown
    bool operator==(const LiasseCell&) const = default;
};

// Both tables in `schema`, created when missing: years made before them do not have them.
std::vector<std::string> liasseTablesSql(std::string_view schema);

// The cells of `exercise` (every table, the filed ones too), by table, row then column; none when the
// table is missing.
std::vector<LiasseCell> liasseCells(Db& db, int exercise, const SheetPlace& place = {});
// The day the liasse of `exercise` was marked filed (dd/mm/yyyy), or nullopt.
std::optional<std::string> liasseFiledOn(Db& db, int exercise, const SheetPlace& place = {});

// "Y|exercise|table|row|column|value" and "U|exercise|date".
std::string liasseItem(int exercise, const LiasseCell& cell);
std::string liasseFilingItem(int exercise, const std::string& date);
// Every stored cell and filing of every exercise as items (the integrity check's side of the tables).
std::vector<std::string> liasseItems(Db& db, const SheetPlace& place = {});

// Replaces the typed cells of one table of `exercise` and appends their LIASSE record, in one
// transaction over bil.db and imp.db. Nothing is written when they are those stored; false (reported)
// when it was rolled back, or when the liasse is filed (checked inside the transaction: another program
// may have filed it meanwhile; `filed` then says so).
bool saveLiasseCells(Db& db, int exercise, const std::string& table, const std::vector<LiasseCell>& cells,
                     bool* filed = nullptr);
// Marks the liasse of `exercise` filed on `date` with the figures as filed (each under kFiledPrefix + its
// table's key), and appends the LIASSE DEPOSEE record; false when it was already filed or rolled back.
bool fileLiasse(Db& db, int exercise, const std::string& date, const std::vector<LiasseCell>& filed);

} // namespace store
