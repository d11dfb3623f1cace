#pragma once
// The exercise folder of a company file and year, and its six databases.
#include "store/db.h"
#include "store/session.h"

#include <string>

namespace store {

// The exercise databases in connection order 0..5.
inline constexpr const char* kExerciseFiles[] = {"table.db", "imp.db",       "bal.db",
                                                 "bil.db",   "lastsolde.db", "glprint.db"};

// Creates the company and year folders when missing and fills a new year from the previous year's
// folder, or from the template folder Data when there is none. An existing year is left untouched.
// When the previous year still holds entries, the new year starts without them, from the previous
// year's current closing balances with classes 6 and 7 closed into the result; `information` then
// says that these openings are provisional. A year made from the previous one starts with no validated
// folio, no closed period and a trail whose genesis chains the previous year's last record.
// Returns false with the reason when the folders cannot be made or copied.
bool prepareExerciseFolder(const Session& session, std::string& error, std::string* information = nullptr);

// The box "Information" of a year opened from a year that is not closed.
std::string provisionalOpeningsText(const std::string& previous, const std::string& exercise);

// Opens connections 0 to 5 on the exercise folder. On the first failure returns false and sets
// `message` to the text of the box "Info" ("Ouverture Dossier 1/2020/imp.db impossible!").
// The table of closed years' figures is created in bil.db when the folder predates it, books without
// an audit trail start theirs, and imp.db gets the indexes added to the template since it was made.
bool openExerciseDatabases(Db& db, const Session& session, std::string& message);

// Adds to imp.db (connection 1) the indexes of the template that a year made before them lacks; false
// (reported) when one cannot be made. Instant when they are there.
bool ensureEntryIndexes(Db& db);

std::string openFailureText(const std::string& relativePath);

} // namespace store
