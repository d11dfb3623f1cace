#include "reports/trial_balance_ops.h"

#include "print/print_page.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"

namespace reports {

using namespace printing;

namespace {

std::optional<std::string> refusal(store::Db& db, const TrialBalanceRequest& request) {
    if (const char* text = accountRangeRefusal(db, request.firstAccount, request.lastAccount)) return text;
    // Compared as the range query compares them (for six digits, as numbers).
    if (request.lastAccount < request.firstAccount) return kRangeOrderWrong;
    return periodRefusal({request.exercise, request.periodStart, request.periodEnd});
}

} // namespace

bool insertBalanceRow(store::Db& db, const std::string& number, const std::string& title,
                      std::int64_t openingDebit, std::int64_t openingCredit, std::int64_t periodDebit,
                      std::int64_t periodCredit, std::int64_t cumulatedDebit, std::int64_t cumulatedCredit) {
    using store::add, store::subtract;
    const OneSided balance =
        oneSided(subtract(add(subtract(openingDebit, openingCredit), cumulatedDebit), cumulatedCredit));
    using std::to_string;
    return db.update(store::kBalance,
                     "insert into fbal(numcpte,lib,AsD,AsC,Mvtd,MvtC,CumD,CumC,SoldeD,SoldeC) "
                     "values(?,?,?,?,?,?,?,?,?,?)",
                     {number, title, to_string(openingDebit), to_string(openingCredit),
                      to_string(periodDebit), to_string(periodCredit), to_string(cumulatedDebit),
                      to_string(cumulatedCredit), to_string(balance.debit), to_string(balance.credit)});
}

void listBalanceTable(store::Db& db, ProgressCounter& bar, bool withTitles, const std::string& totalSuffix,
                      BalanceDisplay& out) {
    const int conn = store::kBalance;
    if (db.query(conn, "select numcpte,lib,AsD,AsC,Mvtd,MvtC,CumD,CumC,SoldeD,SoldeC from fbal "
                       "order by numcpte,rowid"))
        while (db.next(conn)) {
            bar.step();
            ui::GridRow row({db.text(conn, 0)});
            if (withTitles) row.cells.push_back(db.text(conn, 1));
            for (int column = 2; column < 10; ++column)
                row.cells.push_back(store::formatCentimes(db.integer(conn, column)));
            out.rows.push_back(std::move(row));
        }

    std::int64_t totals[8] = {};
    if (db.query(conn, "select coalesce(sum(AsD),0),coalesce(sum(AsC),0),coalesce(sum(Mvtd),0),"
                       "coalesce(sum(MvtC),0),coalesce(sum(CumD),0),coalesce(sum(CumC),0),"
                       "coalesce(sum(SoldeD),0),coalesce(sum(SoldeC),0) from fbal") &&
        db.next(conn)) {
        for (int i = 0; i < 8; ++i)
            totals[i] = db.integer(conn, i);
        // Read to its end, the result set lets go of bal.db: another program (vexcal-export) can refill
        // fbal while this balance stays on screen.
        db.next(conn);
    }
    for (int i = 0; i < 7; ++i)
        bar.step();
    // The new balances are totalled on each side, not netted: the two totals are equal when the books
    // balance, which is what the balance shows (netted, both read 0.00 whatever the accounts hold).
    for (int i = 0; i < 8; ++i)
        out.totals[i] = store::formatCentimes(totals[i]) + totalSuffix;
}

BalanceDisplay showTrialBalance(store::Db& db, ui::Dialogs& dialogs, const TrialBalanceRequest& request,
                                const store::Progress& progress) {
    BalanceDisplay out;
    if (const auto text = refusal(db, request)) {
        dialogs.message(kErrorTitle, *text);
        return out;
    }
    const std::int64_t start = store::dateToDatenum(request.periodStart);
    const std::int64_t end = store::dateToDatenum(request.periodEnd);
    ProgressCounter bar(progress, kBalanceProgressMax);
    bar.start();

    // A failed read or write shows an empty grid and empty totals, never the previous run's rows.
    out = store::allOrNothing(
        db,
        [&] {
            BalanceDisplay shown;
            const std::uint64_t failures = db.failures();
            const std::vector<SubAccount> accounts =
                readSubAccounts(db, request.firstAccount, request.lastAccount);
            const auto sums = sumEntries(db, request.firstAccount, request.lastAccount, start, end);
            if (db.failures() != failures) return shown; // fbal keeps what it held
            // The whole chart's totals are the figures a damaged index would change unseen: they are
            // checked against the table itself.
            const auto every = everySubAccount(db);
            if (request.firstAccount <= every.first && request.lastAccount >= every.second &&
                !entriesAgreeWithTable(db, request.firstAccount, request.lastAccount, end, sums, start))
                return shown;
            {
                ScratchTransaction transaction(db, store::kBalance);
                // The first failed write stops the refill: one box, not one per account.
                bool written = db.update(store::kBalance, "delete from fbal");
                const AccountSums none;
                for (auto account = accounts.begin(); written && account != accounts.end(); ++account) {
                    auto found = sums.find(account->number);
                    const AccountSums& s = found == sums.end() ? none : found->second;
                    written = insertBalanceRow(db, account->number, account->title, account->openingDebit,
                                               account->openingCredit, s.periodDebit, s.periodCredit,
                                               s.cumulatedDebit, s.cumulatedCredit);
                    bar.step();
                }
                if (!written) return shown;
            }
            listBalanceTable(db, bar, true, " ", shown);
            shown.shown = true;
            return shown;
        },
        BalanceDisplay{true, {}, {}});
    bar.finish();
    return out;
}

const BalanceLayout kTrialBalanceLayout{"BALANCE GÉNÉRALE", "N. Cpte", "INTITULÉ DU COMPTE"};

namespace {

constexpr double kBoundaries[] = {1.0, 2.0, 6.4, 8.1, 9.8, 11.5, 13.2, 14.9, 16.6, 18.3, 20.0};

// A sum of centimetres is converted term by term, as every position of the page.
int at(const PrintJob& job, double cm, double plus) {
    return job.pageX(cm) + job.pageX(plus);
}

// The eight amounts against the right boundaries 8.1 to 20.0 cm.
void drawAmounts(PrintJob& job, const std::vector<std::string>& amounts) {
    for (std::size_t i = 0; i < amounts.size() && i < 8; ++i)
        job.drawAmountRight(amounts[i], job.cursor.columns[i + 3], kBalanceAmountMargin);
}

// The balance draws its amounts and its headings in 1.7 cm columns: its fonts are sized in centimetres
// of the page so that a 14-character amount (digits 0.56 em in arial) and the headings stay inside
// their columns, whatever the screen. Fonts derived from 0.29 and 0.32 cm point sizes
// (em about 0.43 cm) overlapped every digit and ran the period line off the sheet.
PrintFont periodFont(const PrintJob& job) {
    return {"verdana", job.pageY(0.22)};
}
PrintFont headingFont(const PrintJob& job) {
    return {"verdana", job.pageY(0.21)};
}
PrintFont rowFont(const PrintJob& job) {
    return {"arial", job.pageY(0.17)};
}

// A title on as many lines as it needs within its column, each this far below the one before.
constexpr double kTitleLineCm = 0.25;

} // namespace

void trialBalancePageHeader(PrintJob& job, const std::string& start, const std::string& end,
                            const BalanceLayout& layout) {
    job.beginPageHeader({std::begin(kBoundaries), std::end(kBoundaries)}, 1.0, layout.title);
    job.selectFont(periodFont(job));
    job.drawText(job.pageX(14.9), job.pageY(4.0), "Période du: " + start + " au " + end);

    const int top = job.pageY(5.0), bottom = job.pageY(6.0);
    job.cursor.y = top;
    const ui::Rgb groupColour{5, 5, 5};
    job.drawLine(job.pageX(6.4), top, job.pageX(20.0), top, groupColour);
    for (double cm : {6.4, 9.8, 13.2, 16.6, 20.0})
        job.drawLine(job.pageX(cm), top, job.pageX(cm), bottom, groupColour);
    job.selectFont(headingFont(job));
    const int captions = job.pageY(5.3);
    job.drawText(at(job, 6.4, 0.6), captions, kBalanceGroups[0]);
    job.drawText(at(job, 9.8, 0.6), captions, kBalanceGroups[1]);
    job.drawText(at(job, 13.2, 0.8), captions, kBalanceGroups[2]);
    job.drawText(at(job, 16.6, 0.7), captions, kBalanceGroups[3]);

    job.cursor.y = job.pageY(6.0);
    std::vector<Heading> headings{{at(job, 1.0, 0.15), layout.numberHeading},
                                  {at(job, 2.0, 1.0), layout.titleHeading}};
    for (auto [debit, credit] : {std::pair{6.4, 8.1}, {9.8, 11.5}, {13.2, 14.9}, {16.6, 18.3}}) {
        headings.push_back({at(job, debit, 0.5), "D É B I T"});
        headings.push_back({at(job, credit, 0.4), "C R É D I T"});
    }
    job.drawHeadingBand(job.pageX(1.0), job.pageX(20.0), headingFont(job), headings);
}

void printBalance(ui::Dialogs& dialogs, const printing::Letterhead& letterhead, const BalancePrint& print,
                  const BalanceLayout& layout) {
    printPages(dialogs, print.rows.size(), letterhead, [&](PrintJob& job) {
        PageCursor& cursor = job.cursor;
        cursor.linesOnPage = 0;
        auto pageHeader = [&] {
            trialBalancePageHeader(job, print.start, print.end, layout);
            job.selectFont(rowFont(job));
        };
        pageHeader();
        // 25 rows a page, fewer when titles take more than one line; a page is broken only when another
        // row follows, so no page holds an empty table.
        const int titleX = at(job, 2.0, 0.2);
        const int titleWidth = cursor.columns[2] - titleX - job.pageX(0.1);
        drawRows(
            job, print.rows.size(), 0.6,
            [&](std::size_t i) {
                const ui::GridRow& row = print.rows[i];
                job.drawText(at(job, 1.0, 0.2), cursor.y, row.cell(0));
                // The whole title, on more lines when it needs them: two accounts never print alike.
                const int top = cursor.y;
                const std::vector<std::string> lines = job.wrapText(row.cell(1), titleWidth);
                for (std::size_t l = 0; l < lines.size(); ++l)
                    job.drawText(titleX, top + int(l) * job.pageY(kTitleLineCm), lines[l]);
                drawAmounts(job, std::vector<std::string>(row.cells.begin() +
                                                              std::min<std::size_t>(2, row.cells.size()),
                                                          row.cells.end()));
                cursor.y = top + int(lines.size() - 1) * job.pageY(kTitleLineCm);
            },
            [&] { return cursor.linesOnPage >= 25 || cursor.y >= job.pageY(22.2); }, pageHeader);
        job.ruleTable(cursor.columns, cursor.y);
        int y0 = cursor.tableBottom;
        if (cursor.linesOnPage >= 23 || cursor.y > job.pageY(21.0)) {
            job.newPage();
            pageHeader();
            y0 = cursor.bandBottom;
        }

        cursor.y = y0 + job.pageY(0.3);
        job.drawText(at(job, 2.0, 2.0), cursor.y, "T O T A U X");
        drawAmounts(job, std::vector<std::string>(print.totals.begin(), print.totals.end()));
        const int boxBottom = y0 + job.pageY(1.0);
        for (std::size_t i = 0; i + 1 < cursor.columns.size(); ++i)
            job.drawLine(cursor.columns[i], y0, cursor.columns[i], boxBottom, kInk);
        job.drawLine(cursor.columns.back(), cursor.bandTop, cursor.columns.back(), boxBottom, kRuleColour);
        job.drawLine(cursor.columns.front(), boxBottom, cursor.columns.back(), boxBottom, kInk);

        job.drawFooterBar(job.pageX(1.0), job.pageX(20.0) - job.pageX(1.0));
        job.endPrintJob();
    });
}

void printTrialBalance(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                       const BalancePrint& print) {
    printBalance(dialogs, letterhead, print, kTrialBalanceLayout);
}

} // namespace reports
