#include "reports/trial_balance_ops.h"

#include "store/amounts.h"
#include "store/dates.h"

#include <cstdlib>

namespace reports {

namespace {

const char* refusal(const TrialBalanceRequest& request) {
    const std::string& first = request.firstAccount;
    const std::string& last = request.lastAccount;
    if (!store::isValidAmount(first)) return kFirstAccountWrong;
    if (!store::isValidAmount(last)) return kLastAccountWrong;
    if (first.size() != 6) return kFirstAccountWrong;
    if (last.size() != 6) return kLastAccountWrong;
    if (std::strtoll(last.c_str(), nullptr, 10) < std::strtoll(first.c_str(), nullptr, 10))
        return "N° de compte fin doit être supérieur (ou égal) au compte début! ";
    if (!store::isValidDate(request.periodStart)) return kStartDateWrong;
    if (!store::isValidDate(request.periodEnd)) return kEndDateWrong;
    return nullptr;
}

} // namespace

void insertBalanceRow(store::Db& db, const std::string& number, const std::string& title,
                      std::int64_t openingDebit, std::int64_t openingCredit, std::int64_t periodDebit,
                      std::int64_t periodCredit, std::int64_t cumulatedDebit, std::int64_t cumulatedCredit) {
    const OneSided balance = oneSided(openingDebit - openingCredit + cumulatedDebit - cumulatedCredit);
    using std::to_string;
    db.update(store::kBalance,
              "insert into fbal(numcpte,lib,AsD,AsC,Mvtd,MvtC,CumD,CumC,SoldeD,SoldeC) "
              "values(?,?,?,?,?,?,?,?,?,?)",
              {number, title, to_string(openingDebit), to_string(openingCredit), to_string(periodDebit),
               to_string(periodCredit), to_string(cumulatedDebit), to_string(cumulatedCredit),
               to_string(balance.debit), to_string(balance.credit)});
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
        db.next(conn))
        for (int i = 0; i < 8; ++i)
            totals[i] = db.integer(conn, i);
    for (int i = 0; i < 7; ++i)
        bar.step();
    // Debit and credit balances of different accounts offset each other in the totals.
    const OneSided net = oneSided(totals[kBalanceDebit] - totals[kBalanceCredit]);
    totals[kBalanceDebit] = net.debit;
    totals[kBalanceCredit] = net.credit;
    for (int i = 0; i < 8; ++i)
        out.totals[i] = store::formatCentimes(totals[i]) + totalSuffix;
}

BalanceDisplay showTrialBalance(store::Db& db, ui::Dialogs& dialogs, const TrialBalanceRequest& request,
                                const store::Progress& progress) {
    BalanceDisplay out;
    if (const char* text = refusal(request)) {
        dialogs.message(kErrorTitle, text);
        return out;
    }
    const std::int64_t start = store::dateToDatenum(request.periodStart);
    const std::int64_t end = store::dateToDatenum(request.periodEnd);
    ProgressCounter bar(progress, kBalanceProgressMax);
    bar.start();

    const std::vector<SubAccount> accounts = readSubAccounts(db, request.firstAccount, request.lastAccount);
    const auto sums = sumEntries(db, request.firstAccount, request.lastAccount, start, end);
    {
        ScratchTransaction transaction(db, store::kBalance);
        db.update(store::kBalance, "delete from fbal");
        const AccountSums none;
        for (const SubAccount& account : accounts) {
            auto found = sums.find(account.number);
            const AccountSums& s = found == sums.end() ? none : found->second;
            insertBalanceRow(db, account.number, account.title, account.openingDebit, account.openingCredit,
                             s.periodDebit, s.periodCredit, s.cumulatedDebit, s.cumulatedCredit);
            bar.step();
        }
    }
    listBalanceTable(db, bar, true, " ", out);
    out.shown = true;
    bar.finish();
    return out;
}

} // namespace reports
