#pragma once
// The refusal every change to the open exercise starts with: a closed year takes no more change.
#include "store/db.h"
#include "ui/dialogs.h"

namespace ui {

// True when the open exercise may change; otherwise the box "Erreur" says it is closed (or nothing more
// when the read that would tell broke off: the error box already said so).
bool yearMayChange(store::Db& db, Dialogs& dialogs);

} // namespace ui
