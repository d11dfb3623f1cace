#include "tools/backup_ops.h"

#include "files/copy_folder.h"
#include "store/exercise.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace tools {

namespace {

// Names of the plain files of a folder, in name order; empty when it cannot be listed.
std::vector<std::string> fileNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string part(const std::string& text, std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

} // namespace

std::string backupFolderName(const store::Date& day) {
    const std::string date = store::formatDate(day); // dd/mm/yyyy
    return date.substr(0, 2) + date.substr(3, 2) + date.substr(6, 4);
}

fs::path backupFolderPath(const store::Session& session, const std::string& name) {
    return session.programDir / "sauvegardes" / name;
}

ui::GridRows listBackups(const fs::path& programDir) {
    const fs::path folder = programDir / "sauvegardes";
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && !name.starts_with(".")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    ui::GridRows rows;
    for (const std::string& name : names) {
        const std::string year = name.size() >= 4 ? name.substr(name.size() - 4) : name;
        rows.push_back(
            ui::GridRow({part(name, 0, 2) + "/" + part(name, 2, 2) + "/" + year, (folder / name).string()}));
    }
    return rows;
}

bool backupData(ui::Dialogs& dialogs, const store::Session& session, const std::string& name,
                const Status& status) {
    const fs::path source = session.exercisePath();
    const fs::path target = backupFolderPath(session, name);
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        if (!dialogs.askYesNo(
                "Dossier existant",
                "Attention, Ce dossier a déjà été sauvegardé à la même date. Si vous sauvegardez "
                "maintenant, il sera supprimé et remplacé par la base de données actuelle. Etes "
                "vous sûr de vouloir continuer ?"))
            return false;
    }
    // sauvegardes itself is made when missing, and a failed copy says why instead of passing for done.
    std::string error;
    if (!files::copyFolder(source, target, error)) {
        dialogs.message("Erreur", error);
        return false;
    }
    status("Sauvegarde en cours...");
    for (const std::string& file : fileNames(source))
        status("Sauvegarde en cours >> Copie du fichier " + file);
    status("");
    dialogs.message("Terminé", "Sauvegarde terminée ! ");
    return true;
}

bool restoreBackup(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
                   const std::string& source, const Status& status) {
    if (source.empty()) {
        dialogs.message("Erreur", "Sélectionnez la sauvegarde à restaurer ! ");
        status("");
        return false;
    }
    if (!dialogs.askYesNo(
            "Confirmation",
            "Etes  vous sûr de vouloir restaurer la sauvegarde sélectionnée? (ATTENTION ! La base de "
            "données actuelle sera supprimée et remplacée par la sauvegarde que vous allez "
            "restaurer)")) {
        status("");
        return false;
    }
    // The files are replaced under closed connections, then every connection reads the restored ones.
    for (int conn = store::kTables; conn <= store::kLedgerPrint; ++conn)
        db.close(conn);
    std::string error;
    const bool copied = files::copyFolder(source, session.exercisePath(), error);
    std::string openFailure;
    const bool reopened = store::openExerciseDatabases(db, session, openFailure);
    if (!copied) dialogs.message("Erreur", error);
    if (!reopened) dialogs.message("Info", openFailure);
    if (!copied || !reopened) {
        status("");
        return false;
    }
    status("Le programme est en train de restaurer la base de données...");
    for (const std::string& file : fileNames(fs::path(source)))
        status("Copie du fichier " + file);
    status("");
    dialogs.message("Terminé", "La sauvegarde a été restaurée ! ");
    status("");
    return true;
}

} // namespace tools
