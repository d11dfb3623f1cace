/*
 * Reads and saves the monthly declaration tables: the rules in fdeclaration on connection 0 and
 * the boxes of each month in fg50 on connection 3, or the same tables in an attached schema. Every
 * row read is also encoded as a trail item. A save first compares what it is given with the stored
 * rows and writes nothing when they are equal. Otherwise it deletes, reinserts and appends the
 * trail record with the before and after items in a single transaction. Each reader ends its
 * result set before returning, so no read keeps holding a file.
 */
#include "store/declarations.h"

namespace store {

namespace {

// A query that matches no row becomes the connection's current result set and so ends the read
// before it; a closed connection is skipped.
void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// False for a closed connection too, so the readers return nothing instead of running a statement
// that would fail and be reported.
bool tableThere(Db& db, int conn, const std::string& schema, const char* table) {
    return db.isOpen(conn) && hasTable(db, conn, schema, table);
}

std::vector<std::string> settingItemsOf(const std::vector<DeclarationSetting>& settings) {
    std::vector<std::string> items;
    for (const DeclarationSetting& s : settings)
        items.push_back(declarationSettingItem(s));
    return items;
}

std::vector<std::string> boxItemsOf(int exercise, int month, const std::string& nature,
                                    const std::vector<MonthlyBox>& boxes) {
    std::vector<std::string> items;
    for (const MonthlyBox& b : boxes)
        items.push_back(monthlyBoxItem(exercise, month, nature, b));
    return items;
}

} // namespace

// The schema prefix lets the same text create the table in `main` or in an attached file; the
// primary key allows one rule per nature and key, so a duplicate in a save fails its insert.
std::string declarationSettingsTableSql(const std::string& schema) {
    return "create table if not exists " + schema + "." + kDeclarationSettingsTable +
           " (nature text, cle text, valeur text, valeur2 text, taux integer, choix integer,"
           " primary key (nature, cle))";
}

std::string monthlyDeclarationTableSql(const std::string& schema) {
    return "create table if not exists " + schema + "." + kMonthlyDeclarationTable +
           " (exercice integer, mois integer, nature text, code text, valeur text,"
           " primary key (exercice, mois, nature, code))";
}

bool ensureDeclarationTables(Db& db) {
    // `&&` stops at the first failure: connection 3 is not touched if table.db's statement fails.
    return db.update(kTables, declarationSettingsTableSql("main")) &&
           db.update(kSheet, monthlyDeclarationTableSql("main"));
}

std::vector<DeclarationSetting> declarationSettings(Db& db, int conn, const std::string& schema) {
    std::vector<DeclarationSetting> settings;
    if (!tableThere(db, conn, schema, kDeclarationSettingsTable)) return settings;
    // A failed query leaves the list empty, and its failure goes through the reporter and the
    // failure count.
    if (db.query(conn, "select nature, cle, valeur, valeur2, taux, choix from " + schema + "." +
                           kDeclarationSettingsTable + " order by nature, cle"))
        while (db.next(conn))
            settings.push_back({db.text(conn, 0), db.text(conn, 1), db.text(conn, 2), db.text(conn, 3),
                                db.integer(conn, 4), int(db.integer(conn, 5))});
    // Runs even after a failed query or an early end of rows.
    release(db, conn);
    return settings;
}

std::string declarationSettingItem(const DeclarationSetting& s) {
    return encodeItem(ItemKind::DeclarationSetting,
                      {s.nature, s.key, s.value, s.value2, std::to_string(s.rate), std::to_string(s.choice)});
}

std::vector<std::string> declarationSettingItems(Db& db, int conn, const std::string& schema) {
    return settingItemsOf(declarationSettings(db, conn, schema));
}

bool saveDeclarationSettings(Db& db, const std::vector<DeclarationSetting>& settings) {
    const std::vector<DeclarationSetting> stored = declarationSettings(db);
    // Equal lists (same order, since the stored rows come sorted by nature and key) write nothing
    // and count as a success.
    if (stored == settings) return true;
    return changeTablesWithTrail(db, [&](const TrailPlace& trail) {
        bool ok = db.update(kTables, declarationSettingsTableSql("main")) &&
                  db.update(kTables, std::string("delete from ") + kDeclarationSettingsTable);
        for (const DeclarationSetting& s : settings)
            ok = ok && db.update(kTables,
                                 std::string("insert into ") + kDeclarationSettingsTable +
                                     " (nature, cle, valeur, valeur2, taux, choix) values (?,?,?,?,?,?)",
                                 {s.nature, s.key, s.value, s.value2, std::to_string(s.rate),
                                  std::to_string(s.choice)});
        // The after-items are read back from the table rather than taken from `settings`, so the
        // record holds the rows as stored, in the table's order.
        return ok && appendTrail(db, trail, trail_op::kDeclarationSettings, joinItems(settingItemsOf(stored)),
                                 joinItems(settingItemsOf(declarationSettings(db))));
    });
}

std::vector<MonthlyBox> monthlyBoxes(Db& db, int exercise, int month, const std::string& nature, int conn,
                                     const std::string& schema) {
    std::vector<MonthlyBox> boxes;
    if (!tableThere(db, conn, schema, kMonthlyDeclarationTable)) return boxes;
    if (db.query(conn,
                 "select code, valeur from " + schema + "." + kMonthlyDeclarationTable +
                     " where exercice=? and mois=? and nature=? order by code",
                 {std::to_string(exercise), std::to_string(month), nature}))
        while (db.next(conn))
            boxes.push_back({db.text(conn, 0), db.text(conn, 1)});
    release(db, conn);
    return boxes;
}

std::string monthlyBoxItem(int exercise, int month, const std::string& nature, const MonthlyBox& box) {
    return encodeItem(ItemKind::MonthlyBox,
                      {std::to_string(exercise), std::to_string(month), nature, box.code, box.value});
}

std::vector<std::string> monthlyBoxItems(Db& db, int conn, const std::string& schema) {
    std::vector<std::string> items;
    if (!tableThere(db, conn, schema, kMonthlyDeclarationTable)) return items;
    if (db.query(conn, "select exercice, mois, nature, code, valeur from " + schema + "." +
                           kMonthlyDeclarationTable + " order by exercice, mois, nature, code"))
        while (db.next(conn))
            items.push_back(
                encodeItem(ItemKind::MonthlyBox, {db.text(conn, 0), db.text(conn, 1), db.text(conn, 2),
                                                  db.text(conn, 3), db.text(conn, 4)}));
    release(db, conn);
    return items;
}

bool saveMonthlyBoxes(Db& db, int exercise, int month, const std::string& nature,
                      const std::vector<MonthlyBox>& boxes, const char* operation) {
    // Compared in code order; `boxes` must be given sorted by code to match stored rows that are
    // unchanged.
    const std::vector<MonthlyBox> stored = monthlyBoxes(db, exercise, month, nature);
    if (stored == boxes) return true;
    // The name is taken before the attach, while connection 1 still knows its file.
    const std::string imp = db.fileName(kEntries);
    // Both reads end before imp.db is attached on connection 3, so that no read holds either file.
    release(db, kSheet);
    release(db, kEntries);
    // A failed attach returns before anything is written.
    if (!db.update(kSheet, "attach database ? as imp", {imp})) return false;
    // The trail sits in the attached imp schema, so the boxes and their record commit together or
    // not at all.
    const TrailPlace trail{kSheet, "imp"};
    const std::string e = std::to_string(exercise), m = std::to_string(month);
    // "begin immediate" takes the write lock before the first change, and waits at most the
    // connection's busy timeout.
    bool ok = db.update(kSheet, "begin immediate") && ensureTrailTables(db, trail) &&
              db.update(kSheet, monthlyDeclarationTableSql("main")) &&
              db.update(kSheet,
                        std::string("delete from ") + kMonthlyDeclarationTable +
                            " where exercice=? and mois=? and nature=?",
                        {e, m, nature});
    for (const MonthlyBox& b : boxes)
        ok = ok && db.update(kSheet,
                             std::string("insert into ") + kMonthlyDeclarationTable +
                                 " (exercice, mois, nature, code, valeur) values (?,?,?,?,?)",
                             {e, m, nature, b.code, b.value});
    // The after-items come from `boxes` as given, and the commit runs only once the record is
    // appended.
    ok = ok &&
         appendTrail(db, trail, operation, joinItems(boxItemsOf(exercise, month, nature, stored)),
                     joinItems(boxItemsOf(exercise, month, nature, boxes))) &&
         db.update(kSheet, "commit");
    // A failed "begin" leaves no transaction to roll back.
    if (!ok && db.inTransaction(kSheet)) db.update(kSheet, "rollback");
    release(db, kSheet);
    // Runs on both success and failure, after the release, so connection 3 is left without imp.
    db.update(kSheet, "detach database imp");
    return ok;
}

} // namespace store
