#include "exporter/export_command.h"

#include "support/program_folder.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace exporter;
using testing_support::ProgramFolder;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Every file and folder under `root`, to show that a refused export leaves the disk as it was.
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(root))
        paths.insert(fs::relative(e.path(), root).string());
    return paths;
}

class ExporterTest : public ::testing::Test {
  protected:
    // The exercise of company file 1, year 2020, as the program leaves it after a first sign-in.
    void SetUp() override {
        store::Db db;
        folder.openExercise(db, "1", "2020");
    }
    Outcome run(std::vector<std::string> args, const std::string& input = "407193\n") {
        std::istringstream in(input);
        std::ostringstream out, err;
        Outcome r;
        r.status = runExport(args, folder.path(), {in, out, err, false});
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    ProgramFolder folder;
};

} // namespace

TEST_F(ExporterTest, WrongArgumentsAreRefusedBeforeAnythingIsRead) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--dossier", "1", "--exercice", "2020"}, "Option obligatoire manquante : --rapport "},
        {{"--exercice", "2020", "--rapport", "balance"}, "Option obligatoire manquante : --dossier "},
        {{"--dossier", "1", "--rapport", "balance"}, "Option obligatoire manquante : --exercice "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "bilan"}, "Rapport inconnu : bilan "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--format", "xlsx"},
         "Format inconnu : xlsx (csv ou pdf) "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--format=pdf"},
         "Le format pdf demande un fichier : --sortie FICHIER "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--periode", "x"},
         "Option inconnue : --periode "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "2020"},
         "Argument inattendu : 2020 "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport"}, "Valeur manquante après --rapport "},
    };
    const auto before = tree(folder.path());
    for (const auto& [args, message] : cases) {
        Outcome r = run(args, "");
        EXPECT_EQ(r.status, kExitRefused) << message;
        EXPECT_EQ(r.err, message + "\nVoir : vexcal-export --help\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(tree(folder.path()), before);
}

TEST_F(ExporterTest, HelpIsFrenchAndListsEveryReport) {
    Outcome r = run({"--help"}, "");
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out.rfind("Utilisation : vexcal-export --dossier N --exercice AAAA --rapport NOM", 0), 0u);
    for (const char* name :
         {"journal-auxiliaire", "journal-centralise", "grand-livre", "balance", "balance-classe",
          "bilan-actif", "bilan-passif", "compte-resultat", "flux-tresorerie", "capitaux-propres",
          "immobilisations", "amortissements", "controle-integrite", "piste-audit"})
        EXPECT_NE(r.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    EXPECT_NE(r.out.find("; 3 intégrité rompue"), std::string::npos);
}

// The trail as a spreadsheet reads it: one line per record, with what it changed and its hash.
TEST_F(ExporterTest, AuditTrailIsExportedWithEachRecordsHash) {
    store::Db db;
    folder.openExercise(db, "1", "2020");
    db.query(store::kEntries, "select empreinte from fpiste where seq=1");
    ASSERT_TRUE(db.next(store::kEntries));
    const std::string hash = db.text(store::kEntries, 0);
    db.closeAll();
    Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "piste-audit"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    const std::size_t firstLine = r.out.find("\r\n");
    EXPECT_EQ(r.out.substr(0, firstLine), "\xEF\xBB\xBFN°;Date et heure;Opération;Avant;Après;Empreinte");
    EXPECT_EQ(r.out.substr(firstLine + 2, 2), "1;");
    EXPECT_NE(r.out.find(";GENESE;;"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(";" + hash + "\r\n"), std::string::npos) << r.out;
}

TEST_F(ExporterTest, SignInRefusalsCreateNothing) {
    const std::vector<std::string> balance = {"--rapport", "balance"};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), balance.begin(), balance.end());
        return head;
    };
    std::ofstream(folder.path() / "code.txt") << "999999\n";
    struct Case {
        std::vector<std::string> args;
        std::string input, message;
    };
    const Case cases[] = {
        {with({"--dossier", "1", "--exercice", "2020"}), "407192\n", "Code d'accès incorrect ! "},
        {with({"--dossier", "1", "--exercice", "2020"}), "", "Code d'accès incorrect ! "},
        {with({"--dossier", "1", "--exercice", "2020", "--code-acces-fichier",
               (folder.path() / "code.txt").string()}),
         "407193\n", "Code d'accès incorrect ! "},
        {with({"--dossier", "1", "--exercice", "2020", "--code-acces-fichier",
               (folder.path() / "absent.txt").string()}),
         "407193\n", "Fichier du code d'accès illisible : " + (folder.path() / "absent.txt").string() + " "},
        {with({"--dossier", "0", "--exercice", "2020"}), "407193\n", "N° de dossier incorrect ! "},
        {with({"--dossier", "1a", "--exercice", "2020"}), "407193\n", "N° de dossier incorrect ! "},
        {with({"--dossier", "1", "--exercice", "2015"}), "407193\n", "Exercice incorrect ! "},
        {with({"--dossier", "1", "--exercice", "2021"}), "407193\n", "Exercice incorrect ! "},
        {with({"--dossier", "2", "--exercice", "2020"}), "407193\n",
         "Dossier 2, exercice 2020 introuvable : Dossier 2/2020 n'existe pas (l'exporteur ne crée aucun "
         "dossier) ! "},
        {with({"--dossier", "1", "--exercice", "2019"}), "407193\n",
         "Dossier 1, exercice 2019 introuvable : Dossier 1/2019 n'existe pas (l'exporteur ne crée aucun "
         "dossier) ! "},
    };
    const auto before = tree(folder.path());
    for (const Case& c : cases) {
        Outcome r = run(c.args, c.input);
        EXPECT_EQ(r.status, kExitRefused) << c.message;
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(tree(folder.path()), before);
}

TEST_F(ExporterTest, BrokenProgramFolderIsRefusedWithoutCreatingFiles) {
    fs::remove(folder.path() / "Dossier 1" / "2020" / "imp.db");
    Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance"});
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.err, "Ouverture Dossier 1/2020/imp.db impossible!\n");
    EXPECT_FALSE(fs::exists(folder.path() / "Dossier 1" / "2020" / "imp.db"));

    fs::remove(folder.path() / "param.db");
    r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance"});
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.err, "Ouverture param.db impossible!\n");
    EXPECT_FALSE(fs::exists(folder.path() / "param.db"));
}

TEST_F(ExporterTest, ProgramReadsTheCodeOnStandardInputAndAnswersWithItsExitStatus) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.path().string()));
    process.start(VX_EXPORTER, {"--dossier", "1", "--exercice", "2020", "--rapport", "balance"});
    ASSERT_TRUE(process.waitForStarted());
    process.write("000000\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), kExitRefused);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "Code d'accès incorrect ! \n");
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "");

    process.start(VX_EXPORTER, {"--help"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), kExitOk);
    EXPECT_NE(process.readAllStandardOutput().indexOf("Codes de sortie"), -1);
}

TEST_F(ExporterTest, FieldsAreCheckedByTheTabsOwnOperationAndRefusalsWriteNoFile) {
    const std::string out = (folder.path() / "sortie.csv").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--rapport", "journal-auxiliaire", "--du", "31/02/2020"}, "Date début incorrecte ! "},
        {{"--rapport", "journal-auxiliaire", "--au", "01/13/2020"}, "Date fin incorrecte ! "},
        {{"--rapport", "journal-centralise", "--du", "1/1/20", "--journal", "AC"},
         "Date début incorrecte ! "},
        {{"--rapport", "journal-centralise"}, "Le journal centralisé demande un journal : --journal CODE "},
        {{"--rapport", "balance", "--compte-debut", "40100"}, "N° de compte début incorrect! "},
        {{"--rapport", "balance", "--compte-fin", "4010O0"}, "N° de compte fin incorrect! "},
        {{"--rapport", "balance", "--compte-debut", "401000", "--compte-fin", "400000"},
         "N° de compte fin doit être supérieur (ou égal) au compte début! "},
        {{"--rapport", "grand-livre", "--compte-debut", "4010000"}, "N° de compte début incorrect! "},
        {{"--rapport", "grand-livre", "--au", "31/06/2020"}, "Date fin incorrecte ! "},
        {{"--rapport", "balance-classe", "--du", "01/01/2021"}, "Date début incorrecte ! "},
        // The statements read days of the exercise; the balance sheet checks --du without using it.
        {{"--rapport", "bilan-actif", "--du", "31/02/2020"}, "Date début incorrecte ! "},
        {{"--rapport", "amortissements", "--au", "2020-12-31"}, "Date fin incorrecte ! "},
        {{"--rapport", "bilan-passif", "--au", "31/12/2019"}, "Date fin incorrecte ! "},
        {{"--rapport", "compte-resultat", "--du", "31/12/2019"}, "Date début incorrecte ! "},
        {{"--rapport", "flux-tresorerie", "--du", "01/07/2020", "--au", "30/06/2020"},
         "Date fin incorrecte ! "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--dossier", "1", "--exercice", "2020", "--sortie", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = run(args);
        EXPECT_EQ(r.status, kExitRefused) << c.message;
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(ExporterTest, PdfIsTheTabsOwnPrintWrittenToTheFile) {
    const std::string out = (folder.path() / "journal.pdf").string();
    const std::vector<std::string> args = {
        "--dossier",          "1",        "--exercice", "2020",     "--rapport",
        "journal-auxiliaire", "--format", "pdf",        "--sortie", out};
    Outcome r = run(args); // an empty journal: nothing to print, nothing written
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.err, "Il n'y a rien à imprimer ! \n");
    EXPECT_FALSE(fs::exists(out));

    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addLine(db, 1, "05/01/2020", "AC", "F1", 1, "601000", "Achat", 15000000, 0);
    }
    r = run(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    std::ifstream pdf(out, std::ios::binary);
    std::string head(5, ' ');
    pdf.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    EXPECT_EQ(r.out, "");
}

// What a statement cannot take is a warning on the error stream: the statement is exported all the same.
TEST_F(ExporterTest, StatementWarningsGoToStandardErrorAndTheExportSucceeds) {
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addSubAccount(db, "512000", "Banque");
        testing_support::addLine(db, 1, "05/01/2020", "BQ", "B1", 1, "512000", "Apport", 15000000, 0);
        testing_support::addLine(db, 1, "05/01/2020", "BQ", "B1", 2, "999999", "Apport", 0, 15000000);
    }
    const std::string out = (folder.path() / "bilan.csv").string();
    Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "bilan-actif", "--sortie", out});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.err, "Des écritures portent sur des comptes absents de la table des sous-comptes : 999999\n");
    EXPECT_TRUE(fs::exists(out));
}
