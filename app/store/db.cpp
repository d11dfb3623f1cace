#include "store/db.h"

#include "store/checked.h"
#include "store/page_check.h"

#include "files/system.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace store {

struct Db::Connection {
    enum class Cursor { Done, FirstPending, OnRow };

    sqlite3* handle = nullptr;
    sqlite3_stmt* current = nullptr; // the current result set
    Cursor cursor = Cursor::Done;
    // The current result set's statement and values, for the report of a read that fails midway.
    std::string sql;
    Params params;

    // The statements of `update`, kept prepared: a refill runs one insert for every row, and preparing
    // it each time cost more than running it.
    std::unordered_map<std::string, sqlite3_stmt*> kept;

    // The wait for another program's lock.
    int busyTimeoutMs = kBusyTimeoutMs;
    std::function<void()> busyWaiting;
    bool readOnly = false;

    void dropResult() {
        sqlite3_finalize(current);
        current = nullptr;
        cursor = Cursor::Done;
    }
    void dropKept() {
        for (auto& entry : kept)
            sqlite3_finalize(entry.second);
        kept.clear();
    }
    ~Connection() {
        dropResult();
        dropKept();
        sqlite3_close_v2(handle);
    }
};

namespace {

// Statements kept prepared per connection; past that many (statements built with varying texts), the
// connection starts over.
constexpr std::size_t kKeptStatements = 64;

// An empty file would be taken for an empty database (and filled by the first write); anything else that
// is not a database fails SQLite's first read. Told from the size alone: opening the file to read its
// header, then closing it, would drop every lock another connection of this process holds on it (POSIX
// locks belong to the process and go with any descriptor's close).
bool emptyFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::file_size(files::utf8Path(path), ec) == 0 && !ec;
}

// The closing and the initialisation change several files in one transaction over attached
// databases; only a rollback journal makes that commit atomic (in WAL each file commits on its own).
// The mode is set on every open, so that a file switched to WAL elsewhere comes back to it.
bool useRollbackJournal(sqlite3* handle) {
    sqlite3_stmt* stmt = nullptr;
    bool done = false;
    if (sqlite3_prepare_v2(handle, "pragma journal_mode=DELETE", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        done = mode && std::string_view(mode) == "delete";
    }
    sqlite3_finalize(stmt);
    return done;
}

// The first column of every row of a statement, read to its end.
bool firstColumn(sqlite3* handle, const char* sql, std::vector<std::string>& out) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) out.emplace_back(p);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

constexpr int kBusyStepMs = 10;

// What a failure code means to the user, before SQLite's own words and the statement.
const char* frenchReason(int code) {
    // A page whose check fails: the disk gave back other bytes than were written.
    if (code == SQLITE_IOERR_DATA) return "Fichier endommagé";
    switch (code & 0xff) {
    case SQLITE_FULL:
        return "Disque plein";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "Base de données occupée";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "Fichier endommagé";
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return "Accès refusé";
    case SQLITE_IOERR:
        return "Erreur de lecture ou d'écriture sur le disque";
    default:
        return nullptr;
    }
}

// A file as the user knows it: from the program folder when it lies there.
std::string shownFile(const char* name) {
    std::error_code ec;
    const std::filesystem::path file = files::utf8Path(name);
    const std::filesystem::path relative = file.lexically_relative(std::filesystem::current_path(ec));
    if (!ec && !relative.empty() && *relative.begin() != "..") return relative.string();
    return file.string();
}

// The connection's files: SQLite does not say which of several attached files a failure came from.
std::string shownFiles(sqlite3* handle) {
    std::vector<std::string> names;
    for (int i = 0; const char* schema = sqlite3_db_name(handle, i); ++i)
        if (const char* name = sqlite3_db_filename(handle, schema); name && *name)
            names.push_back(shownFile(name));
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " ou " : ", ") + names[i];
    return text;
}

bool isRollback(std::string_view sql) {
    return sql.size() == 8 && std::equal(sql.begin(), sql.end(), "rollback", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

} // namespace

std::string errorBoxText(const std::string& dbMessage, int conn, const std::string& statement) {
    return dbMessage + "    Db=" + std::to_string(conn) + " query$= " + statement;
}

Db::Db() {
    usePageChecks();
}
Db::~Db() = default;

bool Db::open(int conn, const std::string& path) {
    return openFile(conn, path, false);
}

bool Db::openReadOnly(int conn, const std::string& path) {
    return openFile(conn, path, true);
}

void Db::setBusyWait(int timeoutMs, std::function<void()> waiting) {
    busyTimeoutMs_ = timeoutMs;
    busyWaiting_ = std::move(waiting);
}

bool Db::openFile(int conn, const std::string& path, bool readOnly) {
    close(conn);
    openFailure_ = OpenFailure::None;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(files::utf8Path(path), ec)) {
        openFailure_ = OpenFailure::Missing;
        return false;
    }
    if (emptyFile(path)) {
        openFailure_ = OpenFailure::NotDatabase;
        return false;
    }
    auto c = std::make_unique<Connection>();
    c->busyTimeoutMs = busyTimeoutMs_;
    c->busyWaiting = busyWaiting_;
    c->readOnly = readOnly;
    // One thread uses a connection: SQLite need not lock it around every call (a twelfth of the time
    // of reading a large year column by column).
    const int mode = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const auto failed = [&](const std::string& prefix) {
        const int extended = sqlite3_extended_errcode(c->handle);
        const int code = extended & 0xff;
        openFailure_ = code == SQLITE_BUSY || code == SQLITE_LOCKED ? OpenFailure::Busy
                       : code == SQLITE_NOTADB || code == SQLITE_CORRUPT || extended == SQLITE_IOERR_DATA
                           ? OpenFailure::NotDatabase
                       : extended == SQLITE_READONLY_ROLLBACK || extended == SQLITE_READONLY_RECOVERY
                           ? OpenFailure::Interrupted
                           : OpenFailure::Other;
        lastError_ = prefix + sqlite3_errmsg(c->handle);
        return false;
    };
    if (sqlite3_open_v2(path.c_str(), &c->handle, mode | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return failed("");
    // The wait comes before the first read: another program writing the year is waited for, not
    // taken for a damaged file.
    // Waits in small steps, telling the test hook each time, until the timeout.
    const auto waitWhileBusy = [](void* data, int count) -> int {
        auto* waiting = static_cast<Connection*>(data);
        if (count * kBusyStepMs >= waiting->busyTimeoutMs) return 0;
        if (waiting->busyWaiting) waiting->busyWaiting();
        sqlite3_sleep(kBusyStepMs);
        return 1;
    };
    sqlite3_busy_handler(c->handle, waitWhileBusy, c.get());
    // A damaged file shows itself on the first read of its schema.
    if (sqlite3_exec(c->handle, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("");
    if (!readOnly && !useRollbackJournal(c->handle)) return failed("journal mode: ");
    // No memory map: every page of a year read through one would count in the program's memory (a
    // 3-million-line year's ledger peaked near 1 GiB), and the reads it sped up are ordered by indexes now.
    sqlite3_exec(c->handle, "pragma mmap_size=0", nullptr, nullptr, nullptr);
    // Every page is checked as it is read: a damaged page then fails the read instead of yielding
    // made-up rows (a full scan of a damaged index otherwise returned wrong sums without an error).
    sqlite3_exec(c->handle, "pragma cell_size_check=ON", nullptr, nullptr, nullptr);
    connections_[conn] = std::move(c);
    foundConn_ = -1;
    return true;
}

bool Db::createLike(int conn, const std::string& path, int like) {
    Connection* source = find(like);
    std::error_code ec;
    if (!source || std::filesystem::exists(files::utf8Path(path), ec)) return false;
    std::vector<std::string> schema;
    if (!firstColumn(source->handle,
                     "select sql from sqlite_master where sql is not null and name not like 'sqlite_%' "
                     // tables before their indexes and triggers
                     "order by case type when 'table' then 0 when 'index' then 1 else 2 end",
                     schema))
        return false;
    sqlite3* handle = nullptr;
    bool made = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK;
    // A work file: nothing in it has to outlive the process, so it is never forced to the disk (each
    // commit's syncs cost more than the work on a busy disk). One transaction makes the schema.
    made = made && sqlite3_exec(handle, "pragma synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
    made = made && store::requestPageChecks(handle);
    made = made && sqlite3_exec(handle, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const std::string& sql : schema)
        made = made && sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    made = made && sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!made) lastError_ = sqlite3_errmsg(handle);
    sqlite3_close_v2(handle);
    if (!made || !open(conn, path)) return false;
    sqlite3_exec(find(conn)->handle, "pragma synchronous=OFF", nullptr, nullptr, nullptr);
    return true;
}

void Db::close(int conn) {
    connections_.erase(conn);
    foundConn_ = -1;
}

void Db::closeAll() {
    connections_.clear();
    foundConn_ = -1;
}

bool Db::isOpen(int conn) const {
    return find(conn) != nullptr;
}

std::string Db::fileName(int conn, const std::string& schema) const {
    const Connection* c = find(conn);
    const char* file = c ? sqlite3_db_filename(c->handle, schema.c_str()) : nullptr;
    return file ? file : "";
}

bool Db::pagesChecked(int conn, const std::string& schema) const {
    const Connection* c = find(conn);
    return c && store::pagesChecked(c->handle, schema.c_str());
}

bool Db::requestPageChecks(int conn) {
    Connection* c = find(conn);
    return c && store::requestPageChecks(c->handle);
}

long Db::firstDamagedPage(int conn, const std::string& schema) const {
    const Connection* c = find(conn);
    return c ? store::firstDamagedPage(c->handle, schema.c_str()) : -1;
}

void Db::verifyPages(int conn, const std::string& schema, bool on) {
    if (Connection* c = find(conn)) store::verifyPages(c->handle, schema.c_str(), on);
}

bool Db::isReadOnly(int conn) const {
    const Connection* c = find(conn);
    return c && c->readOnly;
}

void Db::releaseReads() {
    for (auto& entry : connections_)
        entry.second->dropResult();
}

bool Db::inTransaction(int conn) const {
    const Connection* c = find(conn);
    return c && !sqlite3_get_autocommit(c->handle);
}

namespace {

struct DigestState {
    std::uint64_t sum = 0;
};

std::uint64_t mixed(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// One multiply a step: it runs for every column of every index of every line.
void step(std::uint64_t& h, std::uint64_t v) {
    h = ((h << 5 | h >> 59) ^ v) * 0x517cc1b727220a95ULL;
}

// A value's own hash, its type and size in it: « 12 » and 12, or « ab|c » and « a|bc », differ.
std::uint64_t valueHash(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    std::uint64_t h = std::uint64_t(type);
    if (type == SQLITE_INTEGER) {
        step(h, std::uint64_t(sqlite3_value_int64(value)));
    } else if (type != SQLITE_NULL) {
        const auto* bytes = static_cast<const unsigned char*>(
            type == SQLITE_BLOB ? sqlite3_value_blob(value) : sqlite3_value_text(value));
        const int size = sqlite3_value_bytes(value);
        step(h, std::uint64_t(size));
        // Eight bytes at a time: the size went in before, so the last word's zero padding is unambiguous.
        int at = 0;
        for (; at + 8 <= size; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            step(h, word);
        }
        if (at < size) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + at, std::size_t(size - at));
            step(h, word);
        }
    }
    return h; // mixed with the row's other values by their steps, and the row's digest at the end
}

std::uint64_t rowDigest(std::uint64_t key, const std::uint64_t* hashes, const int* places,
                        std::size_t count) {
    std::uint64_t h = key;
    for (std::size_t i = 0; i < count; ++i)
        step(h, hashes[places[i]]);
    return mixed(h);
}

std::uint64_t key(sqlite3_context* context) {
    return *static_cast<const std::uint64_t*>(sqlite3_user_data(context));
}

void digestStep(sqlite3_context* context, int count, sqlite3_value** values) {
    auto* state = static_cast<DigestState*>(sqlite3_aggregate_context(context, sizeof(DigestState)));
    if (!state) return;
    std::uint64_t h = key(context);
    for (int i = 0; i < count; ++i)
        step(h, valueHash(values[i]));
    state->sum += mixed(h);
}

void digestFinal(sqlite3_context* context) {
    auto* state = static_cast<DigestState*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, state ? std::int64_t(state->sum) : 0);
}

} // namespace

bool Db::addDigestFunction(int conn, std::uint64_t key) {
    Connection* c = find(conn);
    if (!c) return false;
    return sqlite3_create_function_v2(c->handle, "vx_digest", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      new std::uint64_t(key), nullptr, digestStep, digestFinal,
                                      [](void* p) { delete static_cast<std::uint64_t*>(p); }) == SQLITE_OK;
}

Db::Connection* Db::find(int conn) const {
    if (conn == foundConn_) return found_;
    auto it = connections_.find(conn);
    if (it == connections_.end()) return nullptr;
    foundConn_ = conn;
    found_ = it->second.get();
    return found_;
}

std::string Db::expand(std::string_view sql, const Params& params) {
    std::string out;
    out.reserve(sql.size() + 16 * params.size());
    std::size_t next = 0;
    char quote = 0;
    for (char ch : sql) {
        if (quote) {
            if (ch == quote) quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '?' && next < params.size()) {
            out += '"';
            out += params[next++];
            out += '"';
            continue;
        }
        out += ch;
    }
    return out;
}

void Db::report(int conn, std::string_view sql, const Params& params, const std::string& sqliteMessage) {
    const Connection* failed = find(conn);
    const int extended = failed ? sqlite3_extended_errcode(failed->handle) : SQLITE_OK;
    // SQLite words a page whose check fails as any read error.
    const std::string message =
        extended == SQLITE_IOERR_DATA ? sqliteMessage + " (page check failed)" : sqliteMessage;
    lastError_ = message;
    ++failures_;
    const int code = extended & 0xff;
    lastFailureDamaged_ = code == SQLITE_CORRUPT || code == SQLITE_NOTADB || extended == SQLITE_IOERR_DATA;
    if (!reporter_) return;
    // A sum past 64 bits is not a fault of the statement: the user is told the total is too large.
    if (message == "integer overflow") {
        reporter_(kTotalTooLarge);
        return;
    }
    std::string reason;
    if (Connection* c = find(conn))
        if (const char* french = frenchReason(extended))
            reason = std::string(french) + " : " +
                     (extended == SQLITE_IOERR_DATA && !lastDamagedFile().empty() ? shownFile(lastDamagedFile().c_str())
                                                                                 : shownFiles(c->handle)) +
                     "\n";
    reporter_(reason + errorBoxText(message, conn, expand(sql, params)));
}

void Db::fail(const std::string& text) {
    ++failures_;
    lastFailureDamaged_ = false;
    if (reporter_) reporter_(text);
}

sqlite3_stmt* Db::prepare(int conn, std::string_view sql, const Params& params, bool keep) {
    Connection* c = find(conn);
    if (!c) {
        // An unopened connection fails without a new error text of its own.
        report(conn, sql, params, lastError_);
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    if (auto kept = keep ? c->kept.find(std::string(sql)) : c->kept.end(); kept != c->kept.end()) {
        stmt = kept->second;
        sqlite3_clear_bindings(stmt);
    } else {
        if (sqlite3_prepare_v2(c->handle, sql.data(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            report(conn, sql, params, sqlite3_errmsg(c->handle));
            sqlite3_finalize(stmt);
            return nullptr;
        }
        if (keep) {
            if (c->kept.size() >= kKeptStatements) c->dropKept();
            c->kept.emplace(std::string(sql), stmt);
        }
    }
    for (std::size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, int(i + 1), params[i].data(), int(params[i].size()), SQLITE_TRANSIENT);
    return stmt;
}

bool Db::query(int conn, std::string_view sql, const Params& params) {
    if (Connection* c = find(conn)) c->dropResult();
    sqlite3_stmt* stmt = prepare(conn, sql, params, false);
    if (!stmt) return false;
    Connection* c = find(conn);
    // The first step runs now so that a failing read is reported by the query itself.
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        report(conn, sql, params, sqlite3_errmsg(c->handle));
        sqlite3_finalize(stmt);
        return false;
    }
    c->current = stmt;
    c->sql.assign(sql);
    c->params = params;
    if (rc == SQLITE_ROW) {
        c->cursor = Connection::Cursor::FirstPending;
    } else {
        c->cursor = Connection::Cursor::Done;
        sqlite3_reset(stmt); // no rows: release the read lock at once
    }
    return true;
}

bool Db::update(int conn, std::string_view sql, const Params& params) {
    // A failed write may have rolled its transaction back already: the caller's rollback then has
    // nothing to do, and its « no transaction is active » would be a second box for one failure.
    if (Connection* c = find(conn); c && isRollback(sql) && sqlite3_get_autocommit(c->handle)) return true;
    sqlite3_stmt* stmt = prepare(conn, sql, params, true);
    if (!stmt) return false;
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) report(conn, sql, params, sqlite3_errmsg(find(conn)->handle));
    sqlite3_reset(stmt); // kept for the next time, holding no lock
    return rc == SQLITE_DONE;
}

bool Db::next(int conn) {
    Connection* c = find(conn);
    if (!c || !c->current) return false;
    switch (c->cursor) {
    case Connection::Cursor::FirstPending:
        c->cursor = Connection::Cursor::OnRow;
        return true;
    case Connection::Cursor::OnRow: {
        const int rc = sqlite3_step(c->current);
        if (rc == SQLITE_ROW) return true;
        c->cursor = Connection::Cursor::Done;
        // The end of the rows and a read that broke off look alike to the caller: the failure is
        // reported and counted, so that the operation shows nothing rather than part of its figures.
        if (rc != SQLITE_DONE) report(conn, c->sql, c->params, sqlite3_errmsg(c->handle));
        sqlite3_reset(c->current);
        return false;
    }
    case Connection::Cursor::Done:
        break;
    }
    return false;
}

std::string Db::text(int conn, int column) const {
    return std::string(textView(conn, column));
}

// The current row when `column` is one of its columns; else a row that reads every column as NULL.
Db::Row Db::checkedRow(int conn, int column) const {
    const Row current = row(conn);
    return current.statement_ && column >= 0 && column < sqlite3_column_count(current.statement_)
               ? current
               : Row(nullptr);
}

std::optional<std::int64_t> Db::storedInteger(int conn, int column) const {
    return checkedRow(conn, column).storedInteger(column);
}

std::string_view Db::textView(int conn, int column) const {
    return checkedRow(conn, column).textView(column);
}

Db::DigestSums::DigestSums(std::uint64_t key, std::vector<std::vector<int>> groups)
    : key_(key), groups_(std::move(groups)), sums_(groups_.size(), 0) {
    for (const std::vector<int>& group : groups_)
        for (int column : group)
            columns_ = std::max(columns_, column + 1);
    hashes_.resize(std::size_t(columns_));
}

void Db::DigestSums::add(const Row& row) {
    if (!row.statement_) return;
    for (int c = 0; c < columns_; ++c)
        hashes_[std::size_t(c)] = valueHash(sqlite3_column_value(row.statement_, c));
    for (std::size_t g = 0; g < groups_.size(); ++g)
        sums_[g] = std::int64_t(std::uint64_t(sums_[g]) +
                                rowDigest(key_, hashes_.data(), groups_[g].data(), groups_[g].size()));
}

Db::Row Db::row(int conn) const {
    Connection* c = find(conn);
    return Row(c && c->cursor == Connection::Cursor::OnRow ? c->current : nullptr);
}

std::int64_t Db::Row::integer(int column) const {
    return statement_ ? sqlite3_column_int64(statement_, column) : 0;
}

std::optional<std::int64_t> Db::Row::storedInteger(int column) const {
    if (!statement_ || sqlite3_column_type(statement_, column) != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_column_int64(statement_, column);
}

std::string_view Db::Row::textView(int column) const {
    if (!statement_) return {};
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(statement_, column)))
             : std::string_view();
}

std::int64_t Db::integer(int conn, int column) const {
    return checkedRow(conn, column).integer(column);
}

std::int64_t Db::scalar(int conn, std::string_view sql, const Params& params) {
    if (!query(conn, sql, params) || !next(conn)) return 0;
    const std::int64_t value = integer(conn, 0);
    // A statement left on its row keeps its read lock: another program could not commit meanwhile.
    find(conn)->dropResult();
    return value;
}

int Db::changes(int conn) const {
    Connection* c = find(conn);
    return c ? sqlite3_changes(c->handle) : 0;
}

bool hasTable(Db& db, int conn, const std::string& schema, const char* name) {
    // scalar ends its read: nothing is held after the answer.
    return db.scalar(conn, "select count(*) from " + schema + ".sqlite_master where type='table' and name=?",
                     {name}) > 0;
}

} // namespace store
