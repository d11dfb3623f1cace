#include "reports/aged_balance_ops.h"

#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/lettering.h"
#include "store/year_state.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace reports {

namespace {

constexpr std::int64_t kDay = 86400;

std::string shown(std::int64_t amount) {
    return amount == 0 ? std::string() : store::formatCentimes(amount);
}

ui::GridRow rowOf(const std::string& account, const std::string& title,
                  const std::array<std::int64_t, kAgeColumns>& ages, std::int64_t total) {
    std::vector<std::string> cells{account, title};
    for (std::int64_t a : ages)
        cells.push_back(shown(a));
    cells.push_back(store::formatCentimes(total));
    return ui::GridRow(std::move(cells));
}

// How open amounts are spread in columns: the column of a due date (or of a line's date when it has
// none), in C++ and as SQL over the datenum d with its parameters from ?4 on (?1 is the day looked at).
struct Columns {
    std::function<int(std::int64_t due)> of;
    std::string sqlOfDate;
    store::Params params;
};

Columns ageColumns(std::int64_t at) {
    return {[at](std::int64_t due) { return ageColumn(due, at); },
            "case when (?1-d)/86400<=0 then 0 when (?1-d)/86400<=30 then 1 when "
            "(?1-d)/86400<=60 then 2 when (?1-d)/86400<=90 then 3 else 4 end",
            {}};
}

// The column of each due date the year holds (its lines' and its opening items'), in a work table of the
// connection: a year has a few hundred of them, and SQLite then sums the lines by column without reading
// them one by one.
bool dueColumns(store::Db& db, const Columns& columns) {
    const int e = store::kEntries;
    if (!db.update(e, "create temp table if not exists aged_dues (t text primary key, c integer)") ||
        !db.update(e, "delete from temp.aged_dues"))
        return false;
    std::vector<std::string> dues;
    if (db.query(e, "select echeance from fecheance where echeance is not null union select echeance from "
                    "fouverture where echeance is not null"))
        while (db.next(e))
            dues.push_back(db.text(e, 0));
    db.query(e, "select 1 where 0");
    for (const std::string& t : dues) {
        const std::int64_t due = store::dateToDatenum(store::trim(t));
        if (due >= 0 && !db.update(e, "insert into temp.aged_dues (t,c) values (?,?)",
                                   {t, std::to_string(columns.of(due))}))
            return false;
    }
    return true;
}

// What an account no lettrage touches owes at a date, by column, and what it paid.
struct Unlettered {
    std::array<std::int64_t, kAgeColumns> owed{};
    std::int64_t paid = 0;
};
struct SideSums {
    std::map<std::string, Unlettered> unlettered; // accounts with something owed or paid
    std::set<std::string> lettered;               // those with a match: read line by line
};

// Every account of `prefix` without any match: its lines dated by `at` and its opening items (or its
// opening as one amount), in the sense of what is owed, each invoice on its due date and every payment
// unallocated, as openAmounts gives them; in one grouped statement. Lettered accounts are left out.
std::optional<SideSums> unletteredSums(store::Db& db, const std::string& prefix, int sense, std::int64_t at,
                                       const Columns& columns) {
    const std::uint64_t failures = db.failures();
    const std::string from = prefix, to = prefix.substr(0, prefix.size() - 1) + char(prefix.back() + 1);
    const std::string s = std::to_string(sense);
    if (!dueColumns(db, columns)) return std::nullopt;
    const std::string sql =
        "select n, ifnull(u.c, " + columns.sqlOfDate + ") c, sum(max(" + s + "*net,0)), sum(min(" + s +
        "*net,0)) from (select f.numcpte n, f.datenum d, f.debit-f.credit net, e.echeance t"
        " from fimp f left join fecheance e on e.folio=f.folio and e.ligne=f.ligne"
        " where f.numcpte>=?2 and f.numcpte<?3 and f.datenum<=?1 and f.numcpte not in (select numcpte from "
        "flettrage) union all select numcpte, datenum, debit-credit, echeance from fouverture"
        " where numcpte>=?2 and numcpte<?3) x left join temp.aged_dues u on u.t=x.t group by n, c";
    SideSums out;
    const int e = store::kEntries;
    store::Params params{std::to_string(at), from, to};
    params.insert(params.end(), columns.params.begin(), columns.params.end());
    if (db.query(e, sql, params))
        while (db.next(e)) {
            Unlettered& u = out.unlettered[db.text(e, 0)];
            const std::int64_t column = db.integer(e, 1);
            u.owed[std::size_t(column)] = store::add(u.owed[std::size_t(column)], db.integer(e, 2));
            u.paid = store::add(u.paid, db.integer(e, 3));
        }
    db.query(e, "select 1 where 0");
    // An account without items opened as one amount on the year's first day.
    std::set<std::string> withItems;
    std::set<std::string>& lettered = out.lettered;
    if (db.query(e, "select distinct numcpte from fouverture where numcpte>=?1 and numcpte<?2", {from, to}))
        while (db.next(e))
            withItems.insert(db.text(e, 0));
    if (db.query(e, "select distinct numcpte from flettrage where numcpte>=?1 and numcpte<?2", {from, to}))
        while (db.next(e))
            lettered.insert(db.text(e, 0));
    db.query(e, "select 1 where 0");
    const std::int64_t firstDay = store::datenum({store::exerciseYearOf(db), 1, 1});
    const int t = store::kTables;
    if (db.query(t, "select numcpte,SoldeouvD,SoldeOuvC from fpcd where numcpte>=?1 and numcpte<?2",
                 {from, to}))
        while (db.next(t)) {
            const std::string account = db.text(t, 0);
            if (withItems.count(account) || lettered.count(account)) continue;
            const std::int64_t net = sense * store::subtract(store::parseCentimes(db.text(t, 1)),
                                                             store::parseCentimes(db.text(t, 2)));
            if (net == 0) continue;
            Unlettered& u = out.unlettered[account];
            if (net > 0) {
                auto& column = u.owed[std::size_t(columns.of(firstDay))];
                column = store::add(column, net);
            } else {
                u.paid = store::add(u.paid, net);
            }
        }
    db.query(t, "select 1 where 0");
    db.update(e, "delete from temp.aged_dues");
    if (db.failures() != failures) return std::nullopt;
    for (const std::string& account : lettered)
        out.unlettered.erase(account);
    return out;
}

} // namespace

std::set<std::string> settledCodes(const std::vector<store::BookLine>& lines,
                                   const std::vector<store::Match>& matches) {
    // A full code settles its lines at the date only when all of them are dated by then.
    std::map<std::string, std::size_t> listed, stored;
    for (const store::BookLine& line : lines)
        if (!line.code.empty() && !line.partial) ++listed[line.code];
    for (const store::Match& m : matches)
        if (!m.partial) ++stored[m.code];
    std::set<std::string> settled;
    for (const auto& [code, n] : listed)
        if (stored[code] == n) settled.insert(code);
    return settled;
}

bool isOpenLine(const store::BookLine& line, const std::set<std::string>& settled) {
    return line.code.empty() || line.partial || !settled.count(line.code);
}

std::vector<OpenAmount> openAmounts(const std::vector<store::BookLine>& lines,
                                    const std::set<std::string>& settled, int sense) {
    auto dueOf = [](const store::BookLine& line) {
        const std::int64_t due = line.dueDate.empty() ? -1 : store::dateToDatenum(store::trim(line.dueDate));
        return due < 0 ? line.datenum : due;
    };
    std::vector<OpenAmount> out;
    // The open lines of each code not settled, with the code's own sets apart.
    std::map<std::string, std::vector<const store::BookLine*>> sets;
    for (const store::BookLine& line : lines) {
        if (!isOpenLine(line, settled)) continue;
        const std::int64_t amount = sense * line.net();
        if (!line.code.empty())
            sets[line.code].push_back(&line);
        else if (amount > 0)
            out.push_back({amount, dueOf(line), false});
        else if (amount < 0)
            out.push_back({amount, 0, true}); // a payment no invoice names
    }
    // A set pays its invoices the oldest due first: what is left of each stays on its due date; what
    // the payments leave over is not allocated.
    for (auto& [code, set] : sets) {
        std::int64_t paid = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> invoices; // due, amount
        for (const store::BookLine* line : set) {
            const std::int64_t amount = sense * line->net();
            if (amount > 0)
                invoices.push_back({dueOf(*line), amount});
            else
                paid = store::subtract(paid, amount);
        }
        std::sort(invoices.begin(), invoices.end());
        for (const auto& [due, amount] : invoices) {
            const std::int64_t settledPart = std::min(paid, amount);
            paid = store::subtract(paid, settledPart);
            if (amount != settledPart) out.push_back({store::subtract(amount, settledPart), due, false});
        }
        if (paid != 0) out.push_back({store::negate(paid), 0, true});
    }
    return out;
}

std::optional<std::array<std::int64_t, 3>> maturitiesAt(store::Db& db, ThirdParties who, std::int64_t at) {
    const char* prefix = who == ThirdParties::Clients ? "41" : "40";
    const int sense = who == ThirdParties::Clients ? 1 : -1;
    const std::uint64_t failures = db.failures();
    const store::Date day = store::dateOfDatenum(at);
    const std::int64_t inAYear = store::datenum({day.year + 1, day.month, std::min(day.day, 28)});
    const std::int64_t inFiveYears = store::datenum({day.year + 5, day.month, std::min(day.day, 28)});
    const auto columnOf = [=](std::int64_t due) { return due <= inAYear ? 0 : due <= inFiveYears ? 1 : 2; };
    // Accounts nobody letters summed by SQLite, as the aged balance sums them; the lettered ones line by
    // line, their sets paying their own invoices.
    const auto sums = unletteredSums(db, prefix, sense, at,
                                     {columnOf,
                                      "case when d<=?4 then 0 when d<=?5 then 1 else 2 end",
                                      {std::to_string(inAYear), std::to_string(inFiveYears)}});
    if (!sums) return std::nullopt;
    // The sub-accounts only, as the balance sheet's rows read them.
    std::set<std::string> accounts;
    db.query(store::kTables, "select numcpte from fpcd where numcpte like ?", {std::string(prefix) + "%"});
    while (db.next(store::kTables))
        accounts.insert(db.text(store::kTables, 0));
    db.query(store::kTables, "select 1 where 0");
    std::array<std::int64_t, 3> out{};
    // A payment not allocated lowers what is due at once.
    for (const auto& [account, u] : sums->unlettered) {
        if (!accounts.count(account)) continue;
        for (std::size_t c = 0; c < out.size(); ++c)
            out[c] = store::add(out[c], u.owed[c]);
        out[0] = store::add(out[0], u.paid);
    }
    for (const std::string& account : sums->lettered) {
        if (!accounts.count(account)) continue;
        const auto lines = store::letteredLinesOf(db, account, at);
        const auto matches = store::matchesOf(db, account);
        if (!lines || !matches) return std::nullopt;
        for (const OpenAmount& open : openAmounts(*lines, settledCodes(*lines, *matches), sense)) {
            const std::size_t column = open.unallocated ? 0 : std::size_t(columnOf(open.due));
            out[column] = store::add(out[column], open.amount);
        }
    }
    if (db.failures() != failures) return std::nullopt;
    return out;
}

int ageColumn(std::int64_t dueDatenum, std::int64_t atDatenum) {
    const std::int64_t late = (atDatenum - dueDatenum) / kDay;
    if (late <= 0) return 0;
    if (late <= 30) return 1;
    if (late <= 60) return 2;
    if (late <= 90) return 3;
    return 4;
}

AgedBalance showAgedBalance(store::Db& db, ui::Dialogs& dialogs, ThirdParties who, const std::string& date) {
    AgedBalance out;
    const std::string day = store::trim(date);
    if (!store::isValidDate(day)) {
        dialogs.message("Erreur", "Date incorrecte ! ");
        return out;
    }
    const std::int64_t at = store::dateToDatenum(day);
    const char* prefix = who == ThirdParties::Clients ? "41" : "40";
    const int sense = who == ThirdParties::Clients ? 1 : -1;
    const std::uint64_t failures = db.failures();
    std::vector<std::pair<std::string, std::string>> accounts;
    db.query(store::kTables, "select numcpte,lib from fpcd where numcpte like ? order by numcpte",
             {std::string(prefix) + "%"});
    while (db.next(store::kTables))
        accounts.emplace_back(db.text(store::kTables, 0), db.text(store::kTables, 1));
    db.query(store::kTables, "select 1 where 0");
    const auto sums = unletteredSums(db, prefix, sense, at, ageColumns(at));
    if (!sums) return {};
    for (const auto& [account, title] : accounts) {
        AgedAccount aged{account, title, {}, 0};
        if (const auto found = sums->unlettered.find(account); found != sums->unlettered.end()) {
            // A payment not allocated to an invoice lowers the oldest debts: in the last column.
            aged.ages = found->second.owed;
            auto& last = aged.ages[kAgeColumns - 1];
            last = store::add(last, found->second.paid);
            for (std::int64_t amount : aged.ages)
                aged.total = store::add(aged.total, amount);
        } else if (sums->lettered.count(account)) {
            const auto lines = store::letteredLinesOf(db, account, at);
            if (!lines) return {};
            const auto all = store::matchesOf(db, account);
            if (!all) return {};
            for (const OpenAmount& open : openAmounts(*lines, settledCodes(*lines, *all), sense)) {
                auto& column =
                    aged.ages[std::size_t(open.unallocated ? kAgeColumns - 1 : ageColumn(open.due, at))];
                column = store::add(column, open.amount);
                aged.total = store::add(aged.total, open.amount);
            }
        }
        if (aged.total == 0 && aged.ages == std::array<std::int64_t, kAgeColumns>{}) continue;
        for (int c = 0; c < kAgeColumns; ++c)
            out.ages[std::size_t(c)] += aged.ages[std::size_t(c)];
        out.total += aged.total;
        out.rows.push_back(rowOf(account, title, aged.ages, aged.total));
        out.accounts.push_back(std::move(aged));
    }
    if (db.failures() != failures) return {};
    out.rows.push_back(rowOf("", "TOTAL", out.ages, out.total));
    out.shown = true;
    return out;
}

} // namespace reports
