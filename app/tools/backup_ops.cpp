#include "tools/backup_ops.h"

#include "files/staged_folder.h"
#include "files/system.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/file_damage.h"
#include "store/trail.h"
#include "store/year_state.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace tools {

namespace {

std::string part(const std::string& text, std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

bool isDayName(const std::string& name) {
    return name.size() == 8 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// yyyymmdd of a ddmmyyyy name, so that the newest sorts first; other names after every date.
std::string sortKey(const std::string& name) {
    return isDayName(name) ? name.substr(4, 4) + name.substr(2, 2) + name.substr(0, 2) : std::string();
}

// The backup folders directly in `folder` that `keep` accepts, newest first, as list lines.
ui::GridRows backupLines(const fs::path& folder, const std::function<bool(const std::string&)>& keep,
                         const std::string& mark) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && !name.starts_with(".") && keep(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return sortKey(a) != sortKey(b) ? sortKey(a) > sortKey(b) : a < b;
    });
    ui::GridRows rows;
    for (const std::string& name : names) {
        const std::string year = name.size() >= 4 ? name.substr(name.size() - 4) : name;
        rows.push_back(ui::GridRow(
            {part(name, 0, 2) + "/" + part(name, 2, 2) + "/" + year + mark, (folder / name).string()}));
    }
    return rows;
}

} // namespace

std::string backupFolderName(const store::Date& day) {
    const std::string date = store::formatDate(day); // dd/mm/yyyy
    return date.substr(0, 2) + date.substr(3, 2) + date.substr(6, 4);
}

fs::path exerciseBackups(const store::Session& session) {
    return session.backupsPath();
}

fs::path backupFolderPath(const store::Session& session, const std::string& name) {
    return exerciseBackups(session) / name;
}

ui::GridRows listBackups(const store::Session& session) {
    ui::GridRows rows = backupLines(
        exerciseBackups(session), [](const std::string&) { return true; }, "");
    // One folder per day for whatever exercise was open: still restorable, marked as such.
    rows.append(backupLines(session.programDir / "sauvegardes", isDayName, kOldLayout));
    return rows;
}

std::optional<fs::path> damagedDatabase(const fs::path& folder, bool fullCheck, std::string* detail) {
    for (const char* file : store::kExerciseFiles) {
        const fs::path path = folder / file;
        store::Db probe;
        bool sound = probe.open(0, path.string());
        if (sound && fullCheck) {
            // quick_check does not compare an index with its table: a damaged index leaf passes it and
            // gives other figures.
            const std::uint64_t failures = probe.failures();
            std::vector<std::string> lines;
            if (probe.query(0, "pragma integrity_check(20)"))
                while (probe.next(0))
                    lines.push_back(probe.text(0, 0));
            sound = probe.failures() == failures && lines == std::vector<std::string>{"ok"};
            if (!sound && detail) *detail = store::damageDetail(probe, 0, "main", lines);
        }
        if (!sound) return path;
    }
    return std::nullopt;
}

std::string damagedBackupText(const fs::path& file, const std::string& detail) {
    return "Sauvegarde endommagée : " + file.string() + (detail.empty() ? "" : " (" + detail + ")") + " !";
}

bool backupData(ui::Dialogs& dialogs, const store::Session& session, const std::string& name,
                const Status& status) {
    const fs::path target = backupFolderPath(session, name);
    std::error_code ec;
    if (fs::exists(target, ec) && !fs::is_directory(target, ec)) {
        dialogs.message("Erreur", "Impossible de créer le dossier " + target.string() + " : " +
                                      std::make_error_code(std::errc::file_exists).message());
        return false;
    }
    if (fs::is_directory(target, ec)) {
        if (!dialogs.askYesNo(
                "Dossier existant",
                "Attention, Ce dossier a déjà été sauvegardé à la même date. Si vous sauvegardez "
                "maintenant, il sera supprimé et remplacé par la base de données actuelle. Êtes-"
                "vous sûr de vouloir continuer ?",
                ui::Answer::No))
            return false;
    }
    status("Sauvegarde en cours...");
    files::StagedFolder copy(
        session.exercisePath(), target,
        [&target](const fs::path& folder) -> std::optional<std::string> {
            if (auto damaged = damagedDatabase(folder, false))
                return damagedBackupText(target / damaged->filename());
            return std::nullopt;
        },
        [&status](const fs::path& file) {
            status("Sauvegarde en cours >> Copie du fichier " + file.filename().string());
        });
    // A copy that failed leaves no backup, and the earlier backup of the day as it was.
    if (!copy.ok() || !copy.replace()) {
        status("");
        dialogs.message("Erreur", copy.error());
        return false;
    }
    status("");
    dialogs.message("Terminé", "Sauvegarde terminée ! ");
    return true;
}

std::optional<std::string> restoreRefusal(store::Db& db, const store::Session& session,
                                          const std::string& source) {
    const int year = int(store::leadingInteger(session.exercise));
    // The restore swaps the year's folder: never under another window's feet.
    if (db.isReadOnly(store::kEntries)) return std::string(store::kReadOnlyRefusal);
    const store::YearState current = store::yearState(db, year);
    if (current == store::YearState::Unreadable) return std::string();
    if (current == store::YearState::Open) return std::nullopt;
    // Over a closed year, only the year as it stood before its closing comes back, and only while no next
    // year opens on its closing.
    std::string error;
    const fs::path folder = files::utf8Path(source);
    switch (store::yearStateOf(folder, year, &error)) {
    case store::YearState::Unreadable:
        return damagedBackupText(folder);
    case store::YearState::Closed:
        return store::closedYearText(year);
    case store::YearState::Open:
        break;
    }
    const fs::path next = store::siblingYear(session.exercisePath(), year + 1);
    std::error_code ec;
    if (fs::is_directory(next, ec))
        return "L'exercice " + std::to_string(year + 1) + " existe : restaurer " + session.exercise +
               " d'avant sa clôture changerait ses soldes d'ouverture.";
    return std::nullopt;
}

namespace {

// The RESTAURATION record, naming the abandoned head, appended to the trail of the year in `copy`; a
// closed year's trail ends with its closing and gets none.
bool recordRestore(const fs::path& copy, int year, const store::TrailHead& abandoned, store::TrailHead& head,
                   std::string& failure) {
    store::Db staged;
    staged.setErrorReporter([&failure](const std::string& text) {
        if (failure.empty()) failure = text;
    });
    if (!store::openExerciseFolder(staged, copy, failure)) return false;
    const store::YearState state = store::yearState(staged, year);
    if (state == store::YearState::Closed) {
        head = store::trailHead(staged);
        return true;
    }
    bool recorded = state == store::YearState::Open && staged.update(store::kEntries, "begin immediate");
    if (recorded) {
        recorded = store::appendTrail(staged, store::trail_op::kRestore,
                                      store::encodeItem(store::ItemKind::Head,
                                                        {std::to_string(abandoned.seq), abandoned.hash}),
                                      "") &&
                   staged.update(store::kEntries, "commit");
        if (!recorded) staged.update(store::kEntries, "rollback");
    }
    if (!recorded && failure.empty()) failure = damagedBackupText(copy / "imp.db");
    if (recorded) head = store::trailHead(staged);
    return recorded;
}

} // namespace

bool restoreBackup(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
                   const std::string& source, const Status& status) {
    const int year = int(store::leadingInteger(session.exercise));
    if (source.empty()) {
        dialogs.message("Erreur", "Sélectionnez la sauvegarde à restaurer ! ");
        status("");
        return false;
    }
    if (auto refusal = restoreRefusal(db, session, source)) {
        if (!refusal->empty()) dialogs.message("Erreur", *refusal);
        status("");
        return false;
    }
    if (!dialogs.askYesNo(
            "Confirmation",
            "Êtes-vous sûr de vouloir restaurer la sauvegarde sélectionnée? (ATTENTION ! La base de "
            "données actuelle sera supprimée et remplacée par la sauvegarde que vous allez "
            "restaurer)",
            ui::Answer::No)) {
        status("");
        return false;
    }
    status("Le programme est en train de restaurer la base de données...");
    files::StagedFolder copy(
        files::utf8Path(source), session.exercisePath(),
        [&source](const fs::path& folder) -> std::optional<std::string> {
            std::string detail;
            if (auto damaged = damagedDatabase(folder, true, &detail))
                return damagedBackupText(files::utf8Path(source) / damaged->filename(), detail);
            return std::nullopt;
        },
        [&status](const fs::path& file) { status("Copie du fichier " + file.filename().string()); });
    if (!copy.ok()) {
        status("");
        dialogs.message("Erreur", copy.error());
        return false;
    }
    // The trail being abandoned is named in the restored one, by a record committed in the copy before
    // it takes the year's place: the year is restored exactly when its record is there.
    const store::TrailHead abandoned = store::trailHead(db);
    std::string failure;
    store::TrailHead restored;
    if (!recordRestore(files::StagedFolder::copyPath(session.exercisePath()), year, abandoned, restored,
                       failure)) {
        status("");
        dialogs.message("Erreur", failure);
        return false;
    }
    // The swap cannot share a commit with param.db: the register learns first what it will bring, and
    // settles it once the year shows it (here, or at the next sign-in after a cut).
    const fs::path param = session.programDir / "param.db";
    std::error_code paramError;
    if (fs::is_regular_file(param, paramError))
        store::writePendingHead(param.string(),
                                store::yearKeyOf((session.exercisePath() / "imp.db").string()),
                                store::Pending::Restore, restored.seq, restored.hash);
    // The connections let go of the files for the swap, then read the restored ones; if these cannot
    // be opened the exercise goes back as it was.
    for (int conn = store::kTables; conn <= store::kLedgerPrint; ++conn)
        db.close(conn);
    const bool replaced = copy.replace();
    if (replaced) status("Ouverture de l'exercice restauré...");
    std::string openFailure;
    bool reopened = replaced && store::openExerciseDatabases(db, session, openFailure);
    if (replaced && !reopened) copy.undo();
    if (!reopened) store::openExerciseDatabases(db, session, openFailure);
    status("");
    if (!replaced || !reopened) {
        dialogs.message("Erreur", replaced ? openFailure : copy.error());
        return false;
    }
    // The restored trail is the year's now: the register of trail heads follows it back.
    store::registerHead(db, true);
    dialogs.message("Terminé", "La sauvegarde a été restaurée ! ");
    status("");
    return true;
}

} // namespace tools
