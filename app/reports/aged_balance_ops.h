#pragma once
// « Balance âgée »: what clients (41x) or suppliers (40x) still owe at a date, by how long it is overdue.
// A line is open at the date unless a full lettrage code settles it with lines all dated by then; what is
// still due on an invoice falls in the column of its due date (its own date without one), a partial set's
// residual on its invoice's; a payment no invoice takes, in the last column, as it lowers the oldest debts.
// An account's total is its balance at the date, in the sense of what is owed (debit for clients, credit for
// suppliers).
#include "store/db.h"
#include "store/lettering.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace reports {

enum class ThirdParties { Clients, Suppliers };

inline constexpr int kAgeColumns = 5; // non échu, 1–30, 31–60, 61–90, plus de 90 jours
inline constexpr const char* kAgeTitles[kAgeColumns] = {"Non échu", "1 à 30 j", "31 à 60 j", "61 à 90 j",
                                                        "Plus de 90 j"};

struct AgedAccount {
    std::string account, title;
    std::array<std::int64_t, kAgeColumns> ages{};
    std::int64_t total = 0;
};

struct AgedBalance {
    bool shown = false;                // false when refused (told) or a read broke off
    std::vector<AgedAccount> accounts; // those with an open amount, by number
    std::array<std::int64_t, kAgeColumns> ages{};
    std::int64_t total = 0;
    // Account, title, the five columns, total; the last row the totals.
    ui::GridRows rows;
};

// The full codes that settle their lines at a date: those whose lines are all among `lines` (an account's
// lines dated by then); `matches` are all the account's matches.
std::set<std::string> settledCodes(const std::vector<store::BookLine>& lines,
                                   const std::vector<store::Match>& matches);
// Whether `line` is still open when `settled` are the codes settled.
bool isOpenLine(const store::BookLine& line, const std::set<std::string>& settled);

// What is still due, in the sense of what is owed (`sense` 1 for clients, -1 for suppliers): each open
// invoice on its due date (its own date without one), less what its partial set paid (the set's
// payments go to its invoices, the oldest due first); payments no invoice takes are `unallocated`.
// Payments carry no due date of their own.
struct OpenAmount {
    std::int64_t amount = 0;
    std::int64_t due = 0;
    bool unallocated = false;
    bool operator==(const OpenAmount&) const = default;
};
std::vector<OpenAmount> openAmounts(const std::vector<store::BookLine>& lines,
                                    const std::set<std::string>& settled, int sense);

// What the clients or the suppliers owe at `atDatenum` (their open lines, in the sense of what is owed)
// by when it falls due after that day: within a year, in one to five years, later. A line without a due
// date is due at once. nullopt when a read broke off.
std::optional<std::array<std::int64_t, 3>> maturitiesAt(store::Db& db, ThirdParties who,
                                                        std::int64_t atDatenum);

// The column of a line due on `dueDatenum`, seen on `atDatenum`.
int ageColumn(std::int64_t dueDatenum, std::int64_t atDatenum);

// The aged balance at `date` (dd/mm/yyyy, inside the exercise) of the clients or the suppliers.
AgedBalance showAgedBalance(store::Db& db, ui::Dialogs& dialogs, ThirdParties who, const std::string& date);

} // namespace reports
