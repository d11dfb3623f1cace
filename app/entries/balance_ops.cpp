#include "entries/balance_ops.h"

#include "entries/totals.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

#include <map>

namespace entries {

namespace {

// Sums are read as text ("" when nothing) and shown as such; the difference is exact in centimes.
ui::GridRow balanceRow(const std::string& key, const std::string& title, const std::string& debit,
                       const std::string& credit) {
    const std::int64_t difference =
        store::subtract(store::parseCentimes(debit), store::parseCentimes(credit));
    ui::GridRow row({key, title, display(debit), display(credit), store::formatCentimes(difference)});
    row.cellColours.push_back({4, difference != 0 ? kRed : kBlack, std::nullopt});
    return row;
}

// Lines typed with a minus are lines too: a journal or folio is left out only when both sums are zero,
// so that an unbalanced period never shows 0.00.
bool moved(const std::string& debit, const std::string& credit) {
    return store::parseCentimes(debit) != 0 || store::parseCentimes(credit) != 0;
}

ui::GridRows journalBalances(store::Db& db, const std::string& a, const std::string& b) {
    ui::GridRows rows;
    // One grouped read of the period instead of two per journal: each would scan the whole year.
    std::map<std::string, std::pair<std::string, std::string>> sums;
    db.query(store::kEntries,
             "select jl,sum(debit),sum(credit) from fimp where datenum>=? and datenum<=? and jl is not null "
             "group by jl",
             {a, b});
    while (db.next(store::kEntries))
        sums[db.text(store::kEntries, 0)] = {db.text(store::kEntries, 1), db.text(store::kEntries, 2)};

    store::Sum totalDebit, totalCredit;
    db.query(store::kTables, "select codejl,lib from fjl order by codejl");
    while (db.next(store::kTables)) {
        const std::string code = db.text(store::kTables, 0);
        const auto found = sums.find(code);
        if (found == sums.end()) continue;
        const auto& [debit, credit] = found->second;
        if (!moved(debit, credit)) continue;
        totalDebit += store::parseCentimes(debit);
        totalCredit += store::parseCentimes(credit);
        rows.push_back(balanceRow(code, db.text(store::kTables, 1), debit, credit));
    }

    ui::GridRow total =
        balanceRow("", " T O T A L ...", std::to_string(totalDebit), std::to_string(totalCredit));
    for (int column = 1; column <= 4; ++column)
        total.cellColours.push_back({column, std::nullopt, kJournalTotalColour});
    rows.push_back(std::move(total));
    return rows;
}

ui::GridRows folioBalances(store::Db& db, const std::string& a, const std::string& b) {
    ui::GridRows rows;
    const std::int64_t last = db.scalar(store::kEntries, "select max(folio) from fimp");
    if (last <= 0) return rows;

    // One grouped read for every folio of the period; a folio's date is that of its first recorded
    // line, whatever the period.
    store::Sum totalDebit, totalCredit;
    db.query(store::kEntries,
             "select s.folio,(select datefolio from fimp where folio=s.folio limit 1),s.d,s.c from "
             "(select folio,sum(debit) d,sum(credit) c from fimp where datenum>=? and datenum<=? "
             "and folio>=1 and folio<=? group by folio) s order by s.folio",
             {a, b, std::to_string(last)});
    while (db.next(store::kEntries)) {
        const std::string debit = db.text(store::kEntries, 2), credit = db.text(store::kEntries, 3);
        if (!moved(debit, credit)) continue;
        totalDebit += store::parseCentimes(debit);
        totalCredit += store::parseCentimes(credit);
        rows.push_back(balanceRow(db.text(store::kEntries, 0), db.text(store::kEntries, 1), debit, credit));
    }

    ui::GridRow total =
        balanceRow("", " T O T A L ...", std::to_string(totalDebit), std::to_string(totalCredit));
    total.cellColours.clear();
    for (int column = 1; column <= 4; ++column)
        total.cellColours.push_back({column, kWhite, kFolioTotalColour});
    rows.push_back(std::move(total));
    return rows;
}

} // namespace

ui::GridRows showJournalBalances(store::Db& db, ui::Dialogs& dialogs, const std::string& from,
                                 const std::string& to) {
    ui::GridRows rows;
    if (!checkPeriod(dialogs, from, to)) return rows;
    const std::string a = std::to_string(store::dateToDatenum(from));
    const std::string b = std::to_string(store::dateToDatenum(to));
    // A read that breaks off, or a total too large, shows nothing rather than part of the check.
    return store::allOrNothing<ui::GridRows>(db, [&] { return journalBalances(db, a, b); });
}

ui::GridRows showFolioBalances(store::Db& db, ui::Dialogs& dialogs, const std::string& from,
                               const std::string& to) {
    ui::GridRows rows;
    if (!checkPeriod(dialogs, from, to)) return rows;
    const std::string a = std::to_string(store::dateToDatenum(from));
    const std::string b = std::to_string(store::dateToDatenum(to));
    return store::allOrNothing<ui::GridRows>(db, [&] { return folioBalances(db, a, b); });
}

} // namespace entries
