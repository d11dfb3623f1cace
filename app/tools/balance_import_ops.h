#pragma once
// « Reprise d'une balance de clôture »: a company that comes from another program or from paper starts
// its first year in the program from the trial balance of its last closing: the missing sub-accounts,
// the openings (classes 6 and 7 closed into the result, 120000 or 129000) and the previous year's
// figures, which fill the N - 1 columns of the balance sheet and the income statement.
#include "store/db.h"
#include "store/session.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// One account line of the file.
struct BalanceLine {
    int line = 0; // in the file, from 1
    std::string account, title;
    std::int64_t debit = 0, credit = 0; // centimes, as read
};

struct BalanceFile {
    std::vector<BalanceLine> lines;
    std::vector<std::string> problems; // « Ligne 4 : … », in the order of the file
};

// Reads the CSV text of a trial balance: account; title; debit balance; credit balance, `;` between the
// cells (a cell may be quoted), decimal comma or point, spaces (no-break spaces too) grouping thousands,
// an optional line of column titles first, UTF-8 or Windows-1252. An account has six digits and its two
// first digits are an account of the general chart (`chart`: its numbers).
BalanceFile readClosingBalance(std::string_view text, const std::set<std::string>& chart);

// What taking a file over does to one sub-account.
struct OpeningChange {
    std::string account, title;
    std::int64_t fileDebit = 0, fileCredit = 0; // its balance in the file (one side)
    std::int64_t debit = 0, credit = 0;         // its opening
    bool created = false;                       // not yet a sub-account
    bool inFile = true;                         // false for the result's account when the file lacks it
};

struct BalanceImport {
    int previousYear = 0;
    std::vector<OpeningChange> accounts;          // those of the file and the result's account, by number
    std::int64_t totalDebit = 0, totalCredit = 0; // of the file
    std::int64_t result = 0;                      // classes 6 and 7, debit - credit: below 0 a profit
    int created = 0;
    int cleared = 0; // sub-accounts not in the file whose opening goes back to zero
};

// The preview grid: account, title, balance debit and credit (N - 1), opening debit and credit, and
// « à créer » for a sub-account the import creates.
ui::GridRows balanceImportRows(const BalanceImport& plan);
// The line under the grid: totals, result, openings, sub-accounts to create.
std::string balanceImportSummary(const BalanceImport& plan);

// « Afficher »: reads the file and says what taking it over would do; nullopt after the box that
// refuses it (the year or the file).
std::optional<BalanceImport> previewClosingBalance(store::Db& db, ui::Dialogs& dialogs,
                                                   const store::Session& session, const std::string& file);

// « Reprendre la balance »: after the preview's checks and a question (« Non » by default), in one
// transaction: the missing sub-accounts, every opening (zero for a sub-account not in the file), the
// previous year's figures in bil.db, and one REPRISE record carrying them. Refused when the previous
// year's folder exists, or when the year has a line or a closed period. True when done.
bool importClosingBalance(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
                          const std::string& file);

} // namespace tools
