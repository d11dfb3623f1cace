#include "reports/ledger_ops.h"

#include "print/print_page.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace reports {

using namespace printing;

namespace {

using store::add;
using store::formatCentimes;
using store::subtract;

// Opening balance (debit - credit) plus the net of some lines, without wrapping.
std::int64_t balanceOf(std::int64_t openingDebit, std::int64_t openingCredit, std::int64_t debit,
                       std::int64_t credit) {
    return subtract(add(subtract(openingDebit, openingCredit), debit), credit);
}

constexpr const char* kHeaderPrefix = "COMPTE ";

// The databases of a connection by name, with their files. Read to the end, so that no statement
// stays open on the connection (an open one would keep it from detaching). Another connection attaches
// a connection's "main" file to read its tables in the same statement.
std::map<std::string, std::string> databases(store::Db& db, int conn) {
    std::map<std::string, std::string> files;
    if (db.query(conn, "pragma database_list"))
        while (db.next(conn))
            files[db.text(conn, 1)] = db.text(conn, 2);
    return files;
}

// The ledger's lines: every line of the period of every sub-account of the range, in the order the grid
// lists them, read with one statement over the sub-accounts and the entries attached together.
constexpr const char* kLedgerLines =
    "select f.folio,f.datefolio,f.datenum,f.jl,f.piece,f.ligne,p.numcpte,f.libop,f.debit,"
    "f.credit from ledger_tables.fpcd p join ledger_entries.fimp f on f.numcpte=p.numcpte "
    "where p.numcpte>=? and p.numcpte<=? and f.datenum>=? and f.datenum<=? "
    "order by p.numcpte,p.rowid,f.folio,f.datefolio,f.jl,f.ligne,f.rowid";

// Attaches the exercise's sub-accounts and entries to fglprint's connection; false when either failed.
bool attachLedgerSources(store::Db& db) {
    const int conn = store::kLedgerPrint;
    // A display interrupted before its detach leaves its attachments: they are replaced.
    for (const auto& attached : databases(db, conn))
        if (attached.first == "ledger_tables" || attached.first == "ledger_entries")
            db.update(conn, "detach database " + attached.first);
    const bool tables =
        db.update(conn, "attach database ? as ledger_tables", {databases(db, store::kTables)["main"]});
    const bool entries =
        db.update(conn, "attach database ? as ledger_entries", {databases(db, store::kEntries)["main"]});
    return tables && entries;
}

void detachLedgerSources(store::Db& db) {
    for (const auto& attached : databases(db, store::kLedgerPrint))
        if (attached.first == "ledger_tables" || attached.first == "ledger_entries")
            db.update(store::kLedgerPrint, "detach database " + attached.first);
}

std::vector<std::string> ledgerLineValues(const LedgerRequest& request, std::int64_t start,
                                          std::int64_t end) {
    return {request.firstAccount, request.lastAccount, std::to_string(start), std::to_string(end)};
}

// A ledger's reads are checked against the table once per state of the books and request.
std::string checkRequest(const LedgerRequest& request, std::int64_t start, std::int64_t end) {
    return "grand-livre " + request.firstAccount + " " + request.lastAccount + " " + std::to_string(start) +
           " " + std::to_string(end);
}

// The sub-accounts a ledger lists, with how many rows of fpcd each has: its lines come once per row.
std::unordered_map<std::string, int> listedAccounts(const std::vector<SubAccount>& accounts) {
    std::unordered_map<std::string, int> listed;
    for (const SubAccount& account : accounts)
        ++listed[account.number];
    return listed;
}

// fglprint receives the ledger's lines. One statement, instead of one insert per line. They come
// through the ledger's index: they are checked against the table as the display's are.
bool fillLedgerPrint(store::Db& db, const LedgerRequest& request, std::int64_t start, std::int64_t end) {
    const int conn = store::kLedgerPrint;
    const std::uint64_t failures = db.failures();
    const bool attached = attachLedgerSources(db);
    {
        ScratchTransaction transaction(db, conn);
        // The first failure stops the refill.
        const bool written =
            attached && db.update(conn, "delete from fglprint") &&
            db.update(conn,
                      std::string("insert into fglprint (folio,Datefolio,DateNum,Jl,Piece,Ligne,NumCpte,"
                                  "LibOp,debit,credit) ") +
                          kLedgerLines,
                      ledgerLineValues(request, start, end));
        TableCheck check(db, checkRequest(request, start, end));
        if (written && check.needed()) {
            LinesDigest lines;
            if (db.query(conn, std::string("select ") + kShownLineColumns + " from fglprint"))
                while (db.next(conn))
                    addShownLine(db, conn, lines);
            const auto sums = sumEntries(db, request.firstAccount, request.lastAccount, start, end);
            const auto listed =
                listedAccounts(readSubAccounts(db, request.firstAccount, request.lastAccount));
            if (db.failures() == failures)
                check.agrees([&] {
                    return ledgerDiffersFromTable(
                        db, {request.firstAccount, request.lastAccount, start, end, sums, listed, lines});
                });
        }
    }
    detachLedgerSources(db);
    return db.failures() == failures;
}

// Account rows other than the lines carry the yellow band over the four first cells.
ui::GridRow bandRow(std::string label, std::string debit = {}, std::string credit = {}) {
    ui::GridRow row({"", "", "", "", std::move(label), std::move(debit), std::move(credit)});
    for (int column = 0; column < 4; ++column)
        row.cellColours.push_back({column, std::nullopt, kLedgerBandColour});
    return row;
}

ui::GridRow bandRow(std::string label, std::int64_t debit, std::int64_t credit) {
    return bandRow(std::move(label), formatCentimes(debit), formatCentimes(credit));
}

ui::GridRow separatorRow() {
    ui::GridRow row(std::vector<std::string>(7));
    row.background = kLedgerSeparatorColour;
    return row;
}

LedgerDisplay generalLedger(store::Db& db, const LedgerRequest& request, std::int64_t start, std::int64_t end,
                            ProgressCounter& bar, const ui::RowSink& sink) {
    LedgerDisplay out;
    // The first failure stops the ledger: one box.
    const std::uint64_t failures = db.failures();
    const std::vector<SubAccount> accounts = readSubAccounts(db, request.firstAccount, request.lastAccount);
    const auto sums = sumEntries(db, request.firstAccount, request.lastAccount, start, end);
    if (db.failures() != failures) return out;

    // The lines are read in the order fglprint receives them for the print (refillLedgerPrint), through
    // the ledger's index: what it gives is checked against the table (once per state of the books).
    TableCheck check(db, checkRequest(request, start, end));
    const bool digest = check.needed();
    LinesDigest read;
    std::int64_t linesRead = 0, linesShown = 0;
    bool linesMissing = false; // an account listed fewer lines than its sums count
    const int lines = store::kLedgerPrint;
    if (attachLedgerSources(db))
        db.query(lines, std::string("select ") + kShownLineColumns + " from (" + kLedgerLines + ")",
                 ledgerLineValues(request, start, end));
    bool moreLines = db.next(lines);
    const auto nextLine = [&] {
        if (digest) addShownLine(db, lines, read);
        ++linesRead;
        moreLines = db.next(lines);
    };

    store::Sum openingDebit, openingCredit, periodDebit, periodCredit, cumulatedDebit, cumulatedCredit;
    store::Sum debitBalances, creditBalances;
    const AccountSums none;
    for (const SubAccount& account : accounts) {
        bar.step();
        auto found = sums.find(account.number);
        const AccountSums& s = found == sums.end() ? none : found->second;
        // An account "mouvementé" has something to show: lines of the period, or a balance brought
        // forward. Those left out hold nothing, so the totals are the trial balance's either way.
        const bool moved = s.periodLines > 0 || account.openingDebit != 0 || account.openingCredit != 0 ||
                           s.cumulatedDebit != 0 || s.cumulatedCredit != 0;
        if (!request.movedOnly || moved) {
            openingDebit += account.openingDebit;
            openingCredit += account.openingCredit;
            sink(bandRow(kHeaderPrefix + account.number + " " + account.title));
            sink(bandRow("SOLDE OUVERTURE...", account.openingDebit, account.openingCredit));

            std::int64_t taken = 0;
            for (; moreLines && taken < s.periodLines && db.textView(lines, 5) == account.number; ++taken) {
                sink(ui::GridRow({db.text(lines, 0), db.text(lines, 1), db.text(lines, 2), db.text(lines, 3),
                                  db.text(lines, 4), formatCentimes(db.integer(lines, 6)),
                                  formatCentimes(db.integer(lines, 7))}));
                nextLine();
            }
            linesShown += taken;
            linesMissing = linesMissing || taken < s.periodLines;

            const OneSided balance = oneSided(
                balanceOf(account.openingDebit, account.openingCredit, s.cumulatedDebit, s.cumulatedCredit));
            debitBalances += balance.debit;
            creditBalances += balance.credit;
            periodDebit += s.periodDebit;
            periodCredit += s.periodCredit;
            cumulatedDebit += s.cumulatedDebit;
            cumulatedCredit += s.cumulatedCredit;
            sink(bandRow("MVTS DE LA PÉRIODE...", s.periodDebit, s.periodCredit));
            sink(bandRow("MVTS CUMULÉS...", s.cumulatedDebit, s.cumulatedCredit));
            sink(bandRow("S O L D E...", balance.debit, balance.credit));
            sink(separatorRow());
        }
    }
    while (moreLines) // leaves no open read on the connection
        nextLine();
    detachLedgerSources(db);
    if (db.failures() != failures) return out;
    const auto listed = listedAccounts(accounts);
    if (!check.agrees([&] {
            return ledgerDiffersFromTable(
                db, {request.firstAccount, request.lastAccount, start, end, sums, listed, read});
        }))
        return out;
    // Lines and sums as the table's, but not each line under its account: the index gives them out of order.
    if (linesShown != linesRead || linesMissing) {
        db.fail(entriesIndexDamagedText("fimp_ledger"));
        return out;
    }

    // The new balances as the trial balance sums them: the debit balances, the credit balances.
    out.summary = {formatCentimes(openingDebit),   formatCentimes(openingCredit),
                   formatCentimes(periodDebit),    formatCentimes(periodCredit),
                   formatCentimes(cumulatedDebit), formatCentimes(cumulatedCredit),
                   formatCentimes(debitBalances),  formatCentimes(creditBalances)};
    out.shown = true;
    return out;
}

} // namespace

LedgerDisplay listGeneralLedger(store::Db& db, ui::Dialogs& dialogs, const LedgerRequest& request,
                                const ui::RowSink& sink, const store::Progress& progress) {
    LedgerDisplay out;
    std::optional<std::string> refusal;
    if (const char* range = accountRangeRefusal(db, request.firstAccount, request.lastAccount))
        refusal = range;
    else
        refusal = periodRefusal({request.exercise, request.periodStart, request.periodEnd});
    if (refusal) {
        dialogs.message(kErrorTitle, *refusal);
        return out;
    }
    const std::int64_t start = store::dateToDatenum(request.periodStart);
    const std::int64_t end = store::dateToDatenum(request.periodEnd);
    ProgressCounter bar(progress, kLedgerProgressMax);
    bar.start();
    // A failed read or write gives empty figures (the store told it); the rows already given stand, so
    // the caller that keeps them drops them (showGeneralLedger), and one that wrote them says it failed.
    out = store::allOrNothing(
        db, [&] { return generalLedger(db, request, start, end, bar, sink); }, LedgerDisplay{true, {}, {}});
    bar.finish();
    return out;
}

LedgerDisplay showGeneralLedger(store::Db& db, ui::Dialogs& dialogs, const LedgerRequest& request,
                                const store::Progress& progress) {
    const std::uint64_t failures = db.failures();
    ui::GridRows rows;
    LedgerDisplay out = listGeneralLedger(
        db, dialogs, request, [&rows](const ui::GridRow& row) { rows.push_back(row); }, progress);
    // A failed read or write shows an empty grid and empty figures, never part of the ledger.
    if (db.failures() == failures) out.rows = std::move(rows);
    return out;
}

bool refillLedgerPrint(store::Db& db, const LedgerRequest& shown) {
    const std::int64_t start = store::dateToDatenum(shown.periodStart);
    const std::int64_t end = store::dateToDatenum(shown.periodEnd);
    return store::allOrNothing<bool>(db, [&] { return fillLedgerPrint(db, shown, start, end); });
}

std::string ledgerHeaderAccount(const ui::GridRow& row) {
    const std::string& label = row.cell(kLedgerLabelCell);
    if (!row.cell(0).empty() || !label.starts_with(kHeaderPrefix)) return {};
    const std::size_t begin = std::char_traits<char>::length(kHeaderPrefix);
    return label.substr(begin, label.find(' ', begin) - begin);
}

namespace {

bool refillBroughtForward(store::Db& db, const ui::GridRows& grid, const std::string& periodStart) {
    struct Header {
        std::string number;
        std::string label;
    };
    std::vector<Header> headers;
    std::string low, high;
    for (const ui::GridRow& row : grid) {
        std::string number = ledgerHeaderAccount(row);
        if (number.empty()) continue;
        if (headers.empty() || number < low) low = number;
        if (headers.empty() || number > high) high = number;
        headers.push_back({std::move(number), row.cell(kLedgerLabelCell)});
    }

    ScratchTransaction transaction(db, store::kLastSolde);
    if (!db.update(store::kLastSolde, "delete from fLastSolde")) return false;
    if (headers.empty()) return true;

    std::unordered_map<std::string, std::int64_t> opening; // debit - credit of the first fpcd row
    if (db.query(
            store::kTables,
            "select numcpte,SoldeouvD,SoldeOuvC from fpcd where numcpte>=? and numcpte<=? order by rowid",
            {low, high}))
        while (db.next(store::kTables))
            opening.try_emplace(db.text(store::kTables, 0),
                                subtract(db.integer(store::kTables, 1), db.integer(store::kTables, 2)));

    std::unordered_map<std::string, std::int64_t> earlier; // net of the lines before the period
    if (db.query(store::kEntries,
                 "select numcpte,coalesce(sum(debit-credit),0) from fimp "
                 "where numcpte>=? and numcpte<=? and datenum<? group by numcpte",
                 {low, high, std::to_string(store::dateToDatenum(periodStart))}))
        while (db.next(store::kEntries))
            earlier[db.text(store::kEntries, 0)] = db.integer(store::kEntries, 1);

    for (const Header& header : headers) {
        auto account = opening.find(header.number);
        if (account == opening.end()) continue;
        auto net = earlier.find(header.number);
        const OneSided b = oneSided(add(account->second, net == earlier.end() ? 0 : net->second));
        if (!db.update(store::kLastSolde,
                       "insert into flastsolde (numcpte,lib,soldeD,soldeC) values (?,?,?,?)",
                       {header.number, header.label, std::to_string(b.debit), std::to_string(b.credit)}))
            return false;
    }
    return true;
}

} // namespace

bool computeBroughtForward(store::Db& db, const ui::GridRows& grid, const std::string& periodStart) {
    return store::allOrNothing<bool>(db, [&] { return refillBroughtForward(db, grid, periodStart); });
}

namespace {

// One printed ledger: the page cursor plus the account being printed.
class LedgerPrinter {
  public:
    LedgerPrinter(store::Db& db, PrintJob& job, const LedgerPrint& print)
        : db_(db), job_(job), print_(print) {}

    void run() {
        pageHeader();
        job_.selectFont(job_.fonts().row);
        // The accounts the grid listed, those without a line of the period among them, in number order.
        std::vector<std::string> listed;
        if (db_.query(store::kLastSolde, "select numcpte from flastsolde order by numcpte"))
            while (db_.next(store::kLastSolde))
                listed.push_back(db_.text(store::kLastSolde, 0));
        std::size_t next = 0;
        // The listed accounts before `account` (all when empty), printed with their balance alone.
        auto withoutLines = [&](const std::string& account) {
            for (; next < listed.size() && (account.empty() || listed[next] < account); ++next)
                if (listed[next] != account_) {
                    if (!account_.empty()) closeAccount(true);
                    account_ = listed[next];
                    openAccount();
                }
        };
        const int conn = store::kLedgerPrint;
        db_.query(conn, "select folio,Datefolio,Jl,Piece,NumCpte,LibOp,debit,credit from fglprint "
                        "order by numcpte,jl,folio,rowid");
        while (db_.next(conn)) {
            const std::string account = db_.text(conn, 4);
            if (account != account_) {
                withoutLines(account);
                if (!account_.empty()) closeAccount(true);
                account_ = account;
                openAccount();
            }
            const std::int64_t debit = db_.integer(conn, 6), credit = db_.integer(conn, 7);
            debitSum_ += debit;
            creditSum_ += credit;
            int y = job_.cursor.y;
            job_.drawText(column(1) + job_.pageX(0.2), y, db_.text(conn, 0));
            job_.drawText(column(2) + job_.pageX(0.1), y, db_.text(conn, 1));
            job_.drawText(column(3) + job_.pageX(0.1), y, db_.text(conn, 2));
            job_.drawText(column(4) + job_.pageX(0.2), y, db_.text(conn, 3));
            job_.drawText(column(5) + job_.pageX(0.2), y, db_.text(conn, 5));
            amounts(debit, credit);
            job_.cursor.y += job_.pageY(0.6);
            if (job_.cursor.y > job_.pageY(24)) {
                job_.ruleTable(job_.cursor.columns, job_.cursor.y + job_.pageY(0.2));
                job_.newPage();
                pageHeader();
                accountTitleAndBand();
                job_.selectFont(job_.fonts().row);
            }
        }
        withoutLines({});
        if (!account_.empty()) closeAccount(false);
        job_.drawFooterBar(column(1), job_.pageX(18.8));
        job_.endPrintJob();
    }

  private:
    // Boundaries c1 to c8 of the page, numbered from 1.
    int column(int n) const { return job_.cursor.columns[std::size_t(n - 1)]; }

    void pageHeader() {
        job_.beginPageHeader({1.2, 2.5, 4.3, 5.5, 7.0, 14.0, 17.0, 20.0}, 1.2, "GRAND LIVRE");
        job_.drawText(job_.pageX(13.5), job_.pageY(4.0), "Période du: " + print_.start + " au " + print_.end);
        job_.cursor.y = job_.pageY(5.0);
    }

    void amounts(std::int64_t debit, std::int64_t credit) {
        job_.drawAmountRight(store::formatCentimes(debit), column(7), kAmountMargin);
        job_.drawAmountRight(store::formatCentimes(credit), column(8), kAmountMargin);
    }

    void accountTitleAndBand() {
        job_.selectFont(job_.fonts().account);
        job_.drawText(column(1), job_.cursor.y, title_);
        job_.cursor.y += job_.pageY(0.6);
        job_.drawHeadingBand(column(1), column(8), job_.fonts().heading,
                             {{job_.pageX(1.4), "Folio"},
                              {job_.pageX(3.1), "Date"},
                              {job_.pageX(4.6), "JL"},
                              {job_.pageX(5.7), "Pce"},
                              {job_.pageX(9.0), "Libellé de l'opération"},
                              {job_.pageX(14.9), "Débit"},
                              {job_.pageX(17.8), "Crédit"}});
    }

    void openAccount() {
        const int conn = store::kLastSolde;
        std::int64_t debit = 0, credit = 0;
        // An account printed without a brought-forward row (the grid did not list it) is named by its number.
        title_ = kHeaderPrefix + account_;
        if (db_.query(conn, "select * from flastsolde where numcpte=?", {account_}) && db_.next(conn)) {
            title_ = db_.text(conn, 1);
            debit = db_.integer(conn, 2);
            credit = db_.integer(conn, 3);
            // Read to its end, the result set lets go of lastsolde.db for another program (vexcal-export).
            while (db_.next(conn)) {
            }
        }
        debitSum_ = debit;
        creditSum_ = credit;
        accountTitleAndBand();
        job_.selectFont(job_.fonts().row);
        job_.drawText(column(5) + job_.pageX(0.2), job_.cursor.y, "ANCIEN SOLDE...");
        amounts(debit, credit);
        job_.cursor.y += job_.pageY(0.5);
    }

    // `another`: an account follows. After the last one no page is started for the closing bar alone.
    void closeAccount(bool another) {
        job_.ruleTable(job_.cursor.columns, job_.cursor.y + job_.pageY(0.2));
        job_.cursor.y += job_.pageY(0.5);
        const int x = column(5) + job_.pageX(2.0);
        job_.drawText(x, job_.cursor.y, "T O T A L...");
        amounts(debitSum_, creditSum_);
        job_.cursor.y += job_.pageY(0.5);
        const OneSided balance = oneSided(debitSum_ - creditSum_);
        job_.drawText(x, job_.cursor.y, "S O L D E...");
        amounts(balance.debit, balance.credit);
        job_.cursor.y += job_.pageY(0.5);
        for (int n : {5, 6, 7, 8})
            job_.drawLine(column(n), job_.cursor.bandTop, column(n), job_.cursor.y, kRuleColour);
        job_.drawLine(column(5), job_.cursor.y, column(8), job_.cursor.y, kRuleColour);
        job_.cursor.y += job_.pageY(0.5);
        if (another && job_.cursor.y > job_.pageY(24)) {
            job_.newPage();
            pageHeader();
        }
    }

    store::Db& db_;
    PrintJob& job_;
    const LedgerPrint& print_;
    std::string account_; // the account being printed, empty before the first line
    std::string title_;
    std::int64_t debitSum_ = 0;
    std::int64_t creditSum_ = 0;
};

} // namespace

void printGeneralLedger(store::Db& db, ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                        const LedgerPrint& print) {
    // The accounts listed are printed, with their lines or their balance alone: without any, the page
    // would hold its header alone. The queries are read to their end: an open statement would keep the
    // next display from detaching.
    bool hasLines = false;
    for (const auto& [conn, sql] : {std::pair{store::kLedgerPrint, "select 1 from fglprint limit 1"},
                                    std::pair{store::kLastSolde, "select 1 from flastsolde limit 1"}})
        if (db.query(conn, sql))
            while (db.next(conn))
                hasLines = true;
    printPages(dialogs, hasLines ? print.rows.size() : 0, letterhead,
               [&](PrintJob& job) { LedgerPrinter(db, job, print).run(); });
}

} // namespace reports
