// Creates an SQLite database from SQL files: make_template OUT.db FILE.sql [FILE.sql|FILE.tsv=TABLE ...]
// A FILE.tsv=TABLE argument loads a tab-separated file (first line is a header) into TABLE's first columns;
// the table's further columns (the opening balances of a chart) get "0".
#include "store/page_check.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Always returns false, so callers can write return fail(...). With a null db, only the message is
// printed.
bool fail(sqlite3* db, const std::string& what) {
    std::cerr << "make_template: " << what << ": " << (db ? sqlite3_errmsg(db) : "") << "\n";
    return false;
}

// Reads the file whole, in binary; a path that cannot be read yields an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Consecutive tabs give empty cells, but a trailing tab adds no empty last cell: "a\tb\t" gives
// {"a", "b"}.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t'))
        cells.push_back(cell);
    return cells;
}

// Column 1 of table_info is the column name, listed in declaration order. A missing table yields
// no rows, so the result is empty.
std::vector<std::string> columnNames(sqlite3* db, const std::string& table) {
    std::vector<std::string> names;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, ("pragma table_info(" + table + ")").c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return names;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    return names;
}

// The header line is skipped, not matched to names: cells are bound to the table's columns by
// position. All the inserts run inside one transaction.
bool loadTsv(sqlite3* db, const std::string& path, const std::string& table) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(nullptr, "cannot read " + path);
    const auto names = columnNames(db, table);
    if (names.empty()) return fail(db, "no table " + table);
    std::string line;
    std::getline(in, line); // header
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::size_t columns = 0;
    while (std::getline(in, line)) {
        // Strips the carriage return of Windows line endings; blank lines are skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto cells = splitTabs(line);
        // The statement is prepared on the first data row, and that row's cell count fixes columns
        // for the rest of the file. With a five-column table and a first row of 3 cells, every row
        // is cut or padded to 3 cells and then filled to 5 with "0". A later 2-cell row also gets
        // one empty string before the "0" values.
        if (!stmt) {
            columns = cells.size();
            if (columns > names.size()) return fail(nullptr, path + " has more columns than " + table);
            std::string sql = "insert into " + table + " (";
            for (std::size_t i = 0; i < names.size(); ++i)
                sql += (i ? "," : "") + names[i];
            sql += ") values (";
            for (std::size_t i = 0; i < names.size(); ++i)
                sql += i ? ",?" : "?";
            sql += ")";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
                return fail(db, "prepare " + sql);
        }
        cells.resize(columns);
        cells.resize(names.size(), "0");
        for (std::size_t i = 0; i < names.size(); ++i)
            sqlite3_bind_text(stmt, int(i + 1), cells[i].c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE) return fail(db, "insert into " + table);
        // reset readies the statement for the next row; the next row's binds replace these values.
        sqlite3_reset(stmt);
    }
    // When the file has no data rows, stmt is still null, and finalizing null does nothing.
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_template OUT.db FILE.sql [FILE.tsv=TABLE ...]\n";
        return 2;
    }
    const std::string out = argv[1];
    // Any earlier output is deleted so every run starts from an empty database.
    std::filesystem::remove(out);
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    // The templates are the first state of every year: their pages carry their checks from the start.
    store::usePageChecks();
    sqlite3* db = nullptr;
    // fail returns false, so this yields exit code 1.
    if (sqlite3_open(out.c_str(), &db) != SQLITE_OK) return fail(db, "open " + out) ? 0 : 1;
    if (!store::requestPageChecks(db)) return fail(db, "reserve") ? 0 : 1;
    // Arguments run in order, so the SQL that creates a table must come before the TSV that loads
    // it. An argument is split at its first '='.
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        auto eq = arg.find('=');
        if (eq != std::string::npos) {
            if (!loadTsv(db, arg.substr(0, eq), arg.substr(eq + 1))) return 1;
            continue;
        }
        char* err = nullptr;
        // sqlite3_exec runs every statement in the file, one after another.
        if (sqlite3_exec(db, readAll(arg).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::cerr << "make_template: " << arg << ": " << (err ? err : "") << "\n";
            return 1;
        }
    }
    sqlite3_close(db);
    return 0;
}
