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

struct FolioValidation {
    std::string number; // 1, 2, 3 ... in the exercise
    std::string date;   // dd/mm/yyyy
};
std::optional<FolioValidation> folioValidation(Db& db, const std::string& folio);
// « FOLIO VALIDÉ N° <v> LE <dd/mm/yyyy> »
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
// Folios that have a line dated on or before `upTo` (every folio when none) and whose lines do not
// balance, by number. Only the wording of a refusal uses it: when its read fails it gives none.
std::vector<std::string> unbalancedFolios(Db& db, std::optional<std::int64_t> upTo = std::nullopt);

// Where the bulk validation is, for every refusal that sends the user there.
inline constexpr const char* kFolioValidationMenu = "Imputations › Validation des folios";
// The refusal over folios that are not validated, with their count, the first of them and where to go:
// « 287 folios ne sont pas validés (1, 2, …, 20 et 267 autres). Validez-les dans Imputations ›
// Validation des folios. », « Le folio 12 n'est pas validé. Validez-le dans … »; those of `folios` that
// are also in `unbalanced` are told apart: « 2 folios sont déséquilibrés (3, 7). Soldez-les, puis
// validez-les. »
std::string unvalidatedFoliosText(const std::vector<std::string>& folios,
                                  const std::vector<std::string>& unbalanced = {});

} // namespace store
