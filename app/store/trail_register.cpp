/*
 * Keeps one entry per folder and year in a register table of the parameter file, attached under
 * kRegisterSchema: the trail head the program last knew, a pending swap (a restore or a year made
 * anew) and a cut mark for records it saw lost. attachRegister attaches and upgrades the table on
 * both connections and stores the current year's key. writeRegister and registerHead move the
 * entry forward after appends or at opening. writePendingHead announces a swap before the folder
 * changes, and judgeRegister compares an entry with the hashes the trail holds and reports
 * problems and warnings. Each read here is followed by release before its connection is used
 * again.
 */
#include "store/trail_register.h"

#include "files/system.h"
#include "store/trail.h"

#include <filesystem>

namespace store {

namespace {

// Runs a query that matches no row in place of the read just made on that connection; it is
// skipped when the connection is not open.
void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// A record's hash in hexadecimal, whichever way it is stored.
constexpr const char* kHashText =
    "case when typeof(empreinte)='blob' then lower(hex(empreinte)) else empreinte end";

// The entry's columns beyond the head, added to an older register when it is attached.
constexpr const char* kNewerColumns[][2] = {
    {"attente", "text"},        {"attente_seq", "integer"},    {"attente_empreinte", "text"},
    {"coupure_seq", "integer"}, {"coupure_empreinte", "text"}, {"coupure_fin", "integer"},
    {"remplace", "text"},
};

// The primary key gives each folder and year at most one row. seq and empreinte are the head, the
// attente columns a pending swap, the coupure columns a cut mark, and remplace a text
// judgeRegister shows as a warning.
std::string tableSql(const std::string& schema) {
    return "create table if not exists " + schema + "." + kRegisterTable +
           " (dossier text, exercice text, seq integer, empreinte text, attente text, attente_seq integer,"
           " attente_empreinte text, coupure_seq integer, coupure_empreinte text, coupure_fin integer,"
           " remplace text, primary key (dossier, exercice))";
}

// The register table of `schema` on `conn`, made or brought to its current columns.
bool ensureRegisterTable(Db& db, int conn, const std::string& schema) {
    // Creating the table with its full column list covers a new register. The loop then adds any
    // of kNewerColumns that an older table lacks, stopping at the first alter that fails.
    if (!db.update(conn, tableSql(schema))) return false;
    for (const auto& [name, type] : kNewerColumns) {
        const bool present = db.scalar(conn, "select count(*) from pragma_table_info(?, ?) where name=?",
                                       {kRegisterTable, schema, name}) != 0;
        release(db, conn);
        if (!present && !db.update(conn, "alter table " + schema + "." + kRegisterTable + " add column " +
                                             name + " " + type))
            return false;
    }
    return true;
}

// The path's UTF-8 bytes as a std::string, so folder names with accents reach the SQL parameters
// byte for byte.
std::string text(const std::filesystem::path& name) {
    const std::u8string u8 = name.u8string();
    return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

// 1254 as « 1 254 ».
std::string grouped(std::int64_t n) {
    // A space goes before a digit when the number of digits from it to the end is a multiple of
    // three. For 1254567 that is before index 1 (six digits left) and index 4 (three left), giving
    // "1 254 567".
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

// The hash the trail of `place` holds at `seq`, if any.
std::optional<std::string> hashAt(Db& db, const TrailPlace& place, std::int64_t seq) {
    // Stays empty when the query fails or no record has that seq, so a missing record never
    // compares equal to a kept hash.
    std::optional<std::string> hash;
    if (db.query(place.conn,
                 std::string("select ") + kHashText + " from " + place.table(kTrailTable) + " where seq=?",
                 {std::to_string(seq)}) &&
        db.next(place.conn))
        hash = db.text(place.conn, 0);
    release(db, place.conn);
    return hash;
}

// Drops only the pending swap; the head and the cut mark stay.
bool clearPending(Db& db, int conn, const YearKey& key) {
    return db.update(conn,
                     std::string("update ") + kRegisterSchema + "." + kRegisterTable +
                         " set attente=null,attente_seq=null,attente_empreinte=null"
                         " where dossier=? and exercice=?",
                     {key.dossier, key.exercise});
}

// The register follows the trail as it now stands: its head, and no cut mark once the trail holds again
// what had been lost.
bool takeHead(Db& db, const YearKey& key, const TrailHead& head, const RegisterEntry& entry) {
    // A year made anew starts a chain of its own: what the earlier one lost is no longer its mark.
    const bool lostIsBack = entry.pending == Pending::Created ||
                            (entry.cutSeq > 0 && hashAt(db, TrailPlace{}, entry.cutSeq) == entry.cutHash);
    // Inserts a row with the head alone, or on an existing row replaces the head and drops any
    // pending swap. The cut mark goes only when lostIsBack is true, e.g. a mark at 120 whose
    // record, brought back by a restore, again holds cutHash.
    return db.update(kEntries,
                     std::string("insert into ") + kRegisterSchema + "." + kRegisterTable +
                         " (dossier,exercice,seq,empreinte) values (?1,?2,?3,?4)"
                         " on conflict (dossier,exercice) do update set seq=excluded.seq,"
                         "empreinte=excluded.empreinte,attente=null,attente_seq=null,attente_empreinte=null" +
                         (lostIsBack ? ",coupure_seq=null,coupure_empreinte=null,coupure_fin=null" : ""),
                     {key.dossier, key.exercise, std::to_string(head.seq), head.hash});
}

// (7, 7) gives the singular "enregistrement 7 manquant.", and (101, 120) gives the plural range.
std::string missingRecordsText(std::int64_t first, std::int64_t last) {
    return first == last
               ? "enregistrement " + std::to_string(first) + " manquant."
               : "enregistrements " + std::to_string(first) + " à " + std::to_string(last) + " manquants.";
}

} // namespace

// Folder and year come from the two directories above the file: ".../Dossier Alpha/2023/imp.db"
// gives ("Alpha", "2023"), with the "Dossier " prefix dropped only when present.
YearKey yearKeyOf(const std::string& impFile) {
    const std::filesystem::path year = files::utf8Path(impFile).parent_path();
    std::string dossier = text(year.parent_path().filename());
    if (dossier.starts_with("Dossier ")) dossier.erase(0, 8);
    std::string exercise = text(year.filename());
    // A year being built beside its place is that year.
    if (exercise.starts_with(".") && exercise.ends_with(".copie"))
        exercise = exercise.substr(1, exercise.size() - 7);
    // In the copy case above, ".2023.copie" (11 characters) gives substr(1, 4), which is "2023".
    return {dossier, exercise};
}

// True when a database is attached under kRegisterSchema on that connection.
bool hasRegister(Db& db, int conn) {
    const bool found =
        db.scalar(conn, "select count(*) from pragma_database_list where name=?", {kRegisterSchema});
    release(db, conn);
    return found;
}

bool attachRegister(Db& db, const std::string& paramFile, const YearKey& key) {
    // The tables and entries connections each get the register, attached at most once per
    // connection. If the second connection fails, the first stays attached. Each connection's
    // temp.vx_annee is emptied and then given the one row of this key.
    for (int conn : {kTables, kEntries}) {
        release(db, conn);
        if (!hasRegister(db, conn) &&
            !db.update(conn, std::string("attach database ? as ") + kRegisterSchema, {paramFile}))
            return false;
        if (!ensureRegisterTable(db, conn, kRegisterSchema) ||
            !db.update(conn, "create temp table if not exists vx_annee (dossier text, exercice text)") ||
            !db.update(conn, "delete from temp.vx_annee") ||
            !db.update(conn, "insert into temp.vx_annee values (?,?)", {key.dossier, key.exercise}))
            return false;
    }
    return true;
}

std::optional<RegisterEntry> registerEntry(Db& db, int conn, const std::string& schema, const YearKey& key) {
    std::optional<RegisterEntry> entry;
    // Nullopt when the schema has no register table or no row for the year.
    const bool table = db.scalar(conn, "select count(*) from " + schema + ".sqlite_master where name=?",
                                 {kRegisterTable}) != 0;
    release(db, conn);
    if (!table) return entry;
    // An older register (read only, never brought up to date) has the head alone.
    const bool newer = db.scalar(conn, "select count(*) from pragma_table_info(?, ?) where name='remplace'",
                                 {kRegisterTable, schema}) != 0;
    release(db, conn);
    // remplace, the last of kNewerColumns, tells a current table from an older one. An older
    // table's newer fields read as empty or zero, so it shows no pending swap and no cut mark.
    const std::string columns =
        newer ? "coalesce(seq,0),coalesce(empreinte,''),coalesce(attente,''),coalesce(attente_seq,0),"
                "coalesce(attente_empreinte,''),coalesce(coupure_seq,0),coalesce(coupure_empreinte,''),"
                "coalesce(coupure_fin,0),coalesce(remplace,'')"
              : "coalesce(seq,0),coalesce(empreinte,''),'',0,'',0,'',0,''";
    if (db.query(conn,
                 "select " + columns + " from " + schema + "." + kRegisterTable +
                     " where dossier=? and exercice=?",
                 {key.dossier, key.exercise}) &&
        db.next(conn)) {
        RegisterEntry e;
        e.seq = db.integer(conn, 0);
        e.hash = db.text(conn, 1);
        const std::string pending = db.text(conn, 2);
        // The pending kind is the first character stored in attente, cast to Pending; an empty
        // value means none.
        e.pending = pending.empty() ? Pending::None : Pending(pending[0]);
        e.pendingSeq = db.integer(conn, 3);
        e.pendingHash = db.text(conn, 4);
        e.cutSeq = db.integer(conn, 5);
        e.cutHash = db.text(conn, 6);
        e.cutEnd = db.integer(conn, 7);
        e.replaced = db.text(conn, 8);
        entry = std::move(e);
    }
    release(db, conn);
    return entry;
}

// Also nullopt for a row whose seq is null or 0, such as one writePendingHead created with only a
// pending swap.
std::optional<TrailHead> registeredHead(Db& db, int conn, const std::string& schema, const YearKey& key) {
    const auto entry = registerEntry(db, conn, schema, key);
    if (!entry || entry->seq == 0) return std::nullopt;
    return TrailHead{entry->seq, entry->hash};
}

std::optional<YearKey> registerKeyOf(Db& db, const TrailPlace& place) {
    if (!hasRegister(db, place.conn)) return std::nullopt;
    // The key comes from the file behind place's schema, and only when the register is attached on
    // that connection.
    return yearKeyOf(db.fileName(place.conn, place.schema));
}

bool writeRegister(Db& db, const TrailPlace& place, const YearKey& key, std::int64_t seq,
                   const std::string& hash) {
    // The entry still in the trail (the record it names holds its hash) moves on; one the trail lost is
    // kept as the year's mark, with where the trail then ended, unless a mark is already there or a
    // swap is pending.
    const std::string r = std::string(kRegisterSchema) + "." + kRegisterTable;
    // kept is true when the stored head must not become a cut mark: a mark already exists, a swap
    // is pending, there is no head, or the trail still holds the head's hash at its seq. A missing
    // record makes the comparison null, so the old head becomes the mark, with coupure_fin = seq -
    // 1. Example: register at 120, the trail cut to 100 outside the program, and the program
    // writes 101: the mark is 120 with end 100, later reported as records 101 to 120 missing.
    const std::string kept =
        "(fregistre_pistes.coupure_seq is not null or fregistre_pistes.attente is not null"
        " or fregistre_pistes.seq is null or fregistre_pistes.seq=0 or"
        " (select " +
        std::string(kHashText) + " from " + place.table(kTrailTable) +
        " where seq=fregistre_pistes.seq)=fregistre_pistes.empreinte)";
    // In the update, the unqualified coupure columns are the row as stored and excluded holds the
    // new head; a new row gets only the head.
    return db.update(
        place.conn,
        "insert into " + r +
            " (dossier,exercice,seq,empreinte) values (?1,?2,?3,?4)"
            " on conflict (dossier,exercice) do update set"
            " coupure_seq=case when " +
            kept + " then coupure_seq else fregistre_pistes.seq end, coupure_empreinte=case when " + kept +
            " then coupure_empreinte else fregistre_pistes.empreinte end, coupure_fin=case when " + kept +
            " then coupure_fin else ?5 end, seq=excluded.seq, empreinte=excluded.empreinte",
        {key.dossier, key.exercise, std::to_string(seq), hash, std::to_string(seq - 1)});
}

// Follows the head of the entries connection's trail and returns false when no register is
// attached there. With force, the entry takes the trail's head, or only loses its pending swap
// when the trail is empty. Without force, an empty trail changes nothing.
bool registerHead(Db& db, bool force) {
    if (!hasRegister(db, kEntries)) return false;
    const YearKey key = yearKeyOf(db.fileName(kEntries));
    const TrailHead head = trailHead(db);
    const auto entry = registerEntry(db, kEntries, kRegisterSchema, key);
    if (force)
        return head.seq == 0 ? clearPending(db, kEntries, key)
                             : takeHead(db, key, head, entry.value_or(RegisterEntry{}));
    if (head.seq == 0) return true;
    // A pending swap with pendingSeq 0 counts as held only for a year made anew; any other needs
    // the trail to hold pendingHash at pendingSeq.
    if (entry && entry->pending != Pending::None) {
        // The folder shows what the swap was to bring: the register takes it. Otherwise the swap did not
        // happen (or was undone), and the entry stays as it was.
        const bool held = entry->pendingSeq == 0
                              ? entry->pending == Pending::Created
                              : hashAt(db, TrailPlace{}, entry->pendingSeq) == entry->pendingHash;
        if (held) return takeHead(db, key, head, *entry);
        if (!clearPending(db, kEntries, key)) return false;
    }
    if (entry && entry->seq > 0) {
        // The entry never moves back: a register head at 120 with the trail's head at 100 stays at
        // 120 for judgeRegister to report.
        if (entry->seq >= head.seq) return true;
        // Only forward along the same chain: a cut or rewritten trail stays reported.
        if (hashAt(db, TrailPlace{}, entry->seq) != entry->hash) return true;
    }
    // The pending head, if any, was not held and is gone: the entry moves on as any other.
    RegisterEntry current = entry.value_or(RegisterEntry{});
    // Cleared so that the Created shortcut in takeHead cannot drop a cut mark here; only a cut
    // record found again can.
    current.pending = Pending::None;
    return takeHead(db, key, head, current);
}

// Opens the parameter file on a connection of its own and writes only the pending columns and
// remplace, so a new row has no head. For a year made anew over an entry with a head of 1254,
// remplace becomes madeAgain followed by "n° 1 à 1 254". An empty text leaves any stored remplace
// in place through nullif and coalesce.
bool writePendingHead(const std::string& paramFile, const YearKey& key, Pending kind, std::int64_t seq,
                      const std::string& hash, const std::string& madeAgain) {
    Db param;
    if (!param.open(0, paramFile) || !ensureRegisterTable(param, 0, "main")) return false;
    std::string replaced;
    if (kind == Pending::Created)
        if (const auto earlier = registerEntry(param, 0, "main", key); earlier && earlier->seq > 0)
            replaced = madeAgain + " : la piste précédente, n° 1 à " + grouped(earlier->seq) +
                       ", n'est plus sur ce poste.";
    return param.update(
        0,
        std::string("insert into ") + kRegisterTable +
            " (dossier,exercice,attente,attente_seq,attente_empreinte,remplace)"
            " values (?1,?2,?3,?4,?5,nullif(?6,'')) on conflict (dossier,exercice) do update set"
            " attente=excluded.attente,attente_seq=excluded.attente_seq,"
            "attente_empreinte=excluded.attente_empreinte,"
            "remplace=coalesce(excluded.remplace,remplace)",
        {key.dossier, key.exercise, std::string(1, char(kind)), std::to_string(seq), hash, replaced});
}

bool awaitsNewTrail(Db& db, const YearKey& key) {
    const auto entry = registerEntry(db, kEntries, kRegisterSchema, key);
    return entry && entry->pending == Pending::Created;
}

// The sequence numbers whose hashes judgeRegister looks up in its map: the head, then the pending
// head, each only when above zero. Both can be the same number.
std::vector<std::int64_t> seqsToCompare(const RegisterEntry& entry) {
    std::vector<std::int64_t> seqs;
    if (entry.seq > 0) seqs.push_back(entry.seq);
    if (entry.pendingSeq > 0) seqs.push_back(entry.pendingSeq);
    return seqs;
}

// Judges the year's register row against last, the number the trail stops at, and the hashes held
// at the numbers of seqsToCompare. Problems name changes made outside the program; warnings name a
// year that is not registered or a trail that was replaced.
RegisterFindings judgeRegister(const std::optional<RegisterEntry>& entry, std::int64_t last,
                               const std::map<std::int64_t, std::string>& hashAt) {
    RegisterFindings found;
    const std::string name = "Registre des pistes d'audit : ";
    auto held = [&](std::int64_t seq) -> std::optional<std::string> {
        const auto at = hashAt.find(seq);
        return at == hashAt.end() ? std::nullopt : std::optional(at->second);
    };
    if (!entry) {
        found.warnings.push_back(name + "exercice non enregistré sur ce poste.");
        return found;
    }
    // A swap's head, once the folder holds it, is the one to compare with; a year made anew that holds
    // no head yet is held to the one announced.
    TrailHead registered{entry->seq, entry->hash};
    // A year made anew is held to its announced head even before the trail holds it, so a
    // pendingSeq of 0 reads as not registered. A restore's head counts only once the trail holds
    // its hash.
    if (entry->pending == Pending::Created)
        registered = {entry->pendingSeq, entry->pendingHash};
    else if (entry->pending == Pending::Restore && held(entry->pendingSeq) == entry->pendingHash)
        registered = {entry->pendingSeq, entry->pendingHash};
    // Reports at most one of: no head, a head past the trail's end (register at 120, last at 95),
    // or another hash at the head. A seq absent from the map shows an empty fingerprint. The cut
    // mark is reported apart from these: cutSeq above cutEnd means records cutEnd + 1 to cutSeq
    // are missing, otherwise the record at cutSeq was rewritten.
    if (registered.seq == 0)
        found.warnings.push_back(name + "exercice non enregistré sur ce poste.");
    else if (registered.seq > last)
        found.problems.push_back(name + "la piste s'arrête à l'enregistrement n° " + std::to_string(last) +
                                 ", le registre en connaît " + std::to_string(registered.seq) +
                                 " : sa fin a été coupée hors du programme.");
    else if (registered.seq > 0 && held(registered.seq) != registered.hash)
        found.problems.push_back(name + "l'enregistrement n° " + std::to_string(registered.seq) +
                                 " n'est plus celui que le registre a gardé (" +
                                 fingerprintText({registered.seq, held(registered.seq).value_or("")}) +
                                 " au lieu de " + registered.hash.substr(0, 16) +
                                 ") : la piste a été réécrite hors du programme.");
    // What the program saw lost when it wrote after a cut stays said until a restore brings it back.
    if (entry->cutSeq > 0)
        found.problems.push_back(
            name + (entry->cutSeq > entry->cutEnd
                        ? "piste coupée : " + missingRecordsText(entry->cutEnd + 1, entry->cutSeq)
                        : "piste réécrite : l'enregistrement n° " + std::to_string(entry->cutSeq) +
                              " n'est plus celui que le registre avait gardé (" +
                              entry->cutHash.substr(0, 16) + ")."));
    if (!entry->replaced.empty()) found.warnings.push_back(entry->replaced);
    return found;
}

} // namespace store
