#pragma once
// What tab 0 does about folios that can no longer change: the refusal of a change to a validated folio
// or to a line of the closed period, and the reversal that corrects a validated folio.
#include "entries/entry_ops.h"
#include "store/db.h"
#include "ui/dialogs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace entries {

// Whether lines of `folio` dated on these days may be written, replaced or deleted; when not, one box
// "Erreur" says why: the closed period first, then the validated folio.
bool folioMayChange(store::Db& db, ui::Dialogs& dialogs, const std::string& folio,
                    const std::vector<std::int64_t>& datenums);

// « Extourner le folio »: asks the date and a confirmation, then writes a new folio with every line
// of the validated folio shown, debit and credit swapped, and shows it. Returns the new folio's number
// (the window adds it to its list); nullopt when refused or not confirmed, nothing written then.
std::optional<std::string> reverseFolio(store::Db& db, ui::Dialogs& dialogs, EntryForm& form);

} // namespace entries
