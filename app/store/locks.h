#pragma once
// What can no longer change: validated folios (numbered 1, 2, 3 ... in the exercise, in imp.db's
// fvalidation) and the closed period (every line dated on or before the day in fverrou).
#include "store/db.h"
#include "store/trail.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace store {

inline constexpr const char* kValidatedFolioText =
    "Ce folio est validé : il ne peut plus être modifié. Passez une écriture d'extourne.";
inline constexpr const char* kUnvalidatedFoliosTitle = "Folios non validés : ";

struct FolioValidation {
    std::string number; // 1, 2, 3 ... in the exercise
    std::string date;   // dd/mm/yyyy
};
std::optional<FolioValidation> folioValidation(Db& db, const std::string& folio);
// « FOLIO VALIDE N° <v> LE <dd/mm/yyyy> »
std::string validatedFolioStatus(const FolioValidation& validation);
// Gives the folio the next validation number and today's date, with its record, inside the
// caller's transaction on connection 1.
std::optional<FolioValidation> recordValidation(Db& db, const std::string& folio);

struct LockDate {
    std::string date; // dd/mm/yyyy
    std::int64_t datenum = 0;
};
std::optional<LockDate> lockDate(Db& db, const TrailPlace& place = {});
// « La période est clôturée jusqu'au <date> ! »
std::string closedPeriodText(const std::string& date);
// Moves the closed period to `date` (dd/mm/yyyy), with its record, inside the caller's transaction.
bool recordLockDate(Db& db, const TrailPlace& place, const std::string& date);

// Folios that have a line dated on or before `upTo` (every folio when none) and are not validated,
// or, when `balanced` is asked too, whose lines do not balance; by number. nullopt when the read broke
// off (reported): part of a list would pass for all of it.
std::optional<std::vector<std::string>>
unvalidatedFolios(Db& db, std::optional<std::int64_t> upTo = std::nullopt, bool balanced = false);

} // namespace store
