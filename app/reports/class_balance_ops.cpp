#include "reports/class_balance_ops.h"

#include "store/checked.h"
#include "store/dates.h"

namespace reports {

namespace {

std::string classCaption(const std::string& digit) {
    return "CLASSE " + digit;
}

BalanceDisplay classBalance(store::Db& db, ProgressCounter& bar, const std::string& start,
                            const std::string& end) {
    BalanceDisplay out;
    const std::uint64_t failures = db.failures();
    {
        ScratchTransaction transaction(db, store::kBalance);
        if (!db.update(store::kBalance, "delete from fbal")) return out;
        // The first failure, of a read or of a write, stops: one box, not one per class.
        for (int k = 1; k <= 8 && db.failures() == failures; ++k) {
            const std::string digit = std::to_string(k);
            const std::string low = digit + "00000";
            const std::string high = digit + "99999";
            std::int64_t opening[2] = {};
            if (db.query(store::kTables,
                         "select coalesce(sum(SoldeouvD),0),coalesce(sum(SoldeOuvC),0) from fpcd "
                         "where numcpte>=? and numcpte<=?",
                         {low, high}) &&
                db.next(store::kTables))
                opening[0] = db.integer(store::kTables, 0), opening[1] = db.integer(store::kTables, 1);
            std::int64_t moves[4] = {};
            if (db.query(store::kEntries,
                         "select coalesce(sum(case when datenum>=cast(? as integer) then debit end),0),"
                         "coalesce(sum(case when datenum>=cast(? as integer) then credit end),0),"
                         "coalesce(sum(debit),0),coalesce(sum(credit),0) "
                         "from fimp where numcpte>=? and numcpte<=? and datenum<=?",
                         {start, start, low, high, end}) &&
                db.next(store::kEntries))
                for (int i = 0; i < 4; ++i)
                    moves[i] = db.integer(store::kEntries, i);
            if (!insertBalanceRow(db, digit, classCaption(digit), opening[0], opening[1], moves[0], moves[1],
                                  moves[2], moves[3]))
                return out;
            bar.step();
        }
    }
    listBalanceTable(db, bar, false, "", out);
    out.shown = true;
    return out;
}

} // namespace

BalanceDisplay showClassBalance(store::Db& db, ui::Dialogs& dialogs, const ClassBalanceRequest& request,
                                const store::Progress& progress) {
    BalanceDisplay out;
    if (const char* refusal = periodRefusal({request.exercise, request.periodStart, request.periodEnd})) {
        dialogs.message(kErrorTitle, refusal);
        return out;
    }
    const std::string start = std::to_string(store::dateToDatenum(request.periodStart));
    const std::string end = std::to_string(store::dateToDatenum(request.periodEnd));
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
        if (!withCaption.cells.empty())
            withCaption.cells.insert(withCaption.cells.begin() + 1, classCaption(row.cells.front()));
        rows.push_back(std::move(withCaption));
    }
    printBalance(dialogs, letterhead, {rows, print.totals, print.start, print.end},
                 {"BALANCE PAR CLASSE", "Classe", "INTITULE DE LA CLASSE"});
}

} // namespace reports
