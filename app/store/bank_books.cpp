#include "store/bank_books.h"

namespace store {

namespace {

void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

std::string numberOrEmpty(std::int64_t n) {
    return n == 0 ? std::string() : std::to_string(n);
}

// "$" is the schema.
constexpr const char* kBankSchema[] = {
    // Statement ids are never given twice, also after a deletion: the trail names them.
    "create table if not exists $.freleve (id integer primary key autoincrement, numcpte text, numero text,"
    " datedebut text, datefin text, datenumfin integer, soldedebut integer, soldefin integer, jours integer,"
    " origine text)",
    "create index if not exists $.freleve_compte on freleve (numcpte, datenumfin)",
    "create table if not exists $.freleveligne (releve integer, ligne integer, date text, datenum integer,"
    " libelle text, reference text, debit integer, credit integer, primary key (releve, ligne))",
    "create table if not exists $.frappro (code integer, folio integer, ligne integer, releve integer,"
    " rligne integer, daterappro text)",
    // A line is in one match at most.
    "create unique index if not exists $.frappro_ecriture on frappro (folio, ligne)",
    "create unique index if not exists $.frappro_releve on frappro (releve, rligne)",
    "create index if not exists $.frappro_code on frappro (code)",
};

} // namespace

bool ensureBankTables(Db& db, const TrailPlace& place) {
    for (std::string sql : kBankSchema) {
        sql.replace(sql.find('$'), 1, place.schema);
        if (!db.update(place.conn, sql)) return false;
    }
    return true;
}

bool hasBankTables(Db& db, const TrailPlace& place) {
    if (!db.isOpen(place.conn)) return false;
    const bool found =
        db.scalar(place.conn,
                  "select count(*) from " + place.schema + ".sqlite_master where type='table' and name=?",
                  {kMatchTable}) > 0;
    release(db, place.conn);
    return found;
}

bool hasMatchedLine(Db& db, const std::string& folio, const std::string& ligne) {
    if (!hasBankTables(db)) return false;
    const bool matched =
        ligne.empty()
            ? db.scalar(kEntries, std::string("select count(*) from ") + kMatchTable + " where folio=?",
                        {folio}) > 0
            : db.scalar(kEntries,
                        std::string("select count(*) from ") + kMatchTable + " where folio=? and ligne=?",
                        {folio, ligne}) > 0;
    release(db, kEntries);
    return matched;
}

std::string statementItem(const BankStatement& s) {
    return encodeItem(ItemKind::Statement,
                      {std::to_string(s.id), s.account, s.number, s.start, s.end,
                       std::to_string(s.endDatenum), std::to_string(s.opening), std::to_string(s.closing),
                       std::to_string(s.dayWindow), s.origin});
}

std::string statementLineItem(const BankStatementLine& l) {
    return encodeItem(ItemKind::StatementLine,
                      {std::to_string(l.statement), std::to_string(l.line), l.date, std::to_string(l.datenum),
                       l.label, l.reference, std::to_string(l.debit), std::to_string(l.credit)});
}

std::string matchItem(const MatchMember& m) {
    return encodeItem(ItemKind::BankMatch,
                      {std::to_string(m.code), numberOrEmpty(m.folio), numberOrEmpty(m.ligne),
                       numberOrEmpty(m.statement), numberOrEmpty(m.line), m.date});
}

BankStatement statementOfRow(Db& db, int conn, int f) {
    return {db.integer(conn, f),     db.text(conn, f + 1),    db.text(conn, f + 2),
            db.text(conn, f + 3),    db.text(conn, f + 4),    db.integer(conn, f + 5),
            db.integer(conn, f + 6), db.integer(conn, f + 7), int(db.integer(conn, f + 8)),
            db.text(conn, f + 9)};
}

BankStatementLine statementLineOfRow(Db& db, int conn, int f) {
    return {db.integer(conn, f),     int(db.integer(conn, f + 1)), db.text(conn, f + 2),
            db.integer(conn, f + 3), db.text(conn, f + 4),         db.text(conn, f + 5),
            db.integer(conn, f + 6), db.integer(conn, f + 7)};
}

MatchMember matchOfRow(Db& db, int conn, int f) {
    return {db.integer(conn, f),     db.integer(conn, f + 1), db.integer(conn, f + 2),
            db.integer(conn, f + 3), db.integer(conn, f + 4), db.text(conn, f + 5)};
}

std::vector<std::string> bankItems(Db& db, const TrailPlace& place) {
    std::vector<std::string> items;
    if (!hasBankTables(db, place)) return items;
    const int c = place.conn;
    if (db.query(c, std::string("select ") + kStatementColumns + " from " + place.table(kStatementTable) +
                        " order by id"))
        while (db.next(c))
            items.push_back(statementItem(statementOfRow(db, c)));
    if (db.query(c, std::string("select ") + kStatementLineColumns + " from " +
                        place.table(kStatementLineTable) + " order by releve, ligne"))
        while (db.next(c))
            items.push_back(statementLineItem(statementLineOfRow(db, c)));
    if (db.query(c, std::string("select ") + kMatchColumns + " from " + place.table(kMatchTable) +
                        " order by code, releve, rligne, folio, ligne"))
        while (db.next(c))
            items.push_back(matchItem(matchOfRow(db, c)));
    release(db, c);
    return items;
}

} // namespace store
