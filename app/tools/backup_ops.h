#pragma once
// Backup of the open exercise's folder into sauvegardes/<ddmmyyyy>, the list of backups, and the
// restore of one of them over the open exercise.
#include "store/dates.h"
#include "store/db.h"
#include "store/session.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tools {

// Writes a status label of the tools window.
using Status = std::function<void(const std::string& text)>;

// The day's backup folder name: ddmmyyyy.
std::string backupFolderName(const store::Date& day);
// Program folder + sauvegardes + name, as the backup label shows it.
std::filesystem::path backupFolderPath(const store::Session& session, const std::string& name);

// One line per backup folder of sauvegardes (names starting with "." and plain files left out):
// the date dd/mm/yyyy and the folder's full path. Empty when sauvegardes cannot be listed.
ui::GridRows listBackups(const std::filesystem::path& programDir);

// Copies the open exercise's folder into the backup folder `name`; true when the backup is complete.
bool backupData(ui::Dialogs& dialogs, const store::Session& session, const std::string& name,
                const Status& status);

// Copies the folder `source` over the open exercise's folder; connections 0 to 5 are closed during
// the copy and opened again after it, so that everything then reads the restored files.
bool restoreBackup(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
                   const std::string& source, const Status& status);

} // namespace tools
