#pragma once
// Year-end closing: every sub-account's closing balance becomes its opening balance and the year's
// entries are deleted, after a safety copy of the exercise folder into oldata.
#include "store/db.h"
#include "store/progress.h"
#include "store/session.h"
#include "tools/backup_ops.h"
#include "ui/dialogs.h"

namespace tools {

// The range of the closing's progress bar.
inline constexpr int kClosingSteps = 300;

// True when the exercise was closed. Nothing changes unless the user answers Yes, the safety copy
// succeeds and every statement succeeds: the balances and the deletion commit together.
bool closeExercise(store::Db& db, ui::Dialogs& dialogs, const store::Session& session, const Status& status,
                   const store::Progress& progress);

} // namespace tools
