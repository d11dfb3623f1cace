#include "store/year_end.h"

namespace store {

namespace {

// Closing balance of each sub-account: opening debit - opening credit + all its entries, on the debit
// side when it is 0 or more, else on the credit side. One grouped pass over the entries.
constexpr const char* kCarryBalances =
    "insert into bal.fbal (numcpte,AsD,AsC) "
    "select numcpte, case when net>=0 then net else 0 end, case when net<0 then -net else 0 end from ("
    " select p.numcpte as numcpte, ifnull(p.SoldeouvD,0)-ifnull(p.SoldeOuvC,0)+ifnull(m.movement,0) as net"
    " from main.fpcd p left join"
    " (select numcpte, sum(debit-credit) as movement from imp.fimp group by numcpte) m"
    " on m.numcpte=p.numcpte order by p.rowid)";

constexpr const char* kIncomeAccounts = "substr(numcpte,1,1) in ('6','7')";

} // namespace

std::string closedYearTableSql(std::string_view schema) {
    const std::string s(schema);
    return "create table if not exists " + s + "." + kClosedYearTable +
           " (exercice integer, numcpte text, lib text, SoldeouvD integer, SoldeOuvC integer,"
           " TotalD integer, TotalC integer, TresoD integer, TresoC integer)";
}

bool ensureClosedYearTable(Db& db) {
    return db.update(kSheet, closedYearTableSql("main"));
}

bool hasClosedYear(Db& db, int year) {
    if (!db.isOpen(kSheet)) return false;
    if (db.scalar(kSheet, "select count(*) from sqlite_master where type='table' and name=?",
                  {kClosedYearTable}) == 0)
        return false;
    const bool found =
        db.scalar(kSheet,
                  std::string("select exists (select 1 from ") + kClosedYearTable + " where exercice=?)",
                  {std::to_string(year)}) != 0;
    db.query(kSheet, "select 1 where 0"); // no read left pending on bil.db
    return found;
}

std::optional<std::string> closedYearRefusal(Db& db, int year) {
    if (!hasClosedYear(db, year)) return std::nullopt;
    return "L'exercice " + std::to_string(year) + " est clôturé : il ne peut plus être modifié.";
}

bool fillClosingBalances(const YearEndRunner& runner) {
    return runner.run("delete from bal.fbal", {}) && runner.run(kCarryBalances, {});
}

bool closeResultIntoEquity(const YearEndRunner& runner) {
    // Debit minus credit of classes 6 and 7: negative for a profit.
    const std::int64_t net =
        runner.scalar(std::string("select ifnull(sum(AsD-AsC),0) from bal.fbal where ") + kIncomeAccounts);
    if (!runner.run(std::string("update bal.fbal set AsD=0, AsC=0 where ") + kIncomeAccounts, {}))
        return false;
    if (net == 0) return true;
    const std::string account = net < 0 ? kProfitAccount : kLossAccount;
    const std::string title = net < 0 ? kProfitTitle : kLossTitle;
    return runner.run("insert into main.fpcd (numcpte,lib,SoldeouvD,SoldeOuvC) select ?,?,0,0 "
                      "where not exists (select 1 from main.fpcd where numcpte=?)",
                      {account, title, account}) &&
           runner.run("insert into bal.fbal (numcpte,AsD,AsC) select ?,0,0 "
                      "where not exists (select 1 from bal.fbal where numcpte=?)",
                      {account, account}) &&
           // The result is added to what the account already carries forward.
           runner.run("update bal.fbal set AsD=max(AsD-AsC+?,0), AsC=max(AsC-AsD-?,0) where numcpte=?",
                      {std::to_string(net), std::to_string(net), account});
}

bool applyNewOpenings(const YearEndRunner& runner) {
    return runner.run("update main.fpcd set "
                      "SoldeouvD=(select AsD from bal.fbal b where b.numcpte=fpcd.numcpte), "
                      "SoldeOuvC=(select AsC from bal.fbal b where b.numcpte=fpcd.numcpte) "
                      "where exists (select 1 from bal.fbal b where b.numcpte=fpcd.numcpte)",
                      {});
}

} // namespace store
