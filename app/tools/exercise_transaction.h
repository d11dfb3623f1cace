#pragma once
// Changes that span several exercise databases commit together: connection 0 attaches the other
// files and runs every statement inside one transaction, so a failure or an interruption leaves
// all of them as they were.
#include "store/db.h"
#include "store/session.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct AttachedFile {
    const char* schema;              // the name statements use: imp.fimp
    int conn;                        // the connection that normally holds the file
    std::filesystem::path path = {}; // another exercise's file instead of this one's
};

class ExerciseTransaction {
  public:
    ExerciseTransaction(store::Db& db, const store::Session& session, std::vector<AttachedFile> files);
    ~ExerciseTransaction(); // rolls back what was not committed
    ExerciseTransaction(const ExerciseTransaction&) = delete;
    ExerciseTransaction& operator=(const ExerciseTransaction&) = delete;

    // Attaches the files and begins; false (reported by the connection) when it cannot.
    bool begin();
    // Runs one statement on connection 0; after a failure the following ones are skipped.
    bool run(std::string_view sql, const store::Params& params = {});
    std::int64_t count(std::string_view sql);
    // Runs `step` (statements of its own on connection 0, such as a trail record) inside the change;
    // when it fails, the change fails as with a failed statement.
    bool also(const std::function<bool()>& step);
    // Marks the change as failed: the following statements are skipped and finish() rolls back.
    void abandon() { failed_ = true; }
    // Commits when every statement succeeded, otherwise rolls back; then detaches.
    bool finish();
    bool failed() const { return failed_; }

  private:
    void end(const char* statement);

    store::Db& db_;
    const store::Session& session_;
    std::vector<AttachedFile> files_;
    std::vector<const char*> attached_;
    bool open_ = false;
    bool failed_ = false;
};

// The journal mode of a database of connection 0 ("main" or an attached schema), as SQLite names it.
std::string journalMode(store::Db& db, const std::string& schema);
// Modes in which a transaction over attached databases commits atomically.
bool isRollbackJournal(const std::string& mode);

// Ends the connection's current result set: a read left pending keeps its file locked, and
// another connection could then never commit a change to that file.
void releaseResult(store::Db& db, int conn);

// Whether a read returns at least one row; its result set is released at once.
bool hasRow(store::Db& db, int conn, std::string_view sql);

} // namespace tools
