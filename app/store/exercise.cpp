#include "store/exercise.h"

#include "files/copy_folder.h"
#include "files/staged_folder.h"
#include "store/annexes.h"
#include "store/bank_books.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/declarations.h"
#include "store/lettering.h"
#include "store/opening_items.h"
#include "store/tables_trail.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "store/year_state.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace store {

namespace {

void release(Db& db, int conn) {
    if (db.isOpen(conn)) db.query(conn, "select 1 where 0");
}

// The head of a year's trail; none for books kept before the trail.
std::optional<TrailHead> headOf(Db& db, const TrailPlace& place) {
    if (!hasTable(db, place.conn, place.schema, kTrailTable)) return std::nullopt;
    const TrailHead head = trailHead(db, place);
    if (head.seq == 0) return std::nullopt;
    return head;
}

// The figures a closing saved for `year`, as rows of fcloture.
std::vector<Params> savedFigures(Db& db, int conn, const std::string& schema, int year) {
    std::vector<Params> rows;
    if (!hasTable(db, conn, schema, kClosedYearTable)) return rows;
    if (db.query(conn,
                 "select exercice,numcpte,lib,SoldeouvD,SoldeOuvC,TotalD,TotalC,TresoD,TresoC from " +
                     schema + "." + kClosedYearTable + " where exercice=? order by rowid",
                 {std::to_string(year)}))
        while (db.next(conn)) {
            Params row;
            for (int c = 0; c < 9; ++c)
                row.push_back(db.text(conn, c));
            rows.push_back(std::move(row));
        }
    release(db, conn);
    return rows;
}

bool insertSavedFigures(Db& db, int conn, const std::string& schema, const std::vector<Params>& rows) {
    if (!db.update(conn, closedYearTableSql(schema))) return false;
    for (const Params& row : rows)
        if (!db.update(conn,
                       "insert into " + schema + "." + kClosedYearTable +
                           " (exercice,numcpte,lib,SoldeouvD,SoldeOuvC,TotalD,TotalC,TresoD,TresoC)"
                           " values (?,?,?,?,?,?,?,?,?)",
                       row))
            return false;
    return true;
}

// What the next year takes from a year: read once, on connections of their own, for reading only.
struct FromPreviousYear {
    std::vector<CarriedBalance> openings;
    std::vector<OpeningItem> items;           // what its lettrable and bank accounts carry line by line
    std::vector<CarriedStatement> statements; // its statement lines not matched
    std::optional<TrailHead> head;
    bool closed = false;
    std::vector<Params> figures; // its saved figures when it is closed
};

std::optional<FromPreviousYear> readPreviousYear(Db& previous, int year, std::string& error) {
    const std::uint64_t failures = previous.failures();
    FromPreviousYear from;
    try {
        auto openings = carriedBalances(previous, BooksPlace{});
        if (!openings) return std::nullopt;
        from.openings = std::move(*openings);
        const auto carry = detailedCarry(previous, BooksPlace{});
        if (!carry) return std::nullopt;
        auto items = itemsToCarry(previous, BooksPlace{}, year, *carry, from.openings);
        if (!items) return std::nullopt;
        from.items = std::move(*items);
        auto statements = statementsToCarry(previous, TrailPlace{}, year);
        if (!statements) return std::nullopt;
        from.statements = std::move(*statements);
    } catch (const TotalTooLarge&) {
        error = kTotalTooLarge;
        return std::nullopt;
    }
    const YearState state = yearState(previous, year);
    if (state == YearState::Unreadable) return std::nullopt;
    from.closed = state == YearState::Closed;
    from.head = headOf(previous, TrailPlace{});
    if (from.closed) from.figures = savedFigures(previous, kSheet, "main", year);
    if (previous.failures() != failures) return std::nullopt;
    return from;
}

bool openPreviousYear(Db& previous, const fs::path& folder, std::string& error) {
    for (const auto& [conn, file] :
         {std::pair{kTables, "table.db"}, std::pair{kEntries, "imp.db"}, std::pair{kSheet, "bil.db"}})
        if (!previous.openReadOnly(conn, (folder / file).string())) {
            error = openFailureText((folder / file).string());
            return false;
        }
    return true;
}

// The new year's files in the hidden folder: the template's, then the previous year's structure, its
// closing balances as openings, its saved figures, and a trail chained to its own.
bool buildFromPreviousYear(const fs::path& copy, const fs::path& template_, const fs::path& previousFolder,
                           int previousYear, bool& provisional, std::string& error,
                           const CreationStep& step) {
    Db previous;
    previous.setErrorReporter([&error](const std::string& text) { error = text; });
    if (!openPreviousYear(previous, previousFolder, error)) return false;
    const std::optional<FromPreviousYear> from = readPreviousYear(previous, previousYear, error);
    if (!from) {
        if (error.empty()) error = "Lecture de l'exercice " + std::to_string(previousYear) + " impossible !";
        return false;
    }
    provisional = !from->closed;

    // Every file but table.db from the template; table.db as a compact copy of the previous year's, read
    // in one snapshot (its journals, chart, sub-accounts and identity).
    if (!files::copyFolder(
            template_, copy, error,
            [&step](const fs::path& file) { step("copie " + file.filename().string()); },
            [](const fs::path& relative) { return relative == "table.db"; }))
        return false;
    step("table.db");
    if (!previous.requestPageChecks(kTables) ||
        !previous.update(kTables, "vacuum into ?", {(copy / "table.db").string()}))
        return false;
    previous.closeAll();

    step("imp.db");
    Db next;
    next.setErrorReporter([&error](const std::string& text) { error = text; });
    if (!next.open(kTables, (copy / "table.db").string())) {
        error = openFailureText((copy / "table.db").string());
        return false;
    }
    for (const auto& [schema, file] : {std::pair{"imp", "imp.db"}, std::pair{"bil", "bil.db"}})
        if (!next.update(kTables, std::string("attach database ? as ") + schema, {(copy / file).string()}))
            return false;
    for (const char* schema : {"main", "imp", "bil"})
        if (!next.update(kTables, std::string("pragma ") + schema + ".synchronous=OFF")) return false;
    const TrailPlace trail{kTables, "imp"};
    if (!ensureTrailTables(next, trail) || !next.update(kTables, "begin immediate")) return false;
    // The genesis holds the structure; the openings come in the REPORT record that names their year.
    const TrailHead head = from->head.value_or(TrailHead{});
    if (next.update(kTables, "update fpcd set SoldeouvD=0, SoldeOuvC=0") &&
        appendGenesis(next, BooksPlace{kTables, "main", trail}, from->head) &&
        carryForward(next, kTables, "main", trail, from->openings, head, &from->items, &from->statements) &&
        insertSavedFigures(next, kTables, "bil", from->figures) &&
        (from->figures.empty() ||
         recordSavedFigures(next, kTables, "bil", trail, int(leadingInteger(from->figures[0][0])))) &&
        next.update(kTables, "commit")) {
        next.closeAll();
        step("disque");
        return files::syncFolder(copy, error);
    }
    next.update(kTables, "rollback");
    return false;
}

// A year is put in place only once each of its databases opens.
std::optional<std::string> unopenable(const fs::path& folder) {
    for (const char* file : kExerciseFiles) {
        Db db;
        if (!db.openReadOnly(0, (folder / file).string())) return openFailureText((folder / file).string());
    }
    return std::nullopt;
}

} // namespace

std::string openFailureText(const std::string& relativePath) {
    return "Ouverture " + relativePath + " impossible!";
}

std::string damagedFileText(const std::string& relativePath) {
    return "Fichier endommagé : " + relativePath +
           " ne se lit pas comme une base de données (en-tête ou schéma abîmé). Restaurez une sauvegarde "
           "saine.";
}

std::string readOnlyOpenFailureText(const Db& db, const std::string& relativePath) {
    if (db.openFailure() == OpenFailure::NotDatabase) return damagedFileText(relativePath);
    if (db.openFailure() != OpenFailure::Interrupted) return openFailureText(relativePath);
    return "Écriture interrompue dans " + relativePath +
           " : ouvrez l'exercice une fois dans le programme, qui l'annule.";
}

std::string provisionalOpeningsText(const std::string& previous, const std::string& exercise) {
    return "L'exercice " + previous + " n'est pas clôturé : les soldes d'ouverture de " + exercise +
           " sont provisoires.";
}

namespace {

// The trail head of the year being built in `copy` (none for a year made from the template, whose
// genesis is written at its first sign-in).
TrailHead stagedTrailHead(const fs::path& copy) {
    Db staged;
    staged.setErrorReporter([](const std::string&) {});
    const fs::path imp = copy / "imp.db";
    std::error_code ec;
    if (!fs::is_regular_file(imp, ec) || !staged.openReadOnly(kEntries, imp.string())) return {};
    const bool hasTrail =
        staged.scalar(kEntries, "select count(*) from sqlite_master where name=?", {kTrailTable});
    staged.query(kEntries, "select 1 where 0");
    return hasTrail ? trailHead(staged) : TrailHead{};
}

} // namespace

bool prepareExerciseFolder(const Session& session, std::string& error, std::string* information,
                           const CreationStep& step) {
    const CreationStep told = step ? step : [](const std::string&) {};
    const fs::path company = session.programDir / ("Dossier " + session.dossier);
    const fs::path year = company / session.exercise;
    std::error_code ec;
    // A restore cut between its two renames left the year beside its place: it comes back, never a new
    // empty year over it.
    files::recoverReplacedFolder(year);
    if (fs::is_directory(year, ec)) return true;
    told("dossier");
    const bool companyWasThere = fs::is_directory(company, ec);
    if (!fs::create_directories(company, ec) && !fs::is_directory(company)) {
        error = "Impossible de créer le dossier " + company.string() + " : " + ec.message();
        return false;
    }
    const int previousYear = int(leadingInteger(session.exercise)) - 1;
    const fs::path previous = company / std::to_string(previousYear);
    const fs::path template_ = session.programDir / "Data";
    const bool fromPrevious = fs::is_directory(previous, ec);
    bool provisional = false;
    files::StagedFolder made(
        year,
        [&](const fs::path& copy, std::string& failure) {
            const bool built =
                fromPrevious ? buildFromPreviousYear(copy, template_, previous, previousYear, provisional,
                                                     failure, told)
                             : files::copyFolder(template_, copy, failure, [&told](const fs::path& file) {
                                   told("copie " + file.filename().string());
                               });
            // A template older than the checks of pages gives files without them.
            return built && addPageChecks(copy, failure);
        },
        unopenable);
    told("renommage");
    // The register learns the new year's head before the year takes its place: whatever it kept of an
    // earlier year of that name (a company removed and made again) is replaced, and said.
    const fs::path param = session.programDir / "param.db";
    if (made.ok() && fs::is_regular_file(param, ec)) {
        const TrailHead head = stagedTrailHead(files::StagedFolder::copyPath(year));
        const std::string madeAgain =
            (companyWasThere ? "Exercice " + session.exercise + " du dossier " + session.dossier
                             : "Dossier " + session.dossier) +
            " recréé le " + formatDate(today());
        writePendingHead(param.string(), YearKey{session.dossier, session.exercise}, Pending::Created,
                         head.seq, head.hash, madeAgain);
    }
    if (!made.ok() || !made.replace()) {
        error = made.error();
        return false;
    }
    if (provisional && information)
        *information = provisionalOpeningsText(std::to_string(previousYear), session.exercise);
    return true;
}

std::string followPreviousYear(Db& db, const Session& session) {
    const int year = int(leadingInteger(session.exercise));
    const fs::path previousFolder = siblingYear(session.exercisePath(), year - 1);
    std::error_code ec;
    if (!fs::is_directory(previousFolder, ec) || yearState(db, year) != YearState::Open) return {};
    Db previous;
    std::string error;
    previous.setErrorReporter([&db](const std::string& text) { db.fail(text); });
    if (!openPreviousYear(previous, previousFolder, error)) {
        db.fail(error);
        return {};
    }
    std::optional<FromPreviousYear> from = readPreviousYear(previous, year - 1, error);
    previous.closeAll();
    if (!from) {
        if (!error.empty()) db.fail(error);
        return {};
    }
    const std::optional<bool> sameOpenings = openingsAre(db, kTables, "main", from->openings);
    const std::optional<bool> sameItems = openingItemsAre(db, TrailPlace{}, from->items);
    const std::optional<bool> sameStatements = carriedStatementsAre(db, TrailPlace{}, from->statements);
    if (!sameOpenings || !sameItems || !sameStatements) return {};
    // The lines carried in detail may change without the balances (a line lettered or matched meanwhile).
    const std::optional<bool> same = *sameOpenings && *sameItems && *sameStatements;
    const bool figuresMissing = from->closed && !from->figures.empty() && !hasClosedYear(db, year - 1);
    if (*same && !figuresMissing) return {};

    const std::string imp = db.fileName(kEntries), bil = db.fileName(kSheet);
    release(db, kTables);
    release(db, kEntries);
    release(db, kSheet);
    if (!db.update(kTables, "attach database ? as imp", {imp})) return {};
    if (!db.update(kTables, "attach database ? as bil", {bil})) {
        db.update(kTables, "detach database imp");
        return {};
    }
    std::vector<LetteringChange> lettering;
    bool ok = db.update(kTables, "begin immediate");
    if (ok) {
        ok = (*same ||
              carryForward(db, kTables, "main", TrailPlace{kTables, "imp"}, from->openings,
                           from->head.value_or(TrailHead{}), &from->items, &from->statements, &lettering)) &&
             (!figuresMissing ||
              (insertSavedFigures(db, kTables, "bil", from->figures) &&
               recordSavedFigures(db, kTables, "bil", TrailPlace{kTables, "imp"}, year - 1))) &&
             db.update(kTables, "commit");
        if (!ok) db.update(kTables, "rollback");
    }
    release(db, kTables);
    db.update(kTables, "detach database bil");
    db.update(kTables, "detach database imp");
    if (!ok) return {};
    const std::string previousYear = std::to_string(year - 1);
    std::string told;
    if (!*sameOpenings)
        told = from->closed ? "Les soldes d'ouverture de " + session.exercise +
                                  " ont été remis aux soldes de clôture de l'exercice " + previousYear + "."
                            : "Les soldes d'ouverture de " + session.exercise +
                                  " ont été recalculés sur les soldes actuels de l'exercice " + previousYear +
                                  ", qui n'est pas clôturé : ils restent provisoires.";
    // A lettrage that lost a line is said even when the balances did not move.
    if (const std::string changed = letteringChangesText(lettering, year - 1); !changed.empty())
        told += (told.empty() ? "" : "\n") + changed;
    return told;
}

namespace {

// `param`: the program's param.db, whose register of trail heads follows this year's records ("" for a
// copy that is not the year yet).
bool openYearFiles(Db& db, const fs::path& folder, bool readOnly, const fs::path& param,
                   const std::function<std::string(const char* file)>& shownPath, std::string& message) {
    int conn = 0;
    for (const char* file : kExerciseFiles) {
        const std::string path = (folder / file).string();
        if (!(readOnly ? db.openReadOnly(conn, path) : db.open(conn, path))) {
            // The open waited the whole timeout for another program's write.
            message = db.openFailure() == OpenFailure::Busy          ? kYearBusyText
                      : db.openFailure() == OpenFailure::NotDatabase ? damagedFileText(shownPath(file))
                                                                     : openFailureText(shownPath(file));
            for (int opened = 0; opened < conn; ++opened)
                db.close(opened);
            return false;
        }
        ++conn;
    }
    if (readOnly) return true;
    ensureClosedYearTable(db);
    ensureAnnexTable(db);
    ensureLetteringTables(db);
    ensureDeclarationTables(db);
    // Each record from here on moves the year's entry in the register of trail heads with it.
    std::error_code ec;
    const bool registered = !param.empty() && fs::is_regular_file(param, ec) &&
                            attachRegister(db, param.string(), yearKeyOf(db.fileName(kEntries)));
    startTrailIfMissing(db);
    if (registered) registerHead(db, false);
    recordTablesStateIfMissing(db);
    recordThirdPartiesStateIfMissing(db);
    ensureEntryIndexes(db);
    return true;
}

} // namespace

namespace {

// `from` copied whole into the new file `to`, every page of it with its check.
bool copyWithPageChecks(const fs::path& from, const fs::path& to, std::string& error) {
    Db source;
    source.setErrorReporter([&error](const std::string& text) { error = text; });
    if (!source.open(0, from.string())) {
        error = openFailureText(from.string());
        return false;
    }
    return source.requestPageChecks(0) && source.update(0, "vacuum into ?", {to.string()});
}

bool isYearDatabase(const fs::path& relative) {
    const std::string name = relative.filename().string();
    for (const char* file : kExerciseFiles)
        if (name == file || name == std::string(file) + "-journal") return true;
    return false;
}

} // namespace

bool addPageChecks(const fs::path& folder, std::string& error) {
    for (const char* file : kExerciseFiles) {
        const fs::path path = folder / file;
        Db probe;
        if (!probe.open(0, path.string())) continue; // what cannot be opened is said by the open after
        if (probe.pagesChecked(0)) continue;
        probe.closeAll();
        fs::path part = path;
        part += ".part";
        std::error_code ec;
        fs::remove(part, ec);
        if (!copyWithPageChecks(path, part, error)) return false;
        fs::rename(part, path, ec);
        if (ec) {
            error = "Impossible de remplacer " + path.string() + " : " + ec.message();
            return false;
        }
    }
    return true;
}

std::optional<bool> givePageChecks(const fs::path& folder,
                                   const std::function<std::string(const char* file)>& shownPath,
                                   std::string& message) {
    std::vector<const char*> unchecked;
    for (const char* file : kExerciseFiles) {
        Db probe;
        if (!probe.open(0, (folder / file).string())) return false; // said by the open after
        if (!probe.pagesChecked(0)) unchecked.push_back(file);
    }
    if (unchecked.empty()) return false;
    // The files of a year get their checks together: one without them beside others that have them lost
    // its header's mark, and would be read unchecked.
    if (unchecked.size() != std::size(kExerciseFiles)) {
        message = damagedFileText(shownPath(unchecked.front()));
        return std::nullopt;
    }
    files::StagedFolder staged(
        folder,
        [&](const fs::path& copy, std::string& error) {
            if (!files::copyFolder(folder, copy, error, {}, isYearDatabase)) return false;
            for (const char* file : kExerciseFiles)
                if (!copyWithPageChecks(folder / file, copy / file, error)) return false;
            return true;
        },
        [](const fs::path& copy) -> std::optional<std::string> {
            for (const char* file : kExerciseFiles) {
                Db check;
                if (!check.open(0, (copy / file).string()) || !check.pagesChecked(0))
                    return "Mise à jour de " + std::string(file) + " incomplète";
            }
            return std::nullopt;
        });
    if (!staged.ok() || !staged.replace()) {
        message = "Mise à jour de l'exercice impossible : " + staged.error();
        return std::nullopt;
    }
    return true;
}

bool openExerciseFolder(Db& db, const fs::path& folder, std::string& message) {
    return openYearFiles(
        db, folder, false, {}, [&](const char* file) { return (folder / file).string(); }, message);
}

bool openExerciseDatabases(Db& db, const Session& session, std::string& message, bool readOnly) {
    const auto shownPath = [&](const char* file) { return session.relativeExerciseFile(file); };
    std::optional<bool> converted = false;
    if (!readOnly) converted = givePageChecks(session.exercisePath(), shownPath, message);
    if (!converted || !openYearFiles(db, session.exercisePath(), readOnly, session.programDir / "param.db",
                                     shownPath, message))
        return false;
    // A closed year's trail ends with its closing: its files are rewritten all the same, unsaid.
    const int year = exerciseYearOf(db);
    if (*converted && yearState(db, year) == YearState::Open && db.update(kEntries, "begin immediate")) {
        if (appendTrail(db, trail_op::kPagesChecked, "", "") && db.update(kEntries, "commit")) return true;
        db.update(kEntries, "rollback");
    }
    return true;
}

std::string yearUpdateText() {
    return "Exercice à mettre à jour : ouvrez-le une fois dans le programme.";
}

namespace {

// An empty trail where the sign-in would write no genesis (validated folios, a closed period, or a year
// the register knows): emptied outside the program. The year is read, and the integrity check says so;
// « à mettre à jour » would send the user to the sign-in, which rightly writes nothing there.
bool trailWasEmptied(Db& db, const Session& session) {
    const std::string traces = std::string("select exists (select 1 from ") + kValidationTable +
                               ") or exists (select 1 from " + kLockTable + ")";
    const bool validatedOrClosed = db.scalar(kEntries, traces) != 0;
    release(db, kEntries);
    if (validatedOrClosed) return true;
    const fs::path param = session.programDir / "param.db";
    std::error_code ec;
    if (!fs::is_regular_file(param, ec) ||
        !db.update(kEntries, std::string("attach database ? as ") + kRegisterSchema, {param.string()}))
        return false;
    const bool known =
        registeredHead(db, kEntries, kRegisterSchema, yearKeyOf(db.fileName(kEntries))).has_value();
    db.update(kEntries, std::string("detach database ") + kRegisterSchema);
    return known;
}

} // namespace

bool openExerciseReadOnly(Db& db, const Session& session, std::string& message, bool& needsUpdate) {
    needsUpdate = false;
    int conn = 0;
    for (const char* file : kExerciseFiles) {
        if (!db.openReadOnly(conn, (session.exercisePath() / file).string())) {
            message = readOnlyOpenFailureText(db, session.relativeExerciseFile(file));
            return false;
        }
        ++conn;
    }
    // What openExerciseDatabases adds to older books: a year without it is read only once the program
    // has opened it (and recorded what it added).
    auto has = [&](int c, const char* type, const char* name) {
        const bool found =
            db.scalar(c, "select count(*) from sqlite_master where type=? and name=?", {type, name}) != 0;
        db.query(c, "select 1 where 0");
        return found;
    };
    // The files of a year get the checks of their pages together, at its sign-in: one without them beside
    // others that have them is damaged (its header no longer says so, and it would be read unchecked).
    int checked = 0;
    for (int c = 0; c < int(std::size(kExerciseFiles)); ++c)
        checked += db.pagesChecked(c) ? 1 : 0;
    if (checked != 0 && checked != int(std::size(kExerciseFiles))) {
        for (int c = 0; c < int(std::size(kExerciseFiles)); ++c)
            if (!db.pagesChecked(c)) {
                message = damagedFileText(session.relativeExerciseFile(kExerciseFiles[c]));
                return false;
            }
    }
    const bool current =
        checked != 0 && has(kSheet, "table", kClosedYearTable) && has(kSheet, "table", kAnnexTable) &&
        has(kEntries, "table", kTrailTable) && has(kEntries, "table", kValidationTable) &&
        has(kEntries, "table", kLockTable) && has(kEntries, "index", "fimp_consultation") &&
        has(kEntries, "table", "flettrage") && has(kEntries, "table", "fecheance") &&
        has(kEntries, "table", "fouverture") && has(kTables, "table", "ftiers") &&
        (db.scalar(kEntries, std::string("select exists (select 1 from ") + kTrailTable + ")") ||
         trailWasEmptied(db, session));
    db.query(kEntries, "select 1 where 0");
    if (!current) {
        needsUpdate = true;
        message = yearUpdateText();
        return false;
    }
    return true;
}

bool ensureEntryIndexes(Db& db) {
    // As data-template/imp.sql declares it; made once, on a large year in a second or two.
    return db.update(
        kEntries, "create index if not exists fimp_consultation on fimp (folio, jl, piece, credit, datenum)");
}

} // namespace store
