#include "entries/consultation_ops.h"
#include "entries/entry_ops.h"

#include "store/accounts.h"
#include "store/lettering.h"

#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

#include <algorithm>

namespace entries {

namespace {

// Rows per run: a screen and a half of the grid, read in one statement.
constexpr std::size_t kRunRows = 256;
// Runs kept at hand: a screen needs one or two; a few more make scrolling back free.
constexpr std::size_t kKeptRuns = 16;
constexpr std::size_t kColumns = 8;

struct Sums {
    store::Sum debit, credit;
};

// A difference shows on the debit side when it is 0 or more, else its absolute value on the credit side.
std::pair<std::string, std::string> balanceSides(const Sums& sums) {
    const std::int64_t difference = store::subtract(sums.debit, sums.credit);
    if (difference < 0) return {store::formatCentimes(0), store::formatCentimes(store::negate(difference))};
    return {store::formatCentimes(difference), store::formatCentimes(0)};
}

ui::GridRow subtotalRow(const std::string& label, const std::string& debit, const std::string& credit) {
    ui::GridRow row({"", "", "", "", "", label, debit, credit});
    row.background = kSubtotalKeyColour;
    row.cellColours = {{5, std::nullopt, kSubtotalLabelColour},
                       {6, std::nullopt, kSubtotalAmountColour},
                       {7, std::nullopt, kSubtotalAmountColour}};
    return row;
}

// Keeps exactly the rows the count gave the run: more or fewer mean the books changed since.
struct RunRows {
    std::size_t expected, made = 0;
    ui::GridRows rows;
    void add(const ui::GridRow& row) {
        if (made++ < expected) rows.push_back(row);
    }
};

void addSubtotals(RunRows& run, const std::string& folio, const Sums& sums) {
    run.add(subtotalRow("SOUS-TOTAL FOLIO " + folio, store::formatCentimes(sums.debit),
                        store::formatCentimes(sums.credit)));
    const auto [debit, credit] = balanceSides(sums);
    run.add(subtotalRow("SOLDE FOLIO " + folio, debit, credit));
}

ui::GridRows blankRows(std::size_t count) {
    return ui::GridRows(count, ui::GridRow(std::vector<std::string>(kColumns)));
}

} // namespace

ConsultationFilter periodFilter(std::int64_t first, std::int64_t last) {
    return {"+datenum>=cast(? as integer) and +datenum<=cast(? as integer)",
            {std::to_string(first), std::to_string(last)}};
}

std::string consultationCountQuery(const ConsultationFilter& filter) {
    return "select folio,count(*),sum(debit),sum(credit) from fimp where " + filter.where +
           " group by folio order by folio";
}

std::string consultationRowsQuery(const ConsultationFilter& filter) {
    return "select folio,datefolio,jl,piece,numcpte,libop,debit,credit from fimp "
           "where folio>=cast(? as integer) and folio<=cast(? as integer) and " +
           filter.where + " order by folio,jl,piece,credit";
}

ConsultationRows::ConsultationRows(store::Db& db, ConsultationFilter filter, Totals& totals)
    : db_(db), filter_(std::move(filter)), mark_(changeMark()) {
    Sums period;
    db.query(store::kEntries, consultationCountQuery(filter_), filter_.params);
    while (db.next(store::kEntries)) {
        const std::int64_t folio = db.integer(store::kEntries, 0);
        if (runs_.empty() || rows_ - runs_.back().firstRow >= kRunRows)
            runs_.push_back({folio, folio, rows_});
        else
            runs_.back().lastFolio = folio;
        rows_ += std::size_t(db.integer(store::kEntries, 1)) + 2;
        period.debit += db.integer(store::kEntries, 2);
        period.credit += db.integer(store::kEntries, 3);
    }
    // An empty period shows its pair of subtotal rows all the same, without a folio number.
    if (runs_.empty()) {
        runs_.push_back({1, 0, 0});
        rows_ = 2;
    }
    const auto [debitBalance, creditBalance] = balanceSides(period);
    totals = Totals{store::formatCentimes(period.debit) + " ", store::formatCentimes(period.credit) + " ",
                    debitBalance + " ", creditBalance + " "};
}

std::pair<std::int64_t, std::int64_t> ConsultationRows::changeMark() const {
    // Commits of other connections and processes, and the writes of this connection.
    return {db_.scalar(store::kEntries, "pragma data_version"),
            db_.scalar(store::kEntries, "select total_changes()")};
}

bool ConsultationRows::booksChanged() const {
    return changed_ || changeMark() != mark_;
}

std::size_t ConsultationRows::runOf(std::size_t row) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), row,
                                        [](std::size_t r, const Run& run) { return r < run.firstRow; });
    return std::size_t(after - runs_.begin()) - 1;
}

std::size_t ConsultationRows::rowsOf(std::size_t run) const {
    return (run + 1 < runs_.size() ? runs_[run + 1].firstRow : rows_) - runs_[run].firstRow;
}

ui::GridRows ConsultationRows::readRun(std::size_t run) const {
    if (failed_.count(run)) return blankRows(rowsOf(run));
    const auto changedNow = [this] {
        if (changed_) return;
        changed_ = true;
        if (told_) told_();
    };
    if (changeMark() != mark_) changedNow();

    RunRows made{rowsOf(run), 0, {}};
    const std::uint64_t failures = db_.failures();
    try {
        store::Params params{std::to_string(runs_[run].firstFolio), std::to_string(runs_[run].lastFolio)};
        params.insert(params.end(), filter_.params.begin(), filter_.params.end());
        // One ordered read of the run; a folio's lines come together, so its subtotals are made on the way.
        std::string current;
        Sums folio;
        db_.query(store::kEntries, consultationRowsQuery(filter_), params);
        while (db_.next(store::kEntries)) {
            std::string number = db_.text(store::kEntries, 0);
            if (current.empty()) current = number;
            if (number != current) {
                addSubtotals(made, current, folio);
                current = number;
                folio = {};
            }
            // Amounts are read as the integers they are stored as: no text conversion, then no parse.
            const std::int64_t d = db_.integer(store::kEntries, 6), c = db_.integer(store::kEntries, 7);
            made.add(ui::GridRow({std::move(number), db_.text(store::kEntries, 1),
                                  db_.text(store::kEntries, 2), db_.text(store::kEntries, 3),
                                  db_.text(store::kEntries, 4), db_.text(store::kEntries, 5),
                                  store::formatCentimes(d), store::formatCentimes(c)}));
            folio.debit += d;
            folio.credit += c;
        }
        addSubtotals(made, current, folio);
    } catch (const store::TotalTooLarge&) {
        db_.fail(store::kTotalTooLarge);
    }
    // A read that broke off shows empty rows, and is not tried again at each paint.
    if (db_.failures() != failures) {
        failed_.insert(run);
        return blankRows(made.expected);
    }
    if (made.made != made.expected) {
        changedNow();
        while (made.rows.size() < made.expected)
            made.rows.push_back(ui::GridRow(std::vector<std::string>(kColumns)));
    }
    return std::move(made.rows);
}

const ConsultationRows::Read& ConsultationRows::rowsAt(std::size_t run) const {
    const auto found =
        std::find_if(read_.begin(), read_.end(), [run](const Read& r) { return r.run == run; });
    if (found != read_.end()) {
        read_.splice(read_.begin(), read_, found);
        return read_.front();
    }
    read_.push_front({run, readRun(run)});
    if (read_.size() > kKeptRuns) read_.pop_back();
    return read_.front();
}

ui::GridRow ConsultationRows::row(std::size_t i) const {
    const Read& read = rowsAt(runOf(i));
    return read.rows[i - runs_[read.run].firstRow];
}

std::string ConsultationRows::cell(std::size_t i, std::size_t column) const {
    const Read& read = rowsAt(runOf(i));
    return read.rows.cell(i - runs_[read.run].firstRow, column);
}

ui::RowColours ConsultationRows::colours(std::size_t i) const {
    const Read& read = rowsAt(runOf(i));
    return read.rows.colours(i - runs_[read.run].firstRow);
}

bool ConsultationRows::atHand(std::size_t i) const {
    const std::size_t run = runOf(i);
    return failed_.count(run) ||
           std::any_of(read_.begin(), read_.end(), [run](const Read& r) { return r.run == run; });
}

void ConsultationRows::fetch(std::size_t first, std::size_t last) const {
    for (std::size_t run = runOf(first); run <= runOf(last); ++run)
        rowsAt(run);
}

std::optional<ConsultationFilter> consultationFilter(store::Db& db, ui::Dialogs& dialogs, std::int64_t first,
                                                     std::int64_t last, const ConsultationChoice& choice) {
    ConsultationFilter filter = periodFilter(first, last);
    const std::string typed = store::trim(choice.account);
    std::string account = typed.substr(0, std::min(typed.find_first_of(" \t"), typed.size()));
    // Part of a title, or of a number, names the account when it names only one.
    if (!account.empty() && !store::isSubAccountNumber(account)) {
        const auto found = matchAccounts(fillEntryLists(db).accounts, typed);
        if (found.size() != 1) {
            dialogs.message("Erreur", found.empty() ? kNoSuchAccountText
                                                    : "Plusieurs comptes correspondent à « " + typed +
                                                          " » : choisissez-en un dans la liste.");
            return std::nullopt;
        }
        account = found.front().number;
    }
    if (!account.empty()) {
        filter.where += " and numcpte=?";
        filter.params.push_back(account);
    }
    if (choice.state == LetteringState::Any) return filter;
    // Only the lettrable accounts have a lettrage: 40x, 41x and those flagged.
    const std::uint64_t failures = db.failures();
    const auto flagged = store::lettrableAccounts(db);
    if (!flagged || db.failures() != failures) return std::nullopt;
    std::string in;
    for (const std::string& number : *flagged)
        if (!store::isThirdPartyAccount(number)) {
            in += in.empty() ? "?" : ",?";
            filter.params.push_back(number);
        }
    filter.where += " and (numcpte like '40%' or numcpte like '41%'" +
                    (in.empty() ? "" : " or numcpte in (" + in + ")") + ")";
    filter.where += choice.state == LetteringState::Open
                        ? " and not exists (select 1 from flettrage l where l.folio=fimp.folio and "
                          "l.ligne=fimp.ligne and l.numcpte=fimp.numcpte and l.partiel=0)"
                        : " and exists (select 1 from flettrage l where l.folio=fimp.folio and "
                          "l.ligne=fimp.ligne and l.numcpte=fimp.numcpte)";
    return filter;
}

Consultation showConsultation(store::Db& db, ui::Dialogs& dialogs, const std::string& from,
                              const std::string& to, const ConsultationChoice& choice) {
    Consultation result;
    if (!checkPeriod(dialogs, from, to)) return result;
    const auto chosen =
        consultationFilter(db, dialogs, store::dateToDatenum(from), store::dateToDatenum(to), choice);
    if (!chosen) return result;
    const ConsultationFilter& filter = *chosen;
    // A count that breaks off, or a total too large, shows nothing rather than part of the period.
    return store::allOrNothing(
        db,
        [&] {
            Totals totals;
            auto rows = std::make_shared<ConsultationRows>(db, filter, totals);
            return Consultation{std::move(rows), totals};
        },
        Consultation{nullptr, Totals{}});
}

} // namespace entries
