#pragma once
// The register of trail heads in param.db: for each company file and year, the last record the program
// appended on this machine. It is written in the transaction of each record (param.db attached as
// "registre" to connections 0 and 1 at the sign-in), keyed by the year whose trail took the record, so a
// trail whose end was cut off, or whose chain was recomputed, no longer reaches its entry. It cannot see
// a register rewritten too, nor books brought from another machine (their year is "non enregistré" here).
//
// What a folder swap brings (a restore, a year made anew) cannot share a commit with param.db: the head
// it will bring is written first as pending, and settled once the folder shows it. A trail found cut
// or rewritten when the program appends to it keeps the mark of what it lost until a restore brings
// those records back.
#include "store/db.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace store {

struct TrailHead;
struct TrailPlace;

inline constexpr const char* kRegisterTable = "fregistre_pistes";
inline constexpr const char* kRegisterSchema = "registre";

// The register's key of the year whose imp.db is `impFile` (its folder's names; a year being built
// beside its place, ".2027.copie", is 2027).
struct YearKey {
    std::string dossier, exercise;
};
YearKey yearKeyOf(const std::string& impFile);

// What a folder swap is about to bring to a year.
enum class Pending : char {
    None = 0,
    Restore = 'R', // a backup put back: its trail, ending on the restore's record
    Created = 'C', // a year made anew (a first year, a company made again, the year after a closing)
};

struct RegisterEntry {
    std::int64_t seq = 0; // 0: nothing registered yet (only a pending head)
    std::string hash;
    Pending pending = Pending::None;
    std::int64_t pendingSeq = 0; // 0 for a year made without a trail yet (its genesis comes at the sign-in)
    std::string pendingHash;
    // The registered head that a cut or rewritten trail lost, and the trail's last record when it was seen.
    std::int64_t cutSeq = 0;
    std::string cutHash;
    std::int64_t cutEnd = 0;
    std::string replaced; // what a company made again under a known number replaced, as information
};

// Attaches param.db (`paramFile`) to connections 0 and 1 as "registre", with the year's key; the
// register table is created (or given its newer columns) when needed. Without it (false) records are
// written unregistered.
bool attachRegister(Db& db, const std::string& paramFile, const YearKey& key);
// Whether the register is attached to `conn`.
bool hasRegister(Db& db, int conn);
// The year's entry, read on `conn` where param.db is attached under `schema`.
std::optional<RegisterEntry> registerEntry(Db& db, int conn, const std::string& schema, const YearKey& key);
std::optional<TrailHead> registeredHead(Db& db, int conn, const std::string& schema, const YearKey& key);
// The key of the year of `place`, when the register is attached to its connection (asked before a
// record is written: a read then would end the caller's current result set).
std::optional<YearKey> registerKeyOf(Db& db, const TrailPlace& place);
// Moves the year's entry to the record just appended (`seq`, `hash`) in `place`, in the caller's
// transaction. An entry the trail no longer holds (cut or rewritten outside the program) is kept as
// the year's mark instead of being passed over silently.
bool writeRegister(Db& db, const TrailPlace& place, const YearKey& key, std::int64_t seq,
                   const std::string& hash);
// The register takes the year's head at the sign-in (outside a transaction, on connection 1 with the
// register attached): a year it does not know yet; a trail grown by records appended where the register
// was not attached (a new year's creation) along the registered chain; the head a pending swap announced,
// once the folder holds it (a company made again is noted). `force` (after a restore): whatever the
// head is; a cut's mark goes only when the restored trail holds what was lost.
bool registerHead(Db& db, bool force);
// Writes the head a folder swap of the year `key` is about to bring, in param.db (`paramFile`), before
// the swap: the head of the restored or new trail (seq 0 for a year whose genesis comes at the sign-in).
// A year made anew over an entry the register kept notes what it replaced, after `madeAgain`
// (« Dossier 999 recréé le 13/12/2026 »).
bool writePendingHead(const std::string& paramFile, const YearKey& key, Pending kind, std::int64_t seq,
                      const std::string& hash, const std::string& madeAgain = {});
// Whether a year made anew waits for its first sign-in: its trail may start, whatever the register
// knew of an earlier year of that name.
bool awaitsNewTrail(Db& db, const YearKey& key);

// What the register says of a year's trail, for the integrity check: `last` is the trail's last record
// and `hashAt` the hashes it holds at the sequence numbers `seqsToCompare` names.
struct RegisterFindings {
    std::vector<std::string> problems, warnings;
};
std::vector<std::int64_t> seqsToCompare(const RegisterEntry& entry);
RegisterFindings judgeRegister(const std::optional<RegisterEntry>& entry, std::int64_t last,
                               const std::map<std::int64_t, std::string>& hashAt);

} // namespace store
