#include "tools/closing_ops.h"

#include "files/system.h"

#include "files/staged_folder.h"
#include "statements/engine.h"
#include "store/bank_books.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/exercise.h"
#include "store/lettering.h"
#include "store/locks.h"
#include "store/opening_items.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "store/year_state.h"
#include "tools/exercise_transaction.h"
#include "tools/period_ops.h"

#include <algorithm>
#include <future>
#include <limits>
#include <set>

namespace fs = std::filesystem;

namespace tools {

namespace {

constexpr const char* kNotClosed =
    "La clôture de l'exercice n'a pas abouti : l'exercice est resté tel qu'il était.";

// Numbers that entry lines are posted to and that have no sub-account; nullopt when a read broke off.
std::optional<std::vector<std::string>> unknownAccounts(store::Db& db) {
    const std::uint64_t failures = db.failures();
    std::set<std::string> chart;
    if (db.query(store::kTables, "select numcpte from fpcd"))
        while (db.next(store::kTables))
            chart.insert(db.text(store::kTables, 0));
    std::vector<std::string> unknown;
    if (db.query(store::kEntries, "select distinct numcpte from fimp order by numcpte"))
        while (db.next(store::kEntries))
            if (!chart.count(db.text(store::kEntries, 0))) unknown.push_back(db.text(store::kEntries, 0));
    releaseResult(db, store::kTables);
    releaseResult(db, store::kEntries);
    if (db.failures() != failures) return std::nullopt;
    return unknown;
}

int yearOf(const store::Session& session) {
    return int(store::leadingInteger(session.exercise));
}

fs::path yearFolder(const store::Session& session, int year) {
    return session.programDir / ("Dossier " + session.dossier) / std::to_string(year);
}

// The closed year's figures, one row per sub-account: the openings brought to the first day of the
// year, then every line of the year.
void saveClosedYear(ExerciseTransaction& change, int year,
                    const std::vector<statements::AccountRecord>& records) {
    change.run(store::closedYearTableSql("bil"));
    change.run(std::string("delete from bil.") + store::kClosedYearTable + " where exercice=?",
               {std::to_string(year)});
    const std::string insert = std::string("insert into bil.") + store::kClosedYearTable +
                               " (exercice,numcpte,lib,SoldeouvD,SoldeOuvC,TotalD,TotalC,TresoD,TresoC)"
                               " values (?,?,?,?,?,?,?,?,?)";
    for (const statements::AccountRecord& record : records) {
        const statements::AccountRecord r = statements::savedFormOf(record);
        change.run(insert, {std::to_string(year), r.numcpte, r.lib, std::to_string(r.openingDebit),
                            std::to_string(r.openingCredit), std::to_string(r.totalDebit),
                            std::to_string(r.totalCredit), std::to_string(r.cashDebit),
                            std::to_string(r.cashCredit)});
    }
}

const std::string kLinesByFolio = std::string("select ") + store::kLineColumns + " from ";

// The seal of every line of the year, read on a connection of its own while the safety copy is made:
// on a large year it costs as much as the rest of the closing. It counts only if no other connection
// has changed imp.db since (checked once the closing holds its write lock); else it is read again inside
// the closing. A closing that stops before stops it too.
class SealedLines {
  public:
    explicit SealedLines(const fs::path& imp) {
        if (!reader_.openReadOnly(store::kEntries, imp.string())) return;
        work_ = std::async(std::launch::async, [this] {
            sealed_ = store::sealedLinesItem(reader_, store::kEntries, kLinesByFolio + "fimp order by folio",
                                             &stop_);
            version_ = dataVersion();
        });
    }
    ~SealedLines() {
        stop_ = true;
        if (work_.valid()) work_.wait();
    }
    // Inside the closing's transaction, on connection 0 with imp.db attached as imp.
    std::string get(store::Db& db) {
        if (work_.valid()) {
            work_.wait();
            if (!sealed_.empty() && reader_.failures() == 0 && dataVersion() == version_) return sealed_;
        }
        return store::sealedLinesItem(db, store::kTables, kLinesByFolio + "imp.fimp order by folio");
    }

  private:
    // A read left pending would keep imp.db locked, and the closing could never commit.
    std::int64_t dataVersion() {
        const std::int64_t version = reader_.scalar(store::kEntries, "pragma data_version");
        releaseResult(reader_, store::kEntries);
        return version;
    }

    store::Db reader_;
    std::atomic<bool> stop_ = false;
    std::future<void> work_;
    std::string sealed_;
    std::int64_t version_ = 0;
};

// The next year as the closing finds it.
enum class NextYear { Missing, Open, Closed };

// How many times other connections have committed to table.db and imp.db, as connections 0 and 1 see it.
std::pair<std::int64_t, std::int64_t> booksVersion(store::Db& db) {
    const std::int64_t tables = db.scalar(store::kTables, "pragma main.data_version");
    releaseResult(db, store::kTables);
    const std::int64_t entries = db.scalar(store::kEntries, "pragma data_version");
    releaseResult(db, store::kEntries);
    return {tables, entries};
}

std::optional<std::string> refusal(store::Db& db, const store::Session& session, bool readBooks);

} // namespace

fs::path closingCopyPath(const store::Session& session) {
    return session.safetyCopyPath();
}

std::optional<std::string> closingRefusal(store::Db& db, const store::Session& session) {
    return refusal(db, session, true);
}

namespace {

// The rules; the lines and folios are read only when `readBooks` (the others cost nothing).
std::optional<std::string> refusal(store::Db& db, const store::Session& session, bool readBooks) {
    const int year = yearOf(session);
    if (db.isReadOnly(store::kEntries)) return std::string(store::kReadOnlyRefusal);
    switch (store::yearState(db, year)) {
    case store::YearState::Unreadable:
        return std::string();
    case store::YearState::Closed:
        return std::string("Cet exercice est déjà clôturé !");
    case store::YearState::Open:
        break;
    }
    const store::Date firstDayAfter{year + 1, 1, 1};
    if (store::today() < firstDayAfter)
        return "L'exercice " + session.exercise + " se termine le 31/12/" + session.exercise +
               " : il ne peut être clôturé qu'à partir du " + store::formatDate(firstDayAfter) + " !";
    const fs::path previous = yearFolder(session, year - 1);
    std::error_code ec;
    if (fs::is_directory(previous, ec)) {
        std::string error;
        switch (store::yearStateOf(previous, year - 1, &error)) {
        case store::YearState::Unreadable:
            db.fail(error);
            return std::string();
        case store::YearState::Open:
            return "L'exercice " + std::to_string(year - 1) + " n'est pas clôturé : clôturez-le d'abord !";
        case store::YearState::Closed:
            break;
        }
    }
    if (!readBooks) return std::nullopt;
    const auto unknown = unknownAccounts(db);
    if (!unknown) return std::string();
    if (!unknown->empty()) return statements::listWarning(statements::kUnknownAccountsWarning, *unknown);
    const auto open = store::unvalidatedFolios(db);
    if (!open) return std::string();
    if (!open->empty()) return store::unvalidatedFoliosText(*open, store::unbalancedFolios(db));
    return std::nullopt;
}

} // namespace

bool closeExercise(store::Db& db, ui::Dialogs& dialogs, const store::Session& session, const Status& status,
                   const store::Progress& progress) {
    const int year = yearOf(session);
    auto refuse = [&](const std::string& text) {
        dialogs.message("Erreur", text.empty() ? kNotClosed : text);
        return false;
    };
    if (const auto refusal = closingRefusal(db, session)) return refuse(*refusal);
    // A window on the next year would read openings that change under it, and its sign-in could carry
    // them meanwhile: the closing holds that year's lock to its end, also when it makes that year (a
    // sign-in would otherwise take the copy in progress for a killed one's leftover).
    files::ProcessLock nextYearLock;
    if (!nextYearLock.take(store::yearLockFile(yearFolder(session, year + 1))))
        return refuse(store::nextYearOpenText(year));
    const auto checked = booksVersion(db);
    const std::string nextYear = std::to_string(year + 1);
    if (dialogs.askYesNoCancel("ATTENTION", "Clôturer définitivement l'exercice " + session.exercise +
                                                " ? Ses écritures restent consultables mais plus rien ne "
                                                "pourra y être modifié, et ses soldes de clôture deviendront "
                                                "les soldes d'ouverture de l'exercice " +
                                                nextYear + ".") != ui::Answer::Yes)
        return false;

    auto stop = [&](const std::string& text) {
        progress(0, kClosingSteps);
        status("");
        return refuse(text);
    };
    SealedLines sealed(session.exercisePath() / "imp.db");
    status("Sauvegarde de l'exercice en cours...");
    progress(1, kClosingSteps);
    // Without its safety copy the closing does not start. The copy is made whole beside its place and
    // takes it only once every database of it opens: a failed copy leaves the former one as it was.
    const fs::path safetyCopy = closingCopyPath(session);
    files::StagedFolder safety(session.exercisePath(), safetyCopy,
                               [&safetyCopy](const fs::path& copy) -> std::optional<std::string> {
                                   if (auto damaged = damagedDatabase(copy, false))
                                       return damagedBackupText(safetyCopy / damaged->filename());
                                   return std::nullopt;
                               });
    if (!safety.ok() || !safety.replace())
        return stop("La copie de sécurité de l'exercice dans oldata a échoué : " + safety.error() +
                    ". L'exercice n'a pas été clôturé.");
    status("Sauvegarde de l'exercice en cours terminée!");
    progress(100, kClosingSteps);

    // An existing next year takes the new openings in the same commit.
    const fs::path next = yearFolder(session, year + 1);
    NextYear nextYearState = NextYear::Missing;
    std::error_code ec;
    if (fs::is_directory(next, ec)) {
        std::string error;
        switch (store::yearStateOf(next, year + 1, &error)) {
        case store::YearState::Unreadable:
            db.fail(error);
            return stop("");
        case store::YearState::Open:
            nextYearState = NextYear::Open;
            break;
        case store::YearState::Closed:
            nextYearState = NextYear::Closed;
            break;
        }
    }
    std::vector<AttachedFile> files = {
        {"imp", store::kEntries}, {"bal", store::kBalance}, {"bil", store::kSheet}};
    if (nextYearState == NextYear::Open) {
        files.push_back({"next", store::kTables, next / "table.db"});
        files.push_back({"nextbil", store::kSheet, next / "bil.db"});
        files.push_back({"nextimp", store::kEntries, next / "imp.db"});
    }
    ExerciseTransaction change(db, session, files);
    std::string refused;                           // a rule that no longer holds under the write lock
    std::vector<store::LetteringChange> lettering; // the next year's lettrages that lost a line
    const std::uint64_t failures = db.failures();
    const store::TrailPlace trail{store::kTables, "imp"};
    auto work = [&] {
        // Checked again under the write lock: a line recorded meanwhile by another program is seen. The
        // lines and folios are read again only when another connection changed the books since.
        if (auto again = refusal(db, session, booksVersion(db) != checked)) {
            refused = *again;
            return false;
        }
        status("Calcul des soldes finaux de l'exercice...");
        // The year's figures as its statements read them, every line from the first day of the year.
        const statements::Period wholeYear{year, store::datenum({year, 1, 1}),
                                           std::numeric_limits<std::int64_t>::max()};
        const std::vector<statements::AccountRecord> figures =
            statements::loadYearFigures(db, wholeYear, true).current;
        releaseResult(db, store::kSheet);
        // Figures of which a read broke off would be saved as the year's N - 1: nothing changes.
        if (db.failures() != failures) return false;
        // Each sub-account's closing balance: its openings and every line of it.
        std::vector<store::ClosingBalance> balances;
        for (const statements::AccountRecord& r : figures) {
            const statements::Figures f = statements::figuresOf(r);
            balances.push_back({r.numcpte, r.lib, f.closingBalance});
        }
        const std::vector<store::CarriedBalance> carried = store::carriedBalances(std::move(balances));
        // What the lettrable accounts carry line by line: their lines still open.
        std::vector<store::OpeningItem> items;
        std::vector<store::CarriedStatement> statements;
        if (nextYearState == NextYear::Open) {
            const store::BooksPlace books{store::kTables, "main", trail, store::kTables, "bil"};
            const auto carry = store::detailedCarry(db, books);
            auto open = carry ? store::itemsToCarry(db, books, year, *carry, carried) : std::nullopt;
            if (!open) return false;
            items = std::move(*open);
            auto unmatched = store::statementsToCarry(db, trail, year);
            if (!unmatched) return false;
            statements = std::move(*unmatched);
        }
        status("Enregistrement des chiffres de l'exercice...");
        saveClosedYear(change, year, figures);
        progress(200, kClosingSteps);
        change.also([&] {
            const std::string seal = sealed.get(db);
            return db.failures() == failures &&
                   store::recordYearClosed(db, trail, year, store::formatDate(store::today()), seal,
                                           store::closedYearItems(db, store::kTables, "bil", year));
        });
        if (nextYearState == NextYear::Open) {
            status("Report des soldes sur l'exercice " + nextYear + "...");
            change.also([&] {
                const store::TrailPlace nextTrail{store::kTables, "nextimp"};
                return store::ensureTrailTables(db, nextTrail) &&
                       store::carryForward(db, store::kTables, "next", nextTrail, carried,
                                           store::trailHead(db, trail), &items, &statements, &lettering);
            });
            const std::string closed = store::kClosedYearTable;
            change.run(store::closedYearTableSql("nextbil"));
            const std::vector<std::string> replaced =
                store::closedYearItems(db, store::kTables, "nextbil", year);
            change.run("delete from nextbil." + closed + " where exercice=?", {session.exercise});
            change.run("insert into nextbil." + closed + " select * from bil." + closed + " where exercice=?",
                       {session.exercise});
            change.also([&] {
                return store::recordSavedFigures(db, store::kTables, "nextbil", {store::kTables, "nextimp"},
                                                 year, replaced);
            });
        }
        return true;
    };
    bool tooLarge = false;
    if (change.begin()) try {
            if (!work()) change.abandon();
        } catch (const store::TotalTooLarge&) {
            tooLarge = true;
            change.abandon();
        }
    releaseResult(db, store::kEntries);
    releaseResult(db, store::kSheet);
    if (!change.finish()) return stop(tooLarge ? store::kTotalTooLarge : refused);
    progress(kClosingSteps, kClosingSteps);

    // A missing next year is made now, from the closed year.
    std::string information, failure;
    switch (nextYearState) {
    case NextYear::Open:
        information = "Les soldes d'ouverture de l'exercice " + nextYear +
                      " ont été mis à jour : ce sont les soldes de clôture de " + session.exercise + ".";
        if (const std::string changed = store::letteringChangesText(lettering, year); !changed.empty())
            information += "\n" + changed;
        break;
    case NextYear::Closed:
        information =
            "L'exercice " + nextYear + " est clôturé : ses soldes d'ouverture n'ont pas été modifiés.";
        break;
    case NextYear::Missing: {
        status("Création de l'exercice " + nextYear + "...");
        store::Session following = session;
        following.exercise = nextYear;
        std::string error;
        if (store::prepareExerciseFolder(following, error))
            information = "L'exercice " + nextYear +
                          " a été créé : ses soldes d'ouverture sont les soldes de "
                          "clôture de " +
                          session.exercise + ".";
        else
            failure = "L'exercice " + nextYear + " n'a pas pu être créé (" + error +
                      ") : il le sera à sa première ouverture.";
        break;
    }
    }
    progress(0, kClosingSteps);
    status("");
    dialogs.message("Exercice clôturé ", "La clôture de l'exercice est terminée ! ");
    if (!information.empty()) dialogs.message("Information", information);
    if (!failure.empty()) dialogs.message("Erreur", failure);
    // The trail's head as the closing left it, to be noted: paper copies anchor the trail.
    status(store::fingerprintText(store::trailHead(db)));
    return true;
}

} // namespace tools
