#pragma once
// What a closing, a restore, a backup or the making of a year leaves beside the company's folders when
// it is killed: hidden copies and replaced folders (`.<yyyy>.copie`, `.<yyyy>.ancien`, in the company's
// folder, in oldata/ and among the year's backups), a report's note half written (`.<yyyy>.controle.part`).
// Each is made under a lock that the operation holds to its end: a year's copies and the closing's
// safety copy under the year's lock, a backup under the lock of the year's backups.
#include "store/session.h"

#include <filesystem>

namespace store {

// The lock a backup of the session's year holds while it writes among that year's backups (a window
// that only reads the year backs it up too, without the year's lock).
std::filesystem::path backupsLockFile(const Session& session);

// Settles what killed operations left for every year of the session's company, each only while no
// other program holds its lock (`yearHeld`: this program holds the session's year): a replaced folder
// whose successor never took its place is put back, the rest goes (files::settleLeftovers).
void settleCompanyLeftovers(const Session& session, bool yearHeld);

} // namespace store
