#pragma once
// A year among the company's years, and whether it is closed. Each exercise folder is named after its
// year, beside the company's other years (Dossier <n>/<yyyy>); a closed year takes no more change, and
// the year after an open one opens on provisional balances.
#include "store/db.h"
#include "store/trail.h"

#include <filesystem>
#include <optional>
#include <string>

namespace store {

// The closing's mark in imp.db: one row, the closed year and the day it was closed.
inline constexpr const char* kClosedMarkTable = "fexercice";

// The exercise folder of the open books (that of imp.db, else of table.db), and the year it is named
// after (0 when its name is not a year).
std::filesystem::path exerciseFolderOf(const Db& db);
int exerciseYearOf(const Db& db);
// The folder of `year` beside the exercise folder `folder`.
std::filesystem::path siblingYear(const std::filesystem::path& folder, int year);

enum class YearState { Open, Closed, Unreadable };

// Whether the books on connections 1 (imp.db) and 3 (bil.db) are those of a closed year: the closing's
// mark in imp.db, or, for a year closed before the mark existed (its lines deleted), the figures its
// closing saved for it in bil.db. Unreadable when a read broke off (it was reported).
YearState yearState(Db& db, int year);
// The same of another year's folder, read on connections of its own; `error` says why it is Unreadable
// when its files do not open.
YearState yearStateOf(const std::filesystem::path& folder, int year, std::string* error = nullptr);

// « L'exercice 2025 est clôturé : il ne peut plus être modifié. »
std::string closedYearText(int year);
// What every change to the open exercise asks first: nullopt when it may change; otherwise the text of
// the box "Erreur" that refuses it, empty when a read broke off (the error box already told it).
std::optional<std::string> closedYearRefusal(Db& db);

// Leaves the closing's mark in the imp.db of `place`, inside the caller's transaction; returns the item
// that the CLOTURE record carries, or nullopt when the write failed (reported).
std::optional<std::string> markYearClosed(Db& db, const TrailPlace& place, int year, const std::string& date);
// What closes a year in its imp.db (`place`), inside the caller's transaction: the period closed up to
// 31/12, the mark, and last the CLOTURE record, which seals the lines with `sealed` (sealedLinesItem) and
// names the mark. `date` is the day of the closing.
bool recordYearClosed(Db& db, const TrailPlace& place, int year, const std::string& date,
                      const std::string& sealed);

// When the previous year's folder exists, the openings of this year are its closing balances, carried by
// its closing or by the sign-in: the refusal of a change typed here; nothing otherwise.
std::optional<std::string> carriedOpeningsRefusal(const Db& db);

// « Soldes d'ouverture provisoires (exercice 2025 non clôturé) » when the previous year's folder exists
// and that year is not closed (or cannot be read); empty otherwise. The header and every printed page of
// the balances and statements show it.
std::string provisionalOpeningsNotice(Db& db);
std::string provisionalOpeningsNotice(int previousYear);

} // namespace store
