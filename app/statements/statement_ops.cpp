/*
 * Binds each of the fifteen statement tabs to the function that fills its grid: computed
 * statements go through runStatement with their static Statement table, and typed schedules go
 * through showTypedSchedule. displayActionOf's table and kComputed are parallel arrays indexed by
 * tab, so their order must match each other and the tab panel. displayStatement is the entry
 * point: it checks the tab, then the dates, then builds the Period and runs the action.
 * amountColumnsOf feeds the print layout from the same tables.
 */
#include "statements/statement_ops.h"

#include "reports/journal_ops.h"
#include "statements/statement_tables.h"
#include "statements/typed_schedules.h"
#include "store/dates.h"

namespace statements {

namespace {

// From the first day of the exercise, whatever the period's start.
Period fromFirstDay(Period period) {
    // Only the start moves, to 1 January of period.year; the end and the year stay, so a closing
    // date of 30/06 covers 01/01 to 30/06 whatever start was typed.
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
    // This tab and the other computed tabs keep the period as given, so their figures cover only
    // its start to its end.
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

StatementView computeFixedAssetImpairments(Workspace& workspace, store::Db& db, const Period& period,
                                           const store::Progress& progress) {
    return runStatement(fixedAssetImpairments(), workspace, db, period, progress);
}

StatementView showParticipations(Workspace& workspace, store::Db& db, const Period& period,
                                 const store::Progress& progress) {
    // Typed schedules are keyed by a tab constant instead of a Statement table, and kComputed
    // holds nullptr at their positions.
    return showTypedSchedule(kParticipationsTab, workspace, db, period, progress);
}

StatementView computeProvisions(Workspace& workspace, store::Db& db, const Period& period,
                                const store::Progress& progress) {
    return runStatement(provisionsSchedule(), workspace, db, period, progress);
}

StatementView showMaturities(Workspace& workspace, store::Db& db, const Period& period,
                             const store::Progress& progress) {
    return showTypedSchedule(kMaturitiesTab, workspace, db, period, progress);
}

StatementView computeCurrentAssetImpairments(Workspace& workspace, store::Db& db, const Period& period,
                                             const store::Progress& progress) {
    return runStatement(currentAssetImpairments(), workspace, db, period, progress);
}

StatementView computeGlobalIncomeStatement(Workspace& workspace, store::Db& db, const Period& period,
                                           const store::Progress& progress) {
    return runStatement(globalIncomeStatement(), workspace, db, period, progress);
}

StatementView showShares(Workspace& workspace, store::Db& db, const Period& period,
                         const store::Progress& progress) {
    return showTypedSchedule(kSharesTab, workspace, db, period, progress);
}

StatementView showStaff(Workspace& workspace, store::Db& db, const Period& period,
                        const store::Progress& progress) {
    return showTypedSchedule(kStaffTab, workspace, db, period, progress);
}

DisplayAction displayActionOf(int tab) {
    // Entry i must be the action of tab i, in the same order as kComputed and the tab panel, or a
    // tab shows another statement.
    static constexpr DisplayAction actions[] = {
        computeBalanceSheetAssets,
        computeBalanceSheetLiabilities,
        computeIncomeStatement,
        computeCashFlow,
        computeEquityChanges,
        computeFixedAssetEvolution,
        computeDepreciationSchedule,
        computeFixedAssetImpairments,
        showParticipations,
        computeProvisions,
        showMaturities,
        computeCurrentAssetImpairments,
        computeGlobalIncomeStatement,
        showShares,
        showStaff,
    };
    // With 15 entries, tab 15 or -1 gives nullptr, which displayStatement treats as nothing to
    // show.
    if (tab < 0 || tab >= int(std::size(actions))) return nullptr;
    return actions[tab];
}

namespace {

using StatementOf = const Statement& (*)();
// The statement each computed tab shows; none for the typed schedules.
constexpr StatementOf kComputed[] = {
    balanceSheetAssets,
    balanceSheetLiabilities,
    incomeStatement,
    cashFlowStatement,
    equityChangesStatement,
    fixedAssetEvolution,
    depreciationSchedule,
    fixedAssetImpairments,
    nullptr,
    provisionsSchedule,
    nullptr,
    currentAssetImpairments,
    globalIncomeStatement,
    nullptr,
    nullptr,
};

// A nullptr result means either a tab out of range or a typed schedule, so callers that care must
// tell the two apart themselves.
StatementOf computedOf(int tab) {
    return tab >= 0 && tab < int(std::size(kComputed)) ? kComputed[tab] : nullptr;
}

} // namespace

std::vector<std::string> rowCaptionsOf(int tab) {
    // This range check comes first because computedOf gives nullptr in both cases; without it an
    // unknown tab would reach typedCaptionsOf.
    if (tab < 0 || tab >= int(std::size(kComputed))) return {};
    if (const StatementOf statement = computedOf(tab)) return statement().captions;
    return typedCaptionsOf(tab);
}

std::vector<int> amountColumnsOf(int tab) {
    std::vector<int> columns;
    if (const StatementOf statement = computedOf(tab))
        for (const ValueColumn& column : statement().columns)
            columns.push_back(column.gridColumn);
    else
        columns = typedAmountColumns(tab);
    return columns;
}

// Exercise X gives 01/01/X here and 31/12/X below; the exercise text is not checked.
std::string firstDayOf(const std::string& exercise) {
    return "01/01/" + exercise;
}

std::string lastDayOf(const std::string& exercise) {
    return "31/12/" + exercise;
}

bool checkStatementDates(ui::Dialogs& dialogs, const std::string& exercise, const std::string& start,
                         const std::string& end) {
    // The reports' period check runs first, so its refusal message is shown before the order of
    // the two dates is compared.
    if (const auto refusal = reports::periodRefusal({exercise, start, end})) {
        dialogs.message("Erreur", *refusal);
        return false;
    }
    // Day numbers are compared, not the dd/mm/yyyy text, which would order by day first; equal
    // dates pass, so a one-day period is accepted.
    if (store::dateToDatenum(end) < store::dateToDatenum(start)) {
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
    // An unknown tab returns nullopt without any message; refused dates stop here, before the
    // action runs any computation.
    if (!action || !checkStatementDates(dialogs, exercise, start, end)) return std::nullopt;
    return action(workspace, db, periodOf(exercise, start, end), progress);
}

} // namespace statements
