#include "store/exercise.h"

#include "files/copy_folder.h"
#include "files/staged_folder.h"
#include "store/dates.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace store {

std::string openFailureText(const std::string& relativePath) {
    return "Ouverture " + relativePath + " impossible!";
}

bool prepareExerciseFolder(const Session& session, std::string& error) {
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
    const fs::path previous = company / std::to_string(leadingInteger(session.exercise) - 1);
    const fs::path source = fs::is_directory(previous, ec) ? previous : session.programDir / "Data";
    if (files::copyFolder(source, year, error)) return true;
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
    return true;
}

} // namespace store
