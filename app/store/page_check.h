#pragma once
// Every page of a database file carries a check of its bytes and of its place in the file, verified at
// each read: damage to any page (an index as much as a table), a page written where another belongs, or a
// page zeroed, fails the read that meets it with SQLITE_IOERR_DATA instead of giving other figures.
//
// The check takes the last 8 bytes of each page (SQLite's reserved bytes, byte 20 of the header): a file
// holds checks when its header reserves exactly 8 bytes. A file made before has none; it gets them by
// being copied whole (`vacuum into`) from a connection that asked for them (requestPageChecks).
#include <string>

struct sqlite3;

namespace store {

inline constexpr int kPageCheckBytes = 8;

// Puts the checking layer under every SQLite file this process opens from now on (idempotent; the
// database layer calls it before its first open, programs that open files themselves call it first).
void usePageChecks();

// Whether schema `schema` of `handle` is a file whose pages are checked at each read.
bool pagesChecked(sqlite3* handle, const char* schema = "main");

// The number of the first page of the file whose check fails (read from the disk, every page), 0 when
// every page holds, -1 when the file cannot be read or has no checks.
long firstDamagedPage(sqlite3* handle, const char* schema = "main");
// Turns the verification of the reads of a checked file off and back on: a damaged page is then read as
// it is, so that what holds it can be named.
void verifyPages(sqlite3* handle, const char* schema, bool on);

// Writes the check of page `number` (from 1) of `size` bytes into its last bytes: what a forger who knows
// the layout would do (tests that alter the books below SQLite and must still reach the trail's check).
void sealPage(unsigned char* page, int size, long number);

// The file whose page last failed its check in this thread ("" before any): SQLite does not say which of
// a connection's attached files a failed read came from.
std::string lastDamagedFile();

// Asks that the files `handle` makes from now on (a new empty database, the target of a `vacuum into`)
// reserve the bytes of the checks. False when SQLite refused.
bool requestPageChecks(sqlite3* handle, const char* schema = "main");

} // namespace store
