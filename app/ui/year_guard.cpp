#include "ui/year_guard.h"

#include "store/year_state.h"

namespace ui {

bool yearMayChange(store::Db& db, Dialogs& dialogs) {
    const std::optional<std::string> refusal = store::closedYearRefusal(db);
    if (!refusal) return true;
    if (!refusal->empty()) dialogs.message("Erreur", *refusal);
    return false;
}

} // namespace ui
