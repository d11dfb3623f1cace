#include "store/bank_books.h"

#include "store/checked.h"
#include "store/dates.h"
#include "store/opening_items.h"

#include <algorithm>
#include <unordered_map>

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

Params statementValues(const BankStatement& s) {
    return {s.account,
            s.number,
            s.start,
            s.end,
            std::to_string(s.endDatenum),
            std::to_string(s.opening),
            std::to_string(s.closing),
            std::to_string(s.dayWindow),
            s.origin};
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

namespace {

// A line's content: what decides whether a carried line is still the same, whatever its place.
std::string lineContent(BankStatementLine line) {
    line.statement = 0;
    line.line = 0;
    return statementLineItem(line);
}

std::string statementContent(BankStatement s) {
    s.id = 0;
    return statementItem(s);
}

// The statements carried into the year at `place`, with their lines in their order.
std::vector<CarriedStatement> carriedStatementsOf(Db& db, const TrailPlace& place) {
    std::vector<CarriedStatement> out;
    if (!hasBankTables(db, place)) return out;
    const int c = place.conn;
    std::unordered_map<std::int64_t, std::size_t> byId;
    if (db.query(c, std::string("select ") + kStatementColumns + " from " + place.table(kStatementTable) +
                        " where origine<>'' order by id"))
        while (db.next(c)) {
            byId[db.integer(c, 0)] = out.size();
            out.push_back({statementOfRow(db, c), {}});
        }
    if (!out.empty() &&
        db.query(c, std::string("select ") + kStatementLineColumns + " from " +
                        place.table(kStatementLineTable) + " where releve in (select id from " +
                        place.table(kStatementTable) + " where origine<>'') order by releve, ligne"))
        while (db.next(c)) {
            BankStatementLine line = statementLineOfRow(db, c);
            out[byId.at(line.statement)].lines.push_back(std::move(line));
        }
    release(db, c);
    return out;
}

// Every member of the matches `codes` goes, each added to `before`.
bool releaseCodes(Db& db, const TrailPlace& place, const std::set<std::int64_t>& codes,
                  std::vector<std::string>& before) {
    const int c = place.conn;
    for (std::int64_t code : codes) {
        if (db.query(c,
                     std::string("select ") + kMatchColumns + " from " + place.table(kMatchTable) +
                         " where code=? order by releve, rligne, folio, ligne",
                     {std::to_string(code)}))
            while (db.next(c))
                before.push_back(matchItem(matchOfRow(db, c)));
        release(db, c);
        if (!db.update(c, "delete from " + place.table(kMatchTable) + " where code=?",
                       {std::to_string(code)}))
            return false;
    }
    return true;
}

std::set<std::int64_t> codesOn(Db& db, const TrailPlace& place, const char* where, const Params& params) {
    std::set<std::int64_t> codes;
    const int c = place.conn;
    if (db.query(c, "select code from " + place.table(kMatchTable) + " where " + where, params))
        while (db.next(c))
            codes.insert(db.integer(c, 0));
    release(db, c);
    return codes;
}

bool insertLine(Db& db, const TrailPlace& place, const BankStatementLine& l,
                std::vector<std::string>& after) {
    if (!db.update(place.conn,
                   "insert into " + place.table(kStatementLineTable) +
                       " (releve,ligne,date,datenum,libelle,reference,debit,credit) values (?,?,?,?,?,?,?,?)",
                   {std::to_string(l.statement), std::to_string(l.line), l.date, std::to_string(l.datenum),
                    l.label, l.reference, std::to_string(l.debit), std::to_string(l.credit)}))
        return false;
    after.push_back(statementLineItem(l));
    return true;
}

} // namespace

std::optional<std::vector<CarriedStatement>> statementsToCarry(Db& db, const TrailPlace& place, int year) {
    const std::uint64_t failures = db.failures();
    std::vector<CarriedStatement> out;
    if (!hasBankTables(db, place)) {
        if (db.failures() != failures) return std::nullopt;
        return out;
    }
    const int c = place.conn;
    std::map<std::string, std::size_t> byAccount;
    // The account's last statement (as the état de rapprochement chooses it) gives the bank's balance.
    if (db.query(c, std::string("select ") + kStatementColumns + " from " + place.table(kStatementTable) +
                        " order by numcpte, datenumfin desc, origine='' desc, id desc"))
        while (db.next(c)) {
            BankStatement last = statementOfRow(db, c);
            if (byAccount.count(last.account)) continue;
            byAccount[last.account] = out.size();
            last.id = 0;
            last.origin = std::to_string(year);
            out.push_back({std::move(last), {}});
        }
    if (db.query(c,
                 "select l.releve,l.ligne,l.date,l.datenum,l.libelle,l.reference,l.debit,l.credit,r.numcpte"
                 " from " +
                     place.table(kStatementLineTable) + " l join " + place.table(kStatementTable) +
                     " r on r.id=l.releve where not exists (select 1 from " + place.table(kMatchTable) +
                     " m where m.releve=l.releve and m.rligne=l.ligne)"
                     " order by r.numcpte, l.datenum, r.datenumfin, l.releve, l.ligne"))
        while (db.next(c)) {
            BankStatementLine line = statementLineOfRow(db, c);
            CarriedStatement& s = out[byAccount.at(db.text(c, 8))];
            line.statement = 0;
            line.line = int(s.lines.size()) + 1;
            s.lines.push_back(std::move(line));
        }
    release(db, c);
    if (db.failures() != failures) return std::nullopt;
    for (CarriedStatement& s : out) {
        Sum net;
        for (const BankStatementLine& l : s.lines) {
            net += l.credit;
            net += negate(l.debit);
        }
        s.statement.opening = subtract(s.statement.closing, net);
        if (!s.lines.empty() && s.lines.front().datenum < dateToDatenum(s.statement.start))
            s.statement.start = s.lines.front().date;
    }
    return out;
}

std::optional<std::vector<std::string>> accountsWithStatements(Db& db, const TrailPlace& place) {
    const std::uint64_t failures = db.failures();
    std::vector<std::string> out;
    if (!hasBankTables(db, place)) {
        if (db.failures() != failures) return std::nullopt;
        return out;
    }
    const int c = place.conn;
    if (db.query(c, "select distinct numcpte from " + place.table(kStatementTable) + " order by numcpte"))
        while (db.next(c))
            out.push_back(db.text(c, 0));
    release(db, c);
    if (db.failures() != failures) return std::nullopt;
    return out;
}

std::optional<bool> carriedStatementsAre(Db& db, const TrailPlace& place,
                                         const std::vector<CarriedStatement>& wanted) {
    const std::uint64_t failures = db.failures();
    auto contents = [](const std::vector<CarriedStatement>& statements) {
        std::vector<std::string> out;
        for (const CarriedStatement& s : statements) {
            std::vector<std::string> lines;
            for (const BankStatementLine& l : s.lines)
                lines.push_back(lineContent(l));
            std::sort(lines.begin(), lines.end());
            out.push_back(statementContent(s.statement) + "\n" + joinItems(lines));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<CarriedStatement> existing = carriedStatementsOf(db, place);
    if (db.failures() != failures) return std::nullopt;
    return contents(existing) == contents(wanted);
}

bool replaceCarriedStatements(Db& db, const TrailPlace& place, const std::vector<CarriedStatement>& wanted,
                              std::vector<std::string>& before, std::vector<std::string>& after) {
    const std::uint64_t failures = db.failures();
    if (wanted.empty() && !hasBankTables(db, place)) return db.failures() == failures;
    if (!ensureBankTables(db, place)) return false;
    const std::vector<CarriedStatement> existing = carriedStatementsOf(db, place);
    if (db.failures() != failures) return false;
    std::map<std::string, const CarriedStatement*> byAccount;
    for (const CarriedStatement& s : wanted)
        byAccount[s.statement.account] = &s;
    const int c = place.conn;
    const std::string statements = place.table(kStatementTable), lines = place.table(kStatementLineTable);
    for (const CarriedStatement& old : existing) {
        const std::string id = std::to_string(old.statement.id);
        const auto found = byAccount.find(old.statement.account);
        const CarriedStatement* now = found == byAccount.end() ? nullptr : found->second;
        if (found != byAccount.end()) byAccount.erase(found);
        // The lines kept are those of the same content, whatever their place.
        std::unordered_multimap<std::string, const BankStatementLine*> fresh;
        if (now)
            for (const BankStatementLine& l : now->lines)
                fresh.emplace(lineContent(l), &l);
        int last = 0;
        for (const BankStatementLine& l : old.lines) {
            last = std::max(last, l.line);
            const auto same = fresh.find(lineContent(l));
            if (same != fresh.end()) {
                fresh.erase(same);
                continue;
            }
            const Params key{id, std::to_string(l.line)};
            if (!releaseCodes(db, place, codesOn(db, place, "releve=? and rligne=?", key), before) ||
                !db.update(c, "delete from " + lines + " where releve=? and ligne=?", key))
                return false;
            before.push_back(statementLineItem(l));
        }
        if (!now) {
            if (!db.update(c, "delete from " + statements + " where id=?", {id})) return false;
            before.push_back(statementItem(old.statement));
            continue;
        }
        // New lines follow the kept ones, in date order.
        std::set<const BankStatementLine*> added;
        for (const auto& [content, line] : fresh)
            added.insert(line);
        for (const BankStatementLine& l : now->lines) {
            if (!added.count(&l)) continue;
            BankStatementLine line = l;
            line.statement = old.statement.id;
            line.line = ++last;
            if (!insertLine(db, place, line, after)) return false;
        }
        BankStatement s = now->statement;
        s.id = old.statement.id;
        if (s != old.statement) {
            Params values = statementValues(s);
            values.push_back(id);
            if (!db.update(c,
                           "update " + statements +
                               " set numcpte=?,numero=?,datedebut=?,datefin=?,datenumfin=?,soldedebut=?,"
                               "soldefin=?,jours=?,origine=? where id=?",
                           values))
                return false;
            before.push_back(statementItem(old.statement));
            after.push_back(statementItem(s));
        }
    }
    for (const CarriedStatement& w : wanted) {
        if (!byAccount.count(w.statement.account)) continue; // written above
        const BankStatement& s = w.statement;
        if (!db.update(c,
                       "insert into " + statements + " (" + kStatementValueColumns +
                           ") values (?,?,?,?,?,?,?,?,?)",
                       statementValues(s)))
            return false;
        BankStatement written = s;
        written.id = db.scalar(c, "select last_insert_rowid()");
        release(db, c);
        after.push_back(statementItem(written));
        int number = 0;
        for (BankStatementLine l : w.lines) {
            l.statement = written.id;
            l.line = ++number;
            if (!insertLine(db, place, l, after)) return false;
        }
    }
    return db.failures() == failures;
}

bool releaseBankMatchesOn(Db& db, const TrailPlace& place, const std::vector<std::int64_t>& items,
                          std::vector<std::string>& before) {
    if (items.empty() || !hasBankTables(db, place)) return true;
    std::set<std::int64_t> codes;
    for (std::int64_t item : items)
        for (std::int64_t code : codesOn(db, place, "folio=0 and ligne=?", {std::to_string(item)}))
            codes.insert(code);
    return releaseCodes(db, place, codes, before);
}

} // namespace store
