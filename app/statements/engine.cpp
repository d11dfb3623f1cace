#include "statements/engine.h"

#include "reports/account_sums.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/db.h"
#include "store/exercise.h"
#include "store/year_end.h"
#include "store/year_state.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace statements {

Period periodOf(const std::string& exercise, const std::string& start, const std::string& end) {
    return {int(store::leadingInteger(exercise)), store::dateToDatenum(start), store::dateToDatenum(end)};
}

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
    case ClosingBalance:
        return closingBalance;
    case CashMovement:
        return cashMovement;
    case OtherDebit:
        return otherDebit;
    case OtherCredit:
        return otherCredit;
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
    f.openingNet = store::add(store::subtract(r.openingDebit, r.openingCredit), r.before);
    f.closingBalance = store::add(f.openingNet, f.movement);
    f.cashMovement = store::subtract(r.cashDebit, r.cashCredit);
    f.otherDebit = store::subtract(r.totalDebit, r.cashDebit);
    f.otherCredit = store::subtract(r.totalCredit, r.cashCredit);
    return f;
}

Figures cashPartOf(const AccountRecord& r, Part part) {
    Figures f;
    f.part = part;
    if (part == Part::Debits)
        f.totalDebit = r.cashDebit;
    else
        f.totalCredit = r.cashCredit;
    f.movement = store::subtract(f.totalDebit, f.totalCredit);
    f.closingBalance = f.movement;
    return f;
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

namespace {

Condition guarded(Condition c, Guard guard) {
    c.guard = guard;
    return c;
}

bool hasPrefix(std::string_view numcpte, const std::string& p) {
    return numcpte.substr(0, p.size()) == p;
}

} // namespace

Condition Condition::debitBalance() const {
    return guarded(*this, Guard::DebitBalance);
}
Condition Condition::creditBalance() const {
    return guarded(*this, Guard::CreditBalance);
}
Condition Condition::debits() const {
    return guarded(*this, Guard::Debits);
}
Condition Condition::credits() const {
    return guarded(*this, Guard::Credits);
}

bool Condition::matches(std::string_view numcpte) const {
    if (!prefixes.empty() &&
        std::none_of(prefixes.begin(), prefixes.end(), [&](const auto& p) { return hasPrefix(numcpte, p); }))
        return false;
    if (std::any_of(excepted.begin(), excepted.end(), [&](const auto& p) { return hasPrefix(numcpte, p); }))
        return false;
    if (range) {
        const std::int64_t n = store::leadingInteger(numcpte);
        if (n < range->first || n > range->second) return false;
    }
    return true;
}

bool Condition::holds(std::string_view numcpte, const Figures& figures) const {
    switch (guard) {
    case Guard::Always:
        break;
    case Guard::DebitBalance:
        if (figures.closingBalance < 0) return false;
        break;
    case Guard::CreditBalance:
        if (figures.closingBalance >= 0) return false;
        break;
    case Guard::Debits:
        if (figures.part != Part::Debits) return false;
        break;
    case Guard::Credits:
        if (figures.part != Part::Credits) return false;
        break;
    }
    return matches(numcpte);
}

Condition numbers(std::int64_t from, std::int64_t to) {
    Condition c;
    c.range = {from, to};
    return c;
}

Condition anyAccount() {
    return {};
}

std::vector<Rule> rulesAdding(const std::vector<Source>& sources, std::initializer_list<RowRule> lines) {
    std::vector<Rule> rules;
    for (const RowRule& line : lines) {
        Rule rule{line.when, {}};
        for (std::size_t t = 0; t < sources.size(); ++t)
            rule.adds.push_back({int(t), line.row, sources[t]});
        rules.push_back(std::move(rule));
    }
    return rules;
}

std::vector<Rule> fallbacks(std::vector<Rule> rules) {
    for (Rule& rule : rules)
        rule.fallback = true;
    return rules;
}

std::vector<Rule> join(std::initializer_list<std::vector<Rule>> lists) {
    std::vector<Rule> all;
    for (const auto& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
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

bool isCashAccount(std::string_view numcpte) {
    for (const char* p : {"51", "53", "54", "58"})
        if (numcpte.starts_with(p)) return true;
    return false;
}

namespace {

struct Sums {
    std::int64_t before = 0, debit = 0, credit = 0, cashDebit = 0, cashCredit = 0;
    bool read = false; // a line on or before the period's end
};
using SumsByAccount = std::unordered_map<std::string, Sums>;

// One grouped pass over the covering index of fimp (numcpte, datenum, debit, credit). The lines
// before the period, or after it, are told apart only when there are some: most statements read
// the whole year and pay nothing for it.
bool linesBefore(store::Db& db, const Period& period) {
    return db.scalar(store::kEntries, "select exists (select 1 from fimp where datenum<cast(? as integer))",
                     {std::to_string(period.start)}) != 0;
}

bool linesAfter(store::Db& db, const Period& period) {
    return db.scalar(store::kEntries, "select exists (select 1 from fimp where datenum>cast(? as integer))",
                     {std::to_string(period.end)}) != 0;
}

bool linesOutside(store::Db& db, const Period& period) {
    return linesBefore(db, period) || linesAfter(db, period);
}

SumsByAccount groupedSums(store::Db& db, const Period& period) {
    SumsByAccount sums;
    const std::string start = std::to_string(period.start), end = std::to_string(period.end);
    const bool before = linesBefore(db, period), after = linesAfter(db, period);
    std::string sql = "select numcpte, sum(debit), sum(credit)";
    store::Params params;
    if (before) {
        // The bound dates are cast once: a text compared with each line's datenum would be converted
        // on every line.
        sql += ", sum(case when datenum<cast(? as integer) then debit else 0 end),"
               " sum(case when datenum<cast(? as integer) then credit else 0 end)";
        params = {start, start};
    }
    sql += " from fimp";
    if (after) {
        sql += " where +datenum<=cast(? as integer)"; // + keeps the grouping on the covering index
        params.push_back(end);
    }
    sql += " group by numcpte";
    const std::uint64_t failures = db.failures();
    std::unordered_map<std::string, reports::AccountSums> read; // as the index gave them, for the check
    if (db.query(store::kEntries, sql, params))
        while (db.next(store::kEntries)) {
            reports::AccountSums& r = read[db.text(store::kEntries, 0)];
            r.cumulatedDebit = db.integer(store::kEntries, 1);
            r.cumulatedCredit = db.integer(store::kEntries, 2);
            Sums& s = sums[db.text(store::kEntries, 0)];
            const std::int64_t beforeDebit = before ? db.integer(store::kEntries, 3) : 0;
            const std::int64_t beforeCredit = before ? db.integer(store::kEntries, 4) : 0;
            s.before = store::subtract(beforeDebit, beforeCredit);
            s.debit = store::subtract(db.integer(store::kEntries, 1), beforeDebit);
            s.credit = store::subtract(db.integer(store::kEntries, 2), beforeCredit);
            s.read = true;
        }
    // A damaged leaf of the index may be passed over without an error: its lines would be missing from
    // the figures. Their totals are checked against the table's own, as the trial balance does.
    if (db.failures() == failures && !reports::entriesAgreeWithTable(db, "", "\xff", period.end, read))
        return {};
    return sums;
}

// The accounts met during a pass over fimp, by number: a six-digit number indexes a table, any other
// text goes through a map. Cheaper than hashing every line's number.
class AccountSlots {
  public:
    explicit AccountSlots(const SumsByAccount& chart) : bySixDigits_(1'000'000, -1) {
        for (const auto& [number, s] : chart)
            add(number, true);
    }
    int slot(const std::string& number) {
        const int n = sixDigits(number);
        const int found = n >= 0                  ? bySixDigits_[std::size_t(n)]
                          : others_.count(number) ? others_[number]
                                                  : -1;
        return found >= 0 ? found : add(number, false);
    }
    Sums& sums(int slot) { return sums_[std::size_t(slot)]; }
    bool known(int slot) const { return known_[std::size_t(slot)]; }
    bool cash(int slot) const { return cash_[std::size_t(slot)]; }
    SumsByAccount all() const {
        SumsByAccount out;
        for (std::size_t i = 0; i < numbers_.size(); ++i)
            out.emplace(numbers_[i], sums_[i]);
        return out;
    }

  private:
    static int sixDigits(const std::string& number) {
        if (number.size() != 6) return -1;
        int n = 0;
        for (char c : number) {
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    }
    int add(const std::string& number, bool known) {
        const int slot = int(numbers_.size());
        numbers_.push_back(number);
        sums_.emplace_back();
        known_.push_back(known);
        cash_.push_back(isCashAccount(number));
        if (const int n = sixDigits(number); n >= 0)
            bySixDigits_[std::size_t(n)] = slot;
        else
            others_[number] = slot;
        return slot;
    }
    std::vector<int> bySixDigits_;
    std::unordered_map<std::string, int> others_;
    std::vector<std::string> numbers_;
    std::vector<Sums> sums_;
    std::vector<bool> known_, cash_;
};

// What a line of a folio that moves cash is, for the share of the cash it stands for.
enum class Counterpart {
    Cash,
    Asset,         // a fixed asset
    AssetSupplier, // 404, 405
    Settlement,    // the other suppliers, the customers, the loans (40, 41, 16, 17)
    Exchange,      // exchange differences and discounts (666, 668, 766, 768)
    AssetVat,      // 44562
    GoodsVat,      // 44566
    OtherVat,      // the rest of 4456 and the collected VAT: on whatever it is charged with
    Other,
};

Counterpart counterpartOf(std::string_view n) {
    if (isCashAccount(n)) return Counterpart::Cash;
    if (n.starts_with("44562")) return Counterpart::AssetVat;
    if (n.starts_with("44566")) return Counterpart::GoodsVat;
    if (n.starts_with("4456") || n.starts_with("4457")) return Counterpart::OtherVat;
    for (const char* p : {"666", "668", "766", "768"})
        if (n.starts_with(p)) return Counterpart::Exchange;
    if (n.starts_with("404") || n.starts_with("405")) return Counterpart::AssetSupplier;
    if (!n.starts_with("229") &&
        (n.starts_with("20") || n.starts_with("21") || n.starts_with("22") || n.starts_with("23")))
        return Counterpart::Asset;
    if (n.starts_with("40") || n.starts_with("41") ||
        ((n.starts_with("16") || n.starts_with("17")) && !n.starts_with("1688")))
        return Counterpart::Settlement;
    return Counterpart::Other;
}

bool isVat(Counterpart c) {
    return c == Counterpart::AssetVat || c == Counterpart::GoodsVat || c == Counterpart::OtherVat;
}

struct Line {
    int slot;
    Counterpart kind;
    std::int64_t debit, credit;
};

// Part of line `line` (on its own side) that counts as a line of account `to`.
struct Share {
    std::size_t line, to;
    std::int64_t amount;
};

// `amount` over the lines `to`, in proportion to `weights`, to the centime: what the division leaves
// goes to the heaviest.
void spread(std::size_t line, std::int64_t amount, const std::vector<std::size_t>& to,
            const std::vector<std::int64_t>& weights, std::vector<Share>& shares) {
    __int128 total = 0;
    std::size_t heaviest = 0;
    for (std::size_t i = 0; i < to.size(); ++i) {
        total += weights[i];
        if (weights[i] > weights[heaviest]) heaviest = i;
    }
    std::int64_t given = 0;
    const std::size_t first = shares.size();
    for (std::size_t i = 0; i < to.size(); ++i) {
        const auto part = std::int64_t(__int128(amount) * weights[i] / total);
        shares.push_back({line, to[i], part});
        given += part;
    }
    shares[first + heaviest].amount += amount - given;
}

// The cash of a folio split over its other lines by what they are: each line stands for itself, but
// the VAT goes with the base it is charged on and the exchange differences and discounts with the
// supplier, customer or loan they were settled with. On a page of several operations, the line that
// makes one cash line's amount with it is that base; failing one, the bases of its kind share it in
// proportion (the VAT on assets with the assets, on goods and services with the charges, the other VAT
// with all of its side). A line that finds no base keeps its own place (a VAT return, an exchange
// difference on cash held).
std::vector<Share> cashShares(const std::vector<Line>& lines) {
    auto net = [](const Line& l) { return store::subtract(l.debit, l.credit); };
    std::unordered_set<std::int64_t> cashLines; // what the other lines of an operation add up to
    for (const Line& l : lines)
        if (l.kind == Counterpart::Cash) cashLines.insert(store::negate(net(l)));
    auto base = [](Counterpart c) {
        return c != Counterpart::Cash && c != Counterpart::Exchange && !isVat(c);
    };
    auto assetBase = [](Counterpart c) { return c == Counterpart::Asset || c == Counterpart::AssetSupplier; };
    auto goodsBase = [](Counterpart c) {
        return c != Counterpart::Cash && c != Counterpart::Exchange && !isVat(c) && c != Counterpart::Asset &&
               c != Counterpart::AssetSupplier && c != Counterpart::Settlement;
    };
    auto chargedBase = [](Counterpart c) {
        return c != Counterpart::Cash && c != Counterpart::Exchange && !isVat(c) &&
               c != Counterpart::AssetSupplier && c != Counterpart::Settlement;
    };
    auto settlement = [](Counterpart c) {
        return c == Counterpart::Settlement || c == Counterpart::AssetSupplier;
    };

    std::vector<Share> shares;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const bool debit = l.debit != 0;
        const std::int64_t amount = debit ? l.debit : l.credit;
        std::vector<std::size_t> to;
        std::vector<std::int64_t> weights;
        // The lines `admits` takes: those that make a cash line's amount with this one when `paired`,
        // otherwise those on its side (`sameSide`) or on either.
        auto collect = [&](auto&& admits, bool paired, bool sameSide = true) {
            for (std::size_t j = 0; j < lines.size(); ++j) {
                const Line& b = lines[j];
                const std::int64_t w =
                    sameSide ? (debit ? b.debit : b.credit) : store::add(b.debit, b.credit);
                if (j == i || !admits(b.kind) ||
                    (paired ? !cashLines.count(store::add(net(b), net(l))) : w == 0))
                    continue;
                to.push_back(j);
                weights.push_back(paired ? store::add(b.debit, b.credit) : w);
            }
            return !to.empty();
        };
        bool found = false;
        if (l.kind == Counterpart::Exchange) {
            found = collect(settlement, true) || collect(settlement, false, false);
        } else if (isVat(l.kind)) {
            auto kind = l.kind == Counterpart::AssetVat   ? +assetBase
                        : l.kind == Counterpart::GoodsVat ? +goodsBase
                                                          : +chargedBase;
            found = collect(kind, true) || collect(kind, false) || collect(base, true) ||
                    collect(base, false) || collect(base, false, false);
        }
        if (found)
            spread(i, amount, to, weights, shares);
        else
            shares.push_back({i, i, amount});
    }
    return shares;
}

// One pass over fimp in folio order (the covering index on folio): the sums of every account, and the
// lines of the period in the folios that move cash, which have a line of the period on a cash
// account of the chart.
SumsByAccount folioSums(store::Db& db, const Period& period, const SumsByAccount& chart,
                        std::vector<std::int64_t>& unbalanced) {
    AccountSlots accounts(chart);
    std::vector<Line> lines;
    std::int64_t folio = 0, balance = 0;
    bool movesCash = false;
    auto endFolio = [&] {
        if (movesCash) {
            for (const Share& share : cashShares(lines))
                if (const Line& l = lines[share.line]; share.amount != 0) {
                    Sums& s = accounts.sums(lines[share.to].slot);
                    std::int64_t& sum = l.debit != 0 ? s.cashDebit : s.cashCredit;
                    sum = store::add(sum, share.amount);
                }
            if (balance != 0) unbalanced.push_back(folio);
        }
        lines.clear();
        balance = 0;
        movesCash = false;
    };
    // The dates are read only when some lines fall outside the period.
    const bool dated = linesOutside(db, period);
    const std::uint64_t failures = db.failures();
    if (!db.query(store::kEntries,
                  dated ? "select folio, numcpte, debit, credit, datenum from fimp order by folio"
                        : "select folio, numcpte, debit, credit from fimp order by folio"))
        return accounts.all();
    // What the folio index gave, for the check against the table.
    reports::LinesDigest read;
    bool outOfOrder = false;
    while (db.next(store::kEntries)) {
        const std::int64_t f = db.integer(store::kEntries, 0);
        const std::int64_t date = dated ? db.integer(store::kEntries, 4) : period.start;
        if (f != folio) {
            // The index gives the folios in order: one that goes back is a damaged index.
            outOfOrder = outOfOrder || f < folio;
            endFolio();
            folio = f;
        }
        if (date > period.end) continue;
        const int slot = accounts.slot(db.text(store::kEntries, 1));
        const std::int64_t debit = db.integer(store::kEntries, 2), credit = db.integer(store::kEntries, 3);
        read.add(f, db.textView(store::kEntries, 1), debit, credit);
        Sums& s = accounts.sums(slot);
        s.read = true;
        const std::int64_t net = store::subtract(debit, credit);
        if (date < period.start) {
            s.before = store::add(s.before, net);
            continue;
        }
        s.debit = store::add(s.debit, debit);
        s.credit = store::add(s.credit, credit);
        balance = store::add(balance, net);
        if (!accounts.known(slot)) continue; // in no statement
        // A line with both a debit and a credit counts as two, one on each side.
        const Counterpart kind = counterpartOf(db.textView(store::kEntries, 1));
        if (debit != 0 || credit == 0) lines.push_back({slot, kind, debit, 0});
        if (credit != 0) lines.push_back({slot, kind, 0, credit});
        movesCash = movesCash || accounts.cash(slot);
    }
    endFolio();
    // A damaged leaf of the folio index may be passed over or misfiled without an error, as the
    // account index's: the lines it gave are checked against the table's.
    if (db.failures() != failures) return {};
    if (outOfOrder) {
        db.releaseReads();
        db.fail(reports::entriesIndexDamagedText("fimp_folio_lines"));
        return {};
    }
    if (!reports::folioLinesAgreeWithTable(db, period.end, read)) return {};
    return accounts.all();
}

// The figures a closing saved for `year`; `movements` false when they came from a trial balance taken
// over (its cash columns are null: only its balances are known).
std::vector<AccountRecord> savedYear(store::Db& db, int year, bool* movements = nullptr) {
    std::vector<AccountRecord> records;
    if (!db.query(store::kSheet,
                  std::string("select numcpte, lib, SoldeouvD, SoldeOuvC, TotalD, TotalC, TresoD, TresoC, "
                              "TresoD is null from ") +
                      store::kClosedYearTable + " where exercice=? order by rowid",
                  {std::to_string(year)}))
        return records;
    while (db.next(store::kSheet)) {
        if (movements && db.integer(store::kSheet, 8) != 0) *movements = false;
        AccountRecord r;
        r.numcpte = db.text(store::kSheet, 0);
        r.lib = db.text(store::kSheet, 1);
        r.openingDebit = db.integer(store::kSheet, 2);
        r.openingCredit = db.integer(store::kSheet, 3);
        r.totalDebit = db.integer(store::kSheet, 4);
        r.totalCredit = db.integer(store::kSheet, 5);
        r.cashDebit = db.integer(store::kSheet, 6);
        r.cashCredit = db.integer(store::kSheet, 7);
        records.push_back(std::move(r));
    }
    return records;
}

YearFigures loadFigures(store::Db& db, const Period& period, bool byFolio, const store::Progress& progress,
                        bool withPreviousYear);

// The figures of the year before, from its own folder: those its closing saved, or, while it is open, its
// books as they stand. Nothing when it has no folder; a read that breaks off is reported through `db`.
std::optional<std::vector<AccountRecord>> previousYearBooks(store::Db& db, int year, bool& provisional) {
    const std::filesystem::path folder = store::siblingYear(store::exerciseFolderOf(db), year);
    std::error_code ec;
    if (year <= 0 || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
    store::Db previous;
    previous.setErrorReporter([&db](const std::string& text) { db.fail(text); });
    for (const auto& [conn, file] :
         {std::pair{store::kTables, "table.db"}, std::pair{store::kEntries, "imp.db"},
          std::pair{store::kSheet, "bil.db"}})
        if (!previous.openReadOnly(conn, (folder / file).string())) {
            db.fail(store::openFailureText((folder / file).string()));
            return std::vector<AccountRecord>{};
        }
    if (store::yearState(previous, year) == store::YearState::Closed) {
        if (!store::hasClosedYear(previous, year)) return std::nullopt; // a closed year without a sub-account
        return savedYear(previous, year);
    }
    provisional = true;
    const Period whole{year, store::datenum({year, 1, 1}), std::numeric_limits<std::int64_t>::max()};
    std::vector<AccountRecord> records;
    for (const AccountRecord& r : loadFigures(previous, whole, true, {}, false).current)
        records.push_back(savedFormOf(r));
    return records;
}

YearFigures loadFigures(store::Db& db, const Period& period, bool byFolio, const store::Progress& progress,
                        bool withPreviousYear) {
    YearFigures figures;
    if (store::hasClosedYear(db, period.year - 1)) {
        figures.previous = savedYear(db, period.year - 1, &figures.previousMovements);
        figures.previousSaved = true;
    } else if (withPreviousYear) {
        bool provisional = false;
        if (auto books = previousYearBooks(db, period.year - 1, provisional)) {
            figures.previous = std::move(*books);
            figures.previousSaved = true;
            figures.previousProvisional = provisional;
        }
    }
    if (store::hasClosedYear(db, period.year) &&
        db.scalar(store::kEntries, "select exists (select 1 from fimp)") == 0) {
        figures.current = savedYear(db, period.year);
        figures.closedInPlace = true;
        if (progress) progress(kProgressRange, kProgressRange);
        return figures;
    }

    if (!db.query(store::kTables, "select * from fpcd")) return figures;
    SumsByAccount chart;
    while (db.next(store::kTables)) {
        AccountRecord r;
        r.numcpte = db.text(store::kTables, 0);
        r.lib = db.text(store::kTables, 1);
        r.openingDebit = store::parseCentimes(db.text(store::kTables, 2));
        r.openingCredit = store::parseCentimes(db.text(store::kTables, 3));
        chart.emplace(r.numcpte, Sums{});
        figures.current.push_back(std::move(r));
        if (progress && figures.current.size() <= std::size_t(kProgressRange))
            progress(int(figures.current.size()), kProgressRange);
    }
    const SumsByAccount sums =
        byFolio ? folioSums(db, period, chart, figures.unbalancedCashFolios) : groupedSums(db, period);
    for (AccountRecord& r : figures.current)
        if (auto it = sums.find(r.numcpte); it != sums.end()) {
            r.before = it->second.before;
            r.totalDebit = it->second.debit;
            r.totalCredit = it->second.credit;
            r.cashDebit = it->second.cashDebit;
            r.cashCredit = it->second.cashCredit;
        }
    for (const auto& [number, s] : sums)
        if (s.read && !chart.count(number)) figures.unknownAccounts.push_back(number);
    std::sort(figures.unknownAccounts.begin(), figures.unknownAccounts.end());
    return figures;
}

} // namespace

AccountRecord savedFormOf(const AccountRecord& r) {
    AccountRecord saved = r;
    const std::int64_t opening = store::add(store::subtract(r.openingDebit, r.openingCredit), r.before);
    saved.openingDebit = std::max<std::int64_t>(opening, 0);
    saved.openingCredit = std::max<std::int64_t>(store::negate(opening), 0);
    saved.before = 0;
    return saved;
}

YearFigures loadYearFigures(store::Db& db, const Period& period, bool byFolio,
                            const store::Progress& progress) {
    return loadFigures(db, period, byFolio, progress, true);
}

namespace {

void add(const std::vector<Target>& targets, const Figures& figures, LineTotals& totals) {
    for (const Target& t : targets) {
        std::int64_t& total = totals[std::size_t(t.table)][std::size_t(t.row)];
        total = store::add(total, t.source.of(figures));
    }
}

void classify(const Statement& statement, const std::string& numcpte, const Figures& figures,
              LineTotals& totals, std::vector<std::string>* unclassified) {
    bool taken = false, fellBack = false;
    for (const Rule& rule : statement.rules) {
        if (!rule.when.holds(numcpte, figures)) continue;
        add(rule.adds, figures, totals);
        taken = true;
        fellBack = fellBack || rule.fallback;
        if (statement.exclusive) break;
    }
    const auto& c = statement.classification;
    if (unclassified && c && (!taken || fellBack) && c->accounts.matches(numcpte) &&
        figures.value(c->figure) != 0 &&
        std::find(unclassified->begin(), unclassified->end(), numcpte) == unclassified->end())
        unclassified->push_back(numcpte);
}

} // namespace

void applyRules(const Statement& statement, const AccountRecord& record, LineTotals& totals,
                std::vector<std::string>* unclassified) {
    const Figures whole = figuresOf(record);
    if (statement.byCashFolios) {
        for (Part part : {Part::Debits, Part::Credits}) {
            const Figures figures = cashPartOf(record, part);
            if (figures.movement != 0) classify(statement, record.numcpte, figures, totals, unclassified);
        }
    } else {
        classify(statement, record.numcpte, whole, totals, unclassified);
    }
    for (const Rule& rule : statement.wholeRules)
        if (rule.when.holds(record.numcpte, whole)) {
            add(rule.adds, whole, totals);
            break;
        }
}

void computeSubtotals(const Statement& statement, LineTotals& totals) {
    for (const Subtotal& s : statement.subtotals)
        for (int t : statement.subtotalTables) {
            auto& table = totals[std::size_t(t)];
            std::int64_t sum = 0;
            for (int r : s.plus)
                sum = store::add(sum, table[std::size_t(r)]);
            for (int r : s.minus)
                sum = store::subtract(sum, table[std::size_t(r)]);
            table[std::size_t(s.row)] = sum;
        }
}

std::vector<int> showStatementRows(const Statement& statement, const LineTotals& current,
                                   const LineTotals& previous, ui::GridRows& rows, bool previousKnown,
                                   bool previousUnavailable) {
    std::vector<int> aligned;
    const std::size_t n = std::min(statement.captions.size(), rows.size());
    const auto& moved = statement.previousRows;
    const auto& blank = statement.blankRows;
    const bool previousShown =
        previousKnown || statement.withoutSavedYear == WithoutSavedYear::OpeningBalances;
    for (const ValueColumn& column : statement.columns) {
        for (std::size_t r = 0; r < n; ++r) {
            if (std::find(blank.begin(), blank.end(), int(r)) != blank.end()) continue;
            const LineTotals* totals = column.previousYear ? &previous : &current;
            std::size_t source = r;
            if (moved && !column.previousYear && int(r) >= moved->from + moved->shift &&
                int(r) <= moved->to + moved->shift) {
                totals = &previous;
                source = std::size_t(int(r) - moved->shift);
            }
            if (totals == &previous && !previousShown) continue;
            if (std::find(statement.blankCells.begin(), statement.blankCells.end(),
                          std::pair{int(r), column.gridColumn}) != statement.blankCells.end())
                continue;
            std::int64_t amount = 0;
            for (int t : column.plus)
                amount = store::add(amount, (*totals)[std::size_t(t)][source]);
            for (int t : column.minus)
                amount = store::subtract(amount, (*totals)[std::size_t(t)][source]);
            ui::GridRow row = rows[r];
            if (row.cells.size() <= std::size_t(column.gridColumn))
                row.cells.resize(std::size_t(column.gridColumn) + 1);
            const bool fromBalances =
                std::find(statement.previousFromBalances.begin(), statement.previousFromBalances.end(),
                          int(source)) != statement.previousFromBalances.end();
            row.cells[std::size_t(column.gridColumn)] =
                previousUnavailable && totals == &previous && !fromBalances ? kNotAvailable
                                                                            : store::formatCentimes(amount);
            rows.set(r, row);
        }
        aligned.push_back(column.gridColumn);
    }
    return aligned;
}

std::string listWarning(const std::string& title, const std::vector<std::string>& items) {
    constexpr std::size_t kShown = 20;
    std::string text = title;
    for (std::size_t i = 0; i < items.size() && i < kShown; ++i)
        text += (i ? ", " : "") + items[i];
    if (items.size() > kShown) text += ", \u2026";
    return text;
}

namespace {

StatementView computeStatement(const Statement& statement, Workspace& workspace, store::Db& db,
                               const Period& period, const store::Progress& progress, StatementView view) {
    workspace.figures = loadYearFigures(db, period, statement.byCashFolios, progress);
    const YearFigures& figures = workspace.figures;
    // Classification starts once every record and its sums are read.
    std::vector<std::string> unclassified;
    for (const AccountRecord& record : figures.current)
        applyRules(statement, record, workspace.lineTotals, &unclassified);
    if (figures.previousSaved) {
        for (const AccountRecord& record : figures.previous)
            applyRules(statement, record, workspace.previousTotals, &unclassified);
    } else if (statement.withoutSavedYear == WithoutSavedYear::OpeningBalances) {
        for (const AccountRecord& record : figures.current) {
            AccountRecord opening;
            opening.numcpte = record.numcpte;
            opening.openingDebit = record.openingDebit;
            opening.openingCredit = record.openingCredit;
            applyRules(statement, opening, workspace.previousTotals, &unclassified);
        }
    }
    if (progress) progress(kProgressRange, kProgressRange);
    computeSubtotals(statement, workspace.lineTotals);
    computeSubtotals(statement, workspace.previousTotals);
    // Rows of year N - 1 shown above this period's own read as its start only when it opens the year.
    const bool previousKnown = figures.previousSaved && (!statement.previousRows ||
                                                         period.start == store::datenum({period.year, 1, 1}));
    view.rightAligned = showStatementRows(
        statement, workspace.lineTotals, workspace.previousTotals, view.rows, previousKnown,
        statement.previousNeedsMovements && figures.previousSaved && !figures.previousMovements);

    std::vector<std::string> paragraphs;
    if (!figures.unknownAccounts.empty())
        paragraphs.push_back(listWarning(kUnknownAccountsWarning, figures.unknownAccounts));
    if (!unclassified.empty() && statement.classification)
        paragraphs.push_back(listWarning(statement.classification->warning, unclassified));
    if (statement.byCashFolios && !figures.unbalancedCashFolios.empty()) {
        std::vector<std::string> folios;
        for (std::int64_t f : figures.unbalancedCashFolios)
            folios.push_back(std::to_string(f));
        paragraphs.push_back(listWarning(kUnbalancedCashFoliosWarning, folios));
    }
    for (const std::string& p : paragraphs)
        view.warning += (view.warning.empty() ? "" : "\n") + p;
    return view;
}

} // namespace

StatementView runStatement(const Statement& statement, Workspace& workspace, store::Db& db,
                           const Period& period, const store::Progress& progress) {
    StatementView view;
    const std::vector<std::string> captions = statement.captionsFor(period);
    const std::size_t n = captions.size();
    std::vector<ui::GridRow> rows;
    for (std::size_t r = 0; r < n; ++r) {
        workspace.rowLabels[r] = captions[r];
        rows.emplace_back(std::vector<std::string>(std::size_t(statement.gridColumns)));
        rows.back().cells[0] = captions[r];
    }
    for (const RowColour& colour : statement.colours)
        for (int r : colour.rows) {
            rows[std::size_t(r)].background = colour.background;
            rows[std::size_t(r)].text = colour.text;
        }
    for (const ui::GridRow& row : rows)
        view.rows.push_back(row);

    resetLineTotals(workspace.lineTotals);
    resetLineTotals(workspace.previousTotals);
    if (progress) progress(0, kProgressRange);
    // A read that breaks off, or a total too large, leaves the captions without any amount rather than
    // with part of them.
    const StatementView captionsOnly = view;
    return store::allOrNothing(
        db, [&] { return computeStatement(statement, workspace, db, period, progress, view); }, captionsOnly);
}

} // namespace statements
