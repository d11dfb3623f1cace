#include "store/company.h"

#include "store/tables_trail.h"
#include "store/trail.h"

namespace store {

namespace {

constexpr const char* kCreate = "create table if not exists fsociete (raisonsociale text, activite text, "
                                "adresse text, telephone text, rc text, nif text, nis text, article text)";

// Asking sqlite_master first keeps a missing table from showing the error box.
bool hasTable(Db& db, int conn, const std::string& name) {
    return db.isOpen(conn) &&
           db.scalar(conn, "select count(*) from sqlite_master where type='table' and name=?", {name}) > 0;
}

} // namespace

CompanyIdentity loadCompanyIdentity(Db& db) {
    CompanyIdentity c;
    if (hasTable(db, kTables, "fsociete") &&
        db.query(kTables, "select raisonsociale,activite,adresse,telephone,rc,nif,nis,article from fsociete "
                          "limit 1") &&
        db.next(kTables)) {
        c = {db.text(kTables, 0), db.text(kTables, 1), db.text(kTables, 2), db.text(kTables, 3),
             db.text(kTables, 4), db.text(kTables, 5), db.text(kTables, 6), db.text(kTables, 7)};
        return c;
    }
    // FparamUser: username, ad, tel, rc, mf (the NIF), art, nis; it has no activity.
    if (hasTable(db, kParams, "FparamUser") &&
        db.query(kParams, "select username,ad,tel,rc,mf,art,nis from FparamUser limit 1") && db.next(kParams))
        c = {db.text(kParams, 0), "",
             db.text(kParams, 1), db.text(kParams, 2),
             db.text(kParams, 3), db.text(kParams, 4),
             db.text(kParams, 6), db.text(kParams, 5)};
    // param.db also holds the register of trail heads, which the identity's record writes.
    if (db.isOpen(kParams)) db.query(kParams, "select 1 where 0");
    return c;
}

bool ensureCompanyIdentity(Db& db) {
    if (hasTable(db, kTables, "fsociete") && db.scalar(kTables, "select count(*) from fsociete") > 0)
        return true;
    return saveCompanyIdentity(db, loadCompanyIdentity(db));
}

bool saveCompanyIdentity(Db& db, const CompanyIdentity& c) {
    if (!db.update(kTables, kCreate)) return false;
    auto write = [&] {
        return db.update(kTables, "delete from fsociete") &&
               db.update(kTables,
                         "insert into fsociete (raisonsociale,activite,adresse,telephone,rc,nif,nis,"
                         "article) values (?,?,?,?,?,?,?,?)",
                         {c.name, c.activity, c.address, c.phone, c.rc, c.nif, c.nis, c.article});
    };
    // With the year's trail, the change and its record commit together.
    if (db.isOpen(kEntries) && hasTable(db, kEntries, kTrailTable))
        return changeTablesWithTrail(db, [&](const TrailPlace& trail) {
            const std::vector<std::string> before = identityItems(db, kTables, "main");
            return write() && recordTablesChange(db, trail, trail_op::kIdentity, before,
                                                 identityItems(db, kTables, "main"));
        });
    // One change: a failed insert must not leave the company without its identity.
    if (!db.update(kTables, "begin")) return false;
    const bool ok = write();
    db.update(kTables, ok ? "commit" : "rollback");
    return ok;
}

} // namespace store
