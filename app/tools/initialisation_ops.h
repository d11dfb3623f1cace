#pragma once
// Reinitialisation of the open exercise: all its entries, or its sub-accounts together with all entries.
#include "store/db.h"
#include "store/progress.h"
#include "store/session.h"
#include "ui/dialogs.h"

namespace tools {

inline constexpr int kInitialisationSteps = 300;

// Which choices the window offers: each table can be emptied only when it holds a row.
struct InitialisationChoices {
    bool entries = false;     // "Tous les mouvements (écritures comptables)"
    bool subAccounts = false; // "Table des sous-comptes"
    bool initialise() const { return entries || subAccounts; }
    bool operator==(const InitialisationChoices&) const = default;
};
InitialisationChoices initialisationChoices(store::Db& db);

// Empties what `checked` asks for once the user confirms. The sub-accounts never go without the
// entries: the returned choices are the boxes as they must then appear.
InitialisationChoices initialiseTables(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
                                       InitialisationChoices checked, const store::Progress& progress);

} // namespace tools
