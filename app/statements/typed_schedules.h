#pragma once
// The annex schedules the accountant types, each on its tab: participations (one row per subsidiary
// or associate), maturities of receivables and debts (checked against the balance sheet), shares and
// the result per share, staff and salaries (the total of salaries from the accounts 63). The typed
// cells are kept per exercise in bil.db (store/annexes.h); the computed cells come from the books.
// Year N - 1's typed figures are those of the previous year's folder, or else the copy this folder
// was made with.
#include "statements/engine.h"
#include "ui/dialogs.h"

#include <optional>
#include <string>

namespace statements {

inline constexpr int kParticipationsTab = 8;
inline constexpr int kMaturitiesTab = 10;
inline constexpr int kSharesTab = 13;
inline constexpr int kStaffTab = 14;

// Whether a tab is one of the typed schedules.
bool isTypedTab(int tab);

// "Afficher" of a typed tab: the typed cells of the period's exercise and of the one before, the
// computed cells, and the warnings (maturities that differ from the balance sheet, salaries that
// differ from the accounts 63).
StatementView showTypedSchedule(int tab, Workspace& workspace, store::Db& db, const Period& period,
                                const store::Progress& progress = {});

// The columns of a typed schedule that hold numbers (amounts and counts): drawn from the right, and
// numbers in a spreadsheet.
std::vector<int> typedAmountColumns(int tab);

// The captions of a typed schedule's fixed rows.
std::vector<std::string> typedCaptionsOf(int tab);

// Whether the cell takes what the accountant types (the grid as `showTypedSchedule` made it).
bool isTypedCell(int tab, const ui::GridRows& rows, int row, int column);

// Whether the typed cells of `now` differ from those of `shown` (the grid as last shown or saved); blanks
// around a text and the participations' empty rows do not count.
bool typedCellsChanged(int tab, const ui::GridRows& shown, const ui::GridRows& now);

// After a cell was typed: the participations keep one empty row below their last, for the next.
ui::GridRows withFreeRow(int tab, ui::GridRows rows);

// The refusal of any change to the year's typed schedules once the year is closed, or nothing; an empty
// refusal when the read broke off (the error box told it).
std::optional<std::string> typedSchedulesLocked(store::Db& db);

// "Enregistrer": reads the typed cells of the grid, refuses a number that does not read (the
// usual amount box, naming the cell) or a closed year, saves them with their trail record and
// shows the schedule again (nullopt when refused or not saved).
std::optional<StatementView> saveTypedSchedule(int tab, Workspace& workspace, store::Db& db,
                                               ui::Dialogs& dialogs, const Period& period,
                                               const ui::GridRows& rows);

} // namespace statements
