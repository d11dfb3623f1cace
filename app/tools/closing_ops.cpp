#include "tools/closing_ops.h"

#include "files/copy_folder.h"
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

    // Without its safety copy the closing does not start.
    std::string error;
    if (!files::copyFolder(session.exercisePath(), session.programDir / "oldata", error))
        return stop("La copie de sécurité de l'exercice dans oldata a échoué : " + error +
                    ". L'exercice n'a pas été clôturé.");
    status("Sauvegarde de l'exercice en cours terminée!");
    status("Initialisation du fichier solde temporaire...");

    ExerciseTransaction change(db, session, {{"imp", store::kEntries}, {"bal", store::kBalance}});
    if (change.begin()) {
        change.run("delete from bal.fbal");
        status("Transfert des soldes initiaux vers le fichier des soldes temporaire...");
        change.run(kCarryBalances);
        const int accounts =
            int(std::min<std::int64_t>(change.count("select count(*) from bal.fbal"), kClosingSteps));
        advance(1 + accounts);
        status("Calcul des soldes finaux de l'exercice...");
        status("Transfert des nouveaux soldes dans la tables des sous-comptes...");
        change.run(kNewOpenings);
        advance(1 + 2 * accounts);
        status("Suppression des mouvements de l'exercice");
        change.run("delete from imp.fimp"); // every line, whatever its account
        advance(1 + 3 * accounts);
    }
    if (!change.finish())
        return stop("La clôture de l'exercice n'a pas abouti : l'exercice est resté tel qu'il était.");
    progress(0, kClosingSteps);
    status("");
    dialogs.message("Exercice clôturé ", "La clôture de l'exercice est terminée ! ");
    return true;
}

} // namespace tools
