#include "tools/initialisation_ops.h"

#include "store/bank_accounts.h"
#include "store/bank_books.h"
#include "store/lettering.h"
#include "store/locks.h"
#include "store/opening_items.h"
#include "store/tables_trail.h"
#include "store/trail.h"
#include "tools/exercise_transaction.h"
#include "ui/year_guard.h"

namespace tools {

namespace {

// The lettrage codes that hold an entry line: without the line they would not balance.
constexpr const char* kWithLines =
    " where (numcpte,code) in (select numcpte,code from imp.flettrage where folio<>0)";

constexpr const char* kMatchesWithLines = " where code in (select code from imp.frappro where folio>0)";

// The bank matches that hold an entry line go with the lines; with the sub-accounts, the statements
// and the bank details go too. The import profiles and the rules stay: they are the company's ways of
// working, not its books.
bool emptyBank(store::Db& db, const store::TrailPlace& imp, bool subAccounts,
               std::vector<std::string>& before) {
    const std::uint64_t failures = db.failures();
    if (store::hasBankTables(db, imp)) {
        if (subAccounts) {
            for (std::string& item : store::bankItems(db, imp))
                before.push_back(std::move(item));
        } else {
            if (db.query(imp.conn, std::string("select ") + store::kMatchColumns + " from imp.frappro" +
                                       kMatchesWithLines + " order by code, releve, rligne, folio, ligne"))
                while (db.next(imp.conn))
                    before.push_back(store::matchItem(store::matchOfRow(db, imp.conn)));
            db.query(imp.conn, "select 1 where 0");
        }
        if (db.failures() != failures || !db.update(imp.conn, std::string("delete from imp.frappro") +
                                                                  (subAccounts ? "" : kMatchesWithLines)))
            return false;
        if (subAccounts && (!db.update(imp.conn, "delete from imp.freleveligne") ||
                            !db.update(imp.conn, "delete from imp.freleve")))
            return false;
    }
    if (subAccounts && store::hasTable(db, imp.conn, "main", store::kBankDetailsTable) &&
        !db.update(imp.conn, std::string("delete from main.") + store::kBankDetailsTable))
        return false;
    return db.failures() == failures;
}

} // namespace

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
    if (!ui::yearMayChange(db, dialogs)) return checked;
    // Validated folios are for good; the opening balances belong to a closed period too. A read that
    // broke off (told by the error box) proves nothing: nothing is emptied.
    const std::uint64_t failures = db.failures();
    const bool validated = hasRow(db, store::kEntries, "select 1 from fvalidation");
    const auto lock = store::lockDate(db);
    if (db.failures() != failures) return checked;
    if (validated) {
        dialogs.message("Erreur", "Des folios sont validés : initialisation impossible !");
        return checked;
    }
    if (lock && checked.subAccounts) {
        dialogs.message("Erreur", store::closedPeriodText(lock->date));
        return checked;
    }
    const std::string question =
        checked.subAccounts
            ? "Vous avez choisi d'initialiser la table des sous-comptes. Tous les mouvements (écritures "
              "comptables) seront également supprimés. Êtes-vous sûr de vouloir supprimer la table des "
              "sous-comptes et toutes les écritures comptables de l'exercice?"
            : "Tous les mouvements de l'exercice (écritures comptables) seront supprimés. Êtes-vous sûr de "
              "vouloir continuer?";
    if (!dialogs.askYesNo("ATTENTION", question)) return checked;
    progress(0, kInitialisationSteps);

    // Both tables empty together or not at all: entries are never left without their sub-accounts.
    ExerciseTransaction change(db, session, {{"imp", store::kEntries}});
    if (change.begin()) {
        // One record: every line at once (their count and digest), and the opening balances that go.
        change.also([&] {
            std::vector<std::string> before{store::linesDigest(
                db, store::kTables, std::string("select ") + store::kLineColumns + " from imp.fimp")};
            if (checked.subAccounts)
                for (auto* items : {&store::openingItems, &store::subAccountItems, &store::thirdPartyItems})
                    for (std::string& item : (*items)(db, store::kTables, "main"))
                        before.push_back(std::move(item));
            // What lies beside the lines goes with them: their lettrage and due dates, and with the
            // sub-accounts the opening items and their lettrage.
            const store::TrailPlace imp{store::kTables, "imp"};
            for (std::string& match : store::matchItems(db, checked.subAccounts ? "" : kWithLines, {}, imp))
                before.push_back(std::move(match));
            for (std::string& due : store::dueDateItems(db, "", {}, imp))
                before.push_back(std::move(due));
            if (checked.subAccounts)
                if (const auto items = store::openingItemsOf(db, imp))
                    for (const store::OpeningItem& item : *items)
                        before.push_back(store::openingItemItem(item));
            return emptyBank(db, imp, checked.subAccounts, before) &&
                   store::appendTrail(db, imp, store::trail_op::kInitialisation, store::joinItems(before),
                                      "");
        });
        if (checked.subAccounts) {
            change.run("delete from main.fpcd");
            change.run("delete from main.ftiers");
            change.run("delete from imp.fouverture");
            change.run("delete from imp.flettrage");
        }
        change.run(std::string("delete from imp.flettrage") + kWithLines);
        change.run("delete from imp.fecheance");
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
