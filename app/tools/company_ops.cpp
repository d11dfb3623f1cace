#include "tools/company_ops.h"

#include "store/amounts.h"
#include "ui/year_guard.h"

namespace tools {

bool saveCompany(store::Db& db, ui::Dialogs& dialogs, store::CompanyIdentity c) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    for (std::string* text : {&c.name, &c.activity, &c.address, &c.phone, &c.rc, &c.nif, &c.nis, &c.article})
        *text = store::trim(*text);
    if (c.name.empty()) {
        dialogs.message("Erreur", "Raison sociale incorrecte ! ");
        return false;
    }
    return store::saveCompanyIdentity(db, c);
}

} // namespace tools
