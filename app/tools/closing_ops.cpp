#include "tools/closing_ops.h"

#include "files/staged_folder.h"
#include "store/checked.h"
#include "tools/exercise_transaction.h"

#include <algorithm>

namespace tools {

namespace {

// Closing balance of each sub-account: opening debit - opening credit + all its entries, put on the
// debit side when it is 0 or more, else on the credit side. One grouped pass over the entries.
constexpr const char* kCarryBalances =
    "insert into bal.fbal (numcpte,AsD,AsC) "
    "select numcpte, case when net>=0 then net else 0 end, case when net<0 then -net else 0 end from ("
    " select p.numcpte as numcpte, ifnull(p.SoldeouvD,0)-ifnull(p.SoldeOuvC,0)+ifnull(m.movement,0) as net"
    " from main.fpcd p left join"
    " (select numcpte, sum(debit-credit) as movement from imp.fimp group by numcpte) m"
    " on m.numcpte=p.numcpte order by p.rowid)";

constexpr const char* kNewOpenings = "update main.fpcd set "
                                     "SoldeouvD=(select AsD from bal.fbal b where b.numcpte=fpcd.numcpte), "
                                     "SoldeOuvC=(select AsC from bal.fbal b where b.numcpte=fpcd.numcpte) "
                                     "where exists (select 1 from bal.fbal b where b.numcpte=fpcd.numcpte)";

} // namespace

bool closeExercise(store::Db& db, ui::Dialogs& dialogs, const store::Session& session, const Status& status,
                   const store::Progress& progress) {
    if (dialogs.askYesNoCancel("ATTENTION", "Vous êtes sur le point de supprimer toutes les données de "
                                            "l'exercice en cours! Etes-vous sûr de vouloir clôturer "
                                            "l'exercice maintenant? ") != ui::Answer::Yes)
        return false;
    int p = 1;
    status("Sauvegarde de l'exercice en cours...");
    progress(p, kClosingSteps);
    auto stop = [&](const std::string& text) {
        progress(0, kClosingSteps);
        status("");
        dialogs.message("Erreur", text);
        return false;
    };

    // Without its safety copy the closing does not start. The copy is made whole beside oldata and takes
    // its place only once every database of it opens: a failed copy leaves the former oldata as it was.
    const std::filesystem::path oldata = session.programDir / "oldata";
    files::StagedFolder safety(session.exercisePath(), oldata,
                               [&oldata](const std::filesystem::path& copy) -> std::optional<std::string> {
                                   if (auto damaged = damagedDatabase(copy, false))
                                       return damagedBackupText(oldata / damaged->filename());
                                   return std::nullopt;
                               });
    if (!safety.ok() || !safety.replace())
        return stop("La copie de sécurité de l'exercice dans oldata a échoué : " + safety.error() +
                    ". L'exercice n'a pas été clôturé.");
    status("Sauvegarde de l'exercice en cours terminée!");
    status("Initialisation du fichier solde temporaire...");

    // Each account advances the bar by one, with a short wait, until the bar is full.
    auto pace = [&](std::int64_t accounts) {
        for (std::int64_t i = 0; i < accounts && p < kClosingSteps; ++i) {
            progress(++p, kClosingSteps);
            store::pause(50);
        }
    };

    bool tooLarge = false;
    ExerciseTransaction change(db, session, {{"imp", store::kEntries}, {"bal", store::kBalance}});
    if (change.begin()) {
        change.run("delete from bal.fbal");
        store::pause(100);
        status("Transfert des soldes initiaux vers le fichier des soldes temporaire...");
        store::pause(100);
        change.run(kCarryBalances);
        // SQLite turns an integer sum past 64 bits into a floating-point number: such a balance would be
        // carried inexactly. It is refused and nothing changes.
        if (change.count(
                "select count(*) from bal.fbal where typeof(AsD)<>'integer' or typeof(AsC)<>'integer'") > 0) {
            tooLarge = true;
            change.abandon();
        }
        const std::int64_t accounts = change.count("select count(*) from bal.fbal");
        p = int(std::min<std::int64_t>(p + accounts, kClosingSteps));
        progress(p, kClosingSteps);
        status("Calcul des soldes finaux de l'exercice...");
        store::pause(100);
        pace(accounts);
        status("Transfert des nouveaux soldes dans la tables des sous-comptes...");
        store::pause(100);
        change.run(kNewOpenings);
        pace(accounts);
        status("Suppression des mouvements de l'exercice");
        store::pause(100);
        change.run("delete from imp.fimp"); // every line, whatever its account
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
