#pragma once
// « Validation des folios »: the folios of a journal and a period with their state, and the validation
// of every balanced one at once, numbered in the order of their dates, each with the record a single
// validation writes.
#include "store/db.h"
#include "store/progress.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace entries {

inline constexpr const char* kAllJournals = "Tous";
inline constexpr const char* kSeveralJournals = "Divers";
inline constexpr const char* kToValidateState = "À valider";
inline constexpr const char* kUnbalancedState = "Déséquilibré";

// The folios that have a line of the period, in the journal (every journal for « Tous »).
struct FolioSelection {
    std::string journal;  // a journal code, or « Tous »
    std::string from, to; // dd/mm/yyyy
};

struct FolioCounts {
    std::int64_t toValidate = 0, unbalanced = 0, validated = 0;
    bool operator==(const FolioCounts&) const = default;
};

// The grid: folio, earliest date of its lines, journal (« Divers » when its lines have several),
// total debit, total credit (of all its lines), state.
enum FolioListColumn { kListFolio, kListDate, kListJournal, kListDebit, kListCredit, kListState };

struct FolioList {
    ui::GridRows rows; // by earliest date, then folio: the order in which they are numbered
    FolioCounts counts;
    bool shown = false; // false when the selection was refused or a read broke off (told)
};

// « Tous », then the journal codes of the table.
std::vector<std::string> validationJournals(store::Db& db);

// « Afficher ».
FolioList listFolios(store::Db& db, ui::Dialogs& dialogs, const FolioSelection& selection);

// « 287 folios à valider, 2 déséquilibrés, 11 déjà validés »
std::string folioCountText(const FolioCounts& counts);
// « Validé N° <v> le <date> »
std::string validatedState(const std::string& number, const std::string& date);

// « Valider les folios »: once the user confirms (« Non » by default), every balanced folio of the
// selection that is not validated yet gets the exercise's next validation number and today's date, in
// the order of its earliest date then its number, in one transaction; unbalanced folios are left as
// they are. The folios are read from the database a few at a time, never all in memory. Returns how
// many were validated; nullopt when refused, not confirmed or not written (nothing changed then).
std::optional<std::int64_t> validateFolios(store::Db& db, ui::Dialogs& dialogs,
                                           const FolioSelection& selection,
                                           const store::Progress& progress = {});

} // namespace entries
