#pragma once
// What the two journals share: the lookups of their selection lists, the four total labels and the
// inputs of their print.
#include "print/totals_box.h"
#include "reports/account_sums.h"
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reports {

// The journal codes of both journal lists, in code order.
std::vector<std::string> journalCodes(store::Db& db);
// The sub-account numbers of the four account-range lists, in number order.
std::vector<std::string> subAccountNumbers(store::Db& db);
// The title of journal `code`; nullopt when there is no such journal (the label keeps its text).
std::optional<std::string> journalTitle(store::Db& db, const std::string& code);

using printing::JournalTotals;
// Throws store::TotalTooLarge when the balance does not fit 64 bits.
JournalTotals journalTotals(std::int64_t debit, std::int64_t credit);

// What "Afficher" puts in the grid and the total labels.
struct JournalDisplay {
    ui::GridRows rows;
    JournalTotals totals;
};

// What "Imprimer" reads from the tab: the grid as displayed, the labels, the journal title label and the
// period fields as they are at the time of printing (not checked).
struct JournalPrint {
    const ui::GridRows& rows;
    JournalTotals totals;
    std::string journalTitle;
    std::string start;
    std::string end;
};

// Two valid dates, whatever the year (the consultation and the balance checks of the entries window);
// false after showing the box.
bool checkPeriod(ui::Dialogs& dialogs, const std::string& start, const std::string& end);
// The check every report makes of its period before reading anything: two days of the exercise;
// false after showing the box.
bool checkReportPeriod(ui::Dialogs& dialogs, const Period& period);

} // namespace reports
