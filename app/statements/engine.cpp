#include "statements/engine.h"

#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/db.h"

#include <algorithm>
#include <unordered_map>

namespace statements {

std::int64_t Figures::value(Figure figure) const {
    switch (figure) {
    case Movement:
        return movement;
    case TotalDebit:
        return totalDebit;
    case TotalCredit:
        return totalCredit;
    case OpeningNet:
        return openingNet;
    case OpeningDebit:
        return openingDebit;
    case OpeningCredit:
        return openingCredit;
    case ClosingBalance:
        return closingBalance;
    case None:
        break;
    }
    return 0;
}

Figures figuresOf(const AccountRecord& r) {
    Figures f;
    f.totalDebit = r.totalDebit;
    f.totalCredit = r.totalCredit;
    f.movement = store::subtract(r.totalDebit, r.totalCredit);
    f.openingDebit = r.openingDebit;
    f.openingCredit = r.openingCredit;
    f.openingNet = store::subtract(r.openingDebit, r.openingCredit);
    f.closingBalance = store::add(f.openingNet, f.movement);
    return f;
}

Figures withOpeningBalances(const Figures& f) {
    Figures n = f;
    n.movement = f.closingBalance;
    n.totalDebit = store::add(f.openingDebit, f.totalDebit);
    n.totalCredit = store::add(f.openingCredit, f.totalCredit);
    return n;
}

std::int64_t Source::of(const Figures& figures) const {
    const std::int64_t v = figures.value(figure);
    return negated ? store::negate(v) : v;
}

Source minus(Figure figure) {
    Source s(figure);
    s.negated = true;
    return s;
}

Condition Condition::except(std::initializer_list<const char*> list) const {
    Condition c = *this;
    for (const char* p : list)
        c.excepted.emplace_back(p);
    return c;
}

Condition Condition::exceptNumbers(std::int64_t from, std::int64_t to) const {
    Condition c = *this;
    c.excludedRange = {from, to};
    return c;
}

Condition Condition::onlyWhenMovementPositive() const {
    Condition c = *this;
    c.guard = Guard::MovementPositive;
    return c;
}

Condition Condition::onlyWhenTotalDebitPositive() const {
    Condition c = *this;
    c.guard = Guard::TotalDebitPositive;
    return c;
}

namespace {

bool hasPrefix(std::string_view numcpte, const std::string& p) {
    return numcpte.substr(0, p.size()) == p;
}

bool inRange(std::int64_t n, const std::pair<std::int64_t, std::int64_t>& r) {
    return n >= r.first && n <= r.second;
}

} // namespace

bool Condition::matches(std::string_view numcpte) const {
    if (!prefixes.empty() &&
        std::none_of(prefixes.begin(), prefixes.end(), [&](const auto& p) { return hasPrefix(numcpte, p); }))
        return false;
    if (std::any_of(excepted.begin(), excepted.end(), [&](const auto& p) { return hasPrefix(numcpte, p); }))
        return false;
    if (range || excludedRange) {
        const std::int64_t n = store::leadingInteger(numcpte);
        if (range && !inRange(n, *range)) return false;
        if (excludedRange && inRange(n, *excludedRange)) return false;
    }
    return true;
}

bool Condition::holds(std::string_view numcpte, const Figures& figures) const {
    if (guard == Guard::MovementPositive && figures.movement <= 0) return false;
    if (guard == Guard::TotalDebitPositive && figures.totalDebit <= 0) return false;
    return matches(numcpte);
}

Condition numbers(std::int64_t from, std::int64_t to) {
    Condition c;
    c.range = {from, to};
    return c;
}

std::vector<Rule> rulesAdding(const std::array<Source, kValueTables>& adds,
                              std::initializer_list<RowRule> lines) {
    std::vector<Rule> rules;
    for (const RowRule& line : lines)
        rules.push_back({line.when, line.row, adds});
    return rules;
}

std::vector<int> rows(int first, int last) {
    std::vector<int> r;
    for (int i = first; i <= last; ++i)
        r.push_back(i);
    return r;
}

void resetLineTotals(LineTotals& totals) {
    for (auto& table : totals)
        table.fill(0);
}

void scanSubAccounts(store::Db& db, std::vector<AccountRecord>& list, const store::Progress& progress) {
    list.clear();
    // One pass over the covering index of fimp instead of two sums per sub-account.
    std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> sums;
    if (db.query(store::kEntries, "select numcpte, sum(debit), sum(credit) from fimp group by numcpte"))
        while (db.next(store::kEntries))
            sums[db.text(store::kEntries, 0)] = {store::parseCentimes(db.text(store::kEntries, 1)),
                                                 store::parseCentimes(db.text(store::kEntries, 2))};
    if (!db.query(store::kTables, "select * from fpcd")) return;
    while (db.next(store::kTables)) {
        AccountRecord r;
        r.numcpte = db.text(store::kTables, 0);
        r.openingDebit = store::parseCentimes(db.text(store::kTables, 2));
        r.openingCredit = store::parseCentimes(db.text(store::kTables, 3));
        if (auto it = sums.find(r.numcpte); it != sums.end()) {
            r.totalDebit = it->second.first;
            r.totalCredit = it->second.second;
        }
        list.push_back(std::move(r));
        if (progress && list.size() <= std::size_t(kProgressRange))
            progress(int(list.size()), kProgressRange);
    }
}

void applyRules(const Statement& statement, const AccountRecord& record, LineTotals& totals) {
    Figures figures = figuresOf(record);
    if (statement.yearNIncludesOpeningBalances) figures = withOpeningBalances(figures);
    for (const Rule& rule : statement.rules) {
        if (!rule.when.holds(record.numcpte, figures)) continue;
        for (int t = 0; t < kValueTables; ++t)
            if (rule.adds[std::size_t(t)].figure != None) {
                std::int64_t& total = totals[std::size_t(t)][std::size_t(rule.row)];
                total = store::add(total, rule.adds[std::size_t(t)].of(figures));
            }
    }
}

void computeSubtotals(const Statement& statement, LineTotals& totals) {
    for (const Subtotal& s : statement.subtotals)
        for (int t = 0; t < statement.tables; ++t) {
            if (s.onlyTable >= 0 && s.onlyTable != t) continue;
            auto& table = totals[std::size_t(t)];
            std::int64_t sum = 0;
            for (int r : s.plus)
                sum = store::add(sum, table[std::size_t(r)]);
            for (int r : s.minus)
                sum = store::subtract(sum, table[std::size_t(r)]);
            table[std::size_t(s.row)] = sum;
        }
}

std::vector<int> showStatementRows(const Statement& statement, const LineTotals& totals, ui::GridRows& rows) {
    std::vector<int> aligned;
    for (const ValueColumn& column : statement.columns) {
        for (std::size_t r = 0; r < statement.captions.size() && r < rows.size(); ++r) {
            std::int64_t amount = 0;
            for (int t : column.tables)
                amount = store::add(amount, totals[std::size_t(t)][r]);
            auto& cells = rows[r].cells;
            if (cells.size() <= std::size_t(column.gridColumn))
                cells.resize(std::size_t(column.gridColumn) + 1);
            cells[std::size_t(column.gridColumn)] = store::formatCentimes(amount);
        }
        aligned.push_back(column.gridColumn);
    }
    return aligned;
}

StatementView runStatement(const Statement& statement, Workspace& workspace, store::Db& db,
                           const store::Progress& progress) {
    StatementView view;
    const std::size_t n = statement.captions.size();
    for (std::size_t r = 0; r < n; ++r) {
        workspace.rowLabels[r] = statement.captions[r];
        ui::GridRow row(std::vector<std::string>(std::size_t(statement.gridColumns)));
        row.cells[0] = statement.captions[r];
        view.rows.push_back(std::move(row));
    }
    for (const RowColour& colour : statement.colours)
        for (int r : colour.rows) {
            view.rows[std::size_t(r)].background = colour.background;
            view.rows[std::size_t(r)].text = colour.text;
        }

    resetLineTotals(workspace.lineTotals);
    if (progress) progress(0, kProgressRange);
    // A read that breaks off, or a total too large, leaves the captions without any amount rather than
    // with part of them.
    const StatementView captions = view;
    return store::allOrNothing(
        db,
        [&] {
            scanSubAccounts(db, workspace.accountFigures, progress);
            // Classification starts once every record and its sums are read.
            for (const AccountRecord& record : workspace.accountFigures)
                applyRules(statement, record, workspace.lineTotals);
            if (progress) progress(kProgressRange, kProgressRange);
            computeSubtotals(statement, workspace.lineTotals);
            view.rightAligned = showStatementRows(statement, workspace.lineTotals, view.rows);
            return view;
        },
        captions);
}

} // namespace statements
