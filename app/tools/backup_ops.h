#pragma once
// Backup of the open exercise's folder into sauvegardes/Dossier <n>/<yyyy>/<ddmmyyyy>, the list of the
// exercise's backups, and the restore of one of them over the open exercise. Both copy into a hidden
// folder first and put it in place by renaming only once it is complete and checked, so that a copy
// that fails or is killed midway never passes for a backup, nor leaves a mixed exercise.
#include "store/dates.h"
#include "store/db.h"
#include "store/session.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tools {

// Writes a status label of the tools window.
using Status = std::function<void(const std::string& text)>;

// The day's backup folder name: ddmmyyyy.
std::string backupFolderName(const store::Date& day);
// Where the open exercise's backups go: program folder + sauvegardes/Dossier <n>/<yyyy>.
std::filesystem::path exerciseBackups(const store::Session& session);
// The backup folder `name` of the open exercise, as the backup label shows it.
std::filesystem::path backupFolderPath(const store::Session& session, const std::string& name);

// Marks a backup of the former layout (sauvegardes/<ddmmyyyy>, whatever the company and year).
inline constexpr const char* kOldLayout = " (ancien format)";

// The open exercise's backups, newest first, then those of the former layout, newest first: each line
// the date dd/mm/yyyy (followed by kOldLayout for the former layout) and the folder's full path.
// Hidden folders (a copy in progress) and plain files are left out.
ui::GridRows listBackups(const store::Session& session);

// The first of the six exercise databases of `folder` that is missing, does not open or, with
// `fullCheck`, fails SQLite's integrity_check (`detail` then names the damaged index or table): its path;
// nullopt when all six are sound.
std::optional<std::filesystem::path> damagedDatabase(const std::filesystem::path& folder, bool fullCheck,
                                                     std::string* detail = nullptr);
// « Sauvegarde endommagée : <fichier> ! », or « Sauvegarde endommagée : <fichier> (index fimp_account) ! »
std::string damagedBackupText(const std::filesystem::path& file, const std::string& detail = "");

// Said when another window is backing the same year up.
inline constexpr const char* kBackupBusyText = "Une sauvegarde de cet exercice est en cours dans une autre "
                                               "fenêtre : réessayez quand elle sera terminée.";

// Copies the open exercise's folder into the backup folder `name` (an earlier backup of that day is
// replaced only after a yes, and only once the new one is complete); true when the backup is complete.
bool backupData(ui::Dialogs& dialogs, const store::Session& session, const std::string& name,
                const Status& status);

// What refuses a restore before its question: over a closed year, a backup of that year closed too (the
// year would change after its closing), or one from before its closing while the next year exists (its
// openings are this year's closing). nullopt when it may go on; empty when a read broke off (told).
std::optional<std::string> restoreRefusal(store::Db& db, const store::Session& session,
                                          const std::string& source);

// Restores the backup folder `source` over the open exercise: the backup is copied beside the exercise,
// each database must open and pass integrity_check, the RESTAURATION record is committed in the copy,
// then the two folders are swapped by renaming.
// Connections 0 to 5 are closed for the swap and opened again on the restored files.
bool restoreBackup(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
                   const std::string& source, const Status& status);

} // namespace tools
