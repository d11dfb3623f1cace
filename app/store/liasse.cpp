/*
 * Reads and writes the liasse's cells and its filing in bil.db, and turns them into trail items.
 * Each read ends with release, so no statement is left open on the connection. Writes go through
 * inTransaction, which attaches imp.db on the sheet connection, opens one immediate transaction,
 * makes the trail and liasse tables when missing, runs the change and commits, so a save or a
 * filing and its trail record are written together or not at all. saveLiasseCells and fileLiasse
 * both refuse an exercise that is already filed, and they check this inside that transaction.
 */
#include "store/liasse.h"

#include "store/trail.h"

namespace store {

namespace {

// Points `conn` at a query that yields no row, which ends the read left on it. It is skipped when
// the connection is closed.
void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// A closed connection counts as lacking the table, so the readers return empty instead of querying
// it.
bool hasTable(Db& db, const SheetPlace& place, const char* name) {
    return db.isOpen(place.conn) && store::hasTable(db, place.conn, place.schema, name);
}

// Qualifies the table with the place's schema: schema "main" and "fliasse" give "main.fliasse".
std::string table(const SheetPlace& place, const char* name) {
    return place.schema + "." + name;
}

std::vector<std::string> itemsOf(int exercise, const std::vector<LiasseCell>& cells) {
    std::vector<std::string> items;
    for (const LiasseCell& cell : cells)
        items.push_back(liasseItem(exercise, cell));
    return items;
}

// Filters every cell of the exercise read at the default place. liasseCells orders them by table,
// row and column, so the result is in that order, and saveLiasseCells compares it with the new
// cells element by element.
std::vector<LiasseCell> cellsOfTable(Db& db, int exercise, const std::string& key) {
    std::vector<LiasseCell> out;
    for (LiasseCell& cell : liasseCells(db, exercise))
        if (cell.table == key) out.push_back(std::move(cell));
    return out;
}

// One change over bil.db and imp.db (attached as "imp"): the tables made when missing, then `change`,
// in one transaction; false when it was rolled back.
template <class Change> bool inTransaction(Db& db, Change&& change) {
    // The imp.db file name is taken from the entries connection before that connection is
    // released. Both connections are released so that neither holds a read while bil.db's
    // connection attaches imp.db and takes the write lock.
    const std::string imp = db.fileName(kEntries);
    release(db, kSheet);
    release(db, kEntries);
    // Nothing has begun when the attach fails, so false is returned with no rollback and no
    // detach.
    if (!db.update(kSheet, "attach database ? as imp", {imp})) return false;
    const TrailPlace trail{kSheet, "imp"};
    // begin immediate takes the write lock before any read, so the filed check in `change` and the
    // writes that follow see the same state.
    bool ok = db.update(kSheet, "begin immediate") && ensureTrailTables(db, trail);
    for (const std::string& sql : liasseTablesSql("main"))
        ok = ok && db.update(kSheet, sql);
    ok = ok && change(trail) && db.update(kSheet, "commit");
    // Rolls back only while a transaction is open: when begin itself failed, there is none to end.
    if (!ok && db.inTransaction(kSheet)) db.update(kSheet, "rollback");
    // The last read is ended before the detach, and the detach runs whether the change committed
    // or not.
    release(db, kSheet);
    db.update(kSheet, "detach database imp");
    return ok;
}

// (exercice, tableau, ligne, colonne) is the key, so a cell whose key is already stored for the
// exercise fails the insert, and the caller's transaction fails with it.
bool insertCell(Db& db, int exercise, const LiasseCell& cell) {
    return db.update(kSheet,
                     std::string("insert into ") + kLiasseTable +
                         " (exercice, tableau, ligne, colonne, valeur) values (?,?,?,?,?)",
                     {std::to_string(exercise), cell.table, std::to_string(cell.row),
                      std::to_string(cell.column), cell.value});
}

// Read inside the transaction, so a filing made since the caller's last read is still seen. Any
// row for the exercise counts.
bool filedInside(Db& db, int exercise) {
    const bool filed =
        db.scalar(kSheet, std::string("select count(*) from ") + kLiasseFilingTable + " where exercice=?",
                  {std::to_string(exercise)}) != 0;
    release(db, kSheet);
    return filed;
}

} // namespace

std::vector<std::string> liasseTablesSql(std::string_view schema) {
    const std::string s(schema);
    // The composite key keeps one value per cell. The filing table's key keeps one filing per
    // exercise, so a second filing insert fails.
    return {"create table if not exists " + s + "." + kLiasseTable +
                " (exercice integer, tableau text, ligne integer, colonne integer, valeur text,"
                " primary key (exercice, tableau, ligne, colonne))",
            "create table if not exists " + s + "." + kLiasseFilingTable +
                " (exercice integer primary key, datedepot text)"};
}

std::vector<LiasseCell> liasseCells(Db& db, int exercise, const SheetPlace& place) {
    std::vector<LiasseCell> cells;
    if (!hasTable(db, place, kLiasseTable)) return cells;
    // A failed query and an exercise with no cells both give an empty list.
    if (db.query(place.conn,
                 "select tableau, ligne, colonne, valeur from " + table(place, kLiasseTable) +
                     " where exercice=? order by tableau, ligne, colonne",
                 {std::to_string(exercise)}))
        while (db.next(place.conn))
            cells.push_back({db.text(place.conn, 0), int(db.integer(place.conn, 1)),
                             int(db.integer(place.conn, 2)), db.text(place.conn, 3)});
    release(db, place.conn);
    return cells;
}

std::optional<std::string> liasseFiledOn(Db& db, int exercise, const SheetPlace& place) {
    if (!hasTable(db, place, kLiasseFilingTable)) return std::nullopt;
    std::optional<std::string> date;
    if (db.query(place.conn,
                 "select datedepot from " + table(place, kLiasseFilingTable) + " where exercice=?",
                 {std::to_string(exercise)}) &&
        db.next(place.conn))
        date = db.text(place.conn, 0);
    release(db, place.conn);
    return date;
}

std::string liasseItem(int exercise, const LiasseCell& cell) {
    return encodeItem(ItemKind::LiasseCell, {std::to_string(exercise), cell.table, std::to_string(cell.row),
                                             std::to_string(cell.column), cell.value});
}

std::string liasseFilingItem(int exercise, const std::string& date) {
    return encodeItem(ItemKind::LiasseFiled, {std::to_string(exercise), date});
}

// Cells of every exercise come first, then every filing. The integer columns are read as text,
// which gives the same decimal digits as std::to_string gives in liasseItem.
std::vector<std::string> liasseItems(Db& db, const SheetPlace& place) {
    std::vector<std::string> items;
    if (hasTable(db, place, kLiasseTable) &&
        db.query(place.conn, "select exercice, tableau, ligne, colonne, valeur from " +
                                 table(place, kLiasseTable) + " order by exercice, tableau, ligne, colonne"))
        while (db.next(place.conn))
            items.push_back(encodeItem(ItemKind::LiasseCell, {db.text(place.conn, 0), db.text(place.conn, 1),
                                                              db.text(place.conn, 2), db.text(place.conn, 3),
                                                              db.text(place.conn, 4)}));
    release(db, place.conn);
    if (hasTable(db, place, kLiasseFilingTable) &&
        db.query(place.conn, "select exercice, datedepot from " + table(place, kLiasseFilingTable) +
                                 " order by exercice"))
        while (db.next(place.conn))
            items.push_back(
                encodeItem(ItemKind::LiasseFiled, {db.text(place.conn, 0), db.text(place.conn, 1)}));
    release(db, place.conn);
    return items;
}

bool saveLiasseCells(Db& db, int exercise, const std::string& key, const std::vector<LiasseCell>& cells,
                     bool* filed) {
    if (filed) *filed = false;
    const std::vector<LiasseCell> stored = cellsOfTable(db, exercise, key);
    // An unchanged table writes nothing and appends no trail record. The comparison is ordered, so
    // the same cells given in another order count as a change.
    if (stored == cells) return true;
    return inTransaction(db, [&](const TrailPlace& trail) {
        if (filedInside(db, exercise)) {
            if (filed) *filed = true;
            return false;
        }
        bool ok =
            db.update(kSheet, std::string("delete from ") + kLiasseTable + " where exercice=? and tableau=?",
                      {std::to_string(exercise), key});
        for (const LiasseCell& cell : cells)
            ok = ok && insertCell(db, exercise, cell);
        // The before side is the cells read before the transaction. An empty `cells` deletes the
        // table's rows and records an empty after side.
        return ok && appendTrail(db, trail, trail_op::kLiasse, joinItems(itemsOf(exercise, stored)),
                                 joinItems(itemsOf(exercise, cells)));
    });
}

bool fileLiasse(Db& db, int exercise, const std::string& date, const std::vector<LiasseCell>& filed) {
    return inTransaction(db, [&](const TrailPlace& trail) {
        if (filedInside(db, exercise)) return false;
        bool ok = db.update(
            kSheet, std::string("insert into ") + kLiasseFilingTable + " (exercice, datedepot) values (?,?)",
            {std::to_string(exercise), date});
        for (const LiasseCell& cell : filed)
            ok = ok && insertCell(db, exercise, cell);
        // The after side puts the filing item first, then the filed cells. The before side is
        // empty because nothing is replaced.
        std::vector<std::string> after{liasseFilingItem(exercise, date)};
        for (std::string& item : itemsOf(exercise, filed))
            after.push_back(std::move(item));
        return ok && appendTrail(db, trail, trail_op::kLiasseFiled, "", joinItems(after));
    });
}

} // namespace store
