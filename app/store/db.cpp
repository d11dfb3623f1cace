#include "store/db.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace store {

struct Db::Connection {
    enum class Cursor { Done, FirstPending, OnRow };

    sqlite3* handle = nullptr;
    sqlite3_stmt* current = nullptr; // the current result set
    Cursor cursor = Cursor::Done;

    void dropResult() {
        sqlite3_finalize(current);
        current = nullptr;
        cursor = Cursor::Done;
    }
    ~Connection() {
        dropResult();
        sqlite3_close_v2(handle);
    }
};

namespace {

bool hasSqliteHeader(const std::string& path) {
    static constexpr char magic[] = "SQLite format 3"; // 16 bytes with its NUL, as in the file
    std::ifstream in(path, std::ios::binary);
    char head[sizeof magic] = {};
    in.read(head, sizeof magic);
    return in.gcount() == sizeof magic && std::equal(magic, magic + sizeof magic, head);
}

} // namespace

std::string errorBoxText(const std::string& dbMessage, int conn, const std::string& statement) {
    return dbMessage + "    Db=" + std::to_string(conn) + " query$= " + statement;
}

Db::Db() = default;
Db::~Db() = default;

bool Db::open(int conn, const std::string& path) {
    close(conn);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !hasSqliteHeader(path)) return false;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        // A damaged file shows itself on the first read of its schema.
        sqlite3_exec(handle, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        lastError_ = sqlite3_errmsg(handle);
        sqlite3_close_v2(handle);
        return false;
    }
    sqlite3_busy_timeout(handle, 2000);
    // Reading through a memory map halves the cost of the index-ordered reads of a large year.
    sqlite3_exec(handle, "pragma mmap_size=1073741824", nullptr, nullptr, nullptr);
    auto c = std::make_unique<Connection>();
    c->handle = handle;
    connections_[conn] = std::move(c);
    return true;
}

void Db::close(int conn) {
    connections_.erase(conn);
}

void Db::closeAll() {
    connections_.clear();
}

bool Db::isOpen(int conn) const {
    return find(conn) != nullptr;
}

std::string Db::fileName(int conn) const {
    Connection* c = find(conn);
    const char* name = c ? sqlite3_db_filename(c->handle, "main") : nullptr;
    return name ? name : "";
}

Db::Connection* Db::find(int conn) const {
    auto it = connections_.find(conn);
    return it == connections_.end() ? nullptr : it->second.get();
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

void Db::report(int conn, std::string_view sql, const Params& params, const std::string& message) {
    lastError_ = message;
    if (reporter_) reporter_(errorBoxText(message, conn, expand(sql, params)));
}

sqlite3_stmt* Db::prepare(int conn, std::string_view sql, const Params& params) {
    Connection* c = find(conn);
    if (!c) {
        // An unopened connection fails without a new error text of its own.
        report(conn, sql, params, lastError_);
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(c->handle, sql.data(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        report(conn, sql, params, sqlite3_errmsg(c->handle));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    for (std::size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, int(i + 1), params[i].data(), int(params[i].size()), SQLITE_TRANSIENT);
    return stmt;
}

bool Db::query(int conn, std::string_view sql, const Params& params) {
    if (Connection* c = find(conn)) c->dropResult();
    sqlite3_stmt* stmt = prepare(conn, sql, params);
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
    if (rc == SQLITE_ROW) {
        c->cursor = Connection::Cursor::FirstPending;
    } else {
        c->cursor = Connection::Cursor::Done;
        sqlite3_reset(stmt); // no rows: release the read lock at once
    }
    return true;
}

bool Db::update(int conn, std::string_view sql, const Params& params) {
    sqlite3_stmt* stmt = prepare(conn, sql, params);
    if (!stmt) return false;
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) report(conn, sql, params, sqlite3_errmsg(find(conn)->handle));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool Db::next(int conn) {
    Connection* c = find(conn);
    if (!c || !c->current) return false;
    switch (c->cursor) {
    case Connection::Cursor::FirstPending:
        c->cursor = Connection::Cursor::OnRow;
        return true;
    case Connection::Cursor::OnRow:
        if (sqlite3_step(c->current) == SQLITE_ROW) return true;
        c->cursor = Connection::Cursor::Done;
        sqlite3_reset(c->current);
        return false;
    case Connection::Cursor::Done:
        break;
    }
    return false;
}

std::string Db::text(int conn, int column) const {
    Connection* c = find(conn);
    if (!c || c->cursor != Connection::Cursor::OnRow || column < 0 ||
        column >= sqlite3_column_count(c->current))
        return {};
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(c->current, column));
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(c->current, column))) : std::string();
}

std::int64_t Db::integer(int conn, int column) const {
    Connection* c = find(conn);
    if (!c || c->cursor != Connection::Cursor::OnRow || column < 0 ||
        column >= sqlite3_column_count(c->current))
        return 0;
    return sqlite3_column_int64(c->current, column);
}

std::int64_t Db::scalar(int conn, std::string_view sql, const Params& params) {
    if (!query(conn, sql, params) || !next(conn)) return 0;
    return integer(conn, 0);
}

int Db::changes(int conn) const {
    Connection* c = find(conn);
    return c ? sqlite3_changes(c->handle) : 0;
}

} // namespace store
