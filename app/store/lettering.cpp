/*
 * Reads and writes the lettrage tables of a year (flettrage for matches, fecheance for due dates,
 * fouverture's codes) and table.db's ftiers for third parties, through a `Db` addressed by
 * connection numbers. Most reads snapshot `db.failures()` first and return nullopt when it moved,
 * so a broken read is told apart from an empty one, and `release` ends each read loop. Writes
 * (`writeLettering`, `LetteringBatch`, `carryItemCodes`, `followLetteringOfItems`) run inside the
 * caller's transaction and describe each change as encoded match items for the trail. `nextCodeOf`
 * ranks codes with `codeBefore` and steps them with `nextLetteringCode`, so carried and new codes
 * never collide.
 */
#include "store/lettering.h"

#include "store/amounts.h"
#include "store/dates.h"
#include "store/year_state.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>

namespace store {

namespace {

// Called after every read loop here, whether or not its query ran, so that the connection is left
// on a statement that yields no row; skipped when the connection is not open.
void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// Reads one row in the column order of `kMatchColumns`; any nonzero `partiel` counts as partial.
Match matchOfRow(Db& db, int conn) {
    return {{db.integer(conn, 0), db.integer(conn, 1)},
            db.text(conn, 2),
            db.text(conn, 3),
            db.integer(conn, 4) != 0,
            db.text(conn, 5)};
}

// The order both `matchOfRow` and the inserts below rely on; changing it means changing all of
// them together.
constexpr const char* kMatchColumns = "folio,ligne,numcpte,code,partiel,datelettrage";

std::string todayText() {
    return formatDate(today());
}

} // namespace

// Each statement is "if not exists", so running this on a year that already has the tables changes
// nothing; the first statement that fails stops the rest.
bool ensureLetteringTables(Db& db, const TrailPlace& place) {
    const std::string& s = place.schema;
    for (const std::string& sql :
         {"create table if not exists " + s +
              ".flettrage (folio integer, ligne integer, numcpte text, code text, partiel integer,"
              " datelettrage text, primary key (folio, ligne, numcpte))",
          "create index if not exists " + s + ".flettrage_code on flettrage (numcpte, code)",
          "create table if not exists " + s +
              ".fecheance (folio integer, ligne integer, echeance text, primary key (folio, ligne))",
          openingItemsTableSql(s),
          "create index if not exists " + s + ".fouverture_compte on fouverture (numcpte)"})
        if (!db.update(place.conn, sql)) return false;
    return true;
}

bool ensureThirdPartyTable(Db& db, int conn, const std::string& schema) {
    return db.update(conn, "create table if not exists " + schema +
                               ".ftiers (numcpte text primary key, lettrable integer, raisonsociale text,"
                               " adresse text, nif text, nis text, rc text, article text, telephone text,"
                               " email text, delai integer)");
}

// The third-party table goes in main of the tables connection, the lettrage tables at the default
// place.
bool ensureLetteringTables(Db& db) {
    return ensureThirdPartyTable(db, kTables, "main") && ensureLetteringTables(db, TrailPlace{});
}

// Only the first two characters are looked at: "401000" and "411" pass, "4" and "420000" do not.
bool isThirdPartyAccount(std::string_view number) {
    return number.starts_with("40") || number.starts_with("41");
}

std::optional<std::vector<std::string>> lettrableAccounts(Db& db, int conn, const std::string& schema) {
    const std::uint64_t failures = db.failures();
    // Checked first so that a year without ftiers still lists its 40x and 41x accounts instead of
    // failing on the subquery.
    const bool flags = hasTable(db, conn, schema, kThirdPartyTable);
    std::vector<std::string> accounts;
    if (db.query(conn,
                 "select numcpte from " + schema + ".fpcd where numcpte like '40%' or numcpte like '41%'" +
                     (flags ? " or numcpte in (select numcpte from " + schema + ".ftiers where lettrable=1)"
                            : std::string()) +
                     " order by numcpte"))
        while (db.next(conn))
            accounts.push_back(db.text(conn, 0));
    release(db, conn);
    // A broken read of any statement above, the table check included, moves the counter and yields
    // nullopt rather than a partial list.
    if (db.failures() != failures) return std::nullopt;
    // The query orders by number, so equal numbers are adjacent and std::unique keeps each once.
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    return accounts;
}

// 40x and 41x answer without any read; for others a missing ftiers record gives the default false,
// and only a broken read gives nullopt.
std::optional<bool> isLettrable(Db& db, const std::string& account) {
    if (isThirdPartyAccount(account)) return true;
    const auto party = thirdPartyOf(db, account);
    if (!party) return std::nullopt;
    return party->lettrable;
}

// Codes shorter than two letters, the empty one included, start over at AA.
std::string nextLetteringCode(std::string_view code) {
    if (code.size() < 2) return "AA";
    std::string next(code);
    // Counts like an odometer from the last letter: "AZ" turns its Z to A, then raises A to B,
    // giving "BA".
    for (std::size_t i = next.size(); i-- > 0;) {
        if (next[i] < 'Z') {
            ++next[i];
            return next;
        }
        next[i] = 'A';
    }
    // Reached only when every letter was Z and has become A: "ZZ" gives "AAA".
    return std::string(next.size() + 1, 'A');
}

// Length first, then letters, so "ZZ" ranks before "AAA" and the empty string ranks before every
// code.
bool codeBefore(std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string shownCode(const std::string& code, bool partial) {
    std::string shown = code;
    if (partial)
        for (char& c : shown)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    return shown;
}

// The fields follow the flettrage columns; partial is written as "1" or "0" as in the table.
std::string matchItem(const Match& m) {
    return encodeItem(ItemKind::Match, {std::to_string(m.line.folio), std::to_string(m.line.ligne), m.account,
                                        m.code, m.partial ? "1" : "0", m.date});
}

// A year without flettrage gives an empty list, not nullopt: hasTable returning false is no
// failure.
std::optional<std::vector<Match>> matchesOf(Db& db, const std::string& account, const TrailPlace& place) {
    const std::uint64_t failures = db.failures();
    std::vector<Match> matches;
    // The order by length then code matches `codeBefore`, so callers see codes in the order they
    // were given.
    if (hasTable(db, place.conn, place.schema, kLetteringTable) &&
        db.query(place.conn,
                 std::string("select ") + kMatchColumns + " from " + place.table(kLetteringTable) +
                     " where numcpte=? order by length(code),code,folio,ligne",
                 {account}))
        while (db.next(place.conn))
            matches.push_back(matchOfRow(db, place.conn));
    release(db, place.conn);
    if (db.failures() != failures) return std::nullopt;
    return matches;
}

// Example: matches AB and AZ and an opening item kept with BC give highest BC, hence BD; an
// account with no code gives "" and so AA.
std::optional<std::string> nextCodeOf(Db& db, const std::string& account, const TrailPlace& place) {
    const std::uint64_t failures = db.failures();
    const auto matches = matchesOf(db, account, place);
    if (!matches) return std::nullopt;
    std::string highest;
    for (const Match& m : *matches)
        if (codeBefore(highest, m.code)) highest = m.code;
    // Opening items count too, so a code carried from the year before is never handed to a new
    // lettrage.
    if (hasTable(db, place.conn, place.schema, kOpeningItemsTable) &&
        db.query(place.conn,
                 "select code from " + place.table(kOpeningItemsTable) + " where numcpte=? and code<>''",
                 {account}))
        while (db.next(place.conn))
            if (codeBefore(highest, db.text(place.conn, 0))) highest = db.text(place.conn, 0);
    release(db, place.conn);
    // Covers the opening items read; `matchesOf` already checked its own.
    if (db.failures() != failures) return std::nullopt;
    return nextLetteringCode(highest);
}

// On a failed statement it returns at once; undoing the earlier ones is left to the caller's
// transaction.
bool writeLettering(Db& db, TrailWriter& writer, const TrailPlace& place, const std::vector<Match>& removed,
                    const std::vector<Match>& added) {
    const std::string table = place.table(kLetteringTable);
    std::vector<std::string> before, after;
    // Deletions come before insertions so a line whose match is replaced under the same (folio,
    // ligne, account) key does not collide with its old row on insert.
    for (const Match& m : removed) {
        if (!db.update(place.conn, "delete from " + table + " where folio=? and ligne=? and numcpte=?",
                       {std::to_string(m.line.folio), std::to_string(m.line.ligne), m.account}))
            return false;
        before.push_back(matchItem(m));
    }
    for (const Match& m : added) {
        if (!db.update(place.conn,
                       "insert into " + table +
                           " (folio,ligne,numcpte,code,partiel,datelettrage) values (?,?,?,?,?,?)",
                       {std::to_string(m.line.folio), std::to_string(m.line.ligne), m.account, m.code,
                        m.partial ? "1" : "0", m.date}))
            return false;
        after.push_back(matchItem(m));
    }
    // An empty `added` records an unlettering, even when `removed` is empty too.
    return writer.append(added.empty() ? trail_op::kUnlettering : trail_op::kLettering, joinItems(before),
                         joinItems(after));
}

LetteringBatch::LetteringBatch(Db& db, TrailWriter& writer, const TrailPlace& place)
    : db_(db), writer_(writer), place_(place) {
    // The temp table is emptied as well as created, so rows left there by an earlier batch that
    // never finished do not join this one.
    ok_ =
        db.update(place.conn, "create temp table if not exists lettering_work (folio integer, ligne integer,"
                              " numcpte text, code text, partiel integer, datelettrage text)") &&
        db.update(place.conn, "delete from temp.lettering_work");
}

bool LetteringBatch::add(const std::vector<Match>& added) {
    std::vector<std::string> after;
    for (const Match& m : added) {
        // Once `ok_` is false the && stops every later statement, in this call and in `finish`.
        ok_ = ok_ &&
              db_.update(place_.conn,
                         "insert into temp.lettering_work (folio,ligne,numcpte,code,partiel,datelettrage)"
                         " values (?,?,?,?,?,?)",
                         {std::to_string(m.line.folio), std::to_string(m.line.ligne), m.account, m.code,
                          m.partial ? "1" : "0", m.date});
        // Items are built even after a failure, but then never appended, since `ok_` is checked
        // first below.
        after.push_back(matchItem(m));
    }
    // The record has an empty before side: a batch only adds matches. No record is written for an
    // empty list.
    ok_ = ok_ && (added.empty() || writer_.append(trail_op::kLettering, "", joinItems(after)));
    return ok_;
}

bool LetteringBatch::finish() {
    // Sorted by the flettrage key as it goes in, so the rows land in key order instead of at
    // scattered pages.
    ok_ = ok_ &&
          db_.update(place_.conn, "insert into " + place_.table(kLetteringTable) +
                                      " (folio,ligne,numcpte,code,partiel,datelettrage) select folio,ligne,"
                                      "numcpte,code,partiel,datelettrage from temp.lettering_work"
                                      " order by folio,ligne,numcpte") &&
          db_.update(place_.conn, "delete from temp.lettering_work");
    return ok_;
}

std::optional<std::vector<BookLine>> letteredLinesOf(Db& db, const std::string& account,
                                                     std::optional<std::int64_t> upTo, bool dueDates) {
    // The lines come from the default books place for the open exercise's year; matches come from
    // the default trail place.
    auto lines = bookLinesOf(db, BooksPlace{}, exerciseYearOf(db), account, upTo, dueDates);
    if (!lines) return std::nullopt;
    const auto matches = matchesOf(db, account);
    if (!matches) return std::nullopt;
    // The query fixes the account and flettrage's key includes it, so each line key has at most
    // one match; the pointers stay valid while `matches` lives, to the end of this function.
    std::unordered_map<LineKey, const Match*, LineKeyHash> byLine;
    byLine.reserve(matches->size());
    for (const Match& m : *matches)
        byLine[m.line] = &m;
    for (BookLine& line : *lines) {
        // Cleared first so that a line with no match shows no code, whatever `bookLinesOf` filled
        // in.
        line.code.clear();
        line.partial = false;
        if (const auto it = byLine.find(line.key); it != byLine.end()) {
            line.code = it->second->code;
            line.partial = it->second->partial;
        }
    }
    return lines;
}

bool isValidDueDate(std::string_view text) {
    const std::string t = trim(text);
    // The year is read from position 6 of the dd/mm/yyyy text: "15/03/2031" exists and 2031 ≥
    // 2000, so it is accepted.
    return dateToDatenum(t) >= 0 && leadingInteger(std::string_view(t).substr(6)) >= 2000;
}

std::string dueDateItem(const LineKey& line, const std::string& date) {
    return encodeItem(ItemKind::DueDate, {std::to_string(line.folio), std::to_string(line.ligne), date});
}

// `where` is pasted right after the table name, so it must start with a space, as in " where
// folio=?"; a year without fecheance gives no items.
std::vector<std::string> dueDateItems(Db& db, const std::string& where, const Params& params,
                                      const TrailPlace& place) {
    std::vector<std::string> items;
    const int c = place.conn;
    if (hasTable(db, c, place.schema, kDueDateTable) &&
        db.query(c, "select folio,ligne,echeance from " + place.table(kDueDateTable) + where, params))
        while (db.next(c))
            items.push_back(dueDateItem({db.integer(c, 0), db.integer(c, 1)}, db.text(c, 2)));
    release(db, c);
    return items;
}

// Same contract for `where` as above; rows go through `matchOfRow`, so items read here and items
// written elsewhere encode alike.
std::vector<std::string> matchItems(Db& db, const std::string& where, const Params& params,
                                    const TrailPlace& place) {
    std::vector<std::string> items;
    if (hasTable(db, place.conn, place.schema, kLetteringTable) &&
        db.query(place.conn,
                 std::string("select ") + kMatchColumns + " from " + place.table(kLetteringTable) + where,
                 params))
        while (db.next(place.conn))
            items.push_back(matchItem(matchOfRow(db, place.conn)));
    release(db, place.conn);
    return items;
}

// With no record, or no ftiers table, the result holds only the account with every other field at
// its default.
std::optional<ThirdParty> thirdPartyOf(Db& db, const std::string& account) {
    const std::uint64_t failures = db.failures();
    ThirdParty party;
    party.account = account;
    if (hasTable(db, kTables, "main", kThirdPartyTable) &&
        db.query(
            kTables,
            "select lettrable,raisonsociale,adresse,nif,nis,rc,article,telephone,email,delai from ftiers "
            "where numcpte=?",
            {account}) &&
        db.next(kTables)) {
        party.lettrable = db.integer(kTables, 0) != 0;
        // The nine fields follow the select's columns from the second one on, hence `c + 1`; the
        // delay column is read as text.
        std::string* fields[] = {&party.name,    &party.address, &party.nif,   &party.nis,  &party.rc,
                                 &party.article, &party.phone,   &party.email, &party.delay};
        for (int c = 0; c < 9; ++c)
            *fields[c] = db.text(kTables, c + 1);
    }
    release(db, kTables);
    if (db.failures() != failures) return std::nullopt;
    return party;
}

// `insert or replace` keys on numcpte, so saving an existing account overwrites its whole record;
// nullif stores an empty delay as null rather than as an empty text.
bool saveThirdParty(Db& db, const ThirdParty& p) {
    return ensureThirdPartyTable(db, kTables, "main") &&
           db.update(
               kTables,
               "insert or replace into ftiers (numcpte,lettrable,raisonsociale,adresse,nif,nis,rc,article,"
               "telephone,email,delai) values (?,?,?,?,?,?,?,?,?,?,nullif(?,''))",
               {p.account, p.lettrable ? "1" : "0", p.name, p.address, p.nif, p.nis, p.rc, p.article, p.phone,
                p.email, p.delay});
}

// Dates are counted in seconds here, one day being 86400: a delay of "30" on 01/03/2025 gives
// 31/03/2025.
std::string defaultDueDate(Db& db, const std::string& account, const std::string& date) {
    const std::int64_t day = dateToDatenum(trim(date));
    // An unreadable date, a broken read of the party or an empty delay all give the empty string.
    if (day < 0) return {};
    const auto party = thirdPartyOf(db, account);
    if (!party || trim(party->delay).empty()) return {};
    const long long delay = leadingInteger(trim(party->delay));
    return formatDate(dateOfDatenum(day + delay * 86400));
}

// Each lettrable account gets a carry rule: Unlettered when the year has any match of it, else
// Latest.
std::optional<DetailedCarry> letteringCarry(Db& db, const BooksPlace& books) {
    const std::uint64_t failures = db.failures();
    const auto accounts = lettrableAccounts(db, books.tablesConn, books.tables);
    if (!accounts) return std::nullopt;
    DetailedCarry carry;
    const TrailPlace& e = books.entries;
    const bool matches = hasTable(db, e.conn, e.schema, kLetteringTable);
    // Through the index by account: the matches themselves are not read here.
    const std::string lettered =
        "select exists (select 1 from " + e.table(kLetteringTable) + " where numcpte=?)";
    for (const std::string& a : *accounts) {
        // Without flettrage at all, every account falls to Latest without a query.
        const bool used = matches && db.scalar(e.conn, lettered, {a}) != 0;
        carry[a].rule = used ? CarryRule::Unlettered : CarryRule::Latest;
    }
    release(db, e.conn);
    if (db.failures() != failures) return std::nullopt;
    return carry;
}

// Items without a code are skipped; the others are grouped by (account, code) so that a code is
// checked and renamed once per group.
bool carryItemCodes(Db& db, const TrailPlace& place, const std::vector<OpeningItem>& added,
                    std::vector<std::string>& after) {
    // The items of one partial code of the year before, by account and code.
    std::map<std::pair<std::string, std::string>, std::vector<const OpeningItem*>> groups;
    for (const OpeningItem& item : added)
        if (!item.code.empty()) groups[{item.account, item.code}].push_back(&item);
    const std::string table = place.table(kLetteringTable);
    for (const auto& [key, items] : groups) {
        const auto& [account, carried] = key;
        const auto matches = matchesOf(db, account, place);
        if (!matches) return false;
        // The carried code is kept unless a match of the account already uses it; then the whole
        // group moves to the account's next code, e.g. AC already used with AD as highest gives
        // AE.
        std::string code = carried;
        if (std::any_of(matches->begin(), matches->end(),
                        [&](const Match& m) { return m.code == carried; })) {
            const auto next = nextCodeOf(db, account, place);
            if (!next) return false;
            code = *next;
        }
        for (const OpeningItem* item : items) {
            // Written as partial, under folio 0, the place of opening items, and dated the day of
            // the carry.
            const Match m{item->key, account, code, true, todayText()};
            // Each insert goes into flettrage at once, so a later group of the same account sees
            // it in `matchesOf` and `nextCodeOf`.
            if (!db.update(place.conn,
                           "insert into " + table +
                               " (folio,ligne,numcpte,code,partiel,datelettrage) values (?,?,?,?,?,?)",
                           {"0", std::to_string(m.line.ligne), account, code, "1", m.date}))
                return false;
            after.push_back(matchItem(m));
        }
    }
    return true;
}

namespace {

// Debit minus credit of a line of `account` in the year at `place`: an entry line, or an opening item
// (folio 0); nullopt when it is not there.
std::optional<std::int64_t> netOf(Db& db, const TrailPlace& place, const std::string& account,
                                  const LineKey& key) {
    // Folio 0 marks an opening item, looked up by its number, which the key keeps in `ligne`.
    const bool item = key.folio == 0;
    const std::string sql =
        item ? "select debit-credit from " + place.table(kOpeningItemsTable) + " where numero=? and numcpte=?"
             : "select debit-credit from " + place.table("fimp") + " where folio=? and ligne=? and numcpte=?";
    const Params params = item ? Params{std::to_string(key.ligne), account}
                               : Params{std::to_string(key.folio), std::to_string(key.ligne), account};
    std::optional<std::int64_t> net;
    // No row, as for a line since deleted, leaves nullopt.
    if (db.query(place.conn, sql, params) && db.next(place.conn)) net = db.integer(place.conn, 0);
    release(db, place.conn);
    return net;
}

// « F12 du 03/12/2025 », or « du 01/01/2025 » when the item has no piece.
std::string itemName(const OpeningItem& item) {
    return (item.piece.empty() ? "" : item.piece + " ") + "du " + item.date;
}

} // namespace

bool followLetteringOfItems(Db& db, const TrailPlace& place, const ItemsChange& change,
                            std::vector<std::string>& before, std::vector<std::string>& after,
                            std::set<std::int64_t>& joined, std::vector<LetteringChange>& changes) {
    // Nothing gone or no flettrage means no lettrage can have lost a line.
    if (change.gone.empty() || !hasTable(db, place.conn, place.schema, kLetteringTable)) return true;
    const std::uint64_t failures = db.failures();
    const std::string table = place.table(kLetteringTable);
    // Old items by their number, which is what a match of folio 0 stores in `ligne`.
    std::map<std::int64_t, const OpeningItem*> gone;
    for (const OpeningItem& item : change.goneItems)
        gone[item.key.ligne] = &item;
    // A set, so a lettrage holding several gone items is worked once.
    std::set<std::pair<std::string, std::string>> codes; // the lettrages that held a gone item
    for (std::int64_t number : change.gone) {
        if (db.query(place.conn, "select numcpte,code from " + table + " where folio=0 and ligne=?",
                     {std::to_string(number)}))
            while (db.next(place.conn))
                codes.insert({db.text(place.conn, 0), db.text(place.conn, 1)});
        release(db, place.conn);
    }
    if (db.failures() != failures) return false;
    for (const auto& [account, code] : codes) {
        std::vector<Match> held;
        if (db.query(place.conn,
                     std::string("select ") + kMatchColumns + " from " + table +
                         " where numcpte=? and code=? order by folio,ligne",
                     {account, code}))
            while (db.next(place.conn))
                held.push_back(matchOfRow(db, place.conn));
        release(db, place.conn);
        if (db.failures() != failures) return false;
        LetteringChange told{account, code, {}, 0, false};
        std::vector<Match> kept;
        std::int64_t net = 0;
        bool beyond = false; // a sum past 64 bits balances nothing
        // `__builtin_add_overflow` is a GCC and Clang builtin; once it overflows, `beyond` stays
        // true for the rest of the lettrage.
        auto count = [&](std::int64_t amount) {
            beyond = __builtin_add_overflow(net, amount, &net) || beyond;
        };
        for (const Match& m : held) {
            // Only opening items (folio 0) can be gone; entry lines are always kept.
            const auto it = m.line.folio == 0 ? gone.find(m.line.ligne) : gone.end();
            if (it == gone.end()) {
                const std::optional<std::int64_t> amount = netOf(db, place, account, m.line);
                if (db.failures() != failures) return false;
                kept.push_back(m);
                // A kept line that can no longer be read counts as zero in the balance.
                count(amount.value_or(0));
                continue;
            }
            // The same line carried again with the same amounts and partial code stands for it, under its
            // new number; a code lettered or unlettered there is a change of the line's place in it.
            const OpeningItem& was = *it->second;
            const OpeningItem* same = nullptr;
            bool stillCarried = false;
            for (const OpeningItem& item : change.added) {
                // A new item with the same account and origin, even with other amounts, marks the
                // line as still carried, which decides the wording of the loss.
                if (item.account != account || item.origin != was.origin) continue;
                stillCarried = true;
                // `joined` is shared across lettrages and calls, so one new item stands for at
                // most one gone item.
                if (item.datenum == was.datenum && item.debit == was.debit && item.credit == was.credit &&
                    item.code == was.code && !joined.count(item.key.ligne)) {
                    same = &item;
                    break;
                }
            }
            if (!same) {
                told.lost.push_back({itemName(was), stillCarried});
                continue;
            }
            joined.insert(same->key.ligne);
            kept.push_back({same->key, account, code, m.partial, m.date});
            count(same->net());
        }
        // Example: kept lines of +100 and −100 sum to 0 and become whole; +100 and −60 leave 40
        // and become partial.
        const bool balanced = net == 0 && !beyond;
        std::vector<Match> now;
        // With fewer than two lines kept, `now` stays empty and every held row is deleted: the
        // lettrage goes.
        if (kept.size() >= 2)
            for (Match m : kept) {
                m.partial = !balanced;
                now.push_back(std::move(m));
            }
        // Only the rows that differ go and come back: the record names them on both sides.
        for (const Match& m : held) {
            // Rows are compared on every field, so a row whose partial flag flips is deleted here
            // and inserted again below.
            if (std::find(now.begin(), now.end(), m) != now.end()) continue;
            if (!db.update(place.conn, "delete from " + table + " where folio=? and ligne=? and numcpte=?",
                           {std::to_string(m.line.folio), std::to_string(m.line.ligne), account}))
                return false;
            before.push_back(matchItem(m));
        }
        for (const Match& m : now) {
            // Inserted only after all deletions, so a row that keeps its key with a new flag does
            // not collide with its old one.
            if (std::find(held.begin(), held.end(), m) != held.end()) continue;
            if (!db.update(place.conn,
                           "insert into " + table +
                               " (folio,ligne,numcpte,code,partiel,datelettrage) values (?,?,?,?,?,?)",
                           {std::to_string(m.line.folio), std::to_string(m.line.ligne), account, code,
                            m.partial ? "1" : "0", m.date}))
                return false;
            after.push_back(matchItem(m));
        }
        if (told.lost.empty()) continue;
        told.left = now.size();
        // Partial is reported only when something remains; a removed lettrage is never called
        // partial.
        told.partial = !now.empty() && !balanced;
        changes.push_back(std::move(told));
    }
    return true;
}

std::string letteringChangesText(const std::vector<LetteringChange>& changes, int previousYear) {
    const std::string year = std::to_string(previousYear);
    std::string text;
    for (const LetteringChange& c : changes) {
        std::string why;
        // A lettrage's reasons are joined with " ; " and each ends with the year the lines came
        // from.
        for (const LetteringChange::Lost& lost : c.lost)
            why += (why.empty() ? "" : " ; ") + ("l'à-nouveau " + lost.item) +
                   (lost.changed ? " a changé dans l'exercice " : " n'est plus reporté de l'exercice ") +
                   year;
        // The code appears in capitals after « le lettrage » and, for a partial one, again in
        // small letters through `shownCode`: AC gives « partiel (ac) ».
        const std::string what = c.left == 0
                                     ? "est retiré"
                                     : "reste sur " + std::to_string(c.left) + " lignes" +
                                           (c.partial ? ", partiel (" + shownCode(c.code, true) + ")" : "");
        // One sentence per lettrage, separated by newlines; no changes give the empty string.
        text += (text.empty() ? "" : "\n") +
                ("Compte " + c.account + " : le lettrage " + c.code + " " + what + " : " + why + ".");
    }
    return text;
}

} // namespace store
