#pragma once
// The closed period: once every folio up to a day is validated, that day becomes the last one in
// which no line can be recorded, replaced or deleted. It only moves forward. And the integrity
// check of the audit trail, from the same tab.
#include "store/db.h"
#include "store/locks.h"
#include "ui/dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace tools {

// « Clôturer la période » with the date typed in the field; the new closed period, or nullopt when
// refused or not confirmed (nothing written then).
std::optional<store::LockDate> closePeriod(store::Db& db, ui::Dialogs& dialogs, const std::string& exercise,
                                           const std::string& date);

// What the tab shows of the closed period: « Période clôturée jusqu'au <date> » or that there is none.
std::string closedPeriodStatus(const std::optional<store::LockDate>& lock);
// « Empreinte : » and the first 16 hexadecimal characters of the trail's last record.
std::string currentFingerprint(store::Db& db);

// « Contrôler l'intégrité »: the check's verdict in a box; true when the books are intact.
bool showIntegrityCheck(store::Db& db, ui::Dialogs& dialogs);

} // namespace tools
