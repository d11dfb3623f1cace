/*
 * Builds and stores a year's opening items, the open lines that the year-end carries into the next
 * year, kept in imp.db under numbers given by numero. bookLinesOf gives an account's ledger as its
 * items (or its opening amount) followed by the year's lines. itemsToCarry chooses, per account,
 * the lines its rule keeps; when they do not make the account's balance, it falls back to one
 * balance item. replaceOpeningItems writes the result and keeps the numbers of items whose content
 * is unchanged. Reads end with release and watch db.failures(), so a broken read yields nullopt.
 */
#include "store/opening_items.h"

#include "store/amounts.h"
#include "store/bank_books.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/lettering.h"

#include <algorithm>
#include <unordered_map>

namespace store {

namespace {

void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// This column order is the one itemOfRow reads by index, 0 to 13. itemSelect and the insert in
// replaceOpeningItems follow the same order.
constexpr const char* kItemColumns = "numero,numcpte,exerciceorigine,folioorigine,ligneorigine,datefolio,"
                                     "datenum,jl,piece,libop,echeance,debit,credit,code";

OpeningItem itemOfRow(Db& db, int conn) {
    OpeningItem item;
    // An item is addressed as folio 0 with its numero as the line, which is the key that the match
    // tables use for opening items.
    item.key = {0, db.integer(conn, 0)};
    item.account = db.text(conn, 1);
    item.origin = {int(db.integer(conn, 2)), db.integer(conn, 3), db.integer(conn, 4)};
    item.date = db.text(conn, 5);
    item.datenum = db.integer(conn, 6);
    item.journal = db.text(conn, 7);
    item.piece = db.text(conn, 8);
    item.label = db.text(conn, 9);
    item.dueDate = db.text(conn, 10);
    item.debit = db.integer(conn, 11);
    item.credit = db.integer(conn, 12);
    item.code = db.text(conn, 13);
    return item;
}

// Without the number, the first field is an empty string rather than absent. The field count stays
// 14, so the insert can drop that field by position.
std::vector<std::string> itemFields(const OpeningItem& item, bool withNumber) {
    return {withNumber ? std::to_string(item.key.ligne) : std::string(),
            item.account,
            std::to_string(item.origin.year),
            std::to_string(item.origin.folio),
            std::to_string(item.origin.ligne),
            item.date,
            std::to_string(item.datenum),
            item.journal,
            item.piece,
            item.label,
            item.dueDate,
            std::to_string(item.debit),
            std::to_string(item.credit),
            item.code};
}

// What decides whether an item is the same as another: everything but its number.
std::string contentOf(const OpeningItem& item) {
    return encodeItem(ItemKind::OpeningItem, itemFields(item, false));
}

// Orders by date first, then by origin, so the items and lines of one day follow the year, folio
// and line they came from.
bool earlier(const BookLine& a, const BookLine& b) {
    return a.datenum != b.datenum ? a.datenum < b.datenum : a.origin < b.origin;
}

// The columns of a line as lineOfRow reads them, the due date and a code last; `joins` after fimp f.
std::string lineSelect(Db& db, const TrailPlace& e, const std::string& code, const std::string& joins,
                       bool withDueDates = true) {
    // When the due dates table is missing or not asked for, a constant '' takes its place. The due
    // date then stays column 9 and the code column 10 for lineOfRow.
    const bool dueDates = withDueDates && hasTable(db, e.conn, e.schema, kDueDateTable);
    return "select f.folio,f.ligne,f.datefolio,f.datenum,f.jl,f.piece,f.libop,f.debit,f.credit," +
           std::string(dueDates ? "ifnull(e.echeance,'')," : "'',") + code + " from " + e.table("fimp") +
           " f" +
           (dueDates ? " left join " + e.table(kDueDateTable) + " e on e.folio=f.folio and e.ligne=f.ligne"
                     : std::string()) +
           joins;
}

BookLine lineOfRow(Db& db, int conn, const std::string& account, int year) {
    BookLine line;
    line.key = {db.integer(conn, 0), db.integer(conn, 1)};
    line.account = account;
    // A line of the year is its own origin: the given year, its folio and its line.
    line.origin = {year, line.key.folio, line.key.ligne};
    line.date = db.text(conn, 2);
    line.datenum = db.integer(conn, 3);
    line.journal = db.text(conn, 4);
    line.piece = db.text(conn, 5);
    line.label = db.text(conn, 6);
    line.debit = db.integer(conn, 7);
    line.credit = db.integer(conn, 8);
    line.dueDate = db.text(conn, 9);
    line.code = db.text(conn, 10);
    return line;
}

// The opening as one amount, for an account without items: one line on the year's first day.
std::optional<BookLine> openingAmountOf(Db& db, const BooksPlace& books, int year,
                                        const std::string& account) {
    const int t = books.tablesConn;
    std::int64_t net = 0;
    // Opening debit and credit are parsed from text, and net = debit − credit. An opening debit
    // parsed as 150000 and a credit of 50000 give a debit line of 100000; equal sides give no
    // line.
    if (db.query(t, "select SoldeouvD,SoldeOuvC from " + books.tables + ".fpcd where numcpte=?", {account}) &&
        db.next(t))
        net = subtract(parseCentimes(db.text(t, 0)), parseCentimes(db.text(t, 1)));
    release(db, t);
    if (net == 0) return std::nullopt;
    BookLine opening;
    opening.key = {0, 0};
    opening.account = account;
    opening.origin = {year, 0, 0};
    opening.date = formatDate({year, 1, 1});
    opening.datenum = datenum({year, 1, 1});
    opening.label = openingBalanceLabel(year);
    opening.debit = net > 0 ? net : 0;
    opening.credit = net < 0 ? negate(net) : 0;
    return opening;
}

} // namespace

std::string openingItemsTableSql(const std::string& schema) {
    // AUTOINCREMENT keeps SQLite from reusing a deleted item's numero, so a match recorded on
    // folio 0 and that number cannot fall on a later item.
    return "create table if not exists " + schema + "." + kOpeningItemsTable +
           " (numero integer primary key autoincrement, numcpte text, exerciceorigine integer,"
           " folioorigine integer, ligneorigine integer, datefolio text, datenum integer, jl text, piece "
           "text,"
           " libop text, echeance text, debit integer, credit integer, code text)";
}

std::string openingBalanceLabel(int year) {
    return "SOLDE D'OUVERTURE " + std::to_string(year);
}

std::string openingItemLabel(const BookLine& item) {
    return "A NOUVEAU - " + item.label;
}

std::optional<std::vector<BookLine>> bookLinesOf(Db& db, const BooksPlace& books, int year,
                                                 const std::string& account, std::optional<std::int64_t> upTo,
                                                 bool dueDates) {
    const std::uint64_t failures = db.failures();
    const TrailPlace& e = books.entries;
    std::vector<BookLine> out;
    const auto items = openingItemsOf(db, e, account);
    if (!items) return std::nullopt;
    if (!items->empty()) {
        // Items are sorted by date and origin. All of them come before the year's lines, whatever
        // their dates.
        out = *items;
        std::stable_sort(out.begin(), out.end(), earlier);
    } else {
        // Without items the opening came as one amount (a first year, a reprise, a typed opening, an
        // account not carried in detail): it is one line, dated on the year's first day.
        if (auto opening = openingAmountOf(db, books, year, account)) out.push_back(std::move(*opening));
    }
    // Ordered by an expression, so that SQLite reads the covering index of the account's lines and sorts
    // them, rather than the date index with a lookup in the table per line: on a large year each lookup
    // is a page read, and they grow with the file.
    const std::string sql = lineSelect(db, e, "''",
                                       std::string(" where f.numcpte=?") + (upTo ? " and f.datenum<=?" : "") +
                                           " order by f.datenum+0,f.folio,f.ligne",
                                       dueDates);
    Params params{account};
    if (upTo) params.push_back(std::to_string(*upTo));
    // The lines are limited to day numbers up to `upTo` only when it is given; the second
    // parameter is added only with its placeholder.
    if (db.query(e.conn, sql, params))
        while (db.next(e.conn))
            out.push_back(lineOfRow(db, e.conn, account, year));
    release(db, e.conn);
    if (db.failures() != failures) return std::nullopt;
    return out;
}

std::optional<DetailedCarry> detailedCarry(Db& db, const BooksPlace& books) {
    auto carry = letteringCarry(db, books);
    if (!carry) return std::nullopt;
    // The bank accounts that have statements: their lines not matched, after the lettrage's.
    const auto banks = accountsWithStatements(db, books.entries);
    if (!banks) return std::nullopt;
    // count() keeps the rule of an account the lettering already carries, so a bank account that
    // is lettered stays lettered.
    for (const std::string& account : *banks)
        if (!carry->count(account)) (*carry)[account].rule = CarryRule::Unmatched;
    return carry;
}

namespace {

// What one account carries: its items, each with the code it keeps.
using Carried = std::optional<std::vector<OpeningItem>>;

// One item of `amount` on the first day of the year after `year`, « solde d'ouverture ».
OpeningItem balanceItem(const std::string& account, int year, std::int64_t amount) {
    OpeningItem item;
    item.account = account;
    item.origin = {year + 1, 0, 0};
    item.date = formatDate({year + 1, 1, 1});
    item.datenum = datenum({year + 1, 1, 1});
    item.label = openingBalanceLabel(year + 1);
    item.debit = amount > 0 ? amount : 0;
    item.credit = amount < 0 ? negate(amount) : 0;
    return item;
}

// The columns itemOfRow reads, of the opening items as `o`, then `code` as the code an item keeps.
std::string itemSelect(const std::string& code) {
    return "select o.numero,o.numcpte,o.exerciceorigine,o.folioorigine,o.ligneorigine,o.datefolio,o.datenum,"
           "o.jl,o.piece,o.libop,o.echeance,o.debit,o.credit," +
           code;
}

// A lettered account: its lines, items (or opening amount) that no full code settles, each with its
// partial code; SQLite leaves the settled ones out through the matches' key.
Carried unletteredItems(Db& db, const BooksPlace& books, int year, const std::string& account,
                        std::int64_t balance) {
    const std::uint64_t failures = db.failures();
    const TrailPlace& e = books.entries;
    const int c = e.conn;
    const std::string matches = e.table(kLetteringTable);
    std::vector<OpeningItem> open;
    Sum sum;
    // Every kept line is added to the sum and loses its partial flag, but it keeps its code.
    auto take = [&](BookLine line) {
        line.partial = false;
        sum += line.net();
        open.push_back(std::move(line));
    };
    const bool items = hasTable(db, c, e.schema, kOpeningItemsTable);
    bool anyItem = false;
    if (items) {
        // Whether any item exists decides between the items and the opening amount: an account
        // with items never uses the amount.
        anyItem =
            db.scalar(c, "select exists (select 1 from " + e.table(kOpeningItemsTable) + " where numcpte=?)",
                      {account}) != 0;
        release(db, c);
    }
    if (anyItem) {
        // ifnull(l.partiel,1)<>0 keeps items that have no lettering row and items lettered
        // partially. A full lettering (partiel 0) leaves the item out.
        std::string sql = itemSelect("ifnull(l.code,'')") + " from " + e.table(kOpeningItemsTable) +
                          " o left join " + matches +
                          " l on l.folio=0 and l.ligne=o.numero and l.numcpte=o.numcpte"
                          " where o.numcpte=? and ifnull(l.partiel,1)<>0";
        if (db.query(c, sql, {account}))
            while (db.next(c))
                take(itemOfRow(db, c));
        release(db, c);
    } else if (auto opening = openingAmountOf(db, books, year, account)) {
        bool settled = false;
        if (db.query(c, "select code,partiel from " + matches + " where folio=0 and ligne=0 and numcpte=?",
                     {account}) &&
            db.next(c)) {
            settled = db.integer(c, 1) == 0;
            opening->code = db.text(c, 0);
        }
        release(db, c);
        // A settled opening amount is left out of both the list and the sum.
        if (!settled) take(std::move(*opening));
    }
    const std::string sql = lineSelect(db, e, "ifnull(l.code,'')",
                                       " left join " + matches +
                                           " l on l.folio=f.folio and l.ligne=f.ligne and l.numcpte=f.numcpte"
                                           " where f.numcpte=? and ifnull(l.partiel,1)<>0");
    if (db.query(c, sql, {account}))
        while (db.next(c))
            take(lineOfRow(db, c, account, year));
    release(db, c);
    if (db.failures() != failures) return std::nullopt;
    // With a balance of 300, open lines summing 300 are kept. Lines summing 250 are replaced by
    // one item of 300. When the lines do not match and the balance is zero, nothing is carried.
    if (sum.value() != balance) {
        // The lines do not make the balance the account carries (its result added): one amount.
        open.clear();
        if (balance != 0) open.push_back(balanceItem(account, year, balance));
    }
    return open;
}

// An account nobody letters: its latest lines on the balance's side, newest first, until they make the
// balance; then, when they do not, its items or opening amount on that side; else one amount.
Carried latestItems(Db& db, const BooksPlace& books, int year, const std::string& account,
                    std::int64_t balance) {
    std::vector<OpeningItem> open;
    // A zero balance carries nothing and reads nothing.
    if (balance == 0) return open;
    const std::uint64_t failures = db.failures();
    const TrailPlace& e = books.entries;
    const int c = e.conn;
    // The remaining amount and each line's side are positive on the balance's side, so a credit
    // balance is walked with its signs flipped.
    const std::int64_t wanted = balance > 0 ? balance : negate(balance);
    const auto sideOf = [balance](const BookLine& line) { return balance > 0 ? line.net() : -line.net(); };
    std::int64_t left = wanted;
    // Takes `line` when on the balance's side; the one that completes the balance is cut to what was left.
    auto take = [&](BookLine line) {
        const std::int64_t amount = sideOf(line);
        // Lines off the balance's side are skipped, as is any line after the balance is reached.
        // Kept lines lose their code and partial flag.
        if (amount <= 0 || left == 0) return;
        const std::int64_t kept = std::min(amount, left);
        left -= kept;
        line.debit = balance > 0 ? kept : 0;
        line.credit = balance > 0 ? 0 : kept;
        line.code.clear();
        line.partial = false;
        open.push_back(std::move(line));
    };
    const std::string sql = lineSelect(db, e, "''",
                                       std::string(" where f.numcpte=? and ") +
                                           (balance > 0 ? "f.debit>f.credit" : "f.credit>f.debit") +
                                           " order by f.datenum desc,f.folio desc,f.ligne desc");
    // Reads newest first and stops once nothing is left. With a balance of 1000 and newest lines
    // of 600 then 700, it takes 600, then 400 of the 700.
    if (db.query(c, sql, {account}))
        while (left > 0 && db.next(c))
            take(lineOfRow(db, c, account, year));
    release(db, c);
    // When the lines fall short of the balance, the items or the opening amount follow, newest
    // first, with the same cut.
    if (left > 0) {
        auto items = openingItemsOf(db, e, account);
        if (!items) return std::nullopt;
        if (items->empty()) {
            if (auto opening = openingAmountOf(db, books, year, account))
                items->push_back(std::move(*opening));
        }
        std::stable_sort(items->begin(), items->end(),
                         [](const BookLine& a, const BookLine& b) { return earlier(b, a); });
        for (OpeningItem& item : *items)
            take(std::move(item));
    }
    if (db.failures() != failures) return std::nullopt;
    // If the balance is still not made after everything, the lines are dropped for one item of the
    // whole balance.
    if (left > 0) {
        open.clear();
        open.push_back(balanceItem(account, year, balance));
    }
    return open;
}

// A bank account: its lines and items not matched, and the rest of its balance as one amount. The
// matches' key leaves the matched ones out in SQLite: a reconciled account of a hundred thousand lines
// carries a few, and only those are read.
Carried unmatchedItems(Db& db, const BooksPlace& books, int year, const std::string& account,
                       std::int64_t balance) {
    const std::uint64_t failures = db.failures();
    const TrailPlace& e = books.entries;
    const int c = e.conn;
    const std::string matches = e.table(kMatchTable);
    std::vector<OpeningItem> open;
    Sum sum;
    auto take = [&](BookLine line) {
        line.code.clear();
        line.partial = false;
        sum += line.net();
        open.push_back(std::move(line));
    };
    // An opening carried as one amount (origin folio 0) is in the balance item below.
    if (hasTable(db, c, e.schema, kOpeningItemsTable)) {
        // An item matched on folio 0 and its numero is left out, like a matched line below.
        const std::string sql = itemSelect("''") + " from " + e.table(kOpeningItemsTable) +
                                " o where o.numcpte=? and o.folioorigine<>0 and not exists "
                                "(select 1 from " +
                                matches + " m where m.folio=0 and m.ligne=o.numero)";
        if (db.query(c, sql, {account}))
            while (db.next(c))
                take(itemOfRow(db, c));
        release(db, c);
    }
    const std::string sql = lineSelect(db, e, "''",
                                       " where f.numcpte=? and not exists (select 1 from " + matches +
                                           " m where m.folio=f.folio and m.ligne=f.ligne)");
    if (db.query(c, sql, {account}))
        while (db.next(c))
            take(lineOfRow(db, c, account, year));
    release(db, c);
    if (db.failures() != failures) return std::nullopt;
    // Whatever the unmatched lines do not make becomes one balance item. A balance of 1000 with
    // 700 unmatched adds an item of 300; a sum of 1200 adds a credit of 200.
    if (sum.value() != balance) open.push_back(balanceItem(account, year, subtract(balance, sum.value())));
    return open;
}

} // namespace

std::optional<std::vector<OpeningItem>> itemsToCarry(Db& db, const BooksPlace& books, int year,
                                                     const DetailedCarry& carry,
                                                     const std::vector<CarriedBalance>& balances) {
    std::unordered_map<std::string, std::int64_t> balanceOf;
    for (const CarriedBalance& b : balances)
        balanceOf[b.numcpte] = subtract(b.debit, b.credit);
    std::vector<OpeningItem> out;
    for (const auto& [account, state] : carry) {
        // Accounts starting with 6 or 7 carry no items.
        if (account.starts_with('6') || account.starts_with('7')) continue;
        const auto balance = balanceOf.find(account);
        if (balance == balanceOf.end()) continue; // not a sub-account: carried nowhere
        Carried open;
        switch (state.rule) {
        case CarryRule::Unlettered:
            open = unletteredItems(db, books, year, account, balance->second);
            break;
        case CarryRule::Latest:
            open = latestItems(db, books, year, account, balance->second);
            break;
        case CarryRule::Unmatched:
            open = unmatchedItems(db, books, year, account, balance->second);
            break;
        }
        // A failed read for one account makes the whole carry nullopt.
        if (!open) return std::nullopt;
        // Each account's items are ordered by date, then origin, which undoes the newest-first
        // order of latestItems.
        std::stable_sort(open->begin(), open->end(), earlier);
        for (OpeningItem& item : *open) {
            // The number is not part of an item's content, and a new one is given when the item is
            // inserted.
            item.key = {};
            out.push_back(std::move(item));
        }
    }
    // Kept while the next year is written: without the room the vector grew into.
    out.shrink_to_fit();
    return out;
}

std::optional<std::vector<OpeningItem>> openingItemsOf(Db& db, const TrailPlace& place,
                                                       const std::string& account) {
    const std::uint64_t failures = db.failures();
    std::vector<OpeningItem> items;
    // A missing table gives no items, but a failure while checking for the table gives nullopt.
    if (!hasTable(db, place.conn, place.schema, kOpeningItemsTable)) {
        if (db.failures() != failures) return std::nullopt;
        return items;
    }
    // An empty account reads every item of the year.
    const std::string sql = std::string("select ") + kItemColumns + " from " +
                            place.table(kOpeningItemsTable) + (account.empty() ? "" : " where numcpte=?") +
                            " order by numero";
    if (db.query(place.conn, sql, account.empty() ? Params{} : Params{account}))
        while (db.next(place.conn))
            items.push_back(itemOfRow(db, place.conn));
    release(db, place.conn);
    if (db.failures() != failures) return std::nullopt;
    return items;
}

std::string openingItemItem(const OpeningItem& item) {
    return encodeItem(ItemKind::OpeningItem, itemFields(item, true));
}

std::optional<ItemsChange> replaceOpeningItems(Db& db, const TrailPlace& place,
                                               const std::vector<OpeningItem>& items) {
    if (!db.update(place.conn, openingItemsTableSql(place.schema))) return std::nullopt;
    const auto existing = openingItemsOf(db, place);
    if (!existing) return std::nullopt;
    // Stored items are indexed by content in a multimap, so duplicates pair one for one. Two equal
    // stored items and one equal new item keep one of the stored items and delete the other.
    std::unordered_multimap<std::string, std::size_t> byContent;
    for (std::size_t i = 0; i < existing->size(); ++i)
        byContent.emplace(contentOf((*existing)[i]), i);
    std::vector<bool> kept(existing->size());
    std::vector<const OpeningItem*> fresh;
    // Each new item claims one stored item of the same content and keeps that item's number. New
    // items with no such match are inserted as fresh ones.
    for (const OpeningItem& item : items) {
        const auto it = byContent.find(contentOf(item));
        if (it == byContent.end()) {
            fresh.push_back(&item);
            continue;
        }
        // Erasing the pairing stops a second equal new item from claiming the same stored one.
        kept[it->second] = true;
        byContent.erase(it);
    }
    ItemsChange change;
    change.added.reserve(fresh.size());
    change.after.reserve(fresh.size());
    const std::string table = place.table(kOpeningItemsTable);
    // Deletes come before inserts. The first failed write gives nullopt, after whatever was
    // already deleted or inserted.
    for (std::size_t i = 0; i < existing->size(); ++i) {
        if (kept[i]) continue;
        const OpeningItem& gone = (*existing)[i];
        if (!db.update(place.conn, "delete from " + table + " where numero=?",
                       {std::to_string(gone.key.ligne)}))
            return std::nullopt;
        change.before.push_back(openingItemItem(gone));
        change.gone.push_back(gone.key.ligne);
        change.goneItems.push_back(gone);
    }
    for (const OpeningItem* item : fresh) {
        std::vector<std::string> values = itemFields(*item, false);
        // Drops the empty number field so that the 13 values follow the insert's column list.
        values.erase(values.begin());
        if (!db.update(
                place.conn,
                "insert into " + table +
                    " (numcpte,exerciceorigine,folioorigine,ligneorigine,datefolio,datenum,jl,piece,libop,"
                    "echeance,debit,credit,code) values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                values))
            return std::nullopt;
        OpeningItem added = *item;
        // The new numero comes from last_insert_rowid, read right after the insert on the same
        // connection.
        added.key = {0, db.scalar(place.conn, "select last_insert_rowid()")};
        release(db, place.conn);
        change.after.push_back(openingItemItem(added));
        change.added.push_back(std::move(added));
    }
    return change;
}

std::optional<bool> openingItemsAre(Db& db, const TrailPlace& place, const std::vector<OpeningItem>& items) {
    const auto existing = openingItemsOf(db, place);
    if (!existing) return std::nullopt;
    // Counts are compared first, then both sides' contents, sorted. The same items in any order
    // and with any numbers compare equal.
    if (existing->size() != items.size()) return false;
    std::vector<std::string> a, b;
    for (const OpeningItem& item : *existing)
        a.push_back(contentOf(item));
    for (const OpeningItem& item : items)
        b.push_back(contentOf(item));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

} // namespace store
