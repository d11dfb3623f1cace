/*
 * Tells whether a line or a whole folio is held by one of the match tables in imp.db. It first
 * lists which of kMatchTables the year's schema has. It then asks each of them for a row with that
 * folio (and that line) and returns the refusal of the first table that holds one.
 */
#include "store/matches.h"

namespace store {

namespace {

void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// The match tables the year at `place` has; nullopt when the read broke off.
std::optional<std::vector<const MatchTable*>> presentTables(Db& db, const TrailPlace& place) {
    const std::uint64_t failures = db.failures();
    std::vector<const MatchTable*> present;
    // Each name is looked up in the schema's sqlite_master, so a year without that table skips it.
    for (const MatchTable& t : kMatchTables) {
        if (db.scalar(place.conn, "select count(*) from " + place.schema + ".sqlite_master where name=?",
                      {t.table}) > 0)
            present.push_back(&t);
    }
    release(db, place.conn);
    if (db.failures() != failures) return std::nullopt;
    return present;
}

std::optional<std::string> firstHolding(Db& db, const TrailPlace& place, const std::string& where,
                                        const Params& params) {
    const std::uint64_t failures = db.failures();
    const auto tables = presentTables(db, place);
    // A listing that broke off refuses with an empty text instead of letting the change through.
    if (!tables) return std::string();
    // Tables are asked in kMatchTables order, so a line that is both lettered and reconciled gets
    // the lettrage refusal.
    for (const MatchTable* t : *tables) {
        const bool held =
            db.query(place.conn, "select 1 from " + place.table(t->table) + where + " limit 1", params) &&
            db.next(place.conn);
        release(db, place.conn);
        if (db.failures() != failures) return std::string();
        if (held) return std::string(t->refusal);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> matchedLineRefusal(Db& db, const LineKey& line, const TrailPlace& place) {
    return firstHolding(db, place, " where folio=? and ligne=?",
                        {std::to_string(line.folio), std::to_string(line.ligne)});
}

std::optional<std::string> matchedFolioRefusal(Db& db, std::int64_t folio, const TrailPlace& place) {
    return firstHolding(db, place, " where folio=?", {std::to_string(folio)});
}

} // namespace store
