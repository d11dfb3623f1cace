#include "statements/statement_ops.h"

#include "reports/journal_ops.h"
#include "statements/statement_tables.h"
#include "store/dates.h"

namespace statements {

namespace {

// From the first day of the exercise, whatever the period's start.
Period fromFirstDay(Period period) {
    period.start = store::datenum({period.year, 1, 1});
    return period;
}

} // namespace

StatementView computeBalanceSheetAssets(Workspace& workspace, store::Db& db, const Period& period,
                                        const store::Progress& progress) {
    return runStatement(balanceSheetAssets(), workspace, db, fromFirstDay(period), progress);
}

StatementView computeBalanceSheetLiabilities(Workspace& workspace, store::Db& db, const Period& period,
                                             const store::Progress& progress) {
    return runStatement(balanceSheetLiabilities(), workspace, db, fromFirstDay(period), progress);
}

StatementView computeIncomeStatement(Workspace& workspace, store::Db& db, const Period& period,
                                     const store::Progress& progress) {
    return runStatement(incomeStatement(), workspace, db, period, progress);
}

StatementView computeCashFlow(Workspace& workspace, store::Db& db, const Period& period,
                              const store::Progress& progress) {
    return runStatement(cashFlowStatement(), workspace, db, period, progress);
}

StatementView computeEquityChanges(Workspace& workspace, store::Db& db, const Period& period,
                                   const store::Progress& progress) {
    return runStatement(equityChangesStatement(), workspace, db, period, progress);
}

StatementView computeFixedAssetEvolution(Workspace& workspace, store::Db& db, const Period& period,
                                         const store::Progress& progress) {
    return runStatement(fixedAssetEvolution(), workspace, db, period, progress);
}

StatementView computeDepreciationSchedule(Workspace& workspace, store::Db& db, const Period& period,
                                          const store::Progress& progress) {
    return runStatement(depreciationSchedule(), workspace, db, period, progress);
}

DisplayAction displayActionOf(int tab) {
    static constexpr DisplayAction actions[] = {
        computeBalanceSheetAssets,   computeBalanceSheetLiabilities,
        computeIncomeStatement,      computeCashFlow,
        computeEquityChanges,        computeFixedAssetEvolution,
        computeDepreciationSchedule,
    };
    if (tab < 0 || tab >= int(std::size(actions))) return nullptr;
    return actions[tab];
}

std::vector<int> amountColumnsOf(int tab) {
    static const Statement& (*const statements[])() = {
        balanceSheetAssets,     balanceSheetLiabilities, incomeStatement,      cashFlowStatement,
        equityChangesStatement, fixedAssetEvolution,     depreciationSchedule,
    };
    std::vector<int> columns;
    if (tab < 0 || tab >= int(std::size(statements))) return columns;
    for (const ValueColumn& column : statements[tab]().columns)
        columns.push_back(column.gridColumn);
    return columns;
}

std::string firstDayOf(const std::string& exercise) {
    return "01/01/" + exercise;
}

std::string lastDayOf(const std::string& exercise) {
    return "31/12/" + exercise;
}

bool checkStatementDates(ui::Dialogs& dialogs, const std::string& exercise, const std::string& start,
                         const std::string& end) {
    if (!reports::checkPeriod(dialogs, start, end)) return false;
    const std::int64_t first = store::dateToDatenum(firstDayOf(exercise));
    const std::int64_t last = store::dateToDatenum(lastDayOf(exercise));
    const std::int64_t from = store::dateToDatenum(start), to = store::dateToDatenum(end);
    if (from < first || from > last) {
        dialogs.message("Erreur", "Date début incorrecte ! ");
        return false;
    }
    if (to < first || to > last || to < from) {
        dialogs.message("Erreur", "Date fin incorrecte ! ");
        return false;
    }
    return true;
}

std::optional<StatementView> displayStatement(int tab, Workspace& workspace, store::Db& db,
                                              ui::Dialogs& dialogs, const std::string& exercise,
                                              const std::string& start, const std::string& end,
                                              const store::Progress& progress) {
    const DisplayAction action = displayActionOf(tab);
    if (!action || !checkStatementDates(dialogs, exercise, start, end)) return std::nullopt;
    return action(workspace, db, periodOf(exercise, start, end), progress);
}

} // namespace statements
