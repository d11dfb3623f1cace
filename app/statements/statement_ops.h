#pragma once
// The display actions of the statements window, one per computed tab. Each one clears the workspace,
// scans the sub-accounts and returns the rows of its grid; nothing is written to any database.
#include "statements/engine.h"

namespace statements {

StatementView computeBalanceSheetAssets(Workspace& workspace, store::Db& db,
                                        const store::Progress& progress = {});
StatementView computeBalanceSheetLiabilities(Workspace& workspace, store::Db& db,
                                             const store::Progress& progress = {});
StatementView computeIncomeStatement(Workspace& workspace, store::Db& db,
                                     const store::Progress& progress = {});
StatementView computeCashFlow(Workspace& workspace, store::Db& db, const store::Progress& progress = {});
StatementView computeEquityChanges(Workspace& workspace, store::Db& db, const store::Progress& progress = {});
StatementView computeFixedAssetEvolution(Workspace& workspace, store::Db& db,
                                         const store::Progress& progress = {});
StatementView computeDepreciationSchedule(Workspace& workspace, store::Db& db,
                                          const store::Progress& progress = {});

// The display action of a tab (0 to 6); nullptr for the tabs that only show a layout.
using DisplayAction = StatementView (*)(Workspace&, store::Db&, const store::Progress&);
DisplayAction displayActionOf(int tab);

} // namespace statements
