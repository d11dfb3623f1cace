#include "store/trail.h"

#include "store/annexes.h"
#include "store/bank_books.h"
#include "store/dates.h"
#include "store/lettering.h"
#include "store/opening_items.h"

#include "files/system.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>

namespace store {

namespace {

// Incremental SHA-256 through libcrypto's digest interface.
class Sha256 {
  public:
    Sha256() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr);
    }
    void add(std::string_view data) { EVP_DigestUpdate(ctx_.get(), data.data(), data.size()); }
    std::string hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(ctx_.get(), digest, &size);
        static constexpr char digits[] = "0123456789abcdef";
        std::string out;
        out.reserve(size * 2);
        for (unsigned int i = 0; i < size; ++i) {
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 15];
        }
        return out;
    }

  private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
};

void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

bool needsEscape(char ch) {
    return ch == '\\' || ch == '|' || ch == '\n' || ch == '\r';
}

void appendEscaped(std::string& out, std::string_view value) {
    if (std::none_of(value.begin(), value.end(), needsEscape)) {
        out += value; // the usual case, at once
        return;
    }
    for (char ch : value) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '|':
            out += "\\|";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
        }
    }
}

// The tables of imp.db that keep the books' state and history; "$" is the schema.
constexpr const char* kTrailSchema[] = {
    // seq is the rowid: records are found by their number, and a removed one leaves a gap.
    "create table if not exists $.fpiste (seq integer primary key, horodatage text, operation text,"
    " avant text, apres text, empreinte text)",
    "create trigger if not exists $.fpiste_sans_modification before update on fpiste"
    " begin select raise(abort, 'piste d''audit : modification interdite'); end",
    "create trigger if not exists $.fpiste_sans_suppression before delete on fpiste"
    " begin select raise(abort, 'piste d''audit : suppression interdite'); end",
    "create table if not exists $.fvalidation (folio integer primary key, numero integer unique,"
    " datevalid text)",
    "create table if not exists $.fverrou (datecloture text, datenum integer)",
};

bool hasRegister(Db& db, int conn) {
    const bool found =
        db.scalar(conn, "select count(*) from pragma_database_list where name=?", {kRegisterSchema});
    release(db, conn);
    return found;
}

bool writeRegister(Db& db, int conn, std::int64_t seq, const std::string& hash) {
    return db.update(conn,
                     std::string("insert or replace into ") + kRegisterSchema + "." + kRegisterTable +
                         " (dossier,exercice,seq,empreinte) select dossier,exercice,?,? from temp.vx_annee",
                     {std::to_string(seq), hash});
}

// `registered`: the register is attached to the place's connection (hasRegister, asked before: a read
// here would end the caller's current result set).
bool appendRecord(Db& db, const TrailPlace& place, std::string_view previousHash, TrailRecord& record,
                  bool registered) {
    record.when = timestampNow();
    record.hash = recordHash(previousHash, record);
    return db.update(place.conn,
                     "insert into " + place.table(kTrailTable) +
                         " (seq,horodatage,operation,avant,apres,empreinte) values (?,?,?,?,?,?)",
                     {std::to_string(record.seq), record.when, record.operation, record.before, record.after,
                      record.hash}) &&
           (!registered || writeRegister(db, place.conn, record.seq, record.hash));
}

} // namespace

std::string encodeItem(ItemKind kind, const std::vector<std::string>& fields) {
    std::string out(1, char(kind));
    for (const std::string& f : fields) {
        out += '|';
        appendEscaped(out, f);
    }
    return out;
}

std::optional<Item> decodeItem(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Item item{ItemKind(text[0]), {}};
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '|') {
            item.fields.emplace_back();
        } else if (item.fields.empty()) {
            return std::nullopt; // the kind is one letter, then fields
        } else if (ch == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            item.fields.back() += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            item.fields.back() += ch;
        }
    }
    return item;
}

std::string joinItems(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += '\n';
        out += item;
    }
    return out;
}

std::vector<std::string> splitItems(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) items.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::vector<std::string> queryLineItems(Db& db, int conn, std::string_view sql, const Params& params) {
    std::vector<std::string> items;
    if (db.query(conn, sql, params))
        while (db.next(conn)) {
            std::vector<std::string> fields;
            fields.reserve(10);
            for (int c = 0; c < 10; ++c)
                fields.push_back(db.text(conn, c));
            items.push_back(encodeItem(ItemKind::Line, fields));
        }
    release(db, conn);
    return items;
}

std::string openingItem(const std::string& account, const std::string& debit, const std::string& credit) {
    return encodeItem(ItemKind::Opening, {account, debit, credit});
}

bool hasOpening(const std::string& debit, const std::string& credit) {
    auto zero = [](const std::string& t) { return t.empty() || t == "0"; };
    return !zero(debit) || !zero(credit);
}

std::string journalItem(const std::string& code, const std::string& title) {
    return encodeItem(ItemKind::Journal, {code, title});
}

std::string validationItem(const std::string& folio, const std::string& number, const std::string& date) {
    return encodeItem(ItemKind::Validation, {folio, number, date});
}

std::string lockItem(const std::string& date, const std::string& datenum) {
    return encodeItem(ItemKind::Lock, {date, datenum});
}

std::string accountItem(const std::string& account, const std::string& title) {
    return encodeItem(ItemKind::Account, {account, title});
}

namespace {

// The line item of the current row, columns `first` to `first` + 9, appended to `out` as encodeItem
// writes it; integers are written from their stored value, sparing SQLite's conversion to text.
void appendLineItem(std::string& out, Db& db, int conn, int first) {
    out += char(ItemKind::Line);
    for (int c = first; c < first + 10; ++c) {
        out += '|';
        if (const auto number = db.storedInteger(conn, c)) {
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, *number).ptr);
        } else {
            appendEscaped(out, db.textView(conn, c));
        }
    }
}

std::string digestOfSorted(std::vector<std::string_view> items) {
    std::sort(items.begin(), items.end());
    Sha256 sha;
    for (std::string_view item : items) {
        sha.add(item);
        sha.add("\n");
    }
    return encodeItem(ItemKind::Lines, {std::to_string(items.size()), sha.hex()});
}

} // namespace

std::string linesDigest(std::vector<std::string> lineItems) {
    return digestOfSorted(std::vector<std::string_view>(lineItems.begin(), lineItems.end()));
}

std::string linesDigest(Db& db, int conn, std::string_view sql, const std::atomic<bool>* stop) {
    std::string arena; // every item one after the other
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    if (db.query(conn, sql))
        while (db.next(conn)) {
            if (stop && spans.size() % 4096 == 0 && stop->load()) {
                release(db, conn);
                return {};
            }
            const std::size_t start = arena.size();
            appendLineItem(arena, db, conn, 0);
            spans.emplace_back(start, arena.size() - start);
        }
    release(db, conn);
    std::vector<std::string_view> items;
    items.reserve(spans.size());
    for (const auto& [start, size] : spans)
        items.emplace_back(arena.data() + start, size);
    return digestOfSorted(std::move(items));
}

namespace {

// The sealed lines' digest, fed one folio at a time in increasing folio number.
class SealedLines {
  public:
    void folio(std::vector<std::string_view> items) {
        std::sort(items.begin(), items.end());
        for (std::string_view item : items) {
            sha_.add(item);
            sha_.add("\n");
        }
        count_ += items.size();
    }
    std::string item() { return encodeItem(ItemKind::Sealed, {std::to_string(count_), sha_.hex()}); }

  private:
    Sha256 sha_;
    std::size_t count_ = 0;
};

} // namespace

std::string sealedLinesItem(Db& db, int conn, std::string_view sql, const std::atomic<bool>* stop) {
    SealedLines sealed;
    std::string arena, folio; // the current folio's items, one after the other
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    auto endFolio = [&] {
        std::vector<std::string_view> items;
        items.reserve(spans.size());
        for (const auto& [start, size] : spans)
            items.emplace_back(arena.data() + start, size);
        sealed.folio(std::move(items));
        arena.clear();
        spans.clear();
    };
    std::size_t rows = 0;
    if (db.query(conn, sql))
        while (db.next(conn)) {
            if (stop && ++rows % 4096 == 0 && stop->load()) {
                release(db, conn);
                return {};
            }
            const std::string_view number = db.textView(conn, 0);
            if (number != folio) {
                endFolio();
                folio.assign(number);
            }
            const std::size_t start = arena.size();
            appendLineItem(arena, db, conn, 0);
            spans.emplace_back(start, arena.size() - start);
        }
    release(db, conn);
    endFolio();
    return sealed.item();
}

std::string sealedLinesItem(const std::unordered_map<std::string, std::vector<std::string>>& byFolio) {
    std::vector<const std::string*> folios;
    for (const auto& [folio, items] : byFolio)
        if (!items.empty()) folios.push_back(&folio);
    // As the query orders them: by number (folios are integers in fimp).
    std::sort(folios.begin(), folios.end(), [](const std::string* a, const std::string* b) {
        const long long x = leadingInteger(*a), y = leadingInteger(*b);
        return x != y ? x < y : *a < *b;
    });
    SealedLines sealed;
    for (const std::string* folio : folios) {
        const auto& items = byFolio.at(*folio);
        sealed.folio(std::vector<std::string_view>(items.begin(), items.end()));
    }
    return sealed.item();
}

std::string closedItem(const std::string& year, const std::string& date) {
    return encodeItem(ItemKind::Closed, {year, date});
}

std::string sha256Hex(std::string_view data) {
    Sha256 sha;
    sha.add(data);
    return sha.hex();
}

std::string recordHash(std::string_view previousHash, const TrailRecord& record) {
    Sha256 sha;
    const std::string seq = std::to_string(record.seq);
    for (std::string_view part : {previousHash, std::string_view(seq), std::string_view(record.when),
                                  std::string_view(record.operation), std::string_view(record.before),
                                  std::string_view(record.after)}) {
        sha.add(std::to_string(part.size()));
        sha.add(":");
        sha.add(part);
    }
    return sha.hex();
}

TrailHead trailHead(Db& db, const TrailPlace& place) {
    TrailHead head;
    if (db.query(place.conn,
                 "select seq,empreinte from " + place.table(kTrailTable) + " order by seq desc limit 1") &&
        db.next(place.conn))
        head = {db.integer(place.conn, 0), db.text(place.conn, 1)};
    release(db, place.conn);
    return head;
}

std::string fingerprintText(const TrailHead& head) {
    return "Empreinte : " + head.hash.substr(0, 16);
}

bool appendTrail(Db& db, const TrailPlace& place, std::string_view operation, const std::string& before,
                 const std::string& after) {
    const TrailHead head = trailHead(db, place);
    TrailRecord record{head.seq + 1, {}, std::string(operation), before, after, {}};
    return appendRecord(db, place, head.hash, record, hasRegister(db, place.conn));
}

TrailWriter::TrailWriter(Db& db, const TrailPlace& place)
    : db_(db), place_(place), head_(trailHead(db, place)), registered_(hasRegister(db, place.conn)) {}

bool TrailWriter::append(std::string_view operation, const std::string& before, const std::string& after) {
    TrailRecord record{head_.seq + 1, {}, std::string(operation), before, after, {}};
    if (!appendRecord(db_, place_, head_.hash, record, registered_)) return false;
    head_ = {record.seq, record.hash};
    return true;
}

bool ensureTrailTables(Db& db, const TrailPlace& place) {
    for (std::string sql : kTrailSchema) {
        sql.replace(sql.find('$'), 1, place.schema);
        if (!db.update(place.conn, sql)) return false;
    }
    return true;
}

std::vector<std::string> openingItems(Db& db, int conn, const std::string& tables) {
    std::vector<std::string> items;
    if (db.query(conn, "select numcpte,SoldeouvD,SoldeOuvC from " + tables + ".fpcd order by rowid"))
        while (db.next(conn))
            if (hasOpening(db.text(conn, 1), db.text(conn, 2)))
                items.push_back(openingItem(db.text(conn, 0), db.text(conn, 1), db.text(conn, 2)));
    release(db, conn);
    return items;
}

std::string booksItems(Db& db, const BooksPlace& place) {
    std::vector<std::string> items;
    const int t = place.tablesConn;
    if (db.query(t, "select codejl,lib from " + place.tables + ".fjl order by rowid"))
        while (db.next(t))
            items.push_back(journalItem(db.text(t, 0), db.text(t, 1)));
    for (std::string& opening : openingItems(db, t, place.tables))
        items.push_back(std::move(opening));
    for (std::string& line : queryLineItems(db, place.entries.conn,
                                            std::string("select ") + kLineColumns + " from " +
                                                place.entries.table("fimp") + " order by folio,ligne"))
        items.push_back(std::move(line));
    for (std::string& cell : annexItems(db, {place.sheetConn, place.sheet}))
        items.push_back(std::move(cell));
    // What lies beside the lines: their lettrage, due dates and the detailed opening items.
    if (const auto opening = openingItemsOf(db, place.entries))
        for (const OpeningItem& item : *opening)
            items.push_back(openingItemItem(item));
    for (std::string& match : matchItems(db, " order by folio,ligne,numcpte", {}, place.entries))
        items.push_back(std::move(match));
    for (std::string& due : dueDateItems(db, " order by folio,ligne", {}, place.entries))
        items.push_back(std::move(due));
    for (std::string& bank : bankItems(db, place.entries))
        items.push_back(std::move(bank));
    return joinItems(items);
}

bool appendGenesis(Db& db, const BooksPlace& place, const std::optional<TrailHead>& previous) {
    const std::string before =
        previous ? encodeItem(ItemKind::Head, {std::to_string(previous->seq), previous->hash})
                 : std::string();
    const TrailHead head = trailHead(db, place.entries);
    TrailRecord record{head.seq + 1, {}, trail_op::kGenesis, before, booksItems(db, place), {}};
    return appendRecord(db, place.entries, previous ? previous->hash : std::string(), record,
                        hasRegister(db, place.entries.conn));
}

YearKey yearKeyOf(const std::string& impFile) {
    auto text = [](const std::filesystem::path& name) {
        const std::u8string u8 = name.u8string();
        return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
    };
    const std::filesystem::path year = files::utf8Path(impFile).parent_path();
    std::string dossier = text(year.parent_path().filename());
    if (dossier.starts_with("Dossier ")) dossier.erase(0, 8);
    return {dossier, text(year.filename())};
}

bool attachRegister(Db& db, const std::string& paramFile, const YearKey& key) {
    for (int conn : {kTables, kEntries}) {
        release(db, conn);
        if (!hasRegister(db, conn) &&
            !db.update(conn, std::string("attach database ? as ") + kRegisterSchema, {paramFile}))
            return false;
        if (!db.update(conn, std::string("create table if not exists ") + kRegisterSchema + "." +
                                 kRegisterTable +
                                 " (dossier text, exercice text, seq integer, empreinte text,"
                                 " primary key (dossier, exercice))") ||
            !db.update(conn, "create temp table if not exists vx_annee (dossier text, exercice text)") ||
            !db.update(conn, "delete from temp.vx_annee") ||
            !db.update(conn, "insert into temp.vx_annee values (?,?)", {key.dossier, key.exercise}))
            return false;
    }
    return true;
}

std::optional<TrailHead> registeredHead(Db& db, int conn, const std::string& schema, const YearKey& key) {
    std::optional<TrailHead> head;
    const bool table = db.scalar(conn, "select count(*) from " + schema + ".sqlite_master where name=?",
                                 {kRegisterTable}) != 0;
    if (table &&
        db.query(conn,
                 "select seq,empreinte from " + schema + "." + kRegisterTable +
                     " where dossier=? and exercice=?",
                 {key.dossier, key.exercise}) &&
        db.next(conn))
        head = TrailHead{db.integer(conn, 0), db.text(conn, 1)};
    release(db, conn);
    return head;
}

bool registerHead(Db& db, bool force) {
    if (!hasRegister(db, kEntries)) return false;
    const TrailHead head = trailHead(db);
    if (head.seq == 0) return true;
    const auto entry = registeredHead(db, kEntries, kRegisterSchema, yearKeyOf(db.fileName(kEntries)));
    if (entry && !force) {
        if (entry->seq >= head.seq) return true;
        // Only forward along the same chain: a cut or rewritten trail stays reported.
        const bool same =
            db.query(kEntries, std::string("select empreinte from ") + kTrailTable + " where seq=?",
                     {std::to_string(entry->seq)}) &&
            db.next(kEntries) && db.text(kEntries, 0) == entry->hash;
        release(db, kEntries);
        if (!same) return true;
    }
    return writeRegister(db, kEntries, head.seq, head.hash);
}

bool startTrailIfMissing(Db& db) {
    const TrailPlace place;
    if (!ensureTrailTables(db, place)) return false;
    auto any = [&](const char* table) {
        const bool found =
            db.query(kEntries, std::string("select 1 from ") + table + " limit 1") && db.next(kEntries);
        release(db, kEntries);
        return found;
    };
    if (any(kTrailTable) || any(kValidationTable) || any(kLockTable)) return true;
    // A year that had a trail here never starts another.
    if (hasRegister(db, kEntries) &&
        registeredHead(db, kEntries, kRegisterSchema, yearKeyOf(db.fileName(kEntries))))
        return true;
    release(db, kTables);
    if (!db.update(kEntries, "begin immediate")) return false;
    if (appendGenesis(db, BooksPlace{}, std::nullopt) && db.update(kEntries, "commit")) return true;
    db.update(kEntries, "rollback");
    return false;
}

bool changeTablesWithTrail(Db& db, const std::function<bool(const TrailPlace& trail)>& change) {
    const std::string imp = db.fileName(kEntries);
    release(db, kTables);
    release(db, kEntries);
    if (!db.update(kTables, "attach database ? as imp", {imp})) return false;
    bool ok = db.update(kTables, "begin immediate");
    if (ok) {
        ok = change(TrailPlace{kTables, "imp"}) && db.update(kTables, "commit");
        if (!ok) db.update(kTables, "rollback");
    }
    release(db, kTables);
    db.update(kTables, "detach database imp");
    return ok;
}

} // namespace store
