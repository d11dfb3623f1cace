/*
 * Builds the trial balance condensed to classes 1 to 8. classBalance sums every account from
 * 100000 to 899999 and checks those sums against the table. In one scratch transaction it then
 * empties fbal and writes one row per class: the class's fpcd opening balances plus the sums of
 * its accounts. listBalanceTable reads fbal back into the display. showClassBalance refuses a bad
 * period and drives the progress bar around the build. printClassBalance puts a class caption into
 * each row before the trial balance's page layout.
 */
#include "reports/class_balance_ops.h"

#include "store/checked.h"
#include "store/dates.h"

namespace reports {

namespace {

std::string classCaption(const std::string& digit) {
    return "CLASSE " + digit;
}

// out is returned unshown on any failure; shown is set only after the eight rows have been listed.
BalanceDisplay classBalance(store::Db& db, ProgressCounter& bar, std::int64_t start, std::int64_t end) {
    BalanceDisplay out;
    const std::uint64_t failures = db.failures();
    // The accounts' sums, grouped by class here: read through the account index, they are checked
    // against the table itself as the whole-chart trial balance's are (a damaged index gives other
    // figures without an error).
    const std::string first = "100000", last = "899999";
    const auto sums = sumEntries(db, first, last, start, end);
    // A failed read and sums that disagree with the table both end the build here, before fbal is
    // touched.
    if (db.failures() != failures || !entriesAgreeWithTable(db, first, last, end, sums, start)) return out;
    {
        ScratchTransaction transaction(db, store::kBalance);
        // fbal is emptied first so that only the eight class rows remain.
        if (!db.update(store::kBalance, "delete from fbal")) return out;
        // The first failure, of a read or of a write, stops: one box, not one per class.
        for (int k = 1; k <= 8 && db.failures() == failures; ++k) {
            const std::string digit = std::to_string(k);
            // The bounds are compared as text, so with six-digit numbers class 4 takes "400000" to
            // "499999", e.g. "412000".
            const std::string low = digit + "00000";
            const std::string high = digit + "99999";
            // The opening sums stay zero when the query fails or gives no row.
            std::int64_t opening[2] = {};
            if (db.query(store::kTables,
                         "select coalesce(sum(SoldeouvD),0),coalesce(sum(SoldeOuvC),0) from fpcd "
                         "where numcpte>=? and numcpte<=?",
                         {low, high}) &&
                db.next(store::kTables))
                opening[0] = db.integer(store::kTables, 0), opening[1] = db.integer(store::kTables, 1);
            AccountSums moves;
            for (const auto& [number, s] : sums)
                if (number >= low && number <= high) {
                    // store::add is used, as in the ledger's balanceOf, so that the class sums
                    // cannot wrap.
                    moves.periodDebit = store::add(moves.periodDebit, s.periodDebit);
                    moves.periodCredit = store::add(moves.periodCredit, s.periodCredit);
                    moves.cumulatedDebit = store::add(moves.cumulatedDebit, s.cumulatedDebit);
                    moves.cumulatedCredit = store::add(moves.cumulatedCredit, s.cumulatedCredit);
                }
            if (!insertBalanceRow(db, digit, classCaption(digit), opening[0], opening[1], moves.periodDebit,
                                  moves.periodCredit, moves.cumulatedDebit, moves.cumulatedCredit))
                return out;
            bar.step();
        }
    }
    // The block above has closed the ScratchTransaction before fbal is listed.
    listBalanceTable(db, bar, false, "", out);
    out.shown = true;
    return out;
}

} // namespace

BalanceDisplay showClassBalance(store::Db& db, ui::Dialogs& dialogs, const ClassBalanceRequest& request,
                                const store::Progress& progress) {
    BalanceDisplay out;
    if (const auto refusal = periodRefusal({request.exercise, request.periodStart, request.periodEnd})) {
        dialogs.message(kErrorTitle, *refusal);
        return out;
    }
    const std::int64_t start = store::dateToDatenum(request.periodStart);
    const std::int64_t end = store::dateToDatenum(request.periodEnd);
    ProgressCounter bar(progress, kBalanceProgressMax);
    bar.start();
    // As the trial balance: a failed read or write shows nothing, the first failed write stops.
    out = store::allOrNothing(
        db, [&] { return classBalance(db, bar, start, end); }, BalanceDisplay{true, {}, {}});
    bar.finish();
    return out;
}

void printClassBalance(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                       const BalancePrint& print) {
    ui::GridRows rows;
    for (const ui::GridRow& row : print.rows) {
        ui::GridRow withCaption(row.cells);
        // The caption goes second: {"4", amounts…} becomes {"4", "CLASSE 4", amounts…}. An empty
        // row stays empty.
        if (!withCaption.cells.empty())
            withCaption.cells.insert(withCaption.cells.begin() + 1, classCaption(row.cells.front()));
        rows.push_back(std::move(withCaption));
    }
    printBalance(dialogs, letterhead, {rows, print.totals, print.start, print.end},
                 {"BALANCE PAR CLASSE", "Classe", "INTITULÉ DE LA CLASSE"});
}

} // namespace reports
