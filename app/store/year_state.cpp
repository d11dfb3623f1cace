/*
 * Decides whether an exercise year is open, closed or unreadable, and builds the texts that refuse
 * changes to it. A closed year is known first by the closing mark in imp.db. A year closed before
 * that mark existed is known by its figures saved in bil.db. The year and its neighbours are found
 * from the open files' folder, whose name must be the four-digit year. recordYearClosed writes the
 * lock date, the mark and a YEAR-END record naming the previous head, all on the place given, as
 * one step of the closing.
 */
#include "store/year_state.h"

#include "files/system.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/locks.h"
#include "store/year_end.h"

namespace fs = std::filesystem;

namespace store {

namespace {

void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// Whether a table exists, without the error box a read of a missing table would show.
std::optional<bool> hasTable(Db& db, int conn, const char* name) {
    // Comparing the failure count tells a missing table (false) from a read that broke off
    // (nullopt).
    const std::uint64_t failures = db.failures();
    const bool found =
        db.scalar(conn, "select count(*) from sqlite_master where type='table' and name=?", {name}) > 0;
    release(db, conn);
    if (db.failures() != failures) return std::nullopt;
    return found;
}

} // namespace

fs::path exerciseFolderOf(const Db& db) {
    // imp.db's file is preferred, with the tables' file as fallback. No file open gives an empty
    // path.
    const std::string file = db.isOpen(kEntries) ? db.fileName(kEntries) : db.fileName(kTables);
    return file.empty() ? fs::path() : files::utf8Path(file).parent_path();
}

int exerciseYearOf(const Db& db) {
    const std::string name = exerciseFolderOf(db).filename().string();
    // "2026" gives 2026. A folder such as "2026.copie" or "26" gives 0.
    if (name.size() != 4 || name.find_first_not_of("0123456789") != std::string::npos) return 0;
    return int(leadingInteger(name));
}

fs::path siblingYear(const fs::path& folder, int year) {
    // Example: /compta/2026 with 2025 gives /compta/2025, beside it under the same parent.
    return folder.parent_path() / std::to_string(year);
}

YearState yearState(Db& db, int year) {
    const std::optional<bool> marked = hasTable(db, kEntries, kClosedMarkTable);
    if (!marked) return YearState::Unreadable;
    // A mark table that exists but holds no row does not settle it, so bil.db is asked next.
    if (*marked) {
        const std::uint64_t failures = db.failures();
        const bool closed =
            db.scalar(kEntries, std::string("select exists (select 1 from ") + kClosedMarkTable + ")") != 0;
        release(db, kEntries);
        if (db.failures() != failures) return YearState::Unreadable;
        if (closed) return YearState::Closed;
    }
    // Closed before the mark: its lines were deleted and bil.db kept its figures.
    if (!db.isOpen(kSheet)) return YearState::Open;
    const std::optional<bool> saved = hasTable(db, kSheet, kClosedYearTable);
    if (!saved) return YearState::Unreadable;
    if (!*saved) return YearState::Open;
    const std::uint64_t failures = db.failures();
    const bool closed = hasClosedYear(db, year);
    if (db.failures() != failures) return YearState::Unreadable;
    return closed ? YearState::Closed : YearState::Open;
}

YearState yearStateOf(const fs::path& folder, int year, std::string* error) {
    Db other;
    std::string failure;
    // The reporter captures the text instead of letting it be shown, so a failed read only yields
    // Unreadable with that text in `error`.
    other.setErrorReporter([&failure](const std::string& text) { failure = text; });
    for (const auto& [conn, file] : {std::pair{kEntries, "imp.db"}, std::pair{kSheet, "bil.db"}})
        if (!other.openReadOnly(conn, (folder / file).string())) {
            if (error) *error = openFailureText((folder / file).string());
            return YearState::Unreadable;
        }
    const YearState state = yearState(other, year);
    if (state == YearState::Unreadable && error) *error = failure;
    return state;
}

std::string closedYearText(int year) {
    return "L'exercice " + std::to_string(year) + " est clôturé : il ne peut plus être modifié.";
}

fs::path yearLockFile(const fs::path& exerciseFolder) {
    // Example: /compta/2026 gives /compta/.2026.verrou, kept beside the folder rather than inside
    // it.
    return exerciseFolder.parent_path() / ("." + exerciseFolder.filename().string() + ".verrou");
}

std::string nextYearOpenText(int year) {
    return "L'exercice " + std::to_string(year + 1) +
           " est ouvert dans une autre fenêtre : fermez-le avant de "
           "clôturer " +
           std::to_string(year) + ".";
}

std::optional<std::string> closedYearRefusal(Db& db) {
    if (db.isReadOnly(kEntries)) return std::string(kReadOnlyRefusal);
    const int year = exerciseYearOf(db);
    switch (yearState(db, year)) {
    case YearState::Open:
        return std::nullopt;
    case YearState::Closed:
        return closedYearText(year);
    case YearState::Unreadable:
        break;
    }
    // Unreadable still refuses the change, with an empty text, since the failed read has already
    // been reported.
    return std::string();
}

std::optional<std::string> markYearClosed(Db& db, const TrailPlace& place, int year,
                                          const std::string& date) {
    const std::string table = place.table(kClosedMarkTable);
    // The delete leaves exactly one mark row, so closing again replaces the date rather than
    // adding a second row.
    if (!db.update(place.conn,
                   "create table if not exists " + table + " (exercice integer, datecloture text)") ||
        !db.update(place.conn, "delete from " + table) ||
        !db.update(place.conn, "insert into " + table + " (exercice,datecloture) values (?,?)",
                   {std::to_string(year), date}))
        return std::nullopt;
    return closedItem(std::to_string(year), date);
}

bool recordYearClosed(Db& db, const TrailPlace& place, int year, const std::string& date,
                      const std::string& sealed, const std::vector<std::string>& figures) {
    const std::string lastDay = "31/12/" + std::to_string(year);
    const auto lock = lockDate(db, place);
    // The lock date is recorded only when it is not already the year's last day.
    if ((!lock || lock->date != lastDay) && !recordLockDate(db, place, lastDay)) return false;
    const auto mark = markYearClosed(db, place, year, date);
    if (!mark) return false;
    std::vector<std::string> after{sealed, *mark};
    after.insert(after.end(), figures.begin(), figures.end());
    // The head it follows, named: a trail cut before the closing no longer reaches it.
    const TrailHead previous = trailHead(db, place);
    return appendTrail(db, place, trail_op::kYearEnd,
                       encodeItem(ItemKind::Head, {std::to_string(previous.seq), previous.hash}),
                       joinItems(after));
}

std::optional<std::string> carriedOpeningsRefusal(const Db& db) {
    const int year = exerciseYearOf(db);
    if (year == 0) return std::nullopt;
    std::error_code ec;
    // With the error_code overload, an unreadable parent counts as no previous year and refuses
    // nothing, instead of throwing.
    if (!fs::is_directory(siblingYear(exerciseFolderOf(db), year - 1), ec)) return std::nullopt;
    return "Les soldes d'ouverture de l'exercice " + std::to_string(year) +
           " sont les soldes de clôture de l'exercice " + std::to_string(year - 1) +
           " : ils ne se modifient pas ici. ";
}

std::string provisionalOpeningsNotice(int previousYear) {
    return "Soldes d'ouverture provisoires (exercice " + std::to_string(previousYear) + " non clôturé)";
}

std::string provisionalOpeningsNotice(Db& db) {
    const int year = exerciseYearOf(db);
    if (year == 0) return {};
    const fs::path previous = siblingYear(exerciseFolderOf(db), year - 1);
    std::error_code ec;
    if (!fs::is_directory(previous, ec)) return {};
    // A previous year that cannot be read is not known to be closed: its openings stay provisional.
    return yearStateOf(previous, year - 1) == YearState::Closed ? std::string()
                                                                : provisionalOpeningsNotice(year - 1);
}

} // namespace store
