#pragma once
// « Lettrage automatique », for one lettrable account or all of them: proposes, in this order, the sets
// of open lines with the same piece reference that balance; one debit and one credit of the same amount
// (the oldest with the oldest, each line in one set); a line equal to the sum of consecutive open lines on
// the other side (at most 10 of them, the earliest run first). Never across accounts; lines of a partial
// code are left to the user. The proposals are accepted all at once or one by one.
#include "store/db.h"
#include "store/matches.h"
#include "store/opening_items.h"
#include "store/progress.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace entries {

enum class AutoRule { Piece, Amount, Sum };
inline constexpr int kMostLinesInASum = 10;

struct Proposal {
    std::string account;
    AutoRule rule = AutoRule::Amount;
    std::vector<store::LineKey> lines; // in date order
    std::int64_t amount = 0;           // the set's debit total
    std::string date;                  // of its first line
    bool operator==(const Proposal&) const = default;
};

// The proposals for one account's lines (as store::letteredLinesOf gives them), in the order of the rules.
std::vector<Proposal> proposeFor(const std::string& account, const std::vector<store::BookLine>& lines);

struct Proposals {
    bool shown = false; // false when refused (told)
    std::vector<Proposal> sets;
    std::array<std::size_t, 3> counts{}; // by rule
};

// Every proposal for `account`, or for every lettrable account of the exercise when it is empty.
Proposals proposeLettering(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                           const store::Progress& progress = {});

// « 12 proposition(s) : 3 par pièce, 8 par montant, 1 par somme »
std::string proposalCountText(const Proposals& proposals);
// The grid of the proposals: account, rule, lines, amount, date.
ui::GridRows proposalRows(const Proposals& proposals);

// Letters the proposals `chosen` (indexes into `proposals.sets`; all of them when empty), each with its
// code, in one transaction with one LETTRAGE record per account; a set of which a line was lettered, changed
// or deleted meanwhile is passed over. Returns how many were lettered; nullopt when refused or not written.
std::optional<std::size_t> acceptProposals(store::Db& db, ui::Dialogs& dialogs, const Proposals& proposals,
                                           const std::vector<std::size_t>& chosen,
                                           const store::Progress& progress = {});

} // namespace entries
