/*
 * Reads and writes the typed annex cells kept in the annex table, one row per exercise, schedule,
 * row and column. Reads go through a SheetPlace, so the table is read either on connection 3 or
 * where bil.db is attached under another schema, and a missing table reads as nothing. Writes go
 * only through saveAnnexCells. It attaches imp.db to the sheet connection, replaces the schedule's
 * cells and appends the old and new items to the trail in one transaction. Each read ends with
 * release, an empty query run after the statement just stepped.
 */
#include "store/annexes.h"

#include "store/trail.h"

namespace store {

namespace {

void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

bool hasTable(Db& db, const SheetPlace& place) {
    if (!db.isOpen(place.conn)) return false;
    // The schema prefix makes this the attached database's own catalogue, not that of main.
    const bool found =
        db.scalar(place.conn,
                  "select count(*) from " + place.schema + ".sqlite_master where type='table' and name=?",
                  {kAnnexTable}) != 0;
    release(db, place.conn);
    return found;
}

std::string table(const SheetPlace& place) {
    return place.schema + "." + kAnnexTable;
}

std::vector<std::string> itemsOf(int exercise, const std::string& schedule,
                                 const std::vector<AnnexCell>& cells) {
    std::vector<std::string> items;
    for (const AnnexCell& cell : cells)
        items.push_back(annexItem(exercise, schedule, cell));
    return items;
}

} // namespace

std::string annexTableSql(std::string_view schema) {
    const std::string s(schema);
    return "create table if not exists " + s + "." + kAnnexTable +
           " (exercice integer, tableau text, ligne integer, colonne integer, valeur text,"
           " primary key (exercice, tableau, ligne, colonne))";
}

bool ensureAnnexTable(Db& db) {
    return db.update(kSheet, annexTableSql("main"));
}

std::vector<AnnexCell> annexCells(Db& db, int exercise, const std::string& schedule,
                                  const SheetPlace& place) {
    std::vector<AnnexCell> cells;
    // A missing table, as in folders made before it, reads as no cells rather than as an error.
    if (!hasTable(db, place)) return cells;
    // A failed query also leaves the list empty, so it looks the same as a schedule with no cells.
    if (db.query(place.conn,
                 "select ligne, colonne, valeur from " + table(place) +
                     " where exercice=? and tableau=? order by ligne, colonne",
                 {std::to_string(exercise), schedule}))
        while (db.next(place.conn))
            cells.push_back(
                {int(db.integer(place.conn, 0)), int(db.integer(place.conn, 1)), db.text(place.conn, 2)});
    release(db, place.conn);
    return cells;
}

std::string annexItem(int exercise, const std::string& schedule, const AnnexCell& cell) {
    return encodeItem(ItemKind::Annex, {std::to_string(exercise), schedule, std::to_string(cell.row),
                                        std::to_string(cell.column), cell.value});
}

std::vector<std::string> annexItems(Db& db, const SheetPlace& place) {
    std::vector<std::string> items;
    if (!hasTable(db, place)) return items;
    // Lists every exercise and schedule, sorted by key, in the same item form that annexItem gives
    // for one cell.
    if (db.query(place.conn, "select exercice, tableau, ligne, colonne, valeur from " + table(place) +
                                 " order by exercice, tableau, ligne, colonne"))
        while (db.next(place.conn))
            items.push_back(encodeItem(ItemKind::Annex, {db.text(place.conn, 0), db.text(place.conn, 1),
                                                         db.text(place.conn, 2), db.text(place.conn, 3),
                                                         db.text(place.conn, 4)}));
    release(db, place.conn);
    return items;
}

bool saveAnnexCells(Db& db, int exercise, const std::string& schedule, const std::vector<AnnexCell>& cells) {
    // Equality depends on order and the stored cells come by row then column, so cells given in
    // another order force a rewrite even when nothing changed.
    const std::vector<AnnexCell> stored = annexCells(db, exercise, schedule);
    if (stored == cells) return true;
    // The entries file name is read before anything is attached, so imp.db can join the sheet
    // connection and both files are written in one transaction.
    const std::string imp = db.fileName(kEntries);
    // Both connections are released first, so neither has a statement pending while the attach and
    // the write run.
    release(db, kSheet);
    release(db, kEntries);
    if (!db.update(kSheet, "attach database ? as imp", {imp})) return false;
    const TrailPlace trail{kSheet, "imp"};
    // "begin immediate" takes the write lock at once. Inside the same transaction the trail and
    // annex tables are created when missing, and then the schedule's old cells are deleted.
    bool ok = db.update(kSheet, "begin immediate") && ensureTrailTables(db, trail) &&
              db.update(kSheet, annexTableSql("main")) &&
              db.update(kSheet, std::string("delete from ") + kAnnexTable + " where exercice=? and tableau=?",
                        {std::to_string(exercise), schedule});
    // Once a step has failed, ok stays false and the remaining inserts are skipped by
    // short-circuit.
    for (const AnnexCell& cell : cells)
        ok = ok && db.update(kSheet,
                             std::string("insert into ") + kAnnexTable +
                                 " (exercice, tableau, ligne, colonne, valeur) values (?,?,?,?,?)",
                             {std::to_string(exercise), schedule, std::to_string(cell.row),
                              std::to_string(cell.column), cell.value});
    // The trail record takes the stored cells' items first and then the new cells' items, each
    // list joined into one text.
    ok = ok &&
         appendTrail(db, trail, trail_op::kAnnex, joinItems(itemsOf(exercise, schedule, stored)),
                     joinItems(itemsOf(exercise, schedule, cells))) &&
         db.update(kSheet, "commit");
    // A failure anywhere rolls back cells and trail together; if "begin" itself failed, there is
    // no transaction to roll back.
    if (!ok && db.inTransaction(kSheet)) db.update(kSheet, "rollback");
    release(db, kSheet);
    // Detach runs on success and on failure alike, so the name imp is free for the next attach;
    // its result is not checked.
    db.update(kSheet, "detach database imp");
    return ok;
}

} // namespace store
