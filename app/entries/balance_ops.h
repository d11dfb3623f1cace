#pragma once
// Tabs 2 and 3 of the entries window: for a period, debits against credits journal by journal and
// folio by folio, the difference in red when it is not zero, and a total row.
#include "store/db.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <string>

namespace entries {

inline constexpr ui::Rgb kRed{239, 39, 39};
inline constexpr ui::Rgb kBlack{0, 0, 0};
inline constexpr ui::Rgb kWhite{255, 255, 255};
inline constexpr ui::Rgb kJournalTotalColour{204, 252, 252};
inline constexpr ui::Rgb kFolioTotalColour{119, 8, 43};

// Rows code, title, debit, credit, difference; an empty list when the period is refused.
ui::GridRows showJournalBalances(store::Db& db, ui::Dialogs& dialogs, const std::string& from,
                                 const std::string& to);
// Rows folio, date of its first line, debit, credit, difference; no total row when there is no folio.
ui::GridRows showFolioBalances(store::Db& db, ui::Dialogs& dialogs, const std::string& from,
                               const std::string& to);

} // namespace entries
