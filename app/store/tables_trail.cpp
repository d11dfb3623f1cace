/*
 * Reads the reference tables of a schema as encoded items and records them in imp.db's trail: the
 * chart, the sub-accounts, the identity, the third parties and the bank details. The whole state
 * is recorded once per year, and each later change as a list before and a list after. Every reader
 * runs one query on the given connection, turns each row into an item with every column read as
 * text, and ends its result set before returning, so calls can follow one another on one
 * connection. The state records are written through changeTablesWithTrail, so the trail record and
 * the notes of its number share one transaction.
 */
#include "store/tables_trail.h"

#include "store/bank_accounts.h"
#include "store/year_state.h"

namespace store {

namespace {

// Ends the result set open on `conn` with a query that yields no row.
void release(Db& db, int conn) {
    db.query(conn, "select 1 where 0");
}

// Every row of `sql` as one item of `kind`, each column a field.
std::vector<std::string> itemsOf(Db& db, int conn, ItemKind kind, int columns, const std::string& sql,
                                 const Params& params = {}) {
    // One item per row, with `fields` reused from row to row. Every column is read as text, so an
    // item is the kind's letter followed by each value after a '|'. Example: a chart row 401,
    // Fournisseurs, 0, 120 becomes the ChartAccount item with the fields 401|Fournisseurs|0|120. A
    // failed query gives no item.
    std::vector<std::string> items;
    std::vector<std::string> fields(static_cast<std::size_t>(columns));
    if (db.query(conn, sql, params))
        while (db.next(conn)) {
            for (int c = 0; c < columns; ++c)
                fields[std::size_t(c)] = db.text(conn, c);
            items.push_back(encodeItem(kind, fields));
        }
    // Runs on success and on failure alike.
    release(db, conn);
    return items;
}

// The four fields of a chart item, in chartItem's order: number, title, opening debit, opening
// credit.
constexpr const char* kChartColumns = "numcpte,LibCpte,SoldeouvD,SoldeOuvC";
// lettrable goes through coalesce, so a NULL flag is read as 0.
constexpr const char* kThirdPartyColumns =
    "numcpte,coalesce(lettrable,0),raisonsociale,adresse,nif,nis,rc,article,telephone,email,delai";

// The same `where` and `params` filter both tables. The result is every third-party item, then
// every bank-details item, each group ordered by account number. A missing table adds nothing, so
// with both missing the list is empty.
std::vector<std::string> thirdPartyItemsWhere(Db& db, int conn, const std::string& tables,
                                              const std::string& where, const Params& params) {
    std::vector<std::string> items;
    if (hasTable(db, conn, tables, "ftiers"))
        items = itemsOf(db, conn, ItemKind::ThirdParty, 11,
                        std::string("select ") + kThirdPartyColumns + " from " + tables + ".ftiers" + where +
                            " order by numcpte",
                        params);
    if (hasTable(db, conn, tables, kBankDetailsTable))
        for (std::string& item : itemsOf(db, conn, ItemKind::BankDetails, 4,
                                         "select numcpte,banque,agence,rib from " + tables + "." +
                                             kBankDetailsTable + where + " order by numcpte",
                                         params))
            items.push_back(std::move(item));
    return items;
}
constexpr const char* kIdentityColumns = "raisonsociale,activite,adresse,telephone,rc,nif,nis,article";

} // namespace

std::string chartItem(const std::string& number, const std::string& title, const std::string& debit,
                      const std::string& credit) {
    return encodeItem(ItemKind::ChartAccount, {number, title, debit, credit});
}

// Ordered by rowid, the table's own order, so two reads of unchanged tables give equal lists and
// recordTablesChange sees no change.
std::vector<std::string> chartItems(Db& db, int conn, const std::string& tables) {
    return itemsOf(db, conn, ItemKind::ChartAccount, 4,
                   std::string("select ") + kChartColumns + " from " + tables + ".fpcg order by rowid");
}

std::vector<std::string> subAccountItems(Db& db, int conn, const std::string& tables) {
    return itemsOf(db, conn, ItemKind::Account, 2,
                   "select numcpte,lib from " + tables + ".fpcd order by rowid");
}

std::vector<std::string> identityItems(Db& db, int conn, const std::string& tables) {
    // Without fsociete there is no item, rather than a failed query.
    if (!hasTable(db, conn, tables, "fsociete")) return {};
    return itemsOf(db, conn, ItemKind::Identity, 8,
                   std::string("select ") + kIdentityColumns + " from " + tables +
                       ".fsociete order by rowid");
}

std::vector<std::string> chartItemsOf(Db& db, int conn, const std::string& tables,
                                      const std::string& number) {
    // The number is bound as a parameter. An absent number gives an empty list, which still
    // compares correctly with the list after an insert or before a removal.
    return itemsOf(db, conn, ItemKind::ChartAccount, 4,
                   std::string("select ") + kChartColumns + " from " + tables + ".fpcg where numcpte=?",
                   {number});
}

std::vector<std::string> subAccountItemsOf(Db& db, int conn, const std::string& tables,
                                           const std::string& number) {
    return itemsOf(db, conn, ItemKind::Account, 2,
                   "select numcpte,lib from " + tables + ".fpcd where numcpte=?", {number});
}

std::vector<std::string> thirdPartyItems(Db& db, int conn, const std::string& tables) {
    return thirdPartyItemsWhere(db, conn, tables, "", {});
}

std::vector<std::string> thirdPartyItemsOf(Db& db, int conn, const std::string& tables,
                                           const std::string& number) {
    return thirdPartyItemsWhere(db, conn, tables, " where numcpte=?", {number});
}

bool recordTablesChange(Db& db, const TrailPlace& trail, const char* operation,
                        const std::vector<std::string>& before, const std::vector<std::string>& after) {
    // Equal lists write nothing and count as success. Otherwise each list is joined with one item
    // per line.
    return before == after || appendTrail(db, trail, operation, joinItems(before), joinItems(after));
}

bool recordTablesStateIfMissing(Db& db) {
    // Read first, outside any transaction: nearly every opening stops here.
    if (hasTable(db, kEntries, "main", kTablesStateTable) &&
        db.scalar(kEntries, std::string("select count(*) from ") + kTablesStateTable) > 0)
        return true;
    if (!hasTable(db, kEntries, "main", kTrailTable)) return true; // no trail to record into
    // A closed year's trail ends with its closing, and its tables no longer change.
    if (closedYearRefusal(db)) return true;
    // Inside the transaction, the items are read from the tables' main schema. Then both notes are
    // created in the attached imp schema, the record is appended, and the number of the trail's
    // last record, which is now that record, is stored in both notes. If any step fails,
    // changeTablesWithTrail rolls back, so a note cannot hold the number of a record that was not
    // written.
    return changeTablesWithTrail(db, [&](const TrailPlace& trail) {
        std::vector<std::string> items = chartItems(db, kTables, "main");
        // The state's items in a fixed order: the chart, then the sub-accounts, the identity, and
        // the third parties with their bank details.
        for (auto* more : {&subAccountItems, &identityItems, &thirdPartyItems})
            for (std::string& item : (*more)(db, kTables, "main"))
                items.push_back(std::move(item));
        // The third parties are in this state: noted as such, they need no state record of their own.
        return db.update(kTables,
                         "create table if not exists " + trail.table(kTablesStateTable) + " (seq integer)") &&
               db.update(kTables, "create table if not exists " + trail.table(kThirdPartiesStateTable) +
                                      " (seq integer)") &&
               appendTrail(db, trail, trail_op::kTablesState, "", joinItems(items)) &&
               db.update(kTables, "insert into " + trail.table(kTablesStateTable) + " (seq) values (?)",
                         {std::to_string(trailHead(db, trail).seq)}) &&
               db.update(kTables, "insert into " + trail.table(kThirdPartiesStateTable) + " (seq) values (?)",
                         {std::to_string(trailHead(db, trail).seq)});
    });
}

// Follows the same steps as recordTablesStateIfMissing, for the third parties alone. It returns
// true without writing when its note already has a row, when imp.db has no trail, or for a closed
// year. Otherwise it writes, in one transaction, one record of every third party and bank detail
// and notes that record's number.
bool recordThirdPartiesStateIfMissing(Db& db) {
    if (hasTable(db, kEntries, "main", kThirdPartiesStateTable) &&
        db.scalar(kEntries, std::string("select count(*) from ") + kThirdPartiesStateTable) > 0)
        return true;
    if (!hasTable(db, kEntries, "main", kTrailTable)) return true;
    if (closedYearRefusal(db)) return true;
    return changeTablesWithTrail(db, [&](const TrailPlace& trail) {
        return db.update(kTables, "create table if not exists " + trail.table(kThirdPartiesStateTable) +
                                      " (seq integer)") &&
               appendTrail(db, trail, trail_op::kThirdPartiesState, "",
                           joinItems(thirdPartyItems(db, kTables, "main"))) &&
               db.update(kTables, "insert into " + trail.table(kThirdPartiesStateTable) + " (seq) values (?)",
                         {std::to_string(trailHead(db, trail).seq)});
    });
}

} // namespace store
