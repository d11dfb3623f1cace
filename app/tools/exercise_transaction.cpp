#include "tools/exercise_transaction.h"

#include "store/exercise.h"

namespace tools {

std::string journalMode(store::Db& db, const std::string& schema) {
    std::string mode;
    if (db.query(store::kTables, "pragma " + schema + ".journal_mode") && db.next(store::kTables))
        mode = db.text(store::kTables, 0);
    releaseResult(db, store::kTables);
    return mode;
}

bool isRollbackJournal(const std::string& mode) {
    return mode == "delete" || mode == "truncate" || mode == "persist";
}

void releaseResult(store::Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

bool hasRow(store::Db& db, int conn, std::string_view sql) {
    const bool found = db.query(conn, sql) && db.next(conn);
    releaseResult(db, conn);
    return found;
}

ExerciseTransaction::ExerciseTransaction(store::Db& db, const store::Session& session,
                                         std::vector<AttachedFile> files)
    : db_(db), session_(session), files_(std::move(files)) {}

ExerciseTransaction::~ExerciseTransaction() {
    if (open_) {
        failed_ = true;
        finish();
    }
}

bool ExerciseTransaction::begin() {
    releaseResult(db_, store::kTables);
    for (const AttachedFile& f : files_) {
        releaseResult(db_, f.conn);
        const std::string path =
            (f.path.empty() ? session_.exercisePath() / store::kExerciseFiles[f.conn] : f.path).string();
        if (!db_.update(store::kTables, std::string("attach database ? as ") + f.schema, {path})) {
            failed_ = true;
            end(nullptr);
            return false;
        }
        attached_.push_back(f.schema);
    }
    // One commit over several files is atomic only with a rollback journal on each (in WAL, or without a
    // journal, each file would commit on its own): the change is not begun otherwise.
    std::vector<std::string> schemas{"main"};
    schemas.insert(schemas.end(), attached_.begin(), attached_.end());
    for (const std::string& schema : schemas) {
        const std::string mode = journalMode(db_, schema);
        if (!isRollbackJournal(mode)) {
            db_.fail("Base " + schema + " en mode de journal " + mode + " : modification impossible !");
            failed_ = true;
            end(nullptr);
            return false;
        }
    }
    if (!db_.update(store::kTables, "begin immediate")) {
        failed_ = true;
        end(nullptr);
        return false;
    }
    open_ = true;
    return true;
}

bool ExerciseTransaction::run(std::string_view sql, const store::Params& params) {
    if (failed_ || !open_) return false;
    if (!db_.update(store::kTables, sql, params)) failed_ = true;
    return !failed_;
}

bool ExerciseTransaction::also(const std::function<bool()>& step) {
    if (failed_ || !open_) return false;
    if (!step()) failed_ = true;
    return !failed_;
}

std::int64_t ExerciseTransaction::count(std::string_view sql) {
    if (failed_ || !open_) return 0;
    const std::int64_t n = db_.scalar(store::kTables, sql);
    releaseResult(db_, store::kTables);
    return n;
}

bool ExerciseTransaction::finish() {
    if (!open_) {
        end(nullptr);
        return false;
    }
    if (!failed_ && !db_.update(store::kTables, "commit")) failed_ = true;
    end(failed_ ? "rollback" : nullptr);
    return !failed_;
}

void ExerciseTransaction::end(const char* statement) {
    // A failed commit may already have rolled back on its own; the rollback is then a no-op error.
    if (statement && open_) db_.update(store::kTables, statement);
    open_ = false;
    for (auto it = attached_.rbegin(); it != attached_.rend(); ++it)
        db_.update(store::kTables, std::string("detach database ") + *it);
    attached_.clear();
}

} // namespace tools
