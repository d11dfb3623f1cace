#include "reports/account_sums.h"

#include "store/accounts.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

namespace reports {

std::vector<SubAccount> readSubAccounts(store::Db& db, const std::string& first, const std::string& last) {
    std::vector<SubAccount> accounts;
    if (!db.query(store::kTables,
                  "select numcpte,lib,SoldeouvD,SoldeOuvC from fpcd where numcpte>=? and numcpte<=? "
                  "order by numcpte,rowid",
                  {first, last}))
        return accounts;
    while (db.next(store::kTables))
        accounts.push_back({db.text(store::kTables, 0), db.text(store::kTables, 1),
                            db.integer(store::kTables, 2), db.integer(store::kTables, 3)});
    return accounts;
}

std::unordered_map<std::string, AccountSums> sumEntries(store::Db& db, const std::string& first,
                                                        const std::string& last, std::int64_t start,
                                                        std::int64_t end) {
    std::unordered_map<std::string, AccountSums> sums;
    const std::string from = std::to_string(start);
    const std::string to = std::to_string(end);
    // Datenums are cast once: compared as text, they would be converted again on every line of the year.
    // When no line comes before the period (a period from the first day of the exercise, the usual
    // case), the period's sums are the cumulated ones and one plain sum does for both.
    bool earlierLines = false;
    if (db.query(store::kEntries, "select 1 from fimp where datenum<cast(? as integer) limit 1", {from}))
        while (db.next(store::kEntries))
            earlierLines = true;
    if (!earlierLines) {
        if (!db.query(store::kEntries,
                      "select numcpte,count(*),coalesce(sum(debit),0),coalesce(sum(credit),0) from fimp "
                      "where numcpte>=? and numcpte<=? and datenum<=cast(? as integer) group by numcpte",
                      {first, last, to}))
            return sums;
        while (db.next(store::kEntries)) {
            const std::int64_t debit = db.integer(store::kEntries, 2),
                               credit = db.integer(store::kEntries, 3);
            sums[db.text(store::kEntries, 0)] = {db.integer(store::kEntries, 1), debit, credit, debit,
                                                 credit};
        }
        return sums;
    }
    // One pass over the covering index (numcpte, datenum, debit, credit).
    if (!db.query(
            store::kEntries,
            "select numcpte,count(case when datenum>=cast(? as integer) then 1 end),"
            "coalesce(sum(case when datenum>=cast(? as integer) then debit end),0),"
            "coalesce(sum(case when datenum>=cast(? as integer) then credit end),0),"
            "coalesce(sum(debit),0),coalesce(sum(credit),0) "
            "from fimp where numcpte>=? and numcpte<=? and datenum<=cast(? as integer) group by numcpte",
            {from, from, from, first, last, to}))
        return sums;
    while (db.next(store::kEntries))
        sums[db.text(store::kEntries, 0)] = {db.integer(store::kEntries, 1), db.integer(store::kEntries, 2),
                                             db.integer(store::kEntries, 3), db.integer(store::kEntries, 4),
                                             db.integer(store::kEntries, 5)};
    return sums;
}

namespace {

bool inExercise(const std::string& date, const std::string& exercise) {
    if (!store::isValidDate(date)) return false;
    const std::string year = store::trim(exercise);
    const std::int64_t day = store::dateToDatenum(date);
    return day >= store::dateToDatenum("01/01/" + year) && day <= store::dateToDatenum("31/12/" + year);
}

bool isRangeBound(store::Db& db, const std::string& number) {
    if (store::isSubAccountNumber(number)) return true;
    if (number.empty()) return false;
    db.query(store::kTables, "select 1 from fpcd where numcpte=? limit 1", {number});
    bool stored = false;
    while (db.next(store::kTables))
        stored = true;
    return stored;
}

} // namespace

const char* periodRefusal(const Period& period) {
    if (!inExercise(period.start, period.exercise)) return kStartDateWrong;
    if (!inExercise(period.end, period.exercise)) return kEndDateWrong;
    return nullptr;
}

const char* accountRangeRefusal(store::Db& db, const std::string& first, const std::string& last) {
    if (!isRangeBound(db, first)) return kFirstAccountWrong;
    if (!isRangeBound(db, last)) return kLastAccountWrong;
    return nullptr;
}

std::pair<std::string, std::string> everySubAccount(store::Db& db) {
    std::pair<std::string, std::string> range{"000000", "999999"};
    // Two reads of the index's ends; read to their end so that no statement stays open.
    db.query(store::kTables, "select numcpte from fpcd order by numcpte limit 1");
    while (db.next(store::kTables))
        range.first = db.text(store::kTables, 0);
    db.query(store::kTables, "select numcpte from fpcd order by numcpte desc limit 1");
    while (db.next(store::kTables))
        range.second = db.text(store::kTables, 0);
    return range;
}

OneSided oneSided(std::int64_t balance) {
    return balance >= 0 ? OneSided{balance, 0} : OneSided{0, store::negate(balance)};
}

} // namespace reports
