#include "tables/tables_ops.h"

#include "store/bank_accounts.h"
#include "store/company.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/lettering.h"
#include "store/tables_trail.h"
#include "store/trail.h"
#include "store/year_state.h"

#include "support/program_folder.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace tables;
using testing_support::ProgramFolder;
using testing_support::ScriptedDialogs;

namespace {

std::vector<std::string> operations(store::Db& db) {
    std::vector<std::string> out;
    db.query(store::kEntries, "select operation from fpiste_texte order by seq");
    while (db.next(store::kEntries))
        out.push_back(db.text(store::kEntries, 0));
    db.query(store::kEntries, "select 1 where 0");
    return out;
}

// Statements run on a file of the year from outside the program.
void tamper(const ProgramFolder& folder, int conn, const std::string& sql) {
    store::Db outside;
    ASSERT_TRUE(outside.open(conn, (folder.session().exercisePath() / store::kExerciseFiles[conn]).string()));
    ASSERT_TRUE(outside.update(conn, sql)) << sql;
}

store::IntegrityReport check(const ProgramFolder& folder) {
    store::Db db;
    std::string error;
    EXPECT_TRUE(store::openExerciseDatabases(db, folder.session(), error)) << error;
    return store::checkIntegrity(db);
}

const store::CompanyIdentity kIdentity{"SARL TIMGAD", "TRAVAUX PUBLICS", "BATNA", "", "RC1", "NIF1", "NIS1",
                                       "ART1"};

// The chart, the sub-accounts and the identity changed through the program's own operations.
void changeTables(const ProgramFolder& folder) {
    store::Db db;
    folder.openExercise(db);
    ScriptedDialogs dialogs;
    ui::GridRows grid;
    ASSERT_TRUE(saveGeneralAccount(db, dialogs, {"4011", "FOURNISSEURS", "", ""}, grid));
    ASSERT_TRUE(saveGeneralAccount(db, dialogs, {"4011", "FOURNISSEURS DE BIENS", "", ""}, grid));
    ASSERT_TRUE(saveGeneralAccount(db, dialogs, {"4019", "A SUPPRIMER", "", ""}, grid));
    ASSERT_TRUE(deleteGeneralAccount(db, dialogs, "4019", grid));
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411001", "CLIENT A", "150.00", ""}, false, grid));
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411001", "CLIENT ALPHA", "150.00", ""}, false, grid));
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411002", "CLIENT B", "", ""}, false, grid));
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411003", "CLIENT C", "", ""}, false, grid));
    ASSERT_TRUE(deleteSubAccount(db, dialogs, "411003", grid));
    // A client's identity and a bank account's RIB, typed then changed.
    store::ThirdParty party{"411002", false, "CLIENT B SARL", "ORAN", "NIF-B", "", "RC-B", "", "", "", "30"};
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411002", "CLIENT B", "", ""}, false, grid, party));
    party.nif = "NIF-B2";
    ASSERT_TRUE(saveSubAccount(db, dialogs, {"411002", "CLIENT B", "", ""}, false, grid, party));
    const store::BankDetails bank{"BNA", "BATNA", "00100234000012345678"};
    ASSERT_TRUE(
        saveSubAccount(db, dialogs, {"512001", "BNA BATNA", "", ""}, false, grid, std::nullopt, bank));
    ASSERT_TRUE(store::saveCompanyIdentity(db, kIdentity));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{});
}

} // namespace

// Each change has its record, and the books verify.
TEST(TablesTrail, TheProgramsChangesAreRecordedAndVerify) {
    ProgramFolder folder;
    changeTables(folder);
    store::Db db;
    folder.openExercise(db);
    const std::vector<std::string> ops = operations(db);
    const std::vector<std::string> expected{
        "GENESE",         "ETAT DES TABLES", "PLAN COMPTABLE",  "PLAN COMPTABLE", "PLAN COMPTABLE",
        "PLAN COMPTABLE", "SOUS-COMPTE",     "SOLDE OUVERTURE", "SOUS-COMPTE",    "SOUS-COMPTE",
        "SOUS-COMPTE",    "SOUS-COMPTE",     "TIERS",           "TIERS",          "SOUS-COMPTE",
        "TIERS",          "IDENTITE"};
    EXPECT_EQ(ops, expected);
    const store::IntegrityReport report = store::checkIntegrity(db);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
}

// Changes made with sqlite3 are named, each with its account.
TEST(TablesTrail, ChangesMadeOutsideTheProgramAreNamed) {
    const struct {
        int conn;
        std::string sql;
        std::vector<std::string> problems;
    } cases[] = {
        {store::kTables,
         "update fpcd set lib='CLIENT X' where numcpte='411002'",
         {"Sous-compte 411002 : modifié hors du programme (intitulé « CLIENT X » au lieu de « CLIENT B »)."}},
        // A sub-account without a balance, added: nothing else in the books shows it.
        {store::kTables,
         "insert into fpcd (numcpte,lib,SoldeouvD,SoldeOuvC) values ('411009','FANTOME',0,0)",
         {"Sous-compte 411009 : ajouté hors du programme (« FANTOME »)."}},
        {store::kTables,
         "delete from fpcd where numcpte='411002'",
         {"Sous-compte 411002 : supprimé hors du programme (« CLIENT B »)."}},
        {store::kTables,
         "update fpcg set LibCpte='FOURNISSEURS DIVERS' where numcpte='4011'",
         {"Compte 4011 du plan comptable : modifié hors du programme (intitulé « FOURNISSEURS DIVERS » au "
          "lieu de « FOURNISSEURS DE BIENS »)."}},
        {store::kTables,
         "insert into fpcg (numcpte,LibCpte) values ('4099','AUTRE')",
         {"Compte 4099 du plan comptable : ajouté hors du programme (« AUTRE »)."}},
        {store::kTables,
         "delete from fpcg where numcpte='4011'",
         {"Compte 4011 du plan comptable : supprimé hors du programme (« FOURNISSEURS DE BIENS »)."}},
        {store::kTables,
         "update fsociete set nif='NIF2', raisonsociale='SARL AUTRE'",
         {"Identité de la société : modifiée hors du programme (raison sociale « SARL AUTRE » au lieu de "
          "« SARL TIMGAD », NIF « NIF2 » au lieu de « NIF1 »)."}},
        {store::kTables, "delete from fsociete", {"Identité de la société : supprimée hors du programme."}},
        // A RIB that would redirect payments, a NIF that would misname the client in the tax lists.
        {store::kTables,
         "update fbanque set rib='00100234000099999999' where numcpte='512001'",
         {"Coordonnées bancaires du compte 512001 : modifié hors du programme (RIB « 00100234000099999999 » "
          "au lieu de « 00100234000012345678 »)."}},
        {store::kTables,
         "update ftiers set nif='NIF-X', delai=90 where numcpte='411002'",
         {"Tiers 411002 : modifié hors du programme (NIF « NIF-X » au lieu de « NIF-B2 », délai de paiement "
          "« 90 » au lieu de « 30 »)."}},
        {store::kTables,
         "delete from ftiers where numcpte='411002'",
         {"Tiers 411002 : supprimé hors du programme (« CLIENT B SARL »)."}},
    };
    for (const auto& c : cases) {
        ProgramFolder folder;
        changeTables(folder);
        tamper(folder, c.conn, c.sql);
        EXPECT_EQ(check(folder).problems, c.problems) << c.sql;
    }
}

// A trail begun before the tables were recorded gets their state once, at its next opening: what
// was there then is taken as it is, a change after it is named. Removing the note of that record makes
// the next opening write a second one, which is an alteration.
TEST(TablesTrail, AnOlderTrailGetsTheStateOfTheTablesOnceAtItsNextOpening) {
    ProgramFolder folder;
    {
        store::Db db;
        folder.openExercise(db);
        testing_support::restartTrail(db);
        // As a trail from before: its genesis only, no state of the tables.
        ASSERT_TRUE(db.update(store::kEntries, std::string("drop table ") + store::kTablesStateTable));
        ASSERT_TRUE(db.update(store::kEntries, "drop trigger fpiste_sans_suppression"));
        ASSERT_TRUE(db.update(store::kEntries, "delete from fpiste where seq>1"));
        ASSERT_TRUE(store::registerHead(db, true));
        // Written by that earlier version, which recorded nothing of it.
        ASSERT_TRUE(db.update(store::kTables, "insert into fpcd (numcpte,lib,SoldeouvD,SoldeOuvC) values "
                                              "('411001','CLIENT ANCIEN',0,0)"));
    }
    store::IntegrityReport report = check(folder); // the opening records the state
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    EXPECT_EQ(report.records, 2);
    tamper(folder, store::kTables, "update fpcd set lib='CLIENT NOUVEAU' where numcpte='411001'");
    EXPECT_EQ(check(folder).problems,
              std::vector<std::string>{"Sous-compte 411001 : modifié hors du programme (intitulé « CLIENT "
                                       "NOUVEAU » au lieu de « CLIENT ANCIEN »)."});

    tamper(folder, store::kEntries, std::string("delete from ") + store::kTablesStateTable);
    report = check(folder);
    EXPECT_EQ(report.records, 3);
    EXPECT_EQ(report.problems,
              std::vector<std::string>{"Enregistrement n° 3 (ETAT DES TABLES) : l'état des tables était déjà "
                                       "enregistré (sa note dans imp.db a été effacée hors du programme)."});
}

// A year closed by an earlier version gets no state record: nothing may follow its closing.
TEST(TablesTrail, AClosedYearGetsNoStateRecord) {
    ProgramFolder folder;
    {
        store::Db db;
        folder.openExercise(db);
        ASSERT_TRUE(db.update(store::kEntries, std::string("drop table ") + store::kTablesStateTable));
        ASSERT_TRUE(db.update(store::kEntries, "begin immediate"));
        ASSERT_TRUE(
            store::recordYearClosed(db, {}, 2020, "04/01/2021",
                                    store::sealedLinesItem(db, store::kEntries,
                                                           std::string("select ") + store::kLineColumns +
                                                               " from fimp order by folio")));
        ASSERT_TRUE(db.update(store::kEntries, "commit"));
    }
    const store::IntegrityReport report = check(folder);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    EXPECT_EQ(report.records, 4); // genesis, state, period closed, closing
}

// A year whose state of the tables was recorded before the third parties were: its third parties and
// bank details are taken as they are at its next opening, once, and a change after is named.
TEST(TablesTrail, AnOlderStateGetsTheThirdPartiesOnceAtTheNextOpening) {
    ProgramFolder folder;
    {
        store::Db db;
        folder.openExercise(db);
        testing_support::restartTrail(db); // its state of the tables, with no third party yet
        // Then, as an earlier version left it: no note of the third parties' state, and a client and a
        // RIB it did not record.
        ASSERT_TRUE(db.update(store::kEntries, std::string("drop table ") + store::kThirdPartiesStateTable));
        ASSERT_TRUE(store::saveThirdParty(
            db, {"411002", false, "CLIENT B SARL", "ORAN", "NIF-B", "", "", "", "", "", ""}));
        ASSERT_TRUE(store::saveBankDetails(db, "512001", {"BNA", "BATNA", "00100234000012345678"}));
    }
    const store::IntegrityReport report = check(folder); // the opening records their state
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    {
        store::Db db;
        folder.openExercise(db);
        EXPECT_EQ(operations(db).back(), "ETAT DES TIERS");
    }
    EXPECT_EQ(check(folder).records, report.records); // once
    tamper(folder, store::kTables, "update ftiers set adresse='ALGER' where numcpte='411002'");
    EXPECT_EQ(check(folder).problems,
              std::vector<std::string>{
                  "Tiers 411002 : modifié hors du programme (adresse « ALGER » au lieu de « ORAN »)."});
}
