/*
 * Keeps imp.db's audit trail: a chain of records, each hashed with SHA-256 over the previous
 * record's hash and its own fields. A record is stored as text, or compact, with the instant in
 * seconds, the operation as a code, the hash as 32 bytes and its leading line item spread over
 * typed columns. Writing goes appendTrail or TrailWriter, then appendRecord, which hashes the
 * record, stores trailRow's values and may update the register. forEachTrailRecord rebuilds the
 * same text from either form, so stored hashes still verify. Items are a kind letter with escaped
 * '|'-separated fields, joined by line breaks. Digests sort line items, so row order does not
 * matter.
 */
#include "store/trail.h"

#include "store/annexes.h"
#include "store/bank_books.h"
#include "store/dates.h"
#include "store/declarations.h"
#include "store/lettering.h"
#include "store/opening_items.h"

#include "files/system.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace store {

namespace {

// SHA-256 fetched once: an implicit fetch at each digest's start costs more than a short digest.
const EVP_MD* sha256Md() {
    // Fetched on the first call only; the initialisation of a function-local static runs once,
    // even across threads.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

// Incremental SHA-256 through libcrypto's digest interface.
class Sha256 {
  public:
    // The context is freed by EVP_MD_CTX_free through the unique_ptr, and reset at construction so
    // that add can be called at once.
    Sha256() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) { reset(); }
    void reset() { EVP_DigestInit_ex2(ctx_.get(), sha256Md(), nullptr); }
    void add(std::string_view data) { EVP_DigestUpdate(ctx_.get(), data.data(), data.size()); }
    // Finalises the digest, so the context needs reset before it is used again. Each byte becomes
    // two lowercase digits, high half first: 0xA7 gives "a7", and SHA-256's 32 bytes give 64
    // characters.
    std::string hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(ctx_.get(), digest, &size);
        static constexpr char digits[] = "0123456789abcdef";
        std::string out(std::size_t(size) * 2, '0');
        for (unsigned int i = 0; i < size; ++i) {
            out[2 * i] = digits[digest[i] >> 4];
            out[2 * i + 1] = digits[digest[i] & 15];
        }
        return out;
    }

  private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
};

void release(Db& db, int conn) {
    // Skipped when the connection is closed.
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// Whether a value holds a character to escape: asked of every field of every record the check reads.
bool anyToEscape(std::string_view value) {
    // Built at compile time: one lookup per byte instead of four comparisons.
    static constexpr auto table = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : {'\\', '|', '\n', '\r'})
            t[c] = true;
        return t;
    }();
    for (const char ch : value)
        if (table[static_cast<unsigned char>(ch)]) return true;
    return false;
}

// decodeItem reverses these escapes. An escaped '|' cannot be taken for a field separator, and an
// escaped line break cannot be taken for the break between joined items. Example: a|b is written
// a\|b.
void appendEscaped(std::string& out, std::string_view value) {
    if (!anyToEscape(value)) {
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
    // seq is the rowid: records are found by their number, and a removed one leaves a gap. The columns
    // after empreinte hold the compact records (version 2, trailColumns); older records keep theirs.
    "create table if not exists $.fpiste (seq integer primary key, horodatage text, operation text,"
    " avant text, apres text, empreinte text, version integer, instant integer, code integer,"
    " place integer, l_folio, l_datefolio, l_datenum, l_jl, l_piece, l_ligne, l_numcpte, l_libop,"
    " l_debit, l_credit)",
    "create trigger if not exists $.fpiste_sans_modification before update on fpiste"
    " begin select raise(abort, 'piste d''audit : modification interdite'); end",
    "create trigger if not exists $.fpiste_sans_suppression before delete on fpiste"
    " begin select raise(abort, 'piste d''audit : suppression interdite'); end",
    "create table if not exists $.fvalidation (folio integer primary key, numero integer unique,"
    " datevalid text)",
    "create table if not exists $.fverrou (datecloture text, datenum integer)",
};

// The compact record's columns, added to trails made before them (in this order, after empreinte).
constexpr std::pair<const char*, const char*> kCompactColumns[] = {
    {"version", "integer"}, {"instant", "integer"}, {"code", "integer"}, {"place", "integer"},
    {"l_folio", ""},        {"l_datefolio", ""},    {"l_datenum", ""},   {"l_jl", ""},
    {"l_piece", ""},        {"l_ligne", ""},        {"l_numcpte", ""},   {"l_libop", ""},
    {"l_debit", ""},        {"l_credit", ""},
};

// The operations' one-byte codes in compact records. A code is never given to another operation; an
// operation without one is stored by its name.
constexpr std::pair<int, const char*> kOperationCodes[] = {
    {1, trail_op::kGenesis},
    {2, trail_op::kLineAdded},
    {3, trail_op::kLineReplaced},
    {4, trail_op::kLineDeleted},
    {5, trail_op::kFolioCancelled},
    {6, trail_op::kFolioValidated},
    {7, trail_op::kReversal},
    {8, trail_op::kPeriodClosed},
    {9, trail_op::kOpening},
    {10, trail_op::kJournal},
    {11, trail_op::kYearEnd},
    {12, trail_op::kCarriedForward},
    {13, trail_op::kRestore},
    {14, trail_op::kInitialisation},
    {15, trail_op::kBalanceImport},
    {16, trail_op::kAnnex},
    {17, trail_op::kSavedFigures},
    {18, trail_op::kLettering},
    {19, trail_op::kUnlettering},
    {20, trail_op::kDueDate},
    {21, trail_op::kStatementImported},
    {22, trail_op::kStatementDeleted},
    {23, trail_op::kMatched},
    {24, trail_op::kMatchUndone},
};

// A linear search by name. A name without a code gives nullopt, and trailRow then keeps the
// operation's name as text.
std::optional<int> operationCode(std::string_view name) {
    for (const auto& [code, op] : kOperationCodes)
        if (name == op) return code;
    return std::nullopt;
}

// An unknown code gives nullptr, and forEachTrailRecord then writes the operation as '#' followed
// by the code.
const char* operationName(std::int64_t code) {
    for (const auto& [c, op] : kOperationCodes)
        if (c == code) return op;
    return nullptr;
}

// Days from 01/01/1970 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so that February's leap day falls at a year's end. Example,
    // 01/01/1970: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    // The inverse of daysFromCivil. Example, z = 0: doe = 135080, yoe = 369, doy = 306, mp = 10,
    // giving d = 1, m = 1 and y = 369 + 1600 + 1 = 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(std::int64_t(yoe) + era * 400 + (m <= 2));
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text of an instant, into `out` (its memory reused: the check dates every record of a year).
void assignInstantText(std::string& out, std::int64_t instant) {
    // Integer division truncates toward zero, so a negative instant is moved to the day before.
    // Example: -1 gives day -1 at 86399 seconds, 31/12/1969 23:59:59.
    std::int64_t days = instant / 86400, rest = instant % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    // Years from 0 to 9999 alone fit the four digits of the text.
    if (y < 0 || y > 9999) { // never written so: instantOf refuses it
        out = std::to_string(instant);
        return;
    }
    // Fills a fixed template in place; assign reuses out's memory.
    out.assign("00/00/0000 00:00:00");
    // Writes `width` digits from right to left, zero-padded.
    auto put = [&](std::size_t at, long long v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10)
            out[at + std::size_t(i)] = char('0' + v % 10);
    };
    put(0, d, 2);
    put(3, m, 2);
    put(6, y, 4);
    put(11, rest / 3600, 2);
    put(14, rest / 60 % 60, 2);
    put(17, rest % 60, 2);
}

std::string instantText(std::int64_t instant) {
    std::string out;
    assignInstantText(out, instant);
    return out;
}

// "dd/mm/yyyy hh:mm:ss" as seconds from 01/01/1970 00:00:00 on the same clock (no time zone): the
// text comes back exactly, or the record keeps its text.
std::optional<std::int64_t> instantOf(std::string_view when) {
    // Only the exact 19-character form is read.
    if (when.size() != 19 || when[2] != '/' || when[5] != '/' || when[10] != ' ' || when[13] != ':' ||
        when[16] != ':')
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t n) -> std::optional<int> {
        const std::string_view part = when.substr(at, n);
        if (!allDigits(part)) return std::nullopt;
        int v = 0;
        for (char c : part)
            v = v * 10 + (c - '0');
        return v;
    };
    const auto d = number(0, 2), m = number(3, 2), y = number(6, 4), h = number(11, 2), mi = number(14, 2),
               s = number(17, 2);
    // Month and day are bounded first, since daysFromCivil works in unsigned arithmetic.
    if (!d || !m || !y || !h || !mi || !s || *m < 1 || *m > 12 || *d < 1) return std::nullopt;
    const std::int64_t instant =
        daysFromCivil(*y, unsigned(*m), unsigned(*d)) * 86400 + *h * 3600 + *mi * 60 + *s;
    // The round trip rejects texts that would come back different. Example: 31/02/2021 rolls into
    // 03/03/2021, and an hour of 24 rolls into the next day, so both keep their text.
    if (instantText(instant) != when) return std::nullopt;
    return instant;
}

// A value's integer when its text is exactly that integer's decimal writing.
std::optional<std::int64_t> canonicalInteger(std::string_view text) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // Leading zeros, "-0", a '+', an empty text and more than 18 digits are refused. Those texts
    // would not come back the same, and 18 digits always fit in 64 bits. Example: "007" stays
    // text.
    if (!allDigits(digits) || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0') || text == "-0")
        return std::nullopt;
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// A dd/mm/yyyy text as the integer yyyymmdd, when it comes back exactly.
std::optional<std::int64_t> packedDate(std::string_view text) {
    // Day and month are not bounded: any digits pack and unpack to the same text. Example:
    // 25/12/2020 gives 20201225, and 99/99/2020 gives 20209999.
    if (text.size() != 10 || text[2] != '/' || text[5] != '/' || !allDigits(text.substr(0, 2)) ||
        !allDigits(text.substr(3, 2)) || !allDigits(text.substr(6, 4)))
        return std::nullopt;
    auto n = [&](std::size_t at, std::size_t len) {
        std::int64_t v = 0;
        for (char c : text.substr(at, len))
            v = v * 10 + (c - '0');
        return v;
    };
    return n(6, 4) * 10000 + n(3, 2) * 100 + n(0, 2);
}

// yyyymmdd as dd/mm/yyyy, appended to `out`.
void appendUnpackedDate(std::string& out, std::int64_t packed) {
    // An integer outside 0 to 99999999 cannot come from packedDate.
    if (packed < 0 || packed > 99999999) {
        out += std::to_string(packed); // never written so: packedDate keeps four digits of year
        return;
    }
    char text[10] = {'0', '0', '/', '0', '0', '/', '0', '0', '0', '0'};
    auto put = [&](int at, std::int64_t v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10)
            text[at + i] = char('0' + v % 10);
    };
    put(0, packed % 100, 2);
    put(3, packed / 100 % 100, 2);
    put(6, packed / 10000, 4);
    out.append(text, sizeof text);
}

// Only 64 lowercase hex digits qualify, because hexBytes writes lowercase when reading back. A
// hash in any other form is stored and read as text.
bool isHexHash(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

void hexBytes(std::string_view bytes, std::string& out) {
    static constexpr char digits[] = "0123456789abcdef";
    // Resizing overwrites whatever `out` held, which lets forEachTrailRecord reuse its hash
    // string.
    out.resize(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = digits[b >> 4];
        out[2 * i + 1] = digits[b & 15];
    }
}

std::string bytesOfHex(std::string_view hex) {
    // Expects lowercase hex digits, as isHexHash requires. A last odd digit is ignored.
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(v(hex[i]) * 16 + v(hex[i + 1]));
    return out;
}

constexpr int kLineDateColumn = 1; // datefolio, kept as yyyymmdd

// A record's hash in hexadecimal, whichever way it is stored.
constexpr const char* kHashText =
    "case when typeof(empreinte)='blob' then lower(hex(empreinte)) else empreinte end";

// The body of the view fpiste_texte: every record as its text fields, whatever its format, for sqlite3
// and the auditor (forEachTrailRecord reads the same).
std::string textViewBody() {
    // The SQL replaces match appendEscaped. The backslash is replaced first, so the backslashes
    // added by the later replaces are not doubled.
    auto esc = [](const std::string& x) {
        return "replace(replace(replace(replace(" + x +
               ",'\\','\\\\'),'|','\\|'),char(10),'\\n'),"
               "char(13),'\\r')";
    };
    // Rebuilds the line item as forEachTrailRecord does: the letter 'L', then ten fields, each
    // after a '|'.
    std::string line = "'L'";
    const char* names[] = {"l_folio", "l_datefolio", "l_datenum", "l_jl",    "l_piece",
                           "l_ligne", "l_numcpte",   "l_libop",   "l_debit", "l_credit"};
    for (int c = 0; c < 10; ++c)
        line += "||'|'||" +
                (c == kLineDateColumn
                     ? std::string("case when typeof(l_datefolio)='integer' then printf('%02d/%02d/%04d',"
                                   "l_datefolio%100,l_datefolio/100%100,l_datefolio/10000) else ") +
                           esc(names[c]) + " end"
                     : esc(names[c]));
    // Codes missing from the table show as '#' followed by the code, as forEachTrailRecord writes
    // them.
    std::string operation = "case code";
    for (const auto& [code, name] : kOperationCodes)
        operation += " when " + std::to_string(code) + " then '" + name + "'";
    operation += " else '#'||code end";
    // Place 1 puts the line into avant and place 2 into apres. A NULL column means the line alone;
    // otherwise the line, a line break and the column's text follow.
    auto side = [&](const char* column, int place) {
        return std::string("case when version>=2 and place=") + std::to_string(place) + " then " + line +
               "||coalesce(char(10)||" + column + ",'') else " + column + " end";
    };
    // Records without compact columns, and records whose instant or code is NULL, show their text
    // columns; a NULL version reads as 1.
    return "select seq,"
           "case when version>=2 and instant is not null then strftime('%d/%m/%Y %H:%M:%S',instant,"
           "'unixepoch') else horodatage end as horodatage,"
           "case when version>=2 and code is not null then " +
           operation + " else operation end as operation," + side("avant", 1) + " as avant," +
           side("apres", 2) +
           " as apres,"
           "case when version>=2 and typeof(empreinte)='blob' then lower(hex(empreinte)) else empreinte end"
           " as empreinte,coalesce(version,1) as version from fpiste";
}

// `key`: the year whose entry in the register follows the place's records, when the register is
// attached to the place's connection (registerKeyOf, asked before: a read here would end the caller's
// current result set).
bool appendRecord(Db& db, const TrailPlace& place, std::string_view previousHash, TrailRecord& record,
                  const std::optional<YearKey>& key) {
    // The instant is stamped before hashing, because the hash covers it. The register is written
    // only after the record is inserted, and either failure makes the whole call fail.
    record.when = timestampNow();
    record.hash = recordHash(previousHash, record);
    return insertTrailRecord(db, place, record) &&
           (!key || writeRegister(db, place, *key, record.seq, record.hash));
}

// The first item of a side when it is a line that its columns give back exactly; `rest` then holds
// what follows its line break (none without one).
std::optional<Item> leadingLine(std::string_view side, std::optional<std::string_view>& rest) {
    // A line item qualifies only if it has ten fields and encodes back to exactly the same bytes,
    // so splitting it into columns and rebuilding it keeps the hashed text. Example: a field
    // holding the escape \x decodes to x and encodes as x, so that side stays whole text.
    if (side.size() < 2 || side[0] != char(ItemKind::Line) || side[1] != '|') return std::nullopt;
    const std::size_t end = side.find('\n');
    const std::string_view head = side.substr(0, end);
    std::optional<Item> line = decodeItem(head);
    if (!line || line->fields.size() != 10 || encodeItem(ItemKind::Line, line->fields) != head)
        return std::nullopt;
    // No line break gives nullopt. A break with nothing after it gives an empty view, which is
    // stored as empty text rather than NULL, so the break comes back.
    rest = end == std::string_view::npos ? std::nullopt : std::optional(side.substr(end + 1));
    return line;
}

} // namespace

bool insertTrailRecord(Db& db, const TrailPlace& place, const TrailRecord& record) {
    // Values are bound as text: integers and the hash's bytes take their class in the statement.
    std::string sql = "insert into " + place.table(kTrailTable) + " (" + kTrailRowColumns + ") values (";
    Params params;
    bool first = true;
    // The values are bound in trailRow's order, which is kTrailRowColumns' order.
    for (const TrailValue& v : trailRow(record)) {
        if (!first) sql += ',';
        first = false;
        switch (v.type) {
        case TrailValue::Type::Null:
            sql += "null";
            break;
        case TrailValue::Type::Integer:
            // Params are strings, so the cast gives the column an integer. A blob cast keeps the
            // hash's raw bytes.
            sql += "cast(? as integer)";
            params.push_back(std::to_string(v.integer));
            break;
        case TrailValue::Type::Text:
            sql += '?';
            params.push_back(v.bytes);
            break;
        case TrailValue::Type::Blob:
            sql += "cast(? as blob)";
            params.push_back(v.bytes);
            break;
        }
    }
    return db.update(place.conn, sql + ")", params);
}

// Twenty names. Their positions are trailRow's indexes: 0 to 5 are the text record, 6 to 9 are
// version, instant, code and place, and 10 to 19 are the line's fields.
const char* const kTrailRowColumns =
    "seq,horodatage,operation,avant,apres,empreinte,version,instant,code,place,l_folio,l_datefolio,"
    "l_datenum,l_jl,l_piece,l_ligne,l_numcpte,l_libop,l_debit,l_credit";

std::vector<TrailValue> trailRow(const TrailRecord& r) {
    auto text = [](std::string_view t) { return TrailValue::text(std::string(t)); };
    std::vector<TrailValue> row(20);
    row[0] = TrailValue::of(r.seq);
    row[6] = TrailValue::of(kTrailFormat);
    // When the instant round-trips, only instant is set; otherwise only horodatage.
    if (const auto instant = instantOf(r.when))
        row[7] = TrailValue::of(*instant);
    else
        row[1] = text(r.when);
    if (const auto code = operationCode(r.operation))
        row[8] = TrailValue::of(*code);
    else
        row[2] = text(r.operation);
    // A 64-digit lowercase hex hash is stored as its 32 bytes; any other hash is stored as text.
    row[5] = isHexHash(r.hash) ? TrailValue::blob(bytesOfHex(r.hash)) : text(r.hash);
    // The record's line (the usual record holds one) goes to typed columns: the after's, else the
    // before's. Its side keeps what follows it; NULL there means nothing followed.
    std::optional<std::string_view> rest;
    std::optional<Item> line = leadingLine(r.after, rest);
    // The after side's line is preferred, then the before side's. Place 0 means no line was taken.
    int place = line ? 2 : 0;
    if (!line && (line = leadingLine(r.before, rest))) place = 1;
    row[3] = text(r.before);
    row[4] = text(r.after);
    if (line) {
        row[9] = TrailValue::of(place);
        // The side that holds the line keeps only what followed it. NULL records that nothing did,
        // which the reader tests with avant is null and apres is null.
        row[std::size_t(place == 1 ? 3 : 4)] = rest ? text(*rest) : TrailValue::null();
        for (int c = 0; c < 10; ++c) {
            const std::string& f = line->fields[std::size_t(c)];
            // The date column is packed; the other fields become integers only when their text is
            // canonical, and otherwise stay text. Example: 12 and 25/12/2020 become the integers
            // 12 and 20201225.
            const auto number = c == kLineDateColumn ? packedDate(f) : canonicalInteger(f);
            row[std::size_t(10 + c)] = number ? TrailValue::of(*number) : text(f);
        }
    }
    return row;
}

namespace {

// The query of forEachTrailRecord: the columns the reader decodes, NULL for those an older trail lacks.
std::string recordQuery(Db& db, const TrailPlace& place) {
    std::set<std::string> have;
    if (db.query(place.conn, "select name from pragma_table_info(?, ?)", {kTrailTable, place.schema}))
        while (db.next(place.conn))
            have.insert(db.text(place.conn, 0));
    release(db, place.conn);
    auto col = [&](const std::string& name) { return have.count(name) ? name : "null"; };
    // Result columns: 0 to 5 are the text fields, 6 is the hash's type, 7 and 8 are the null tests
    // of avant and apres, 9 is version, 10 instant, 11 code, 12 place, and 13 to 22 are the line's
    // fields. A trail lacking a column reads NULL there.
    std::string sql = "select seq,horodatage,operation,avant,apres,empreinte,typeof(empreinte),avant is null,"
                      "apres is null";
    for (const auto& [name, type] : kCompactColumns)
        sql += "," + col(name);
    return sql + " from " + place.table(kTrailTable) + " where seq>=? order by seq";
}

} // namespace

bool forEachTrailRecord(Db& db, const TrailPlace& place, std::int64_t fromSeq,
                        const std::function<bool(const TrailRecord&)>& each) {
    const std::string sql = recordQuery(db, place);
    const int c = place.conn;
    // `r` and `line` are reused for every row to spare allocations. `each` therefore receives the
    // same object each time, and must copy anything it keeps.
    TrailRecord r;
    std::string line;
    if (!db.query(c, sql, {std::to_string(fromSeq)})) return false;
    while (db.next(c)) {
        const Db::Row row = db.row(c);
        r.seq = row.integer(0);
        // A record is compact when its version is at least 2; only then are its instant, code,
        // hash bytes and place read.
        const bool compact = row.integer(9) >= 2;
        const auto instant = compact ? row.storedInteger(10) : std::nullopt;
        if (instant)
            assignInstantText(r.when, *instant);
        else
            r.when.assign(row.textView(1));
        const auto code = compact ? row.storedInteger(11) : std::nullopt;
        if (code) {
            const char* name = operationName(*code);
            r.operation = name ? name : "#" + std::to_string(*code);
        } else {
            r.operation.assign(row.textView(2));
        }
        // The 32 stored bytes come back as 64 lowercase hex digits, as recordHash wrote them.
        if (compact && row.textView(6) == "blob")
            hexBytes(row.textView(5), r.hash);
        else
            r.hash.assign(row.textView(5));
        r.before.assign(row.textView(3));
        r.after.assign(row.textView(4));
        const std::int64_t place = compact ? row.integer(12) : 0;
        if (place == 1 || place == 2) {
            line.assign(1, char(ItemKind::Line));
            for (int f = 0; f < 10; ++f) {
                line += '|';
                if (const auto number = row.storedInteger(13 + f)) {
                    if (f == kLineDateColumn) {
                        appendUnpackedDate(line, *number);
                    } else {
                        char digits[24];
                        // Integers are written in decimal and the date as dd/mm/yyyy, which is the
                        // text that trailRow's checks require. Text fields are escaped again,
                        // because the columns hold decoded values.
                        line.append(digits, std::to_chars(digits, digits + sizeof digits, *number).ptr);
                    }
                } else {
                    appendEscaped(line, row.textView(13 + f));
                }
            }
            std::string& side = place == 1 ? r.before : r.after;
            // Column 7 or 8 is 0 when the side's column held text, so its content follows the line
            // after a line break.
            if (row.integer(place == 1 ? 7 : 8) == 0) { // something followed the line
                line += '\n';
                line += side;
            }
            // The side now holds the whole rebuilt text; `line` takes the old buffer, which is
            // reassigned before its next use.
            side.swap(line);
        }
        // A false from `each` stops the reading; the call still returns true. It returns false
        // only when the query fails.
        if (!each(r)) break;
    }
    // Runs also when `each` stopped early.
    release(db, c);
    return true;
}

std::vector<TrailRecord> readTrail(Db& db, const TrailPlace& place) {
    std::vector<TrailRecord> out;
    // Copies every record from the first. A failed query gives an empty list.
    forEachTrailRecord(db, place, 1, [&](const TrailRecord& r) {
        out.push_back(r);
        return true;
    });
    return out;
}

std::string encodeItem(ItemKind kind, const std::vector<std::string>& fields) {
    // Example: the kind Account with the fields 401 and A|B gives the kind's letter, then
    // |401|A\|B.
    std::string out(1, char(kind));
    for (const std::string& f : fields) {
        out += '|';
        appendEscaped(out, f);
    }
    return out;
}

std::optional<Item> decodeItem(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // The first byte is the kind. Each '|' opens a new field, and any other byte right after the
    // kind makes the text fail; a text holding the kind alone gives an item without fields.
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
        // One line break between items; no items give an empty text. Escaping keeps raw line
        // breaks out of the items.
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
        // Empty pieces, as between two line breaks, are dropped.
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
            // Reads the first ten columns of each row as the line's fields.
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
    // The comparison is of text: an empty text or "0" is zero, but "0.00" counts as an opening.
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

// Integers are written from their stored value, sparing SQLite's conversion to text.
void appendLineItem(std::string& out, const Db::Row& row, int first) {
    // Reads the ten columns from `first`. A column stored as an integer is written with to_chars,
    // which gives the same decimal digits as its text.
    out += char(ItemKind::Line);
    for (int c = first; c < first + 10; ++c) {
        out += '|';
        if (const auto number = row.storedInteger(c)) {
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, *number).ptr);
        } else {
            appendEscaped(out, row.textView(c));
        }
    }
}

void appendLineItem(std::string& out, Db& db, int conn, int first) {
    appendLineItem(out, db.row(conn), first);
}

namespace {

std::string digestOfSorted(std::vector<std::string_view> items) {
    // Sorting makes the digest independent of the rows' order. Each item is hashed followed by a
    // line break. Example: b and a are hashed as "a\nb\n", and the result is a Lines item holding
    // 2 and the hex digest.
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
    // The views point into `lineItems`, which stays alive until the digest is made.
    return digestOfSorted(std::vector<std::string_view>(lineItems.begin(), lineItems.end()));
}

std::string linesDigest(Db& db, int conn, std::string_view sql, const std::atomic<bool>* stop) {
    // The items are appended to one string and remembered as offsets, because views taken during
    // the loop would dangle when the string grew. The views are built once every row has been
    // read.
    std::string arena; // every item one after the other
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    if (db.query(conn, sql))
        while (db.next(conn)) {
            // Stop is checked when the count of rows read is a multiple of 4096, which includes
            // the first row. Stopping gives an empty text.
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
    // Only the items within one folio are sorted, and the folios are hashed in the order they are
    // fed. A line moved to another folio, or folios fed in another order, therefore change the
    // digest.
    void folio(std::vector<std::string_view> items) {
        std::sort(items.begin(), items.end());
        for (std::string_view item : items) {
            sha_.add(item);
            sha_.add("\n");
        }
        count_ += items.size();
    }
    // Finalises the digest. The count covers every item of every folio fed.
    std::string item() { return encodeItem(ItemKind::Sealed, {std::to_string(count_), sha_.hex()}); }

  private:
    Sha256 sha_;
    std::size_t count_ = 0;
};

} // namespace

// Column 0 of the query is the folio. The rows must arrive grouped by folio and in increasing
// folio order, as SealedLines requires.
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
            // Here the first check comes at the 4096th row. Stopping gives an empty text.
            if (stop && ++rows % 4096 == 0 && stop->load()) {
                release(db, conn);
                return {};
            }
            const std::string_view number = db.textView(conn, 0);
            if (number != folio) {
                // The folio read before is closed. At the first row, that is the empty start,
                // which adds no bytes.
                endFolio();
                // The folio's text is copied, since the view is valid only while the row is
                // current.
                folio.assign(number);
            }
            const std::size_t start = arena.size();
            appendLineItem(arena, db, conn, 0);
            spans.emplace_back(start, arena.size() - start);
        }
    release(db, conn);
    // The last folio is fed here, since no later row closes it.
    endFolio();
    return sealed.item();
}

std::string sealedLinesItem(const std::unordered_map<std::string, std::vector<std::string>>& byFolio) {
    std::vector<const std::string*> folios;
    for (const auto& [folio, items] : byFolio)
        if (!items.empty()) folios.push_back(&folio);
    // As the query orders them: by number (folios are integers in fimp).
    std::sort(folios.begin(), folios.end(), [](const std::string* a, const std::string* b) {
        // unordered_map has no order, so the folios are sorted by number, with the text breaking
        // ties. Example: 9 comes before 10, whereas comparing the texts would put 10 first.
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

namespace {

// A record's hash as bytes (SHA-256's 32), its parts gathered in `data`.
void recordDigest(std::string& data, std::string_view previousHash, const TrailRecord& record,
                  unsigned char (&digest)[EVP_MAX_MD_SIZE], unsigned int& size) {
    // Each part is written as its length, a colon and its bytes, so part boundaries cannot shift.
    // Example: the parts ab and c give 2:ab1:c, while a and bc give 1:a2:bc. The seq is written in
    // decimal.
    data.clear();
    data.reserve(96 + previousHash.size() + record.when.size() + record.operation.size() +
                 record.before.size() + record.after.size());
    auto put = [&](std::string_view part) {
        char length[24];
        data.append(length, std::to_chars(length, length + sizeof length, part.size()).ptr);
        data += ':';
        data += part;
    };
    char seq[24];
    put(previousHash);
    put(std::string_view(seq, std::size_t(std::to_chars(seq, seq + sizeof seq, record.seq).ptr - seq)));
    put(record.when);
    put(record.operation);
    put(record.before);
    put(record.after);
    // One context a thread, initialised again for each record: the check hashes millions of them.
    thread_local const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(),
                                                                              EVP_MD_CTX_free);
    // Any failure leaves size at 0: recordHash then returns an empty text, and hasRecordHash
    // matches only an empty hash.
    if (!ctx || EVP_DigestInit_ex2(ctx.get(), sha256Md(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
        size = 0;
}

} // namespace

std::string recordHash(std::string_view previousHash, const TrailRecord& record) {
    // The parts in one buffer, digested at once.
    std::string data;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    recordDigest(data, previousHash, record, digest, size);
    std::string out;
    // Converts the digest's bytes to lowercase hex.
    hexBytes(std::string_view(reinterpret_cast<const char*>(digest), size), out);
    return out;
}

bool hasRecordHash(std::string_view previousHash, const TrailRecord& record) {
    thread_local std::string data; // the check hashes every record of a year: one buffer for all
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    recordDigest(data, previousHash, record, digest, size);
    static constexpr char digits[] = "0123456789abcdef";
    const std::string& hash = record.hash;
    // Compares digit by digit against lowercase hex without building a string; a SHA-256 hash
    // needs 64 characters.
    if (hash.size() != 2 * std::size_t(size)) return false;
    for (unsigned int i = 0; i < size; ++i)
        if (hash[2 * i] != digits[digest[i] >> 4] || hash[2 * i + 1] != digits[digest[i] & 15]) return false;
    return true;
}

TrailHead trailHead(Db& db, const TrailPlace& place) {
    TrailHead head;
    // Compact records keep their hash as 32 bytes.
    if (db.query(place.conn, std::string("select seq,") + kHashText + " from " + place.table(kTrailTable) +
                                 " order by seq desc limit 1") &&
        db.next(place.conn))
        head = {db.integer(place.conn, 0), db.text(place.conn, 1)};
    release(db, place.conn);
    return head;
}

std::string fingerprintText(const TrailHead& head) {
    // Shows the first 16 hex digits; a shorter hash is shown whole.
    return "Empreinte : " + head.hash.substr(0, 16);
}

bool appendTrail(Db& db, const TrailPlace& place, std::string_view operation, const std::string& before,
                 const std::string& after) {
    // Reads the head at each call, and asks registerKeyOf before appendRecord, so no read
    // interrupts the insert.
    const TrailHead head = trailHead(db, place);
    TrailRecord record{head.seq + 1, {}, std::string(operation), before, after, {}};
    return appendRecord(db, place, head.hash, record, registerKeyOf(db, place));
}

TrailWriter::TrailWriter(Db& db, const TrailPlace& place)
    : db_(db), place_(place), head_(trailHead(db, place)), register_(registerKeyOf(db, place)) {}

bool TrailWriter::append(std::string_view operation, const std::string& before, const std::string& after) {
    TrailRecord record{head_.seq + 1, {}, std::string(operation), before, after, {}};
    if (!appendRecord(db_, place_, head_.hash, record, register_)) return false;
    // The head moves on only after a successful append, so a failed call can be retried with the
    // same number.
    head_ = {record.seq, record.hash};
    return true;
}

bool ensureTrailTables(Db& db, const TrailPlace& place) {
    for (std::string sql : kTrailSchema) {
        // Each statement holds exactly one '$', which becomes the schema.
        sql.replace(sql.find('$'), 1, place.schema);
        if (!db.update(place.conn, sql)) return false;
    }
    // A trail made before the compact records gets their columns; its records stay as they are.
    std::set<std::string> have;
    if (db.query(place.conn, "select name from pragma_table_info(?, ?)", {kTrailTable, place.schema}))
        while (db.next(place.conn))
            have.insert(db.text(place.conn, 0));
    release(db, place.conn);
    // Trails made before the compact records gain the missing columns; their old rows keep NULL
    // there.
    for (const auto& [name, type] : kCompactColumns)
        if (!have.count(name) && !db.update(place.conn, "alter table " + place.table(kTrailTable) +
                                                            " add column " + name + " " + type))
            return false;
    // The text view, made again when the operations' codes grew.
    const std::string body = textViewBody();
    // The view is remade when its stored SQL no longer contains the current body, for example
    // after kOperationCodes has grown.
    const bool current = db.scalar(place.conn,
                                   "select count(*) from " + place.table("sqlite_master") +
                                       " where name='fpiste_texte' and instr(sql,?)>0",
                                   {body}) != 0;
    release(db, place.conn);
    return current || (db.update(place.conn, "drop view if exists " + place.table("fpiste_texte")) &&
                       db.update(place.conn, "create view " + place.table("fpiste_texte") + " as " + body));
}

std::vector<std::string> openingItems(Db& db, int conn, const std::string& tables) {
    std::vector<std::string> items;
    // Only sub-accounts with a non-zero opening, by hasOpening's text test, give an item.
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
    // The order of the groups and of each query fixes the text of the genesis record's after side,
    // which its hash covers. They run in order: journals, openings, lines, annex cells,
    // declaration settings, monthly boxes, opening items, matches, due dates, then bank items.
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
    // The declarations' rules carried with table.db, and any month's boxes the folder holds.
    for (std::string& setting : declarationSettingItems(db, t, place.tables))
        items.push_back(std::move(setting));
    for (std::string& box : monthlyBoxItems(db, place.sheetConn, place.sheet))
        items.push_back(std::move(box));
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
    // When a previous trail is given, its last seq and hash go into a Head item on the before
    // side, and its hash also seeds this record's hash, so the new record continues that chain.
    // Without one, the previous hash is empty.
    const std::string before =
        previous ? encodeItem(ItemKind::Head, {std::to_string(previous->seq), previous->hash})
                 : std::string();
    const TrailHead head = trailHead(db, place.entries);
    TrailRecord record{head.seq + 1, {}, trail_op::kGenesis, before, booksItems(db, place), {}};
    return appendRecord(db, place.entries, previous ? previous->hash : std::string(), record,
                        registerKeyOf(db, place.entries));
}

bool startTrailIfMissing(Db& db) {
    const TrailPlace place;
    // Tables, compact columns and the view are made or brought up to date first, so the probes
    // below can read them.
    if (!ensureTrailTables(db, place)) return false;
    auto any = [&](const char* table) {
        const bool found =
            db.query(kEntries, std::string("select 1 from ") + table + " limit 1") && db.next(kEntries);
        release(db, kEntries);
        return found;
    };
    // A row in the trail, validation or lock table means nothing is started.
    if (any(kTrailTable) || any(kValidationTable) || any(kLockTable)) return true;
    // A year that had a trail here never starts another, unless the program made it anew.
    if (hasRegister(db, kEntries)) {
        const YearKey key = yearKeyOf(db.fileName(kEntries));
        if (registeredHead(db, kEntries, kRegisterSchema, key) && !awaitsNewTrail(db, key)) return true;
    }
    release(db, kTables);
    // begin immediate takes the write lock at once, so no other connection can append between the
    // head's read and the genesis record's insert.
    if (!db.update(kEntries, "begin immediate")) return false;
    if (appendGenesis(db, BooksPlace{}, std::nullopt) && db.update(kEntries, "commit")) return true;
    // A failed genesis or commit undoes everything written since begin.
    db.update(kEntries, "rollback");
    return false;
}

bool changeTablesWithTrail(Db& db, const std::function<bool(const TrailPlace& trail)>& change) {
    // imp.db is attached to the tables' connection as imp, so that one transaction on one
    // connection covers the table changes and the trail record.
    const std::string imp = db.fileName(kEntries);
    // Both connections' open reads are ended before the attach and the transaction.
    release(db, kTables);
    release(db, kEntries);
    if (!db.update(kTables, "attach database ? as imp", {imp})) return false;
    bool ok = db.update(kTables, "begin immediate");
    if (ok) {
        // The change writes its trail through the tables' connection, into the attached imp
        // schema; commit is attempted only when the change succeeded.
        ok = change(TrailPlace{kTables, "imp"}) && db.update(kTables, "commit");
        if (!ok) db.update(kTables, "rollback");
    }
    release(db, kTables);
    // Detached on success and failure alike; the detach's result is not checked, and the call
    // returns the change's outcome.
    db.update(kTables, "detach database imp");
    return ok;
}

} // namespace store
