/*
 * Turns a year's closing balances into the next year's openings and records that carry in the
 * trail. Classes 6 and 7 are folded into the result account, and closed years' figures are kept in
 * bil.db. carriedBalances reads fpcd and the grouped fimp lines, then hands the list to the pure
 * overload. openingsAre compares the openings with such a list. carryForward writes the list and
 * appends one REPORT record with the before and after items. Each read ends with an empty query,
 * so no result set stays open on a connection another step will use.
 */
#include "store/year_end.h"

#include "store/amounts.h"
#include "store/bank_books.h"
#include "store/checked.h"

#include "store/lettering.h"
#include "store/matches.h"
#include "store/opening_items.h"
#include "store/trail.h"

#include <iterator>
#include <set>
#include <unordered_map>

namespace store {

namespace {

// An empty query replaces whatever result set the connection still held. A closed connection is
// left alone.
void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// The first digit of the number decides the class, so "706000" and "6" both count.
bool isIncomeAccount(const std::string& numcpte) {
    return numcpte.starts_with('6') || numcpte.starts_with('7');
}

} // namespace

// The amounts are integer columns. The schema prefix lets the same statement create the table in
// bil.db opened as main or attached under another name.
std::string closedYearTableSql(std::string_view schema) {
    const std::string s(schema);
    return "create table if not exists " + s + "." + kClosedYearTable +
           " (exercice integer, numcpte text, lib text, SoldeouvD integer, SoldeOuvC integer,"
           " TotalD integer, TotalC integer, TresoD integer, TresoC integer)";
}

bool ensureClosedYearTable(Db& db) {
    return db.update(kSheet, closedYearTableSql("main"));
}

// False, not an error, when bil.db is not open or holds no table. A closed-year table with no row
// for `year` also gives false.
bool hasClosedYear(Db& db, int year) {
    if (!db.isOpen(kSheet)) return false;
    if (db.scalar(kSheet, "select count(*) from sqlite_master where type='table' and name=?",
                  {kClosedYearTable}) == 0)
        return false;
    const bool found =
        db.scalar(kSheet,
                  std::string("select exists (select 1 from ") + kClosedYearTable + " where exercice=?)",
                  {std::to_string(year)}) != 0;
    db.query(kSheet, "select 1 where 0"); // no read left pending on bil.db
    return found;
}

// Every column is read as text, in the table's column order, and encoded as one Figures item per
// row. The release runs even when the table was missing.
std::vector<std::string> closedYearItems(Db& db, int conn, const std::string& schema, int year) {
    std::vector<std::string> items;
    const bool table =
        db.scalar(conn, "select count(*) from " + schema + ".sqlite_master where type='table' and name=?",
                  {kClosedYearTable}) != 0;
    if (table &&
        db.query(conn,
                 "select exercice,numcpte,lib,SoldeouvD,SoldeOuvC,TotalD,TotalC,TresoD,TresoC from " +
                     schema + "." + kClosedYearTable + " where exercice=? order by rowid",
                 {std::to_string(year)}))
        while (db.next(conn)) {
            std::vector<std::string> fields;
            for (int c = 0; c < 9; ++c)
                fields.push_back(db.text(conn, c));
            items.push_back(encodeItem(ItemKind::Figures, fields));
        }
    db.query(conn, "select 1 where 0");
    return items;
}

// Example: 601000 nets 5000 and 706000 nets -8000, so the result is -3000, a profit. Both go to
// zero, and 120000 gains -3000, a credit of 3000. A result of zero adds no result account at all.
// The index map keeps positions, not references, so the push_back that adds a missing result
// account does not invalidate it.
std::vector<CarriedBalance> carriedBalances(std::vector<ClosingBalance> closing) {
    std::unordered_map<std::string, std::size_t> byNumber;
    for (std::size_t i = 0; i < closing.size(); ++i)
        byNumber.emplace(closing[i].numcpte, i);
    // Debit minus credit of classes 6 and 7: negative for a profit.
    std::int64_t result = 0;
    for (ClosingBalance& a : closing)
        if (isIncomeAccount(a.numcpte)) {
            // add and negate raise TotalTooLarge instead of wrapping past 64 bits.
            result = add(result, a.net);
            a.net = 0;
        }
    if (result != 0) {
        const std::string number = result < 0 ? kProfitAccount : kLossAccount;
        auto it = byNumber.find(number);
        if (it == byNumber.end()) {
            it = byNumber.emplace(number, closing.size()).first;
            closing.push_back({number, result < 0 ? kProfitTitle : kLossTitle, 0});
        }
        // The result is added to what the account already carries forward.
        closing[it->second].net = add(closing[it->second].net, result);
    }
    std::vector<CarriedBalance> out;
    out.reserve(closing.size());
    for (ClosingBalance& a : closing)
        out.push_back(
            {std::move(a.numcpte), std::move(a.lib), a.net >= 0 ? a.net : 0, a.net < 0 ? negate(a.net) : 0});
    return out;
}

std::optional<std::vector<CarriedBalance>> carriedBalances(Db& db, const BooksPlace& books) {
    // A read failure is detected by the database's failure count moving, not by the query's return
    // value. A broken read yields nullopt rather than partial balances.
    const std::uint64_t failures = db.failures();
    std::vector<ClosingBalance> accounts;
    std::unordered_map<std::string, std::size_t> byNumber;
    const int t = books.tablesConn;
    if (db.query(t, "select numcpte,lib,SoldeouvD,SoldeOuvC from " + books.tables + ".fpcd order by rowid"))
        while (db.next(t)) {
            byNumber.emplace(db.text(t, 0), accounts.size());
            // Openings are stored as text amounts and parsed to centimes, debit minus credit.
            accounts.push_back({db.text(t, 0), db.text(t, 1),
                                subtract(parseCentimes(db.text(t, 2)), parseCentimes(db.text(t, 3)))});
        }
    release(db, t);
    // One grouped pass over the covering index of the lines.
    const TrailPlace& e = books.entries;
    if (db.query(e.conn,
                 "select numcpte, sum(debit), sum(credit) from " + e.table("fimp") + " group by numcpte"))
        while (db.next(e.conn)) {
            auto it = byNumber.find(db.text(e.conn, 0));
            // Lines on a number with no sub-account in fpcd add to nothing.
            if (it == byNumber.end()) continue;
            ClosingBalance& a = accounts[it->second];
            a.net = add(a.net, subtract(db.integer(e.conn, 1), db.integer(e.conn, 2)));
        }
    release(db, e.conn);
    if (db.failures() != failures) return std::nullopt;
    return carriedBalances(std::move(accounts));
}

std::optional<bool> openingsAre(Db& db, int conn, const std::string& tables,
                                const std::vector<CarriedBalance>& balances) {
    // The scan stops at the first sub-account that differs. An account absent from `balances`
    // passes only when both its opening sides are zero.
    const std::uint64_t failures = db.failures();
    std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> wanted;
    for (const CarriedBalance& b : balances)
        wanted[b.numcpte] = {b.debit, b.credit};
    std::size_t found = 0;
    bool same = true;
    if (db.query(conn, "select numcpte,SoldeouvD,SoldeOuvC from " + tables + ".fpcd"))
        while (same && db.next(conn)) {
            const std::pair<std::int64_t, std::int64_t> opening{parseCentimes(db.text(conn, 1)),
                                                                parseCentimes(db.text(conn, 2))};
            auto it = wanted.find(db.text(conn, 0));
            if (it == wanted.end()) {
                same = opening.first == 0 && opening.second == 0;
            } else {
                same = opening == it->second;
                ++found;
            }
        }
    release(db, conn);
    if (db.failures() != failures) return std::nullopt;
    // found below the wanted count means a sub-account of `balances` is missing from fpcd, so the
    // openings are not those balances.
    return same && found >= wanted.size();
}

bool recordSavedFigures(Db& db, int conn, const std::string& bil, const TrailPlace& trail, int year,
                        const std::vector<std::string>& replaced) {
    const std::vector<std::string> saved = closedYearItems(db, conn, bil, year);
    // When the saved figures equal those they replace, no record is written and the call succeeds.
    return saved == replaced ||
           appendTrail(db, trail, trail_op::kSavedFigures, joinItems(replaced), joinItems(saved));
}

bool carryForward(Db& db, int conn, const std::string& tables, const TrailPlace& trail,
                  const std::vector<CarriedBalance>& balances, const TrailHead& from,
                  const std::vector<BookLine>* items, const std::vector<CarriedStatement>* statements,
                  std::vector<LetteringChange>* letteringChanges) {
    // The REPORT record's before side starts with the head of the year carried from, followed by
    // the openings as they were before any change.
    std::vector<std::string> before{encodeItem(ItemKind::Head, {std::to_string(from.seq), from.hash})};
    for (std::string& item : openingItems(db, conn, tables))
        before.push_back(std::move(item));
    const std::string fpcd = tables + ".fpcd";
    // Every opening is zeroed first, so a sub-account absent from `balances` ends at zero.
    if (!db.update(conn,
                   "update " + fpcd + " set SoldeouvD=0, SoldeOuvC=0 where SoldeouvD<>0 or SoldeOuvC<>0"))
        return false;
    std::vector<std::string> created; // the sub-accounts the year lacked, recorded with their openings
    for (const CarriedBalance& b : balances) {
        const std::string debit = std::to_string(b.debit), credit = std::to_string(b.credit);
        if (!db.update(conn, "update " + fpcd + " set SoldeouvD=?, SoldeOuvC=? where numcpte=?",
                       {debit, credit, b.numcpte}))
            return false;
        // No row changed means the year lacks this sub-account. It is then inserted with its title
        // and noted as created.
        if (db.changes(conn) != 0) continue;
        if (!db.update(conn, "insert into " + fpcd + " (numcpte,lib,SoldeouvD,SoldeOuvC) values (?,?,?,?)",
                       {b.numcpte, b.lib, debit, credit}))
            return false;
        created.push_back(accountItem(b.numcpte, b.lib));
    }
    std::vector<std::string> after = openingItems(db, conn, tables);
    after.insert(after.end(), created.begin(), created.end());
    if (items) {
        if (!ensureLetteringTables(db, trail)) return false;
        auto change = replaceOpeningItems(db, trail, *items);
        if (!change) return false;
        before.insert(before.end(), std::make_move_iterator(change->before.begin()),
                      std::make_move_iterator(change->before.end()));
        after.insert(after.end(), std::make_move_iterator(change->after.begin()),
                     std::make_move_iterator(change->after.end()));
        std::set<std::int64_t> joined;
        std::vector<LetteringChange> lettering;
        // Lettering and bank matches must be resolved against the items that went before the codes
        // of the new items are carried. Any false return leaves undoing the earlier writes to the
        // caller's transaction.
        if (!followLetteringOfItems(db, trail, *change, before, after, joined, lettering) ||
            !releaseBankMatchesOn(db, trail, change->gone, before))
            return false;
        // The items no code joined, filtered in place: a year that carries its bank lines in detail has a
        // hundred thousand of them.
        std::erase_if(change->added,
                      [&](const OpeningItem& item) { return joined.count(item.key.ligne) != 0; });
        if (!carryItemCodes(db, trail, change->added, after)) return false;
        if (letteringChanges)
            letteringChanges->insert(letteringChanges->end(), lettering.begin(), lettering.end());
    }
    if (statements && !replaceCarriedStatements(db, trail, *statements, before, after)) return false;
    // A single trail record holds openings, opening items and statements together.
    return appendTrail(db, trail, trail_op::kCarriedForward, joinItems(before), joinItems(after));
}

} // namespace store
