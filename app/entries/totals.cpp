#include "entries/totals.h"

#include "store/amounts.h"
#include "store/dates.h"

namespace entries {

std::string display(const std::string& centimes) {
    return store::groupThousands(store::centimesToAmount(centimes));
}

bool checkPeriod(ui::Dialogs& dialogs, const std::string& from, const std::string& to) {
    if (!store::isValidDate(from)) {
        dialogs.message("Erreur", "Date début incorrecte ! ");
        return false;
    }
    if (!store::isValidDate(to)) {
        dialogs.message("Erreur", "Date fin incorrecte ! ");
        return false;
    }
    return true;
}

} // namespace entries
