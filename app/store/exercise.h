#pragma once
// The exercise folder of a company file and year, and its six databases.
#include "store/db.h"
#include "store/session.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace store {

// The exercise databases in connection order 0..5.
inline constexpr const char* kExerciseFiles[] = {"table.db", "imp.db",       "bal.db",
                                                 "bil.db",   "lastsolde.db", "glprint.db"};

// Told before each file operation of a year's creation (tests stop the program there).
using CreationStep = std::function<void(const std::string& what)>;

// Creates the company folder when missing and a missing year, which is built whole in a hidden folder
// beside its place and renamed into it once every database of it opens: an interruption leaves no
// year, or a complete one. Without a previous year it is the template Data. After a previous year it
// takes that year's structure (journals, chart, sub-accounts, identity, in a copy of its table.db) and
// opens on its closing balances (classes 6 and 7 closed into the result), never its lines, validations,
// closed period or trail: its own trail starts with a genesis chained to the previous year's last
// record, then the REPORT record of its openings; a closed previous year's figures come too (its N - 1).
// When the previous year is not closed, `information` says that these openings are provisional.
// An existing year is left untouched. Returns false with the reason when the year cannot be made.
bool prepareExerciseFolder(const Session& session, std::string& error, std::string* information = nullptr,
                           const CreationStep& step = {});

// The box "Information" of a year opened from a year that is not closed.
std::string provisionalOpeningsText(const std::string& previous, const std::string& exercise);

// At the sign-in of a year that has a previous year: its openings become that year's closing balances
// where they differ (a REPORT record), and a closed previous year's figures are brought in when they are
// missing. Returns the text of the box "Information" when the openings changed or a lettrage of the year
// lost a line to them (letteringChangesText), empty otherwise. Nothing is written to a closed year, nor on
// a read that breaks off (reported).
std::string followPreviousYear(Db& db, const Session& session);

// Gives every file of the year folder `folder` (a staged copy no one else has open) that lacks them the
// checks of its pages, each rewritten whole. False with the reason in `error`.
bool addPageChecks(const std::filesystem::path& folder, std::string& error);
// The same for a year in its place, at its sign-in: its six files rewritten together into a hidden copy
// put in the year's place. True when it did, false when there was nothing to do (or a file does not open:
// its open says why), nullopt when the year is refused (`message`): one of its files lacks the checks the
// others have (its header was damaged), or the rewrite failed.
std::optional<bool> givePageChecks(const std::filesystem::path& folder,
                                   const std::function<std::string(const char* file)>& shownPath,
                                   std::string& message);

// Opens connections 0 to 5 on the exercise folder. On the first failure returns false and sets
// `message` to the text of the box "Info" ("Ouverture Dossier 1/2020/imp.db impossible!").
// The table of closed years' figures is created in bil.db when the folder predates it, books without
// an audit trail start theirs, and imp.db gets the indexes added to the template since it was made.
// The same on an exercise folder of any name (a copy about to take the year's place); `message` names
// the file that does not open.
bool openExerciseFolder(Db& db, const std::filesystem::path& folder, std::string& message);
// `readOnly`: the year another window holds, opened for reading only, as it is (nothing migrated).
bool openExerciseDatabases(Db& db, const Session& session, std::string& message, bool readOnly = false);

// Opens connections 0 to 5 on the exercise folder for reading only (the exporter): nothing of the year
// is written, not even what the sign-in adds to older books. False with `message` set when a file
// cannot be opened, or, with `needsUpdate` set too, when the year lacks what the sign-in adds
// (yearUpdateText).
bool openExerciseReadOnly(Db& db, const Session& session, std::string& message, bool& needsUpdate);
// « Exercice à mettre à jour : ouvrez-le une fois dans le programme. »
std::string yearUpdateText();

// Adds to imp.db (connection 1) the indexes of the template that a year made before them lacks; false
// (reported) when one cannot be made. Instant when they are there.
bool ensureEntryIndexes(Db& db);

std::string openFailureText(const std::string& relativePath);
// A file that SQLite does not read as a database (its header or its schema damaged): « Fichier endommagé :
// <file> … Restaurez une sauvegarde saine. »
std::string damagedFileText(const std::string& relativePath);
// Why a read-only open failed: openFailureText, damagedFileText, or for a write cut off whose journal is
// left « Écriture interrompue dans <file> : ouvrez l'exercice une fois dans le programme, qui l'annule. »
std::string readOnlyOpenFailureText(const Db& db, const std::string& relativePath);
inline constexpr const char* kYearBusyText =
    "L'exercice est utilisé par un autre programme. Réessayez plus tard.";

} // namespace store
