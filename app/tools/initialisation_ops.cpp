#include "tools/initialisation_ops.h"

#include "tools/exercise_transaction.h"

namespace tools {

InitialisationChoices initialisationChoices(store::Db& db) {
    return {hasRow(db, store::kEntries, "select * from fimp where folio>=0"),
            hasRow(db, store::kTables, "select * from fpcd where numcpte>=0")};
}

InitialisationChoices initialiseTables(store::Db& db, ui::Dialogs& dialogs, const store::Session& session,
                                       InitialisationChoices checked, const store::Progress& progress) {
    if (checked.subAccounts) checked.entries = true;
    if (!checked.entries) {
        dialogs.message("Sélection nulle?", "Vous n'avez sélectionné aucune base à initialiser!");
        return checked;
    }
    const std::string question =
        checked.subAccounts
            ? "Vous avez choisi d'initialiser la table des sous-comptes. Tous les mouvements (écritures "
              "comptables) seront également supprimés. Etes-vous sûr de vouloir supprimer la table des "
              "sous-comptes et toutes les écritures comptables de l'exercice?"
            : "Tous les mouvements de l'exercice (écritures comptables) seront supprimés. Etes-vous sûr de "
              "vouloir continuer?";
    if (!dialogs.askYesNo("ATTENTION", question)) return checked;
    progress(0, kInitialisationSteps);

    // Both tables empty together or not at all: entries are never left without their sub-accounts.
    ExerciseTransaction change(db, session, {{"imp", store::kEntries}});
    if (change.begin()) {
        if (checked.subAccounts) change.run("delete from main.fpcd");
        change.run("delete from imp.fimp");
    }
    if (!change.finish()) {
        dialogs.message("Erreur", "L'initialisation n'a pas abouti : aucune donnée n'a été supprimée.");
        return checked;
    }
    progress(kInitialisationSteps, kInitialisationSteps);
    dialogs.message("Confirmation", "Initialisation terminée ! ");
    return checked;
}

} // namespace tools
