#pragma once
// What SQLite's check of a damaged file says, put for the user: the index or table it names.
#include "store/db.h"

#include <string>
#include <vector>

namespace store {

// The rows of `pragma integrity_check` or `quick_check` of a damaged file (read through connection
// `conn`, where the file is the database `schema`): « index fimp_account » or « table fimp » when a row
// names it (« row 3 missing from index fimp_account », or « Tree 7 page 34 … » / « Page 34: … » whose
// b-tree is looked up), else SQLite's first finding.
std::string damageDetail(Db& db, int conn, const std::string& schema, const std::vector<std::string>& rows);
// The findings in those rows, one a line, without SQLite's « *** in database … *** » headings.
std::vector<std::string> damageFindings(const std::vector<std::string>& rows);

} // namespace store
