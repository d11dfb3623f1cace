#pragma once
// The reference tables in the trail: the general chart (fpcg), the sub-accounts' numbers and titles
// (fpcd; their opening balances have items of their own) and the company's identity (fsociete). A trail
// begun before they were recorded gets one ETAT DES TABLES record of them at the year's next opening;
// from there each change has its record, and the integrity check compares the tables with them.
#include "store/db.h"
#include "store/trail.h"

#include <string>
#include <vector>

namespace store {

std::string chartItem(const std::string& number, const std::string& title, const std::string& debit,
                      const std::string& credit);

// The items of `tables` on `conn` as stored, in table order: every account of the chart, every
// sub-account, the identity (one item per row of fsociete; none without the table).
std::vector<std::string> chartItems(Db& db, int conn, const std::string& tables);
std::vector<std::string> subAccountItems(Db& db, int conn, const std::string& tables);
std::vector<std::string> identityItems(Db& db, int conn, const std::string& tables);
// One account's item as stored; none when the number is not there.
std::vector<std::string> chartItemsOf(Db& db, int conn, const std::string& tables, const std::string& number);
std::vector<std::string> subAccountItemsOf(Db& db, int conn, const std::string& tables,
                                           const std::string& number);

// The third parties and bank details, every one or one account's, as stored (none without their table).
std::vector<std::string> thirdPartyItems(Db& db, int conn, const std::string& tables);
std::vector<std::string> thirdPartyItemsOf(Db& db, int conn, const std::string& tables,
                                           const std::string& number);

// Appends `operation` with the items before and after, unless nothing changed.
bool recordTablesChange(Db& db, const TrailPlace& trail, const char* operation,
                        const std::vector<std::string>& before, const std::vector<std::string>& after);

// imp.db's note of the trail's ETAT DES TABLES record (its number): the opening reads it instead of the
// trail. Emptied outside the program, the next opening writes a second record, which the check reports.
inline constexpr const char* kTablesStateTable = "fpiste_etat";
// At the opening of a year (table.db on connection 0, imp.db on 1): the ETAT DES TABLES record when the
// trail has none yet. False when it could not be written (reported).
bool recordTablesStateIfMissing(Db& db);

// The third parties and bank details joined the trail later than the other tables: the state of the
// tables holds them now, and a year whose state was recorded before gets one ETAT DES TIERS record of
// them at its next opening (noted in imp.db); each change has its TIERS record after.
inline constexpr const char* kThirdPartiesStateTable = "fpiste_etat_tiers";
bool recordThirdPartiesStateIfMissing(Db& db);

} // namespace store
