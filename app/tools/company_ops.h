#pragma once
// The « Société » tab of the tools window: the company's identity that heads every printed page.
#include "store/company.h"
#include "store/db.h"
#include "ui/dialogs.h"

namespace tools {

inline constexpr const char* kCompanySaved = "Identité de la société enregistrée.";

// Writes the identity of the open exercise; a missing raison sociale is refused (box "Erreur").
// Texts are kept as typed, their surrounding blanks dropped.
bool saveCompany(store::Db& db, ui::Dialogs& dialogs, store::CompanyIdentity identity);

} // namespace tools
