#include "store/leftovers.h"

#include "files/remove_tree.h"
#include "files/staged_folder.h"
#include "files/system.h"
#include "store/year_state.h"

#include <set>
#include <string>

namespace fs = std::filesystem;

namespace store {

namespace {

bool isYearName(const std::string& name) {
    return name.size() == 4 && name.find_first_not_of("0123456789") == std::string::npos;
}

// The year in a hidden name « .<yyyy><suffix> », or "".
std::string yearOf(const std::string& name, const std::string& suffix) {
    if (!name.starts_with(".") || !name.ends_with(suffix)) return {};
    const std::string year = name.substr(1, name.size() - 1 - suffix.size());
    return isYearName(year) ? year : std::string();
}

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::u8string name = it->path().filename().u8string();
        out.emplace_back(name.begin(), name.end());
    }
    return out;
}

// The years that have a copy or a replaced folder beside their place in `folder`.
void addStagedYears(const fs::path& folder, std::set<std::string>& years) {
    for (const std::string& name : names(folder))
        for (const char* suffix : {".copie", ".ancien"})
            if (const std::string year = yearOf(name, suffix); !year.empty()) years.insert(year);
}

bool hasHiddenEntry(const fs::path& folder) {
    for (const std::string& name : names(folder))
        if (name.starts_with(".")) return true;
    return false;
}

} // namespace

fs::path backupsLockFile(const Session& session) {
    return yearLockFile(session.backupsPath());
}

void settleCompanyLeftovers(const Session& session, bool yearHeld) {
    const fs::path company = session.exercisePath().parent_path();
    const fs::path safetyCopies = session.safetyCopyPath().parent_path();
    std::set<std::string> years;
    addStagedYears(company, years);
    addStagedYears(safetyCopies, years);
    for (const std::string& year : years) {
        // Taken only for the time it takes: a window opening that year meanwhile would read it only.
        files::ProcessLock lock;
        if (!(yearHeld && year == session.exercise) && !lock.take(yearLockFile(company / year))) continue;
        files::settleLeftovers(company / year);
        files::settleLeftovers(safetyCopies / year);
    }
    // A note is written whole then renamed: its part file is never the only copy of anything.
    for (const std::string& name : names(company))
        if (!yearOf(name, ".controle.part").empty()) files::removeTree(company / files::utf8Path(name));

    const fs::path backups = session.backupsPath().parent_path();
    for (const std::string& year : names(backups)) {
        if (!isYearName(year) || !hasHiddenEntry(backups / year)) continue;
        Session other = session;
        other.exercise = year;
        files::ProcessLock lock;
        if (lock.take(backupsLockFile(other))) files::settleLeftoversIn(backups / year);
    }
}

} // namespace store
