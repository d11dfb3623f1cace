#include "store/exercise.h"

#include "files/copy_folder.h"
#include "files/staged_folder.h"
#include "store/dates.h"
#include "store/trail.h"
#include "store/year_end.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace store {

namespace {

// The new year's folder holds a copy of the previous year. Its entries stay in that year: the new
// one opens on its closing balances, classes 6 and 7 closed into the result. Its validations and
// closed period stay there too, and its trail starts anew from a genesis chained to the previous
// year's last record.
bool startFromPreviousYear(const fs::path& year, bool& provisional, std::string& error) {
    Db db;
    db.setErrorReporter([&](const std::string& text) { error = text; });
    if (!db.open(kTables, (year / "table.db").string())) {
        if (error.empty()) error = openFailureText((year / "table.db").string());
        return false;
    }
    for (const auto& [schema, file] : {std::pair{"imp", "imp.db"}, std::pair{"bal", "bal.db"}})
        if (!db.update(kTables, std::string("attach database ? as ") + schema, {(year / file).string()}))
            return false;
    const TrailPlace trail{kTables, "imp"};
    if (!ensureTrailTables(db, trail)) return false;
    const TrailHead head = trailHead(db, trail);
    provisional = db.scalar(kTables, "select exists (select 1 from imp.fimp)") != 0;
    const YearEndRunner runner{
        [&](std::string_view sql, const Params& params) { return db.update(kTables, sql, params); },
        [&](std::string_view sql) { return db.scalar(kTables, sql); }};
    if (!db.update(kTables, "begin immediate")) return false;
    const bool opened =
        !provisional ||
        (fillClosingBalances(runner) && closeResultIntoEquity(runner) && applyNewOpenings(runner) &&
         db.update(kTables, "delete from imp.fimp") && db.update(kTables, "delete from bal.fbal"));
    db.query(kTables, "select 1 where 0"); // a pending read would lock the trail's table
    if (opened && db.update(kTables, std::string("drop table imp.") + kTrailTable) &&
        db.update(kTables, std::string("delete from imp.") + kValidationTable) &&
        db.update(kTables, std::string("delete from imp.") + kLockTable) && ensureTrailTables(db, trail) &&
        appendGenesis(db, BooksPlace{kTables, "main", trail},
                      head.seq > 0 ? std::optional<TrailHead>(head) : std::nullopt) &&
        db.update(kTables, "commit"))
        return true;
    db.update(kTables, "rollback");
    return false;
}

} // namespace

std::string openFailureText(const std::string& relativePath) {
    return "Ouverture " + relativePath + " impossible!";
}

std::string provisionalOpeningsText(const std::string& previous, const std::string& exercise) {
    return "L'exercice " + previous + " n'est pas clôturé : les soldes d'ouverture de " + exercise +
           " sont provisoires.";
}

bool prepareExerciseFolder(const Session& session, std::string& error, std::string* information) {
    const fs::path company = session.programDir / ("Dossier " + session.dossier);
    const fs::path year = company / session.exercise;
    std::error_code ec;
    // A restore cut between its two renames left the year beside its place: it comes back, never a new
    // empty year over it.
    files::recoverReplacedFolder(year);
    if (fs::is_directory(year, ec)) return true;
    if (!fs::create_directories(year, ec) && !fs::is_directory(year)) {
        error = "Impossible de créer le dossier " + year.string() + " : " + ec.message();
        return false;
    }
    const std::string previousYear = std::to_string(leadingInteger(session.exercise) - 1);
    const fs::path previous = company / previousYear;
    const bool fromPrevious = fs::is_directory(previous, ec);
    bool provisional = false;
    if (files::copyFolder(fromPrevious ? previous : session.programDir / "Data", year, error) &&
        (!fromPrevious || startFromPreviousYear(year, provisional, error))) {
        if (provisional && information)
            *information = provisionalOpeningsText(previousYear, session.exercise);
        return true;
    }
    // A half-filled year would pass for an existing one at the next sign-in.
    fs::remove_all(year, ec);
    return false;
}

bool openExerciseDatabases(Db& db, const Session& session, std::string& message) {
    int conn = 0;
    for (const char* file : kExerciseFiles) {
        if (!db.open(conn, (session.exercisePath() / file).string())) {
            message = openFailureText(session.relativeExerciseFile(file));
            return false;
        }
        ++conn;
    }
    ensureClosedYearTable(db);
    startTrailIfMissing(db);
    ensureEntryIndexes(db);
    return true;
}

bool ensureEntryIndexes(Db& db) {
    // As data-template/imp.sql declares it; made once, on a large year in a second or two.
    return db.update(
        kEntries, "create index if not exists fimp_consultation on fimp (folio, jl, piece, credit, datenum)");
}

} // namespace store
