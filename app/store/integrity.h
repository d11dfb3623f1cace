#pragma once
// The integrity check: verifies the audit trail's chain of hashes, replays its records from the
// genesis, and compares what they give with the entry lines, the opening balances, the journals, the
// validated folios and the closed period as they are stored. Anything changed outside the program
// shows as a difference; a record changed or removed breaks the chain.
#include "store/db.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace store {

struct IntegrityReport {
    std::int64_t records = 0;
    // One French sentence per difference; the first broken record of the chain comes first.
    std::vector<std::string> problems;
    // What is not an alteration but should be put right (a sub-account number that is not six digits);
    // the books are still intact.
    std::vector<std::string> warnings;
    bool intact() const { return problems.empty(); }
};

// How deep SQLite checks the files: Quick (quick_check: pages, records, but no index against its
// table) or Full (integrity_check, tens of seconds on a big year).
enum class FileCheck { Quick, Full };

// Reads the files of connections 0 (table.db), 1 (imp.db) and 3 (bil.db, the closed years' figures a
// record brought), and the windows' scratch files beside them, through a connection of its own (8) in
// one read transaction; writes nothing. Each file gets SQLite's check (`fileCheck`), and each account's
// totals through the reports' index are compared with a full scan of the lines: both on a second
// read-only connection in a thread of its own, beside the trail's walk (they compare nothing with it). The
// lines are kept as digests while the books match their records; books that differ are replayed again with
// every line.
IntegrityReport checkIntegrity(Db& db, FileCheck fileCheck = FileCheck::Quick);
// Tests: called inside the check's read transaction, between the trail's reading and the books'.
void setIntegrityPauseForTests(std::function<void()> pause);

// « Intégrité vérifiée : <n> enregistrement(s), aucune altération. »
std::string integrityVerifiedText(std::int64_t records);
// What the check says: the verified text, or the differences one per line after a heading (at most
// `shown` of them, then how many more); then the warnings, if any, the same way.
std::string integrityReportText(const IntegrityReport& report, std::size_t shown = SIZE_MAX);

} // namespace store
