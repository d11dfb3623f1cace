#pragma once
// What the login fixed for the whole run: one company file and one year.
#include <filesystem>
#include <string>

namespace store {

struct Session {
    std::filesystem::path programDir; // the current folder at start
    std::string dossier;              // company-file number exactly as typed
    std::string exercise;             // four-digit year as typed
    std::filesystem::path exercisePath() const { return programDir / ("Dossier " + dossier) / exercise; }
    // Where the year's backups go.
    std::filesystem::path backupsPath() const {
        return programDir / "sauvegardes" / ("Dossier " + dossier) / exercise;
    }
    // Where the closing's safety copy of the year goes.
    std::filesystem::path safetyCopyPath() const {
        return programDir / "oldata" / ("Dossier " + dossier) / exercise;
    }
    // The relative path as messages show it ("Dossier 1/2020/imp.db").
    std::string relativeExerciseFile(const std::string& file) const {
        return (std::filesystem::path("Dossier " + dossier) / exercise / file).string();
    }
};

} // namespace store
