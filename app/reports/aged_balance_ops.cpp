#include "reports/aged_balance_ops.h"

#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/lettering.h"

#include <algorithm>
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
    std::vector<std::string> accounts;
    db.query(store::kTables, "select numcpte from fpcd where numcpte like ? order by numcpte",
             {std::string(prefix) + "%"});
    while (db.next(store::kTables))
        accounts.push_back(db.text(store::kTables, 0));
    db.query(store::kTables, "select 1 where 0");
    std::array<std::int64_t, 3> out{};
    const store::Date day = store::dateOfDatenum(at);
    const std::int64_t inAYear = store::datenum({day.year + 1, day.month, std::min(day.day, 28)});
    const std::int64_t inFiveYears = store::datenum({day.year + 5, day.month, std::min(day.day, 28)});
    for (const std::string& account : accounts) {
        const auto lines = store::letteredLinesOf(db, account, at);
        const auto matches = store::matchesOf(db, account);
        if (!lines || !matches) return std::nullopt;
        // A payment not allocated lowers what is due at once.
        for (const OpenAmount& open : openAmounts(*lines, settledCodes(*lines, *matches), sense)) {
            const std::size_t column = open.unallocated || open.due <= inAYear ? 0
                                       : open.due <= inFiveYears               ? 1
                                                                               : 2;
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
    for (const auto& [account, title] : accounts) {
        const auto lines = store::letteredLinesOf(db, account, at);
        if (!lines) return {};
        const auto all = store::matchesOf(db, account);
        if (!all) return {};
        AgedAccount aged{account, title, {}, 0};
        // A payment not allocated to an invoice lowers the oldest debts: in the last column.
        for (const OpenAmount& open : openAmounts(*lines, settledCodes(*lines, *all), sense)) {
            auto& column =
                aged.ages[std::size_t(open.unallocated ? kAgeColumns - 1 : ageColumn(open.due, at))];
            column = store::add(column, open.amount);
            aged.total = store::add(aged.total, open.amount);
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
