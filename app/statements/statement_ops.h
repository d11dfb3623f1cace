#pragma once
// The display actions of the statements window, one per computed tab. Each one clears the workspace,
// reads the figures of its period and returns the rows of its grid; nothing is written to any database.
#include "statements/engine.h"
#include "ui/dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace statements {

// The balance sheet reads its closing date alone: its figures run from 01/01 of the exercise.
StatementView computeBalanceSheetAssets(Workspace& workspace, store::Db& db, const Period& period,
                                        const store::Progress& progress = {});
StatementView computeBalanceSheetLiabilities(Workspace& workspace, store::Db& db, const Period& period,
                                             const store::Progress& progress = {});
StatementView computeIncomeStatement(Workspace& workspace, store::Db& db, const Period& period,
                                     const store::Progress& progress = {});
StatementView computeCashFlow(Workspace& workspace, store::Db& db, const Period& period,
                              const store::Progress& progress = {});
StatementView computeEquityChanges(Workspace& workspace, store::Db& db, const Period& period,
                                   const store::Progress& progress = {});
StatementView computeFixedAssetEvolution(Workspace& workspace, store::Db& db, const Period& period,
                                         const store::Progress& progress = {});
StatementView computeDepreciationSchedule(Workspace& workspace, store::Db& db, const Period& period,
                                          const store::Progress& progress = {});
StatementView computeFixedAssetImpairments(Workspace& workspace, store::Db& db, const Period& period,
                                           const store::Progress& progress = {});
StatementView showParticipations(Workspace& workspace, store::Db& db, const Period& period,
                                 const store::Progress& progress = {});
StatementView computeProvisions(Workspace& workspace, store::Db& db, const Period& period,
                                const store::Progress& progress = {});
StatementView showMaturities(Workspace& workspace, store::Db& db, const Period& period,
                             const store::Progress& progress = {});
StatementView computeCurrentAssetImpairments(Workspace& workspace, store::Db& db, const Period& period,
                                             const store::Progress& progress = {});
StatementView computeGlobalIncomeStatement(Workspace& workspace, store::Db& db, const Period& period,
                                           const store::Progress& progress = {});
StatementView showShares(Workspace& workspace, store::Db& db, const Period& period,
                         const store::Progress& progress = {});
StatementView showStaff(Workspace& workspace, store::Db& db, const Period& period,
                        const store::Progress& progress = {});

// The captions of a tab's rows as its display shows them (the participations have none of their own).
std::vector<std::string> rowCaptionsOf(int tab);

// The display action of a tab (0 to 14); nullptr for any other.
using DisplayAction = StatementView (*)(Workspace&, store::Db&, const Period&, const store::Progress&);
DisplayAction displayActionOf(int tab);
// The grid columns of a tab that hold amounts: a computed statement's value columns, a typed schedule's
// numbers.
std::vector<int> amountColumnsOf(int tab);

// The dates a tab opens on: the balance sheet's closing date, the other tabs' period.
std::string firstDayOf(const std::string& exercise);
std::string lastDayOf(const std::string& exercise);

// Both dates must be days of the exercise, the first not after the second; a refusal shows the
// reports' box (a date outside the exercise is told so, an end before the start "Date fin incorrecte ! ").
bool checkStatementDates(ui::Dialogs& dialogs, const std::string& exercise, const std::string& start,
                         const std::string& end);

// "Afficher" of a tab with its dates (the balance sheet's closing date as `end`): nullopt when the
// dates are refused.
std::optional<StatementView> displayStatement(int tab, Workspace& workspace, store::Db& db,
                                              ui::Dialogs& dialogs, const std::string& exercise,
                                              const std::string& start, const std::string& end,
                                              const store::Progress& progress = {});

} // namespace statements
