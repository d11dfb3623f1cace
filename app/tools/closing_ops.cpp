#include "tools/closing_ops.h"

#include "files/staged_folder.h"
#include "statements/engine.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/locks.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "tools/exercise_transaction.h"

#include <algorithm>
#include <future>
#include <limits>
#include <set>

namespace tools {

namespace {

// Numbers that entry lines are posted to and that have no sub-account.
std::vector<std::string> unknownAccounts(store::Db& db) {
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
    return unknown;
}

// The closed year's figures, one row per sub-account: the openings brought to the first day of the
// year, then every line of the year.
void saveClosedYear(ExerciseTransaction& change, int year,
                    const std::vector<statements::AccountRecord>& records) {
    change.run(store::closedYearTableSql("bil"));
    const std::string insert = std::string("insert into bil.") + store::kClosedYearTable +
                               " (exercice,numcpte,lib,SoldeouvD,SoldeOuvC,TotalD,TotalC,TresoD,TresoC)"
                               " values (?,?,?,?,?,?,?,?,?)";
    for (const statements::AccountRecord& r : records) {
        const std::int64_t opening = store::add(store::subtract(r.openingDebit, r.openingCredit), r.before);
        change.run(insert, {std::to_string(year), r.numcpte, r.lib,
                            std::to_string(std::max<std::int64_t>(opening, 0)),
                            std::to_string(std::max<std::int64_t>(store::negate(opening), 0)),
                            std::to_string(r.totalDebit), std::to_string(r.totalCredit),
                            std::to_string(r.cashDebit), std::to_string(r.cashCredit)});
    }
}

// The next year opens on the closing's balances and gets the closed year's figures for its N - 1.
void updateNextYear(ExerciseTransaction& change, int year) {
    change.run("update next.fpcd set "
               "SoldeouvD=(select p.SoldeouvD from main.fpcd p where p.numcpte=fpcd.numcpte), "
               "SoldeOuvC=(select p.SoldeOuvC from main.fpcd p where p.numcpte=fpcd.numcpte) "
               "where exists (select 1 from main.fpcd p where p.numcpte=fpcd.numcpte)");
    change.run("insert into next.fpcd (numcpte,lib,SoldeouvD,SoldeOuvC) "
               "select p.numcpte, p.lib, p.SoldeouvD, p.SoldeOuvC from main.fpcd p "
               "where not exists (select 1 from next.fpcd n where n.numcpte=p.numcpte) order by p.rowid");
    change.run(store::closedYearTableSql("nextbil"));
    const std::string closed = std::string(store::kClosedYearTable);
    change.run("delete from nextbil." + closed + " where exercice=?", {std::to_string(year)});
    change.run("insert into nextbil." + closed + " select * from bil." + closed + " where exercice=?",
               {std::to_string(year)});
}

// Whether the existing next year has closed a period: its opening balances, which come before every
// line of it, can then no longer change.
std::optional<store::LockDate> nextYearLock(const std::filesystem::path& next) {
    store::Db other;
    if (!other.open(store::kEntries, (next / "imp.db").string())) return std::nullopt;
    return store::lockDate(other);
}

const std::string kAllLines = std::string("select ") + store::kLineColumns + " from ";

// The digest of every line of the year, read on a connection of its own from the start of the
// closing, while it checks, asks, copies and reads the year: on a large year it costs as much as the
// rest of the closing. It counts only if no other connection has changed imp.db since (checked once
// the closing holds its write lock); else it is read again inside the closing. A closing that stops
// before stops it too.
class LinesDigest {
  public:
    explicit LinesDigest(const std::filesystem::path& imp) {
        if (!reader_.open(store::kEntries, imp.string())) return;
        work_ = std::async(std::launch::async, [this] {
            digest_ = store::linesDigest(reader_, store::kEntries, kAllLines + "fimp", &stop_);
            version_ = dataVersion();
        });
    }
    ~LinesDigest() {
        stop_ = true;
        if (work_.valid()) work_.wait();
    }
    // Inside the closing's transaction, on connection 0 with imp.db attached as imp.
    std::string get(store::Db& db) {
        if (work_.valid()) {
            work_.wait();
            if (!digest_.empty() && dataVersion() == version_) return digest_;
        }
        return store::linesDigest(db, store::kTables, kAllLines + "imp.fimp");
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
    std::string digest_;
    std::int64_t version_ = 0;
};

// The closing's record in this year's trail: every line deleted at once (their count and digest) and
// the opening balances before and after; then the closed period reaches the last day of the year.
bool recordClosing(store::Db& db, LinesDigest& lines, const std::vector<std::string>& openingsBefore,
                   int year) {
    const store::TrailPlace trail{store::kTables, "imp"};
    std::vector<std::string> before{lines.get(db)};
    before.insert(before.end(), openingsBefore.begin(), openingsBefore.end());
    return store::appendTrail(db, trail, store::trail_op::kYearEnd, store::joinItems(before),
                              store::joinItems(store::openingItems(db, store::kTables, "main"))) &&
           store::recordLockDate(db, trail, "31/12/" + std::to_string(year));
}

// The next year's new opening balances in its own trail, naming the closing's record they come from.
// A next year made before trails existed gets its genesis first.
bool recordCarriedForward(store::Db& db, ExerciseTransaction& change, int year) {
    const store::TrailPlace trail{store::kTables, "nextimp"};
    const store::TrailHead closing = store::trailHead(db, {store::kTables, "imp"});
    if (!store::ensureTrailTables(db, trail)) return false;
    if (store::trailHead(db, trail).seq == 0 &&
        !store::appendGenesis(db, {store::kTables, "next", trail, store::kTables, "nextbil"}, std::nullopt))
        return false;
    std::vector<std::string> before{
        store::encodeItem(store::ItemKind::Head, {std::to_string(closing.seq), closing.hash})};
    const std::vector<std::string> openings = store::openingItems(db, store::kTables, "next");
    before.insert(before.end(), openings.begin(), openings.end());
    updateNextYear(change, year);
    return !change.failed() &&
           store::appendTrail(db, trail, store::trail_op::kCarriedForward, store::joinItems(before),
                              store::joinItems(store::openingItems(db, store::kTables, "next")));
}

} // namespace

std::filesystem::path closingCopyPath(const store::Session& session) {
    return session.programDir / "oldata" / ("Dossier " + session.dossier) / session.exercise;
}

bool closeExercise(store::Db& db, ui::Dialogs& dialogs, const store::Session& session, const Status& status,
                   const store::Progress& progress) {
    LinesDigest lines(session.exercisePath() / "imp.db");
    const int year = int(store::leadingInteger(session.exercise));
    if (store::hasClosedYear(db, year)) {
        dialogs.message("Erreur", "Cet exercice est déjà clôturé !");
        return false;
    }
    if (const auto unknown = unknownAccounts(db); !unknown.empty()) {
        dialogs.message("Erreur", statements::listWarning(statements::kUnknownAccountsWarning, unknown));
        return false;
    }
    if (const auto open = store::unvalidatedFolios(db); !open.empty()) {
        dialogs.message("Erreur", statements::listWarning(store::kUnvalidatedFoliosTitle, open));
        return false;
    }
    if (dialogs.askYesNoCancel("ATTENTION", "Vous êtes sur le point de supprimer toutes les données de "
                                            "l'exercice en cours! Etes-vous sûr de vouloir clôturer "
                                            "l'exercice maintenant? ") != ui::Answer::Yes)
        return false;
    const std::string nextYear = std::to_string(year + 1);
    const std::filesystem::path next = session.programDir / ("Dossier " + session.dossier) / nextYear;
    std::error_code ec;
    const bool nextExists = std::filesystem::is_directory(next, ec);
    const std::optional<store::LockDate> nextLock = nextExists ? nextYearLock(next) : std::nullopt;
    if (nextLock)
        dialogs.message("Information", "L'exercice " + nextYear + " a clôturé une période (jusqu'au " +
                                           nextLock->date +
                                           ") : ses soldes d'ouverture ne seront pas mis à jour.");
    const bool updateNext =
        nextExists && !nextLock &&
        dialogs.askYesNo("Exercice suivant", "L'exercice " + nextYear +
                                                 " existe déjà. Voulez-vous mettre à jour "
                                                 "ses soldes d'ouverture ?");
    // The bar moves as each pass over the data ends: one step for the safety copy, then as many steps
    // as sub-accounts for each of the three passes (carry, new openings, deletion), up to its end.
    int p = 1;
    auto advance = [&](int to) {
        to = std::min(to, kClosingSteps);
        if (to == p) return;
        p = to;
        progress(p, kClosingSteps);
    };
    status("Sauvegarde de l'exercice en cours...");
    progress(p, kClosingSteps);
    auto stop = [&](const std::string& text) {
        progress(0, kClosingSteps);
        status("");
        dialogs.message("Erreur", text);
        return false;
    };

    // Without its safety copy the closing does not start. The copy is made whole beside its place and
    // takes it only once every database of it opens: a failed copy leaves the former one as it was.
    const std::filesystem::path safetyCopy = closingCopyPath(session);
    files::StagedFolder safety(
        session.exercisePath(), safetyCopy,
        [&safetyCopy](const std::filesystem::path& copy) -> std::optional<std::string> {
            if (auto damaged = damagedDatabase(copy, false))
                return damagedBackupText(safetyCopy / damaged->filename());
            return std::nullopt;
        });
    if (!safety.ok() || !safety.replace())
        return stop("La copie de sécurité de l'exercice dans oldata a échoué : " + safety.error() +
                    ". L'exercice n'a pas été clôturé.");
    status("Sauvegarde de l'exercice en cours terminée!");
    status("Initialisation du fichier solde temporaire...");

    // The year's figures as its statements read them, every line from the first day of the year.
    const statements::Period wholeYear{year, store::datenum({year, 1, 1}),
                                       std::numeric_limits<std::int64_t>::max()};
    std::vector<statements::AccountRecord> figures;
    const std::uint64_t failures = db.failures();
    try {
        figures = statements::loadYearFigures(db, wholeYear, true).current;
    } catch (const store::TotalTooLarge&) {
        releaseResult(db, store::kSheet);
        return stop(store::kTotalTooLarge);
    }
    releaseResult(db, store::kSheet);
    // Figures of which a read broke off would be saved as the year's N - 1: nothing changes.
    if (db.failures() != failures)
        return stop("La clôture de l'exercice n'a pas abouti : l'exercice est resté tel qu'il était.");

    std::vector<AttachedFile> files = {
        {"imp", store::kEntries}, {"bal", store::kBalance}, {"bil", store::kSheet}};
    if (updateNext) {
        files.push_back({"next", store::kTables, next / "table.db"});
        files.push_back({"nextbil", store::kSheet, next / "bil.db"});
        files.push_back({"nextimp", store::kEntries, next / "imp.db"});
    }
    ExerciseTransaction change(db, session, files);
    const store::YearEndRunner runner{
        [&](std::string_view sql, const store::Params& params) { return change.run(sql, params); },
        [&](std::string_view sql) { return change.count(sql); }};
    bool tooLarge = false;
    if (change.begin()) try {
            change.run("delete from bal.fbal");
            status("Transfert des soldes initiaux vers le fichier des soldes temporaire...");
            store::fillClosingBalances(runner);
            const int accounts =
                int(std::min<std::int64_t>(change.count("select count(*) from bal.fbal"), kClosingSteps));
            advance(1 + accounts);
            status("Calcul des soldes finaux de l'exercice...");
            store::closeResultIntoEquity(runner);
            // SQLite turns an integer sum past 64 bits into a floating-point number: such a balance would
            // be carried inexactly. It is refused and nothing changes.
            if (change.count(
                    "select count(*) from bal.fbal where typeof(AsD)<>'integer' or typeof(AsC)<>'integer'") >
                0)
                throw store::TotalTooLarge();
            saveClosedYear(change, year, figures);
            status("Transfert des nouveaux soldes dans la tables des sous-comptes...");
            const std::vector<std::string> openingsBefore = store::openingItems(db, store::kTables, "main");
            store::applyNewOpenings(runner);
            change.also([&] { return recordClosing(db, lines, openingsBefore, year); });
            if (updateNext) change.also([&] { return recordCarriedForward(db, change, year); });
            advance(1 + 2 * accounts);
            status("Suppression des mouvements de l'exercice");
            // The lines stay in the safety copy: zeroing every freed page (the system SQLite's default)
            // would only make the deletion write the whole table twice, through the journal.
            change.run("pragma imp.secure_delete=fast");
            change.run("delete from imp.fimp"); // every line, whatever its account
            advance(1 + 3 * accounts);
        } catch (const store::TotalTooLarge&) {
            tooLarge = true;
            change.abandon();
        }
    if (!change.finish())
        return stop(tooLarge
                        ? store::kTotalTooLarge
                        : "La clôture de l'exercice n'a pas abouti : l'exercice est resté tel qu'il était.");
    progress(0, kClosingSteps);
    status("");
    dialogs.message("Exercice clôturé ", "La clôture de l'exercice est terminée ! ");
    // The trail's head as the closing left it, to be noted: paper copies anchor the trail.
    status(store::fingerprintText(store::trailHead(db)));
    return true;
}

} // namespace tools
