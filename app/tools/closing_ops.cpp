#include "tools/closing_ops.h"

#include "files/staged_folder.h"
#include "statements/engine.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/year_end.h"
#include "tools/exercise_transaction.h"

#include <algorithm>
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

} // namespace

std::filesystem::path closingCopyPath(const store::Session& session) {
    return session.programDir / "oldata" / ("Dossier " + session.dossier) / session.exercise;
}

bool closeExercise(store::Db& db, ui::Dialogs& dialogs, const store::Session& session, const Status& status,
                   const store::Progress& progress) {
    const int year = int(store::leadingInteger(session.exercise));
    if (store::hasClosedYear(db, year)) {
        dialogs.message("Erreur", "Cet exercice est déjà clôturé !");
        return false;
    }
    if (const auto unknown = unknownAccounts(db); !unknown.empty()) {
        dialogs.message("Erreur", statements::listWarning(statements::kUnknownAccountsWarning, unknown));
        return false;
    }
    if (dialogs.askYesNoCancel("ATTENTION", "Vous êtes sur le point de supprimer toutes les données de "
                                            "l'exercice en cours! Etes-vous sûr de vouloir clôturer "
                                            "l'exercice maintenant? ") != ui::Answer::Yes)
        return false;
    const std::string nextYear = std::to_string(year + 1);
    const std::filesystem::path next = session.programDir / ("Dossier " + session.dossier) / nextYear;
    std::error_code ec;
    const bool updateNext =
        std::filesystem::is_directory(next, ec) &&
        dialogs.askYesNo("Exercice suivant", "L'exercice " + nextYear +
                                                 " existe déjà. Voulez-vous mettre à jour "
                                                 "ses soldes d'ouverture ?");
    int p = 1;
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

    // Each account advances the bar by one, with a short wait, until the bar is full.
    auto pace = [&](std::int64_t accounts) {
        for (std::int64_t i = 0; i < accounts && p < kClosingSteps; ++i) {
            progress(++p, kClosingSteps);
            store::pause(50);
        }
    };

    std::vector<AttachedFile> files = {
        {"imp", store::kEntries}, {"bal", store::kBalance}, {"bil", store::kSheet}};
    if (updateNext) {
        files.push_back({"next", store::kTables, next / "table.db"});
        files.push_back({"nextbil", store::kSheet, next / "bil.db"});
    }
    ExerciseTransaction change(db, session, files);
    const store::YearEndRunner runner{
        [&](std::string_view sql, const store::Params& params) { return change.run(sql, params); },
        [&](std::string_view sql) { return change.count(sql); }};
    bool tooLarge = false;
    if (change.begin()) try {
            change.run("delete from bal.fbal");
            store::pause(100);
            status("Transfert des soldes initiaux vers le fichier des soldes temporaire...");
            store::pause(100);
            store::fillClosingBalances(runner);
            const std::int64_t accounts = change.count("select count(*) from bal.fbal");
            p = int(std::min<std::int64_t>(p + accounts, kClosingSteps));
            progress(p, kClosingSteps);
            status("Calcul des soldes finaux de l'exercice...");
            store::pause(100);
            store::closeResultIntoEquity(runner);
            // SQLite turns an integer sum past 64 bits into a floating-point number: such a balance would
            // be carried inexactly. It is refused and nothing changes.
            if (change.count(
                    "select count(*) from bal.fbal where typeof(AsD)<>'integer' or typeof(AsC)<>'integer'") >
                0)
                throw store::TotalTooLarge();
            saveClosedYear(change, year, figures);
            pace(accounts);
            status("Transfert des nouveaux soldes dans la tables des sous-comptes...");
            store::pause(100);
            store::applyNewOpenings(runner);
            if (updateNext) updateNextYear(change, year);
            pace(accounts);
            status("Suppression des mouvements de l'exercice");
            store::pause(100);
            change.run("delete from imp.fimp"); // every line, whatever its account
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
    return true;
}

} // namespace tools
