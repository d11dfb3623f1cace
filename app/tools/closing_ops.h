#pragma once
// Year-end closing: every sub-account's closing balance becomes its opening balance, classes 6 and 7
// closed into the result (120000 or 129000); the year's figures are kept in bil.db for the next
// year's N - 1 columns and the year's entries are deleted, after a safety copy of the exercise
// folder into oldata/Dossier <n>/<yyyy>.
#include "store/db.h"
#include "store/progress.h"
#include "store/session.h"
#include "tools/backup_ops.h"
#include "ui/dialogs.h"

#include <filesystem>

namespace tools {

// The range of the closing's progress bar.
inline constexpr int kClosingSteps = 300;

// Where the closing copies the exercise before it changes anything.
std::filesystem::path closingCopyPath(const store::Session& session);

// True when the exercise was closed. It is refused when already closed, when entry lines are on
// numbers without a sub-account, or when a folio is not validated. The closing leaves one record in
// the trail (the deleted lines' digest, the openings before and after), closes the period up to
// 31/12 so that nothing more is added, and shows the trail's fingerprint on the status line. Nothing changes
// unless the user answers Yes, the safety copy succeeds and every statement succeeds: the balances, the saved
// figures, the next year's openings (when it exists and the user asks for them) and the deletion commit
// together.
bool closeExercise(store::Db& db, ui::Dialogs& dialogs, const store::Session& session, const Status& status,
                   const store::Progress& progress);

} // namespace tools
