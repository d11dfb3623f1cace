#pragma once
// Numbered database connections, each with one current result set read forward by column position.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// Connection numbers, visible to the user in error boxes.
enum Conn : int {
    kTables = 0,      // table.db: fjl, fpcg, fpcd
    kEntries = 1,     // imp.db: fimp
    kBalance = 2,     // bal.db: fbal
    kSheet = 3,       // bil.db
    kLastSolde = 4,   // lastsolde.db: flastsolde
    kLedgerPrint = 5, // glprint.db: fglprint
    kParams = 9,      // param.db: FparamUser
};

using Params = std::vector<std::string>;

// Why an open failed. Interrupted: a write cut off (a program killed, a power cut) left its journal, which
// only a read-write open rolls back.
enum class OpenFailure { None, Missing, NotDatabase, Busy, Interrupted, Other };

// How long a connection waits for a lock another program holds before it says the file is busy.
inline constexpr int kBusyTimeoutMs = 5000;

class Db {
  public:
    // Receives the full error text of a failed statement (the application shows it in a box "Erreur").
    using ErrorReporter = std::function<void(const std::string& text)>;

    Db();
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void setErrorReporter(ErrorReporter reporter) { reporter_ = std::move(reporter); }
    // The reporter in place, replaced by `reporter`: an operation that tells some failures its own way
    // puts the first back afterwards.
    ErrorReporter exchangeErrorReporter(ErrorReporter reporter) {
        std::swap(reporter, reporter_);
        return reporter;
    }

    // The wait for a lock held by another program, for connections opened from now on: `timeoutMs` in
    // all; `waiting`, when given, is told each time the connection waits (tests hold the other
    // program until then).
    void setBusyWait(int timeoutMs, std::function<void()> waiting = {});

    // Opens an existing SQLite file read-write as connection `conn`; a missing file, or one that is
    // not an SQLite database, is refused and nothing is created. The file is put in the rollback
    // journal mode: changes that attach several exercise files commit atomically only in that mode.
    bool open(int conn, const std::string& path);
    // Opens an existing SQLite file for reading only, as it is (another year's books, read beside the
    // open one): nothing of it can be changed through this connection.
    bool openReadOnly(int conn, const std::string& path);
    // Why the last open failed (None after a success).
    OpenFailure openFailure() const { return openFailure_; }
    // Creates the database file `path` (which must not exist yet) with the tables and indexes of
    // connection `like`, empty, and opens it as connection `conn`: work tables of one's own, never
    // synced to the disk (they do not outlive the process).
    bool createLike(int conn, const std::string& path, int like);
    void close(int conn);
    void closeAll();
    bool isOpen(int conn) const;
    // The file of the connection's main database, or of an attached one ("" when it has none, or it is
    // not open).
    std::string fileName(int conn, const std::string& schema = "main") const;
    // Whether the pages of the connection's file (or of an attached one) are checked at each read
    // (page_check.h).
    bool pagesChecked(int conn, const std::string& schema = "main") const;
    // Asks that the files the connection makes from now on (the target of a `vacuum into`) carry the
    // checks of their pages.
    bool requestPageChecks(int conn);
    // The first page of the file whose check fails (0: none, -1: unknown), and the reads of a checked
    // file taken as they are (off) or verified again (on): to name what holds a damaged page.
    long firstDamagedPage(int conn, const std::string& schema = "main") const;
    void verifyPages(int conn, const std::string& schema, bool on);
    // Whether the connection was opened for reading only.
    bool isReadOnly(int conn) const;
    // Whether the connection is inside a transaction it began (its changes are not yet the file's).
    bool inTransaction(int conn) const;

    // Runs a read statement; its rows become the connection's current result set.
    // Values are bound as text to the `?` placeholders, in order.
    bool query(int conn, std::string_view sql, const Params& params = {});
    // Runs a write statement to its end; the current result set is kept.
    bool update(int conn, std::string_view sql, const Params& params = {});
    // Ends every connection's current result set, so that no read holds a file while a question waits
    // for the user.
    void releaseReads();

    // Advances the current result set; false when there is no further row, and also when the read
    // failed on its way (a damaged page): that failure is reported like a failed statement.
    bool next(int conn);
    // Column of the current row by position: NULL reads as "" and 0.
    std::string text(int conn, int column) const;
    // The same text without a copy, valid until the connection moves to another row.
    std::string_view textView(int conn, int column) const;
    // The column's value when it is stored as an integer (its text is then that number in decimal):
    // reading it so spares SQLite's conversion to text.
    std::optional<std::int64_t> storedInteger(int conn, int column) const;
    std::int64_t integer(int conn, int column) const;
    // The current row of `conn`, read column by column without the checks above: for loops over millions
    // of rows whose columns the query itself names. Valid until the connection moves to another row.
    class Row {
      public:
        std::int64_t integer(int column) const;
        std::optional<std::int64_t> storedInteger(int column) const;
        std::string_view textView(int column) const;

      private:
        friend class Db;
        explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
        sqlite3_stmt* statement_; // none off a row: every column reads as NULL
    };
    Row row(int conn) const;
    // What vx_digest(...) would sum for each group of a row's columns, summed here from rows read one by
    // one: a table's side of the comparison with its indexes, in a read made for something else too.
    class DigestSums {
      public:
        DigestSums(std::uint64_t key, std::vector<std::vector<int>> groups);
        void add(const Row& row);
        const std::vector<std::int64_t>& sums() const { return sums_; }

      private:
        std::uint64_t key_;
        std::vector<std::vector<int>> groups_;
        std::vector<std::int64_t> sums_;
        std::vector<std::uint64_t> hashes_;
        int columns_ = 0;
    };
    // The first column of the first row of a query, read as an integer (0 when there is no row); the
    // read is ended at once.
    std::int64_t scalar(int conn, std::string_view sql, const Params& params = {});

    // Rows changed by the last write statement on the connection.
    int changes(int conn) const;

    // How many statements or reads have failed (and were reported) since the connections were made:
    // an operation compares it before and after its work to know that its figures are whole.
    std::uint64_t failures() const { return failures_; }
    // Reports an operation's own failure text through the reporter, and counts it as a failure.
    void fail(const std::string& text);
    // Whether the last failure was SQLite finding a file damaged (a malformed page, not a database), and
    // SQLite's words for it.
    bool lastFailureDamaged() const { return lastFailureDamaged_; }

    // Gives `conn` the aggregate vx_digest(v1, v2, …): the wrapping sum over the rows of a 64-bit hash of
    // each row's values, keyed by `key`. The same rows give the same sum in any order.
    bool addDigestFunction(int conn, std::uint64_t key);
    const std::string& lastFailureText() const { return lastError_; }

    // The statement as the error box shows it: each `?` replaced by its value between double quotes.
    static std::string expand(std::string_view sql, const Params& params);

  private:
    struct Connection;
    Connection* find(int conn) const;
    bool openFile(int conn, const std::string& path, bool readOnly);
    // `keep`: the statement stays prepared on its connection for the next call with the same text.
    sqlite3_stmt* prepare(int conn, std::string_view sql, const Params& params, bool keep);
    Row checkedRow(int conn, int column) const;
    void report(int conn, std::string_view sql, const Params& params, const std::string& message);

    std::map<int, std::unique_ptr<Connection>> connections_;
    // The connection found last: a row is read column by column, each read finding its connection.
    mutable int foundConn_ = -1;
    mutable Connection* found_ = nullptr;
    std::string lastError_ = "not an error";
    ErrorReporter reporter_;
    std::uint64_t failures_ = 0;
    bool lastFailureDamaged_ = false;
    OpenFailure openFailure_ = OpenFailure::None;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    std::function<void()> busyWaiting_;
};

// Text of the error box for a failed statement.
std::string errorBoxText(const std::string& dbMessage, int conn, const std::string& statement);

// Whether the schema (`main` or an attached one) of the connection holds the table.
bool hasTable(Db& db, int conn, const std::string& schema, const char* name);

} // namespace store
