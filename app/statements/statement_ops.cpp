#include "statements/statement_ops.h"

#include "statements/statement_tables.h"

namespace statements {

StatementView computeBalanceSheetAssets(Workspace& workspace, store::Db& db,
                                        const store::Progress& progress) {
    return runStatement(balanceSheetAssets(), workspace, db, progress);
}

StatementView computeBalanceSheetLiabilities(Workspace& workspace, store::Db& db,
                                             const store::Progress& progress) {
    return runStatement(balanceSheetLiabilities(), workspace, db, progress);
}

StatementView computeIncomeStatement(Workspace& workspace, store::Db& db, const store::Progress& progress) {
    return runStatement(incomeStatement(), workspace, db, progress);
}

StatementView computeCashFlow(Workspace& workspace, store::Db& db, const store::Progress& progress) {
    return runStatement(cashFlowStatement(), workspace, db, progress);
}

StatementView computeEquityChanges(Workspace& workspace, store::Db& db, const store::Progress& progress) {
    return runStatement(equityChangesStatement(), workspace, db, progress);
}

StatementView computeFixedAssetEvolution(Workspace& workspace, store::Db& db,
                                         const store::Progress& progress) {
    return runStatement(fixedAssetEvolution(), workspace, db, progress);
}

StatementView computeDepreciationSchedule(Workspace& workspace, store::Db& db,
                                          const store::Progress& progress) {
    return runStatement(depreciationSchedule(), workspace, db, progress);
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

} // namespace statements
