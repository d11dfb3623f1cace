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

constexpr const char* kItemColumns = "numero,numcpte,exerciceorigine,folioorigine,ligneorigine,datefolio,"
                                     "datenum,jl,piece,libop,echeance,debit,credit,code";

OpeningItem itemOfRow(Db& db, int conn) {
    OpeningItem item;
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

bool earlier(const BookLine& a, const BookLine& b) {
    return a.datenum != b.datenum ? a.datenum < b.datenum : a.origin < b.origin;
}

} // namespace

std::string openingItemsTableSql(const std::string& schema) {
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
                                                 const std::string& account,
                                                 std::optional<std::int64_t> upTo) {
    const std::uint64_t failures = db.failures();
    const TrailPlace& e = books.entries;
    std::vector<BookLine> out;
    const auto items = openingItemsOf(db, e, account);
    if (!items) return std::nullopt;
    if (!items->empty()) {
        out = *items;
        std::stable_sort(out.begin(), out.end(), earlier);
    } else {
        // Without items the opening came as one amount (a first year, a reprise, a typed opening, an
        // account not carried in detail): it is one line, dated on the year's first day.
        const int t = books.tablesConn;
        std::int64_t net = 0;
        if (db.query(t, "select SoldeouvD,SoldeOuvC from " + books.tables + ".fpcd where numcpte=?",
                     {account}) &&
            db.next(t))
            net = subtract(parseCentimes(db.text(t, 0)), parseCentimes(db.text(t, 1)));
        release(db, t);
        if (net != 0) {
            BookLine opening;
            opening.key = {0, 0};
            opening.account = account;
            opening.origin = {year, 0, 0};
            opening.date = formatDate({year, 1, 1});
            opening.datenum = datenum({year, 1, 1});
            opening.label = openingBalanceLabel(year);
            opening.debit = net > 0 ? net : 0;
            opening.credit = net < 0 ? negate(net) : 0;
            out.push_back(std::move(opening));
        }
    }
    const bool dueDates = hasTable(db, e.conn, e.schema, kDueDateTable);
    std::string sql =
        std::string("select f.folio,f.ligne,f.datefolio,f.datenum,f.jl,f.piece,f.libop,f.debit,f.credit,") +
        (dueDates ? "e.echeance from " + e.table("fimp") + " f left join " + e.table(kDueDateTable) +
                        " e on e.folio=f.folio and e.ligne=f.ligne"
                  : "'' from " + e.table("fimp") + " f") +
        " where f.numcpte=?" + (upTo ? " and f.datenum<=?" : "") + " order by f.datenum,f.folio,f.ligne";
    Params params{account};
    if (upTo) params.push_back(std::to_string(*upTo));
    if (db.query(e.conn, sql, params))
        while (db.next(e.conn)) {
            BookLine line;
            line.key = {db.integer(e.conn, 0), db.integer(e.conn, 1)};
            line.account = account;
            line.origin = {year, line.key.folio, line.key.ligne};
            line.date = db.text(e.conn, 2);
            line.datenum = db.integer(e.conn, 3);
            line.journal = db.text(e.conn, 4);
            line.piece = db.text(e.conn, 5);
            line.label = db.text(e.conn, 6);
            line.debit = db.integer(e.conn, 7);
            line.credit = db.integer(e.conn, 8);
            line.dueDate = db.text(e.conn, 9);
            out.push_back(std::move(line));
        }
    release(db, e.conn);
    if (db.failures() != failures) return std::nullopt;
    return out;
}

std::optional<DetailedCarry> detailedCarry(Db& db, const BooksPlace& books) {
    auto carry = letteringCarry(db, books);
    if (!carry) return std::nullopt;
    // The bank accounts that have statements: their lines not matched, after the lettrage's.
    const auto matched = matchedBookLines(db, books.entries);
    if (!matched) return std::nullopt;
    for (const auto& [account, settled] : *matched)
        if (!carry->count(account)) {
            CarriedAccount& bank = (*carry)[account];
            bank.settled = settled;
            bank.reconciled = true;
        }
    return carry;
}

std::optional<std::vector<OpeningItem>> itemsToCarry(Db& db, const BooksPlace& books, int year,
                                                     const DetailedCarry& carry,
                                                     const std::vector<CarriedBalance>& balances) {
    std::unordered_map<std::string, std::int64_t> balanceOf;
    for (const CarriedBalance& b : balances)
        balanceOf[b.numcpte] = subtract(b.debit, b.credit);
    std::vector<OpeningItem> out;
    for (const auto& [account, state] : carry) {
        if (account.starts_with('6') || account.starts_with('7')) continue;
        const auto balance = balanceOf.find(account);
        if (balance == balanceOf.end()) continue; // not a sub-account: carried nowhere
        const auto lines = bookLinesOf(db, books, year, account);
        if (!lines) return std::nullopt;
        std::vector<OpeningItem> open;
        Sum sum;
        for (const BookLine& line : *lines) {
            if (state.settled.count(line.key)) continue;
            if (state.reconciled && line.opening() && line.origin.folio == 0) continue;
            OpeningItem item = line;
            const auto code = state.codes.find(line.key);
            item.code = code == state.codes.end() ? std::string() : code->second;
            item.partial = false;
            sum += item.net();
            open.push_back(std::move(item));
        }
        // One item of `amount` on the first day of the next year, « solde d'ouverture ».
        const auto balanceItem = [&](std::int64_t amount) {
            OpeningItem item;
            item.account = account;
            item.origin = {year + 1, 0, 0};
            item.date = formatDate({year + 1, 1, 1});
            item.datenum = datenum({year + 1, 1, 1});
            item.label = openingBalanceLabel(year + 1);
            item.debit = amount > 0 ? amount : 0;
            item.credit = amount < 0 ? negate(amount) : 0;
            return item;
        };
        if (state.reconciled && sum.value() != balance->second) {
            open.push_back(balanceItem(subtract(balance->second, sum.value())));
        } else if (sum.value() != balance->second) {
            // The lines do not make the balance the account carries (its result added): one amount.
            open.clear();
            if (balance->second != 0) open.push_back(balanceItem(balance->second));
        }
        std::stable_sort(open.begin(), open.end(), earlier);
        for (OpeningItem& item : open) {
            item.key = {};
            out.push_back(std::move(item));
        }
    }
    return out;
}

std::optional<std::vector<OpeningItem>> openingItemsOf(Db& db, const TrailPlace& place,
                                                       const std::string& account) {
    const std::uint64_t failures = db.failures();
    std::vector<OpeningItem> items;
    if (!hasTable(db, place.conn, place.schema, kOpeningItemsTable)) {
        if (db.failures() != failures) return std::nullopt;
        return items;
    }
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
    std::unordered_multimap<std::string, std::size_t> byContent;
    for (std::size_t i = 0; i < existing->size(); ++i)
        byContent.emplace(contentOf((*existing)[i]), i);
    std::vector<bool> kept(existing->size());
    std::vector<const OpeningItem*> fresh;
    for (const OpeningItem& item : items) {
        const auto it = byContent.find(contentOf(item));
        if (it == byContent.end()) {
            fresh.push_back(&item);
            continue;
        }
        kept[it->second] = true;
        byContent.erase(it);
    }
    ItemsChange change;
    const std::string table = place.table(kOpeningItemsTable);
    for (std::size_t i = 0; i < existing->size(); ++i) {
        if (kept[i]) continue;
        const OpeningItem& gone = (*existing)[i];
        if (!db.update(place.conn, "delete from " + table + " where numero=?",
                       {std::to_string(gone.key.ligne)}))
            return std::nullopt;
        change.before.push_back(openingItemItem(gone));
        change.gone.push_back(gone.key.ligne);
    }
    for (const OpeningItem* item : fresh) {
        std::vector<std::string> values = itemFields(*item, false);
        values.erase(values.begin());
        if (!db.update(
                place.conn,
                "insert into " + table +
                    " (numcpte,exerciceorigine,folioorigine,ligneorigine,datefolio,datenum,jl,piece,libop,"
                    "echeance,debit,credit,code) values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                values))
            return std::nullopt;
        OpeningItem added = *item;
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
