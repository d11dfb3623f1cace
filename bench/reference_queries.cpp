/*
 * Runs the baseline query shapes against the year's databases through the shared Context. Each
 * function takes the period (firstDay and lastDay, turned into datenum text) and the account range
 * from the context, runs its statements on the kTables, kEntries or kLedgerPrint connection, and
 * returns a count of rows, files or classes. Most also check what they read: when debits and
 * credits don't balance, or a file fails its check, they throw runtime_error, so a timed run also
 * confirms the data. The loops that walk the kTables cursor send their per-row sums to kEntries.
 */
#include "reference_queries.h"

#include "files/copy_folder.h"
#include "store/amounts.h"
#include "store/dates.h"

#include <filesystem>
#include <stdexcept>

namespace bench::reference {

namespace {

// Every date bound in this file goes through here as the decimal text of its datenum.
std::string datenumText(const std::string& date) {
    return std::to_string(store::dateToDatenum(date));
}

} // namespace

// Column 0 of fpcd is taken as the account number. For each account, the check adds the period's
// debit minus credit and the cumulated debit minus credit. When the range covers every account of
// a balanced ledger, both totals are zero; otherwise it throws. The count includes accounts with
// no lines at all.
std::int64_t perAccountSums(Context& c) {
    const std::string start = datenumText(c.firstDay);
    const std::string end = datenumText(c.lastDay);
    std::int64_t rows = 0;
    std::int64_t check = 0;
    c.db.query(store::kTables, "select * from fpcd where numcpte>=? and numcpte<=?",
               {c.firstAccount, c.lastAccount});
    while (c.db.next(store::kTables)) {
        const std::string number = c.db.text(store::kTables, 0);
        check += c.db.scalar(store::kEntries,
                             "select sum(debit) from fimp where numcpte=? and datenum>=? and datenum<=?",
                             {number, start, end});
        check -= c.db.scalar(store::kEntries,
                             "select sum(credit) from fimp where numcpte=? and datenum>=? and datenum<=?",
                             {number, start, end});
        check += c.db.scalar(store::kEntries, "select sum(debit) from fimp where numcpte=? and datenum<=?",
                             {number, end});
        check -= c.db.scalar(store::kEntries, "select sum(credit) from fimp where numcpte=? and datenum<=?",
                             {number, end});
        ++rows;
    }
    if (check != 0) throw std::runtime_error("les sommes par compte ne s'équilibrent pas");
    return rows;
}

// start is bound twice because the two period columns each use their own positional parameter.
// Only the cumulated columns 3 and 4 go into the check. Unlike perAccountSums, an account with no
// line up to end gives no row, so the count can be lower.
std::int64_t groupedAccountSums(Context& c) {
    const std::string start = datenumText(c.firstDay);
    const std::string end = datenumText(c.lastDay);
    c.db.query(store::kEntries,
               "select numcpte, sum(case when datenum>=? then debit else 0 end),"
               " sum(case when datenum>=? then credit else 0 end), sum(debit), sum(credit)"
               " from fimp where numcpte>=? and numcpte<=? and datenum<=? group by numcpte order by numcpte",
               {start, start, c.firstAccount, c.lastAccount, end});
    std::int64_t rows = 0;
    std::int64_t check = 0;
    while (c.db.next(store::kEntries)) {
        check += c.db.integer(store::kEntries, 3) - c.db.integer(store::kEntries, 4);
        ++rows;
    }
    if (check != 0) throw std::runtime_error("les sommes groupées ne s'équilibrent pas");
    return rows;
}

// Class k covers the bounds k00000 to k99999; for k=4 that is 400000 to 499999. For each class,
// the check adds opening debit minus opening credit from fpcd, plus the period's movements from
// fimp. The return is the fixed number of classes, 8.
std::int64_t classRangeSums(Context& c) {
    const std::string start = datenumText(c.firstDay);
    const std::string end = datenumText(c.lastDay);
    std::int64_t check = 0;
    for (int k = 1; k <= 8; ++k) {
        const std::string low = std::to_string(k) + "00000";
        const std::string high = std::to_string(k) + "99999";
        check += c.db.scalar(store::kTables,
                             "select sum(SoldeouvD) from fpcd where numcpte>=? and numcpte<=?", {low, high});
        check -= c.db.scalar(store::kTables,
                             "select sum(SoldeOuvC) from fpcd where numcpte>=? and numcpte<=?", {low, high});
        check +=
            c.db.scalar(
                store::kEntries,
                "select sum(debit) from fimp where numcpte>=? and numcpte<=? and datenum>=? and datenum<=?",
                {low, high, start, end}) -
            c.db.scalar(
                store::kEntries,
                "select sum(credit) from fimp where numcpte>=? and numcpte<=? and datenum>=? and datenum<=?",
                {low, high, start, end});
        c.db.scalar(store::kEntries,
                    "select sum(debit) from fimp where numcpte>=? and numcpte<=? and datenum<=?",
                    {low, high, end});
        c.db.scalar(store::kEntries,
                    "select sum(credit) from fimp where numcpte>=? and numcpte<=? and datenum<=?",
                    {low, high, end});
    }
    if (check != 0) throw std::runtime_error("les classes ne s'équilibrent pas");
    return 8;
}

// Throws at the first folio whose debit and credit sums differ, naming that folio. The count is
// the number of folios with lines in the period.
std::int64_t groupedFolioBalances(Context& c) {
    c.db.query(
        store::kEntries,
        "select folio, min(datefolio), sum(debit), sum(credit) from fimp where datenum>=? and datenum<=?"
        " group by folio order by folio",
        {datenumText(c.firstDay), datenumText(c.lastDay)});
    std::int64_t rows = 0;
    while (c.db.next(store::kEntries)) {
        if (c.db.integer(store::kEntries, 2) != c.db.integer(store::kEntries, 3))
            throw std::runtime_error("folio déséquilibré " + c.db.text(store::kEntries, 0));
        ++rows;
    }
    return rows;
}

// Folio numbers are tried from 1 to the highest folio in the whole table, not just in the period,
// so a gap in the numbering still costs its three statements. The third statement reads all lines
// of the folio with no date filter and looks only at the first row's column 1. A folio counts only
// if it has a positive debit or credit in the period.
std::int64_t perFolioBalances(Context& c) {
    const std::string start = datenumText(c.firstDay);
    const std::string end = datenumText(c.lastDay);
    const std::int64_t last = c.db.scalar(store::kEntries, "select max(folio) from fimp");
    std::int64_t rows = 0;
    for (std::int64_t n = 1; n <= last; ++n) {
        const std::string folio = std::to_string(n);
        const std::int64_t debit = c.db.scalar(
            store::kEntries, "select SUM(debit) from fimp where folio=? And datenum>=? And datenum<=?",
            {folio, start, end});
        const std::int64_t credit = c.db.scalar(
            store::kEntries, "select SUM(credit) from fimp where folio=? And datenum>=? And datenum<=?",
            {folio, start, end});
        c.db.query(store::kEntries, "select * from fimp where folio=?", {folio});
        if (c.db.next(store::kEntries) && c.db.text(store::kEntries, 1).empty())
            throw std::runtime_error("folio sans date " + folio);
        if (debit != credit) throw std::runtime_error("folio déséquilibré " + folio);
        if (debit > 0 || credit > 0) ++rows;
    }
    return rows;
}

// Walks every account in fpcd, not just the context's range, summing only the VTE journal's lines
// in the period. The check is zero when the sales journal balances as a whole. An account counts
// when it has any VTE movement.
std::int64_t perAccountJournalSums(Context& c) {
    const std::string start = datenumText(c.firstDay);
    const std::string end = datenumText(c.lastDay);
    std::int64_t rows = 0;
    std::int64_t check = 0;
    c.db.query(store::kTables, "select * from fpcd order by numcpte");
    while (c.db.next(store::kTables)) {
        const std::string number = c.db.text(store::kTables, 0);
        const std::int64_t debit =
            c.db.scalar(store::kEntries,
                        "select SUM(debit) from fimp where numcpte=? And jl=? And datenum>=? And datenum<=?",
                        {number, "VTE", start, end});
        const std::int64_t credit =
            c.db.scalar(store::kEntries,
                        "select SUM(credit) from fimp where numcpte=? And jl=? And datenum>=? And datenum<=?",
                        {number, "VTE", start, end});
        check += debit - credit;
        if (debit != 0 || credit != 0) ++rows;
    }
    if (check != 0) throw std::runtime_error("le journal VTE ne s'équilibre pas");
    return rows;
}

// Column 0 of fjl is taken as the journal code. Throws at the first journal whose period debit and
// credit differ. A journal counts only if it has movements.
std::int64_t perJournalBalances(Context& c) {
    const std::string start = datenumText(c.firstDay);
    const std::string end = datenumText(c.lastDay);
    std::int64_t rows = 0;
    c.db.query(store::kTables, "select * from fjl order by codejl");
    while (c.db.next(store::kTables)) {
        const std::string code = c.db.text(store::kTables, 0);
        const std::int64_t debit = c.db.scalar(
            store::kEntries, "select SUM(debit) from fimp where jl=? And datenum>=? And datenum<=?",
            {code, start, end});
        const std::int64_t credit = c.db.scalar(
            store::kEntries, "select SUM(credit) from fimp where jl=? And datenum>=? And datenum<=?",
            {code, start, end});
        if (debit != credit) throw std::runtime_error("journal déséquilibré " + code);
        if (debit > 0 || credit > 0) ++rows;
    }
    return rows;
}

// The grid columns are picked by position in fimp (6, 1, 3, 0, 4, 7, then 8 and 9 formatted from
// centimes), so they depend on that table's column order.
std::int64_t orderedScanIntoGrid(Context& c) {
    c.db.query(store::kEntries,
               "select * from fimp where numcpte>=? and numcpte<=? and datenum>=? and datenum<=?"
               " order by numcpte, datenum, folio, ligne",
               {c.firstAccount, c.lastAccount, datenumText(c.firstDay), datenumText(c.lastDay)});
    ui::GridRows rows;
    while (c.db.next(store::kEntries)) {
        rows.emplace_back(std::vector<std::string>{
            c.db.text(store::kEntries, 6), c.db.text(store::kEntries, 1), c.db.text(store::kEntries, 3),
            c.db.text(store::kEntries, 0), c.db.text(store::kEntries, 4), c.db.text(store::kEntries, 7),
            store::formatCentimes(c.db.integer(store::kEntries, 8)),
            store::formatCentimes(c.db.integer(store::kEntries, 9))});
    }
    const std::int64_t count = std::int64_t(rows.size());
    c.showInGrid(std::move(rows));
    return count;
}

// The exercise's imp.db is attached to the scratch connection so fglprint can be filled straight
// from x.fimp. The attach and the detach sit outside the begin/commit pair, as SQLite refuses them
// inside a transaction.
std::int64_t refillLedgerScratch(Context& c) {
    const std::string imp = (c.session.exercisePath() / "imp.db").string();
    c.db.update(store::kLedgerPrint, "attach database ? as x", {imp});
    c.db.update(store::kLedgerPrint, "begin");
    c.db.update(store::kLedgerPrint, "delete from fglprint");
    c.db.update(store::kLedgerPrint,
                "insert into fglprint (folio,Datefolio,DateNum,Jl,Piece,Ligne,NumCpte,LibOp,debit,credit)"
                " select folio,datefolio,datenum,jl,piece,ligne,numcpte,libop,debit,credit from x.fimp"
                " where numcpte>=? and numcpte<=? and datenum>=? and datenum<=? order by numcpte, jl, folio",
                {c.firstAccount, c.lastAccount, datenumText(c.firstDay), datenumText(c.lastDay)});
    // Read before commit, so it reports the rows of the insert just run, not those of the delete.
    const std::int64_t rows = c.db.changes(store::kLedgerPrint);
    c.db.update(store::kLedgerPrint, "commit");
    c.db.update(store::kLedgerPrint, "detach database x");
    return rows;
}

std::int64_t backupFolder(Context& c) {
    const store::Date d = store::today();
    char day[16];
    // The folder name is the day, month and four-digit year, each zero-padded and written
    // together.
    std::snprintf(day, sizeof day, "%02d%02d%04d", d.day, d.month, d.year);
    const auto target = c.session.programDir / "sauvegardes" / day;
    std::string error;
    std::int64_t files = 0;
    // The callback runs for each file copied, and that count is the return. A failed copy throws
    // copyFolder's error text.
    if (!files::copyFolder(c.session.exercisePath(), target, error,
                           [&](const std::filesystem::path&) { ++files; }))
        throw std::runtime_error(error);
    return files;
}

// One row per pair of client account and lateness bucket.
std::int64_t agedClientSums(Context& c) {
    // The column from the line's date: the due dates are joined, not turned into days.
    const std::string late = "((?1 - f.datenum) / 86400)";
    c.db.query(store::kEntries,
               "select f.numcpte, case when " + late + " <= 0 then 0 when " + late + " <= 30 then 1 when " +
                   late + " <= 60 then 2 when " + late +
                   " <= 90 then 3 else 4 end, sum(max(f.debit-f.credit,0)), sum(min(f.debit-f.credit,0)),"
                   " count(e.echeance) from fimp f left join fecheance e on e.folio=f.folio and"
                   " e.ligne=f.ligne where f.numcpte>='41' and f.numcpte<'42' and f.datenum<=?1 and"
                   " f.numcpte not in (select numcpte from flettrage) group by 1, 2",
               {datenumText(c.lastDay)});
    std::int64_t rows = 0;
    while (c.db.next(store::kEntries))
        ++rows;
    return rows;
}

std::int64_t quickCheck(Context& c) {
    std::int64_t files = 0;
    // Steps through the connection ids as integers, so kTables to kLedgerPrint must be consecutive
    // values.
    for (int conn = store::kTables; conn <= store::kLedgerPrint; ++conn) {
        // quick_check returns the single row ok when it finds nothing. Any other first row, or
        // none at all, throws.
        if (!c.db.query(conn, "pragma quick_check") || !c.db.next(conn) || c.db.text(conn, 0) != "ok")
            throw std::runtime_error("quick_check : fichier endommagé");
        c.db.query(conn, "select 1 where 0");
        ++files;
    }
    return files;
}

} // namespace bench::reference
