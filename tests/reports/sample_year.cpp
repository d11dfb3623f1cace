/*
 * Builds a reproducible 2019 year of books in the database, then recomputes the general ledger,
 * the trial balance and the stored ledger print table with direct per-account statements, so tests
 * can compare them with the grouped report queries. writeSampleYear draws every value from one
 * fixed-seed generator, so each call produces the same accounts and folios. plainLedger and
 * plainTrialBalance walk the chart rows of fpcd on the tables connection. For each account they
 * run sum and count statements over fimp on the entries connection. Amounts stay integer centimes
 * until formatCentimes turns them into text.
 */
#include "sample_year.h"

#include "store/amounts.h"
#include "store/dates.h"
#include "support/program_folder.h"

#include <cstdint>

namespace testing_support {

namespace {

using store::formatCentimes;

// Linear congruential generator on 64 bits. Its fixed starting state makes every new instance
// yield the same sequence, which keeps the sample year identical from run to run.
struct Lcg {
    std::uint64_t state = 20190101;
    // Advances the state, wrapping modulo 2^64, and keeps its top 31 bits before reducing them
    // into 0..n-1. n must be positive, because a zero n divides by zero. Each call uses up one
    // step, so adding or removing a draw anywhere in writeSampleYear changes every value drawn
    // after it.
    int below(int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % std::uint64_t(n));
    }
};

// The class digit cycles with i modulo 9, and the last five digits are i itself, taken by dropping
// the leading 1 of 100000 + i. For i = 13 the class is 1 + 4 = 5 and the digits are "00013",
// giving "500013". For i = 0 the result is "100000".
std::string accountNumber(int i) {
    // Classes 1 to 9 in turn, then a serial: 100001, 200002, ... 900009, 100010 ...
    const int cls = 1 + i % 9;
    return std::to_string(cls) + (std::to_string(100000 + i).substr(1));
}

// Runs one single-value statement on the entries connection. Every caller in this file passes a
// sum or count over fimp.
std::int64_t sumOf(store::Db& db, const std::string& sql, const store::Params& params) {
    return db.scalar(store::kEntries, sql, params);
}

} // namespace

// Writes the chart in one transaction on the tables connection, then all folios in one transaction
// on the entries connection. accounts must be at least 2: index 0 is a multiple of 7 and is always
// redrawn, so with a single account the loop that picks a line's account never ends.
void writeSampleYear(store::Db& db, int accounts, int folios) {
    Lcg random;
    db.update(store::kTables, "begin");
    const char* journals[] = {"AC", "BQ", "OD", "VT"};
    for (const char* code : journals)
        addJournal(db, code, std::string("Journal ") + code);
    for (int i = 0; i < accounts; ++i) {
        long long debit = 0, credit = 0;
        // Each account has one chance in four of each outcome: an opening debit below 50 000.00,
        // an opening credit below 50 000.00, a debit just above 50 000 000.00, or no opening at
        // all.
        switch (random.below(4)) {
        case 0:
            debit = random.below(5000000);
            break;
        case 1:
            credit = random.below(5000000);
            break;
        case 2:
            debit = 5000000000LL + random.below(1000);
            break; // above 2^31 centimes
        default:
            break;
        }
        addSubAccount(db, accountNumber(i), "Compte " + std::to_string(i), debit, credit);
    }
    db.update(store::kTables, "commit");

    db.update(store::kEntries, "begin");
    for (int folio = 1; folio <= folios; ++folio) {
        // Days stop at 28, so every drawn month and day form a valid date whatever the month.
        const store::Date date{2019, 1 + random.below(12), 1 + random.below(28)};
        const std::string day = store::formatDate(date);
        const std::string journal = journals[random.below(4)];
        const int lines = 1 + random.below(4);
        long long total = 0;
        for (int line = 1; line <= lines; ++line) {
            // Accounts with an index that is a multiple of 7 never move; those ending in 5 only in January.
            int i = random.below(accounts);
            while (i % 7 == 0 || (i % 10 == 5 && date.month > 1))
                i = random.below(accounts);
            // About one line in fifty goes to the fixed number 455999 instead of the drawn
            // account. The index is still drawn first, so the sequence of draws does not depend on
            // this choice.
            const std::string account = random.below(50) == 0 ? "455999" : accountNumber(i);
            // Debits run from 0.01 to 20 000.00, and total gathers them for the counterpart line.
            const long long amount = 1 + random.below(2000000);
            total += amount;
            addLine(db, folio, day, journal, "P" + std::to_string(folio), line, account,
                    "Ligne " + std::to_string(folio) + "/" + std::to_string(line), amount, 0);
        }
        // A few folios put their counterpart line first, so that folio order differs from line order.
        const int counterparts[] = {4, 13, 22, 31}; // class 5, all moving all year
        addLine(db, folio, day, journal, "P" + std::to_string(folio), random.below(3) == 0 ? 0 : lines + 1,
                accountNumber(counterparts[random.below(4)]), "Contrepartie", 0, total);
    }
    db.update(store::kEntries, "commit");
}

// Keeps only each grid row's cells, in order, so a report grid can be compared directly with
// Cells.
Cells cellsOf(const ui::GridRows& rows) {
    Cells cells;
    for (const auto& row : rows)
        cells.push_back(row.cells);
    return cells;
}

// For each chart account from first to last, in numcpte order, it emits a heading row and an
// opening row. Then comes one row per fimp line dated from start to end, followed by period,
// cumulated and balance rows and a blank seven-cell row. Cumulated sums have no lower date bound,
// so lines before start count there but not in the period rows.
PlainLedger plainLedger(store::Db& db, const std::string& first, const std::string& last,
                        const std::string& start, const std::string& end, bool movedOnly) {
    PlainLedger out;
    // Both dates become datenum integers, bound as text against fimp.datenum.
    const std::string c = std::to_string(store::dateToDatenum(start));
    const std::string d = std::to_string(store::dateToDatenum(end));
    // t holds the opening, period and cumulated debit/credit pairs in that order, matching summary
    // slots 0 to 5.
    std::int64_t t[6] = {}, debitBalances = 0, creditBalances = 0;
    const int a = store::kTables, e = store::kEntries;
    db.query(a, "select * from fpcd where numcpte>=? and numcpte<=? order by numcpte", {first, last});
    while (db.next(a)) {
        const std::string number = db.text(a, 0);
        const std::int64_t openD = db.integer(a, 2), openC = db.integer(a, 3);
        const auto cd = sumOf(db, "select sum(debit) from fimp where numcpte=? and datenum<=?", {number, d});
        const auto cc = sumOf(db, "select sum(credit) from fimp where numcpte=? and datenum<=?", {number, d});
        // Left out only when it has nothing: no line of the period, no balance brought forward.
        if (movedOnly && openD == 0 && openC == 0 && cd == 0 && cc == 0 &&
            sumOf(db, "select count(*) from fimp where numcpte=? and datenum>=? and datenum<=?",
                  {number, c, d}) == 0)
            continue;
        t[0] += openD, t[1] += openC;
        out.rows.push_back({"", "", "", "", "COMPTE " + number + " " + db.text(a, 1), "", ""});
        out.rows.push_back(
            {"", "", "", "", "SOLDE OUVERTURE...", formatCentimes(openD), formatCentimes(openC)});
        db.query(e,
                 "select * from fimp where numcpte=? and datenum>=? and datenum<=? "
                 "order by folio,datefolio,jl,ligne,rowid",
                 {number, c, d});
        std::vector<std::vector<std::string>> lines;
        while (db.next(e)) {
            // The grid row takes columns 0, 1, 3, 4 and 7 as text, and columns 8 and 9 as the
            // debit and credit amounts.
            out.rows.push_back({db.text(e, 0), db.text(e, 1), db.text(e, 3), db.text(e, 4), db.text(e, 7),
                                formatCentimes(db.integer(e, 8)), formatCentimes(db.integer(e, 9))});
            std::vector<std::string> line;
            for (int col = 0; col < 10; ++col)
                line.push_back(col == 6 ? number : db.text(e, col));
            out.printLines.push_back(line);
        }
        const auto pd = sumOf(db, "select sum(debit) from fimp where numcpte=? and datenum>=? and datenum<=?",
                              {number, c, d});
        const auto pc = sumOf(
            db, "select sum(credit) from fimp where numcpte=? and datenum>=? and datenum<=?", {number, c, d});
        // Worked example: openD 100000, openC 0, cd 50000 and cc 30000 give 120000, a debit
        // balance of 1 200.00. A negative result is shown as its magnitude in the credit column.
        const std::int64_t balance = openD - openC + cd - cc;
        t[2] += pd, t[3] += pc, t[4] += cd, t[5] += cc;
        (balance >= 0 ? debitBalances : creditBalances) += balance >= 0 ? balance : -balance;
        out.rows.push_back({"", "", "", "", "MVTS DE LA PÉRIODE...", formatCentimes(pd), formatCentimes(pc)});
        out.rows.push_back({"", "", "", "", "MVTS CUMULÉS...", formatCentimes(cd), formatCentimes(cc)});
        out.rows.push_back({"", "", "", "", "S O L D E...", formatCentimes(balance >= 0 ? balance : 0),
                            formatCentimes(balance < 0 ? -balance : 0)});
        out.rows.push_back(std::vector<std::string>(7));
    }
    for (int i = 0; i < 6; ++i)
        out.summary[i] = formatCentimes(t[i]);
    out.summary[6] = formatCentimes(debitBalances);
    out.summary[7] = formatCentimes(creditBalances);
    return out;
}

// Each row holds the number, the title and eight amounts: opening, period, cumulated and new
// balance, each as a debit/credit pair. Period sums span start to end, while cumulated sums run up
// to end with no lower bound.
PlainBalance plainTrialBalance(store::Db& db, const std::string& first, const std::string& last,
                               const std::string& start, const std::string& end) {
    PlainBalance out;
    const std::string s = std::to_string(store::dateToDatenum(start));
    const std::string d = std::to_string(store::dateToDatenum(end));
    std::int64_t t[8] = {};
    const int a = store::kTables;
    db.query(a, "select * from fpcd where numcpte>=? and numcpte<=? order by numcpte", {first, last});
    while (db.next(a)) {
        const std::string number = db.text(a, 0);
        // Only the two opening slots come from the chart row; the other six start at zero and are
        // filled below.
        std::int64_t v[8] = {db.integer(a, 2), db.integer(a, 3)};
        v[2] = sumOf(db, "select sum(debit) from fimp where numcpte=? and datenum>=? and datenum<=?",
                     {number, s, d});
        v[3] = sumOf(db, "select sum(credit) from fimp where numcpte=? and datenum>=? and datenum<=?",
                     {number, s, d});
        v[4] = sumOf(db, "select sum(debit) from fimp where numcpte=? and datenum<=?", {number, d});
        v[5] = sumOf(db, "select sum(credit) from fimp where numcpte=? and datenum<=?", {number, d});
        // For 411000 with an opening debit of 100000 and cumulated 50000/30000, net is 120000, so
        // v[6] is 120000 and v[7] is 0. A net of -25000 would instead give v[6] = 0 and v[7] =
        // 25000.
        const std::int64_t net = v[0] - v[1] + v[4] - v[5];
        v[6] = net >= 0 ? net : 0;
        v[7] = net < 0 ? -net : 0;
        std::vector<std::string> row{number, db.text(a, 1)};
        for (int i = 0; i < 8; ++i) {
            row.push_back(formatCentimes(v[i]));
            t[i] += v[i];
        }
        out.rows.push_back(row);
    }
    for (int i = 0; i < 8; ++i)
        out.totals[i] = formatCentimes(t[i]) + " ";
    return out;
}

// Reads fglprint on its own connection in rowid order, so the stored print lines can be compared
// with PlainLedger::printLines.
Cells ledgerPrintTable(store::Db& db) {
    Cells out;
    db.query(store::kLedgerPrint, "select * from fglprint order by rowid");
    while (db.next(store::kLedgerPrint)) {
        std::vector<std::string> row;
        for (int col = 0; col < 10; ++col)
            row.push_back(db.text(store::kLedgerPrint, col));
        out.push_back(row);
    }
    return out;
}

} // namespace testing_support
