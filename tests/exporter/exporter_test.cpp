#include "exporter/export_command.h"

#include "bank/statement_reading.h"
#include "store/import_profiles.h"
#include "support/statement_files.h"

#include "files/output_file.h"
#include "files/system.h"
#include "fixture_year.h"
#include "reports/account_sums.h"
#include "store/exercise.h"
#include "support/program_folder.h"
#include "support/xlsx_reader.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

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

// 3000 sales lines over 40 clients and one sales account, each with its label, and their sub-accounts:
// enough for every index of fimp to hold several leaves.
void writeSalesLines(store::Db& db) {
    db.update(store::kEntries, "begin");
    for (int i = 0; i < 3000; ++i)
        testing_support::addLine(db, i / 2 + 1, "02/01/2020", "OD", "1", i % 2 + 1,
                                 i % 2 ? "707000" : "4110" + std::to_string(10 + i % 40),
                                 "VENTE " + std::to_string(i), i % 2 ? 0 : 100, i % 2 ? 100 : 0);
    db.update(store::kEntries, "commit");
    for (int i = 0; i < 40; ++i)
        testing_support::addSubAccount(db, "4110" + std::to_string(10 + i), "CLIENT");
    testing_support::addSubAccount(db, "707000", "VENTES");
}

// The exporter run in the program folder `folder`, its output and errors kept.
Outcome runIn(const fs::path& folder, const std::vector<std::string>& args,
              const std::string& input = "407193\n") {
    std::istringstream in(input);
    std::ostringstream out, err;
    Outcome r;
    r.status = runExport(args, folder, {in, out, err, false});
    r.out = out.str();
    r.err = err.str();
    return r;
}

class ExporterTest : public ::testing::Test {
  protected:
    // The exercise of company file 1, year 2020, as the program leaves it after a first sign-in.
    void SetUp() override {
        store::Db db;
        folder.openExercise(db, "1", "2020");
    }
    Outcome run(const std::vector<std::string>& args, const std::string& input = "407193\n") {
        return runIn(folder.path(), args, input);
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
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--format", "ods"},
         "Format inconnu : ods (csv, pdf ou xlsx) "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--format=pdf"},
         "Le format pdf demande un fichier : --sortie FICHIER "},
        // A workbook is a zip finished at its end: never on the standard output.
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--format", "xlsx"},
         "Le format xlsx demande un fichier : --sortie FICHIER "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--periode", "x"},
         "Option inconnue : --periode "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "2020"},
         "Argument inattendu : 2020 "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport"}, "Valeur manquante après --rapport "},
        {{"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--sortie", "a.csv", "--sortie",
          "b.csv"},
         "Option donnée deux fois : --sortie "},
        {{"--dossier", "1", "--exercice", "2020", "--format=pdf", "--rapport", "balance", "--format", "csv"},
         "Option donnée deux fois : --format "},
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
    for (const char* status : {"\n  0  exporté", "\n  2  refusé", "\n  1  lecture ou écriture impossible",
                               "\n  3  intégrité des écritures compromise"})
        EXPECT_NE(r.out.find(status), std::string::npos) << status;
    for (const char* name : {"journal-auxiliaire",
                             "journal-centralise",
                             "grand-livre",
                             "balance",
                             "balance-classe",
                             "bilan-actif",
                             "bilan-passif",
                             "compte-resultat",
                             "flux-tresorerie",
                             "capitaux-propres",
                             "immobilisations",
                             "amortissements",
                             "pertes-valeur-immobilisations",
                             "participations",
                             "provisions",
                             "echeances",
                             "pertes-valeur-actifs-courants",
                             "resultat-global",
                             "actions",
                             "effectifs",
                             "g50",
                             "controle-integrite",
                             "controle-integrite-complet",
                             "piste-audit"})
        EXPECT_NE(r.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
}

// The trail as a spreadsheet reads it: one line per record, with what it changed and its hash.
TEST_F(ExporterTest, AuditTrailIsExportedWithEachRecordsHash) {
    store::Db db;
    folder.openExercise(db, "1", "2020");
    db.query(store::kEntries, "select empreinte from fpiste_texte where seq=1");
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
        {with({"--dossier", "1", "--exercice", "2020", "--code-acces-fichier",
               (folder.path() / "Data").string()}),
         "407193\n", "Fichier du code d'accès illisible : " + (folder.path() / "Data").string() + " "},
        {with({"--dossier", "0", "--exercice", "2020"}), "407193\n", "N° de dossier incorrect ! "},
        {with({"--dossier", "1a", "--exercice", "2020"}), "407193\n", "N° de dossier incorrect ! "},
        {with({"--dossier", "1", "--exercice", "2015"}), "407193\n",
         "Exercice incorrect : le premier exercice possible est 2016 ! "},
        // Today is in 2020: the reason is named.
        {with({"--dossier", "1", "--exercice", "2021"}), "407193\n",
         "Exercice incorrect : 2021 n'a pas commencé (année en cours : 2020) ! "},
        {with({"--dossier", "1", "--exercice", "20x1"}), "407193\n", "Exercice incorrect ! "},
        {with({"--dossier", "2", "--exercice", "2020"}), "407193\n",
         "Dossier 2, exercice 2020 introuvable : " + testing_support::nativePath("Dossier 2/2020") +
             " n'existe pas (l'exporteur ne crée aucun "
             "dossier) ! "},
        {with({"--dossier", "1", "--exercice", "2019"}), "407193\n",
         "Dossier 1, exercice 2019 introuvable : " + testing_support::nativePath("Dossier 1/2019") +
             " n'existe pas (l'exporteur ne crée aucun "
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
    EXPECT_EQ(r.err, "Ouverture " + testing_support::nativePath("Dossier 1/2020/imp.db") + " impossible!\n");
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
    const fs::path out = folder.path() / "sortie.csv";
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
        {{"--rapport", "balance-classe", "--du", "01/01/2021"}, "Date début hors de l'exercice 2020 !"},
        // The statements read days of the exercise; the balance sheet checks --du without using it.
        {{"--rapport", "bilan-actif", "--du", "31/02/2020"}, "Date début incorrecte ! "},
        {{"--rapport", "amortissements", "--au", "2020-12-31"}, "Date fin incorrecte ! "},
        // A period that ends before it begins, or a journal that does not exist, gave an empty export.
        {{"--rapport", "balance", "--du", "01/03/2020", "--au", "29/02/2020"}, "Date fin incorrecte ! "},
        {{"--rapport", "journal-auxiliaire", "--journal", "VENTES"},
         "Code journal inexistant dans la table des journaux !"},
        {{"--rapport", "journal-centralise", "--journal", "VT"},
         "Code journal inexistant dans la table des journaux !"},
        {{"--rapport", "bilan-passif", "--au", "31/12/2019"}, "Date fin hors de l'exercice 2020 !"},
        {{"--rapport", "compte-resultat", "--du", "31/12/2019"}, "Date début hors de l'exercice 2020 !"},
        {{"--rapport", "flux-tresorerie", "--du", "01/07/2020", "--au", "30/06/2020"},
         "Date fin incorrecte ! "},
    };
    // Every report refuses a day outside the exercise, as the statements do: a period of another year
    // gave the openings with no movement and looked like a quiet year.
    std::vector<Case> outside;
    for (std::vector<std::string> report : {std::vector<std::string>{"--rapport", "journal-auxiliaire"},
                                            {"--rapport", "journal-centralise", "--journal", "AC"},
                                            {"--rapport", "grand-livre"},
                                            {"--rapport", "balance"},
                                            {"--rapport", "balance-classe"}}) {
        for (const auto& [period, message] :
             {std::pair<std::vector<std::string>, std::string>{{"--du", "01/01/2016", "--au", "31/12/2016"},
                                                               "Date début hors de l'exercice 2020 !"},
              {{"--du", "31/12/2019"}, "Date début hors de l'exercice 2020 !"},
              {{"--au", "01/01/2021"}, "Date fin hors de l'exercice 2020 !"}}) {
            std::vector<std::string> args = report;
            args.insert(args.end(), period.begin(), period.end());
            outside.push_back({args, message});
        }
    }
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), outside.begin(), outside.end());
    {
        store::Db db; // journal AC exists: only the period can refuse
        folder.openExercise(db, "1", "2020");
        testing_support::addJournal(db, "AC", "Achats");
    }
    for (const Case& c : all) {
        std::vector<std::string> args = {"--dossier", "1", "--exercice", "2020", "--sortie", out.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = run(args);
        EXPECT_EQ(r.status, kExitRefused) << c.message << " " << c.args[1];
        EXPECT_EQ(r.err, c.message + "\n") << c.args[1];
        EXPECT_FALSE(fs::exists(out));
    }
}

// A sub-account made before six digits were required (-40100 sorts before 000000) is inside the
// default range: the balance of the exporter and of the window hold its lines and still balance.
TEST_F(ExporterTest, DefaultRangeIsEverySubAccountAndTheIntegrityCheckWarnsOfOddNumbers) {
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addJournal(db, "OD", "Opérations diverses");
        testing_support::addSubAccount(db, "-40100", "FOURNISSEUR SIGNE");
        testing_support::addSubAccount(db, "607000", "ACHATS");
        testing_support::addLine(db, 1, "10/03/2020", "OD", "1", 1, "607000", "ACHAT", 50000, 0);
        testing_support::addLine(db, 1, "10/03/2020", "OD", "1", 2, "-40100", "ACHAT", 0, 50000);
    }
    Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // A number that starts with a minus is a text a spreadsheet must not compute.
    EXPECT_NE(r.out.find("\r\n'-40100;FOURNISSEUR SIGNE;"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(";TOTAUX;0,00;0,00;500,00;500,00;500,00;500,00;500,00;500,00\r\n"),
              std::string::npos)
        << r.out;

    {
        // Another company whose books hold nothing else: its trail is whole.
        store::Db db;
        folder.openExercise(db, "2", "2020");
        testing_support::addSubAccount(db, "-40100", "FOURNISSEUR SIGNE");
    }
    r = run({"--dossier", "2", "--exercice", "2020", "--rapport", "controle-integrite"});
    EXPECT_EQ(r.status, kExitOk) << r.err << r.out; // a warning, not an alteration
    EXPECT_NE(r.out.find("Avertissements (1) :"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Sous-compte « -40100 » : le numéro n'a pas six chiffres"), std::string::npos);
}

TEST_F(ExporterTest, PdfIsTheTabsOwnPrintWrittenToTheFile) {
    const fs::path out = folder.path() / "journal.pdf";
    const std::vector<std::string> args = {
        "--dossier",          "1",        "--exercice", "2020",     "--rapport",
        "journal-auxiliaire", "--format", "pdf",        "--sortie", out.string()};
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

// The month's G50 as its window shows it: the form's codes, amounts as the spreadsheet reads them.
TEST_F(ExporterTest, G50IsExportedForItsMonth) {
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addLine(db, 1, "05/11/2020", "VT", "F1", 1, "411001", "Vente", 238000, 0);
        testing_support::addLine(db, 1, "05/11/2020", "VT", "F1", 2, "700000", "Vente", 0, 200000);
        testing_support::addLine(db, 1, "05/11/2020", "VT", "F1", 3, "445710", "Vente", 0, 38000);
    }
    Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "g50", "--mois", "11/2020"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out.rfind("\xEF\xBB\xBF"
                          "Code;Désignation;CA exonéré;CA imposable;Taux;Droits\r\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("\r\nE3B22;Revente en l'état;;2000,00;19 %;380,00\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\r\nE3B00;TVA à payer (C − B);;;;380,00\r\n"), std::string::npos) << r.out;
    // In Excel: headed by its month, not by the year's dates; the amount to pay a number.
    const fs::path xlsx = folder.path() / "g50.xlsx";
    r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "g50", "--mois", "11/2020", "--format",
             "xlsx", "--sortie", xlsx.string()});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    const auto members = testing_support::unzipFile(xlsx.string());
    ASSERT_TRUE(members);
    const auto cells = testing_support::sheetCells(members->at("xl/worksheets/sheet1.xml"));
    bool month = false, due = false;
    for (const auto& [at, cell] : cells) {
        month = month || cell.value == "Mois de novembre 2020";
        if (cell.value == "E3B00" && at[0] == 'A') {
            const auto amount = cells.find("F" + at.substr(1));
            ASSERT_NE(amount, cells.end());
            EXPECT_EQ(amount->second.type, "");
            EXPECT_EQ(amount->second.value, "380");
            due = true;
        }
    }
    EXPECT_TRUE(month);
    EXPECT_TRUE(due);
    r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "g50", "--mois", "11/2021"});
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.err, "Mois incorrect ! (mm/2020)\n");
    EXPECT_EQ(r.out, "");
}

// `--sortie "Dossier 999/2026/imp.db"` overwrote the company's database and exited 0.
TEST_F(ExporterTest, OutputOverTheProgramsDataIsRefusedAndNothingIsWritten) {
    const fs::path p = folder.path();
    const fs::path imp = p / "Dossier 1" / "2020" / "imp.db";
    const fs::path elsewhere =
        fs::temp_directory_path() / ("vexcal-other-" + std::to_string(getpid()) + ".db");
    fs::copy_file(p / "param.db", elsewhere, fs::copy_options::overwrite_existing);
    std::vector<std::string> forbidden = {
        imp.string(),
        (p / "Dossier 1" / "2020" / "balance.csv").string(), // a new file in an exercise folder
        (p / "Dossier 1" / "2020" / ".." / "2020" / "imp.db").string(),
        (p / "Dossier 7" / "balance.csv").string(),
        (p / "Data" / "balance.csv").string(),
        (p / "sauvegardes" / "balance.csv").string(),
        (p / "oldata" / "Dossier 1" / "balance.pdf").string(),
        (p / "param.db").string(),
        elsewhere.string(), // any SQLite file, wherever it is
        // The program's own files, and anything but an export in its folder.
        p.string(),
        (p / "Vexcalv13").string(),
        (p / "vexcal-export").string(),
        (p / "translations" / "qtbase_fr.qm").string(),
        (p / "translations" / "balance.csv").string(), // a folder of the program's
        (p / "balance.txt").string(),
    };
    if (!testing_support::kNoSymlinks) {
        fs::create_symlink(imp, p / "lien.csv");
        forbidden.push_back((p / "lien.csv").string()); // a link to a database
    }
    fs::create_directories(p / "translations");
    std::ofstream(p / "translations" / "qtbase_fr.qm") << "qm";
    std::ofstream(p / "Vexcalv13") << "program";
    const auto before = tree(p);
    const std::string impBytes = [&] {
        std::ifstream in(imp, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (const std::string& out : forbidden) {
        for (const char* format : {"csv", "pdf"}) {
            SCOPED_TRACE(out + " " + format);
            Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--format",
                             format, "--sortie", out});
            EXPECT_EQ(r.status, kExitRefused);
            EXPECT_EQ(r.err, "Fichier de sortie interdit : " + out + " !\n");
        }
    }
    EXPECT_EQ(tree(p), before);
    std::ifstream in(imp, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), impBytes);
    fs::remove(elsewhere);

    // Beside them, in the program folder itself, an export is fine.
    Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--sortie",
                     (p / "balance.csv").string()});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(forbiddenOutput((p / "param.db.csv").string(), p), std::nullopt);
    // A folder the user made for exports: it holds nothing else (or does not exist yet).
    fs::create_directories(p / "exports" / "2020");
    std::ofstream(p / "exports" / "2020" / "bilan.PDF") << "%PDF-";
    EXPECT_EQ(forbiddenOutput((p / "exports" / "2020" / "balance.csv").string(), p), std::nullopt);
    EXPECT_EQ(forbiddenOutput((p / "nouveau" / "balance.pdf").string(), p), std::nullopt);
    std::ofstream(p / "exports" / "notes.txt") << "x";
    EXPECT_NE(forbiddenOutput((p / "exports" / "2020" / "balance.csv").string(), p), std::nullopt);
}

// The same, by the program itself run from its folder with the path of the report of the fault.
TEST_F(ExporterTest, ProgramRefusesToWriteOverImpDb) {
    const fs::path imp = folder.path() / "Dossier 1" / "2020" / "imp.db";
    const auto size = fs::file_size(imp);
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.path().string()));
    process.start(VX_EXPORTER, {"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--sortie",
                                "Dossier 1/2020/imp.db"});
    ASSERT_TRUE(process.waitForStarted());
    process.write("407193\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), kExitRefused);
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "Fichier de sortie interdit : Dossier 1/2020/imp.db !\n");
    EXPECT_EQ(fs::file_size(imp), size);
    store::Db db;
    EXPECT_TRUE(db.open(store::kEntries, imp.string()));
}

// A damaged page gave a trial balance with debit != credit, exit 0 and no message.
TEST_F(ExporterTest, DamagedPageInImpDbExitsOneWithTheMessageAndWritesNothing) {
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        db.update(store::kEntries, "begin");
        for (int i = 0; i < 3000; ++i)
            testing_support::addLine(db, i / 2 + 1, "02/01/2020", "OD", "1", i % 2 + 1,
                                     i % 2 ? "707000" : "4110" + std::to_string(10 + i % 40), "X",
                                     i % 2 ? 0 : 100, i % 2 ? 100 : 0);
        db.update(store::kEntries, "commit");
        for (int i = 0; i < 40; ++i)
            testing_support::addSubAccount(db, "4110" + std::to_string(10 + i), "CLIENT");
        testing_support::addSubAccount(db, "707000", "VENTES");
    }
    testing_support::damageIndexLeaf(folder.path() / "Dossier 1" / "2020" / "imp.db", "fimp_account");
    const fs::path out = folder.path() / "balance.csv";
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile);
        std::vector<std::string> args = {"--dossier", "1", "--exercice", "2020", "--rapport", "balance"};
        if (toFile) args.insert(args.end(), {"--sortie", out.string()});
        Outcome r = run(args);
        EXPECT_EQ(r.status, kExitFailed);
        const std::string imp = (folder.path() / "Dossier 1" / "2020" / "imp.db").string();
        EXPECT_TRUE(r.err.starts_with("Fichier endommagé : " + imp + "\n")) << r.err;
        EXPECT_NE(r.err.find("(page check failed)    Db=1 query$= "), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(tree(folder.path()).count("balance.csv"), 0u);
}

// The long reports stream their rows: a read that breaks off midway ends the export with status 1. On
// the standard output the rows already written stand (never the totals); a file is not left at all.
TEST_F(ExporterTest, ReadBreakingOffMidwayInAStreamedReportExitsOne) {
    struct Case {
        const char* report;
        const char* tree; // whose leaf is damaged: what the report reads its lines from
    };
    for (const Case c : {Case{"grand-livre", "fimp_ledger"}, Case{"journal-auxiliaire", "fimp_ledger"}}) {
        SCOPED_TRACE(c.report);
        ProgramFolder own;
        {
            store::Db db;
            own.openExercise(db, "1", "2020");
            writeSalesLines(db);
        }
        const std::vector<std::string> args = {"--dossier", "1", "--exercice", "2020", "--rapport", c.report};
        auto exportWith = [&](std::vector<std::string> more) {
            std::vector<std::string> all = args;
            all.insert(all.end(), more.begin(), more.end());
            return runIn(own.path(), all);
        };
        const Outcome whole = exportWith({});
        ASSERT_EQ(whole.status, kExitOk) << whole.err;
        testing_support::damageIndexLeaf(own.path() / "Dossier 1" / "2020" / "imp.db", c.tree);

        const Outcome broken = exportWith({});
        EXPECT_EQ(broken.status, kExitFailed);
        // The ledger reads the year's files attached to its work file: each is named.
        const std::string imp = (own.path() / "Dossier 1" / "2020" / "imp.db").string();
        EXPECT_TRUE(broken.err.starts_with("Fichier endommagé : ")) << broken.err.substr(0, 300);
        EXPECT_NE(broken.err.substr(0, broken.err.find('\n')).find(imp), std::string::npos);
        EXPECT_NE(broken.err.find(" (page check failed)    Db="), std::string::npos) << broken.err;
        EXPECT_LT(broken.out.size(), whole.out.size());
        EXPECT_TRUE(whole.out.starts_with(broken.out));

        const fs::path file = own.path() / "export.csv";
        const auto before = tree(own.path());
        const Outcome toFile = exportWith({"--sortie", file.string()});
        EXPECT_EQ(toFile.status, kExitFailed);
        EXPECT_EQ(tree(own.path()), before); // no file, no hidden part left
    }
}

// A page of an index, or of the table, that stays well formed but holds other bytes: the ledger and the
// journal read other lines without any read error. They are checked against the table: exit 1 and the
// index named, or the undamaged lines; never other lines with exit 0, and no file.
TEST_F(ExporterTest, LedgerAndJournalNeverGiveOtherLinesThanTheTable) {
    const struct {
        const char* report;
        const char* tree; // whose leaf holds other bytes
        const char* from;
        const char* to;
        const char* named; // the index the refusal names; nullptr: the lines are the undamaged ones
    } cases[] = {
        {"grand-livre", "fimp_ledger", "VENTE", "VENTX", "fimp_ledger"},
        {"grand-livre", "fimp_ledger", "411024", "411026", "fimp_ledger"}, // a line under another account
        // The sums by account keep their total; the account that lost a line says so.
        {"grand-livre", "fimp_account", "411024", "411026", "fimp_account"},
        {"journal-auxiliaire", "fimp_ledger", "VENTE", "VENTX", "fimp_ledger"},
        // The journal reads the ledger's copy of the lines: the table's own damage shows against it.
        {"journal-auxiliaire", "fimp", "VENTE", "VENTX", "fimp_ledger"},
        {"journal-auxiliaire", "fimp_journal", "411024", "411026", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.report) + " " + c.tree + " " + c.to);
        ProgramFolder own;
        {
            store::Db db;
            own.openExercise(db, "1", "2020");
            writeSalesLines(db);
        }
        auto exportReport = [&](const char* report, std::vector<std::string> more) {
            std::vector<std::string> args = {"--dossier", "1", "--exercice", "2020", "--rapport", report};
            args.insert(args.end(), more.begin(), more.end());
            return runIn(own.path(), args);
        };
        auto exportWith = [&](std::vector<std::string> more) {
            return exportReport(c.report, std::move(more));
        };
        const Outcome whole = exportWith({});
        ASSERT_EQ(whole.status, kExitOk) << whole.err;
        ASSERT_NE(whole.out.find("VENTE 1"), std::string::npos);
        testing_support::misfileIndexEntry(own.path() / "Dossier 1" / "2020" / "imp.db", c.tree, c.from,
                                           c.to);
        if (std::string(c.tree) != "fimp") {
            // The integrity check names the index, whichever report reads it (SQLite's quick check does not
            // compare an index with its table).
            const Outcome check = exportReport("controle-integrite", {});
            EXPECT_EQ(check.status, kExitIntegrity);
            EXPECT_NE(check.out.find(std::string("index ") + c.tree), std::string::npos) << check.out;
            // The same when the check's own connection reads the table and every index (a year someone
            // put in WAL mode: no second connection can join its snapshot).
            const std::string imp = (own.path() / "Dossier 1" / "2020" / "imp.db").string();
            auto journalMode = [&imp](const std::string& mode) {
                sqlite3* raw = nullptr;
                ASSERT_EQ(sqlite3_open(imp.c_str(), &raw), SQLITE_OK);
                EXPECT_EQ(
                    sqlite3_exec(raw, ("pragma journal_mode=" + mode).c_str(), nullptr, nullptr, nullptr),
                    SQLITE_OK);
                sqlite3_close(raw);
            };
            journalMode("wal");
            const Outcome alone = exportReport("controle-integrite", {});
            journalMode("delete");
            EXPECT_EQ(alone.status, kExitIntegrity);
            EXPECT_EQ(alone.out, check.out);
        }

        const Outcome damaged = exportWith({});
        if (!c.named) {
            EXPECT_EQ(damaged.status, kExitOk) << damaged.err;
            EXPECT_EQ(damaged.out, whole.out);
            continue;
        }
        EXPECT_EQ(damaged.status, kExitFailed);
        EXPECT_EQ(damaged.err, reports::entriesIndexDamagedText(c.named) + "\n");
        // Found once, the difference is found again: the books are not marked sound.
        const fs::path file = own.path() / "export.csv";
        const Outcome toFile = exportWith({"--sortie", file.string()});
        EXPECT_EQ(toFile.status, kExitFailed);
        EXPECT_FALSE(fs::exists(file));
    }
}

namespace {

// The pages of `tree` (an index or table) in `file`, in key order, and the page size.
std::vector<std::int64_t> pagesOf(const fs::path& file, const std::string& tree, std::int64_t& pageSize) {
    store::Db db;
    std::vector<std::int64_t> pages;
    EXPECT_TRUE(db.open(0, file.string()));
    pageSize = db.scalar(0, "pragma page_size");
    if (db.query(0, "select pageno from dbstat where name=? and pagetype='leaf' order by path", {tree}))
        while (db.next(0))
            pages.push_back(db.integer(0, 0));
    EXPECT_FALSE(pages.empty()) << tree;
    return pages;
}

std::string readPage(std::fstream& io, std::int64_t page, std::int64_t size) {
    std::string bytes(std::size_t(size), '\0');
    io.seekg((page - 1) * size);
    io.read(bytes.data(), std::streamsize(size));
    return bytes;
}

void writePage(std::fstream& io, std::int64_t page, const std::string& bytes) {
    io.seekp((page - 1) * std::int64_t(bytes.size()));
    io.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

// Damage that SQLite's own reads take for sound books, as a disk leaves it (its date put back): one key
// byte in an index (the reports' figures moved to another account), an index of another file, two leaf
// pages written in each other's place (same entries, broken order). Every page carries its check: the
// report refuses the file instead of giving other figures, and the integrity check names it.
TEST_F(ExporterTest, DamageNeverBecomesFigures) {
    struct Case {
        const char* name;
        const char* file;
        const char* tree;
        bool swap; // two leaves exchanged, else one byte of a key changed
    };
    for (const Case c : {Case{"key byte", "imp.db", "fimp_account", false},
                         Case{"other file", "table.db", "fpcd_numcpte", false},
                         Case{"pages exchanged", "imp.db", "fimp_account", true}}) {
        SCOPED_TRACE(c.name);
        ProgramFolder own;
        {
            store::Db db;
            own.openExercise(db, "1", "2020");
            writeSalesLines(db);
            for (int i = 0; i < 400; ++i) // a sub-account table of several pages
                testing_support::addSubAccount(db, std::to_string(512100 + i), "BANQUE " + std::to_string(i));
            testing_support::restartTrail(db);
        }
        const std::vector<std::string> balance = {"--dossier", "1",         "--exercice",
                                                  "2020",      "--rapport", "balance"};
        const std::vector<std::string> check = {"--dossier", "1",         "--exercice",
                                                "2020",      "--rapport", "controle-integrite"};
        ASSERT_EQ(runIn(own.path(), balance).status, kExitOk);
        ASSERT_EQ(runIn(own.path(), check).status, kExitOk);

        const fs::path file = own.path() / "Dossier 1" / "2020" / c.file;
        const auto written = fs::last_write_time(file);
        std::int64_t size = 0;
        const std::vector<std::int64_t> leaves = pagesOf(file, c.tree, size);
        {
            std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
            if (c.swap) {
                ASSERT_GE(leaves.size(), 3u);
                const std::int64_t a = leaves[leaves.size() / 2 - 1], b = leaves[leaves.size() / 2];
                const std::string first = readPage(io, a, size), second = readPage(io, b, size);
                writePage(io, a, second);
                writePage(io, b, first);
            } else {
                // The first leaf from the middle on that holds a key to change.
                const std::string key = c.file == std::string("imp.db") ? "4110" : "5121";
                bool changed = false;
                for (std::size_t i = 0; i < leaves.size() && !changed; ++i) {
                    const std::int64_t leaf = leaves[(leaves.size() / 2 + i) % leaves.size()];
                    std::string page = readPage(io, leaf, size);
                    const std::size_t at = page.find(key);
                    if (at == std::string::npos) continue;
                    page[at + 3] = '2'; // 4110xx filed as 4112xx, 5121xx as 5122xx
                    writePage(io, leaf, page);
                    changed = true;
                }
                ASSERT_TRUE(changed);
            }
            ASSERT_TRUE(io.good());
        }
        fs::last_write_time(file, written);

        const Outcome report = runIn(own.path(), balance);
        EXPECT_EQ(report.status, kExitFailed) << report.out.substr(0, 300);
        EXPECT_TRUE(report.err.starts_with("Fichier endommagé : ")) << report.err;
        EXPECT_NE(report.err.substr(0, report.err.find('\n')).find(file.string()), std::string::npos)
            << report.err;
        const Outcome found = runIn(own.path(), check);
        EXPECT_EQ(found.status, kExitIntegrity) << found.err;
        EXPECT_NE(
            found.out.find("Fichier " + std::string(c.file) + " endommagé (index " + c.tree + ") : Page "),
            std::string::npos)
            << found.out;
    }
}

// A page SQLite cannot read (garbage over a leaf's cell pointers) is the integrity check's finding: exit
// 3 and one sentence naming the file and the index or table, not a box per read that broke off. A file
// whose header is damaged is refused with the file named.
TEST_F(ExporterTest, IntegrityCheckNamesTheDamagedFileOnce) {
    const fs::path imp = folder.path() / "Dossier 1" / "2020" / "imp.db";
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        writeSalesLines(db);
        testing_support::restartTrail(db);
    }
    const fs::path sound = folder.path() / "imp.db.sain";
    fs::copy_file(imp, sound);
    const std::vector<std::string> check = {"--dossier", "1",         "--exercice",
                                            "2020",      "--rapport", "controle-integrite"};
    ASSERT_EQ(run(check).status, kExitOk);
    // Removed first: MinGW's copy_file takes any two files for the same one and will not overwrite.
    const auto soundAgain = [&] {
        fs::remove(imp);
        fs::copy_file(sound, imp);
    };
    for (const char* tree : {"fimp_account", "fimp"}) {
        SCOPED_TRACE(tree);
        soundAgain();
        testing_support::damageIndexLeaf(imp, tree);
        const Outcome r = run(check);
        EXPECT_EQ(r.status, kExitIntegrity) << r.err;
        EXPECT_EQ(r.err, "");
        // The file, with what SQLite names in it, comes first.
        const std::string named = std::string(tree == std::string("fimp") ? "table " : "index ") + tree;
        const std::size_t at = r.out.find("Altérations détectées (");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\nFichier imp.db endommagé (" + named + ") : ", at), r.out.find('\n', at))
            << r.out;
    }

    soundAgain();
    {
        std::fstream header(imp, std::ios::in | std::ios::out | std::ios::binary);
        header.write("garbage, not a header", 21);
    }
    const Outcome r = run(check);
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.err, store::damagedFileText(testing_support::nativePath("Dossier 1/2020/imp.db")) + "\n");
}

// An export run beside an open window refilled the window's scratch tables: the window's ledger print
// then printed the export's lines under its own header.
TEST_F(ExporterTest, ExportsNeverWriteTheWindowsScratchTables) {
    const fs::path year = folder.path() / "Dossier 1" / "2020";
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::writeFixtureYear(db);
        // What an open window shows and prints.
        db.update(store::kBalance, "insert into fbal (numcpte,lib) values ('999999','FENETRE')");
        db.update(store::kLedgerPrint, "insert into fglprint (NumCpte,LibOp) values ('999999','FENETRE')");
        db.update(store::kLastSolde, "insert into flastsolde (numcpte,lib) values ('999999','FENETRE')");
    }
    auto bytes = [&] {
        std::map<std::string, std::string> out;
        for (const char* file : {"bal.db", "glprint.db", "lastsolde.db"}) {
            std::ifstream in(year / file, std::ios::binary);
            out[file] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    };
    const auto before = bytes();
    const fs::path pdf = folder.path() / "grand-livre.pdf";
    for (std::vector<std::string> report :
         {std::vector<std::string>{"--rapport", "balance"},
          {"--rapport", "balance-classe"},
          {"--rapport", "grand-livre"},
          {"--rapport", "grand-livre", "--format", "pdf", "--sortie", pdf.string()}}) {
        std::vector<std::string> args = {"--dossier", "1", "--exercice", "2020"};
        args.insert(args.end(), report.begin(), report.end());
        Outcome r = run(args);
        EXPECT_EQ(r.status, kExitOk) << r.err;
    }
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_EQ(bytes(), before);
}

// The file is written under a hidden name of its own beside --sortie and renamed once complete: a file
// of the user's with a likely name is never touched, and a failed write leaves nothing.
TEST_F(ExporterTest, OutputIsWrittenBesideAndRenamedOnceComplete) {
    const fs::path p = folder.path();
    std::ofstream(p / "balance.csv.part") << "the user's own file";
    std::ofstream(p / "balance.csv") << "an earlier export";
    Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--sortie",
                     (p / "balance.csv").string()});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    std::ifstream part(p / "balance.csv.part");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(part), {}), "the user's own file");
    std::ifstream csv(p / "balance.csv");
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(csv), {}).starts_with("\xEF\xBB\xBFN° CPTE;"));
    const auto after = tree(p);
    EXPECT_EQ(
        std::count_if(after.begin(), after.end(), [](const std::string& f) { return f.starts_with("."); }),
        0);

    r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--sortie",
             (p / "absent" / "balance.csv").string()});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(tree(p), after);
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
    const fs::path out = folder.path() / "bilan.csv";
    Outcome r =
        run({"--dossier", "1", "--exercice", "2020", "--rapport", "bilan-actif", "--sortie", out.string()});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.err, "Des écritures portent sur des comptes absents de la table des sous-comptes : 999999\n");
    EXPECT_TRUE(fs::exists(out));
}

// Only the amount columns are converted for the spreadsheet: a piece « 01.26 » and a label « 1 250.00 »
// stay texts, and a label a spreadsheet would run as a formula, behind a tab too, gets its apostrophe.
TEST_F(ExporterTest, CsvConvertsOnlyAmountColumns) {
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addJournal(db, "OD", "Opérations diverses");
        testing_support::addSubAccount(db, "607000", "ACHATS");
        testing_support::addSubAccount(db, "401000", "FOURNISSEUR");
        testing_support::addLine(db, 1, "10/03/2020", "OD", "01.26", 1, "607000", "1 250.00", 125000, 0);
        testing_support::addLine(db, 1, "10/03/2020", "OD", "01.26", 2, "401000", "\t=1+1", 0, 125000);
    }
    const Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "journal-auxiliaire"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("\r\n1;10/03/2020;OD;01.26;1;607000;1 250.00;1250,00;0,00\r\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\r\n1;10/03/2020;OD;01.26;2;401000;'\t=1+1;0,00;1250,00\r\n"), std::string::npos)
        << r.out;
}

// The exporter reads the year and param.db as they are, and writes neither: a year the program has not
// brought up to date (here, books older than the audit trail) is refused, not updated.
TEST_F(ExporterTest, YearsAreReadOnlyAndAYearToUpdateIsRefused) {
    const fs::path year = folder.path() / "Dossier 1" / "2020";
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::writeFixtureYear(db);
        testing_support::restartTrail(db);
    }
    auto bytes = [&] {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(year)) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        std::ifstream in(folder.path() / "param.db", std::ios::binary);
        out["param.db"] = std::string(std::istreambuf_iterator<char>(in), {});
        return out;
    };
    const auto before = bytes();
    for (const char* report : {"balance", "controle-integrite", "piste-audit"}) {
        Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", report});
        EXPECT_EQ(r.status, kExitOk) << report << r.err << r.out;
    }
    EXPECT_EQ(bytes(), before);

    // A trail emptied outside the program is no year to update (the sign-in writes no genesis where the
    // register knows the year): it is read, and its check says the trail was cut.
    {
        store::Db db;
        ASSERT_TRUE(db.open(store::kEntries, (year / "imp.db").string()));
        ASSERT_TRUE(db.update(store::kEntries, "drop trigger fpiste_sans_suppression"));
        ASSERT_TRUE(db.update(store::kEntries, "delete from fpiste"));
    }
    Outcome emptied = run({"--dossier", "1", "--exercice", "2020", "--rapport", "controle-integrite"});
    EXPECT_EQ(emptied.status, kExitIntegrity) << emptied.err;
    EXPECT_NE(emptied.out.find("sa fin a été coupée"), std::string::npos) << emptied.out;

    {
        store::Db db;
        ASSERT_TRUE(db.open(store::kEntries, (year / "imp.db").string()));
        ASSERT_TRUE(db.update(store::kEntries, "drop table fpiste"));
    }
    const auto old = bytes();
    Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance"});
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.err, "Exercice à mettre à jour : ouvrez-le une fois dans le programme.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(bytes(), old);
}

// A write cut off by a kill leaves its journal, which only a read-write open rolls back: the read-only
// exporter says what to do instead of « Ouverture param.db impossible! », and exports again once the
// program has opened the books.
TEST_F(ExporterTest, AWriteCutOffIsToldAndTheProgramUndoesIt) {
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::writeFixtureYear(db);
        testing_support::restartTrail(db);
    }
    const fs::path param = folder.path() / "param.db";
    fs::path journal = param;
    journal += "-journal"; // not through string(): the code page on Windows
    {
        // The journal as a killed writer leaves it: taken while the write is open, put back after.
        store::Db writer;
        ASSERT_TRUE(writer.open(store::kParams, param.string()));
        ASSERT_TRUE(writer.update(store::kParams, "begin"));
        ASSERT_TRUE(writer.update(store::kParams, "create table coupee (x)"));
        fs::copy_file(journal, folder.path() / "journal-kept");
        ASSERT_TRUE(writer.update(store::kParams, "rollback"));
    }
    {
        // SQLite stamps the journal's header once it is synced, just before the commit writes the file:
        // a writer killed from then on leaves it so (nRec all ones: its pages are counted by its size).
        std::fstream header(folder.path() / "journal-kept", std::ios::in | std::ios::out | std::ios::binary);
        const unsigned char stamp[12] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1,
                                         0x63, 0xd7, 0xff, 0xff, 0xff, 0xff};
        header.write(reinterpret_cast<const char*>(stamp), sizeof stamp);
        ASSERT_TRUE(header.good());
    }
    fs::rename(folder.path() / "journal-kept", journal);
    const std::vector<std::string> balance{"--dossier", "1", "--exercice", "2020", "--rapport", "balance"};
    Outcome cut = run(balance);
    EXPECT_EQ(cut.status, kExitRefused);
    EXPECT_EQ(cut.err, "Écriture interrompue dans param.db : ouvrez l'exercice une fois dans le programme, "
                       "qui l'annule.\n");
    EXPECT_TRUE(fs::exists(journal));
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
    }
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(run(balance).status, kExitOk);
}

// A disk that fills while the file is written: status 1 with the reason, the earlier file as it was, no
// part file beside it.
TEST_F(ExporterTest, FullDiskExitsOneAndKeepsTheEarlierFile) {
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addLine(db, 1, "05/01/2020", "AC", "F1", 1, "601000", "Achat", 15000000, 0);
        testing_support::addLine(db, 1, "05/01/2020", "AC", "F1", 2, "401000", "Achat", 0, 15000000);
        testing_support::addSubAccount(db, "601000", "ACHATS");
        testing_support::addSubAccount(db, "401000", "FOURNISSEURS");
    }
    for (const char* format : {"csv", "pdf", "xlsx"}) {
        SCOPED_TRACE(format);
        const fs::path out = folder.path() / (std::string("balance.") + format);
        std::ofstream(out) << "earlier";
        files::simulateFullDisk(100);
        Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--format", format,
                         "--sortie", out.string()});
        files::simulateFullDisk(std::nullopt);
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_EQ(r.err, "Impossible d'écrire le fichier " + out.string() + " : Disque plein ! \n");
        {
            std::ifstream in(out); // closed before the next export: Windows replaces no open file
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
        }
        const auto after = tree(folder.path());
        EXPECT_EQ(std::count_if(after.begin(), after.end(),
                                [](const std::string& f) { return f.find(".part") != std::string::npos; }),
                  0);

        r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--format", format,
                 "--sortie", out.string()});
        EXPECT_EQ(r.status, kExitOk) << r.err;
    }
}

// Standard output that cannot be written (a full device, a closed pipe) is said, with status 1; the code
// is read as one line of at most 64 bytes, so an endless input does not hold the run.
TEST_F(ExporterTest, StandardStreamsThatFailOrNeverEndAreBounded) {
    std::ostream closed(nullptr); // every write fails
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--dossier", "1", "--exercice", "2020", "--rapport", "balance"},
          std::vector<std::string>{"--help"}}) {
        std::istringstream in("407193\n");
        std::ostringstream err;
        EXPECT_EQ(runExport(args, folder.path(), {in, closed, err, false}), kExitFailed);
        EXPECT_EQ(err.str(), "Écriture impossible sur la sortie standard\n");
    }

    std::istringstream endless("407193" + std::string(1 << 20, '7'));
    std::ostringstream out, err;
    EXPECT_EQ(runExport({"--dossier", "1", "--exercice", "2020", "--rapport", "balance"}, folder.path(),
                        {endless, out, err, false}),
              kExitRefused);
    EXPECT_EQ(err.str(), "Code d'accès incorrect ! \n");
    EXPECT_EQ(endless.tellg(), 64);

    if (!fs::exists("/dev/full")) return; // the device that is always full, where the system has it
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.path().string()));
    process.setStandardOutputFile("/dev/full");
    process.start(VX_EXPORTER, {"--dossier", "1", "--exercice", "2020", "--rapport", "balance"});
    ASSERT_TRUE(process.waitForStarted());
    process.write("407193\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), kExitFailed);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "Écriture impossible sur la sortie standard\n");
}

// « vexcal-export … | head -c100 »: a reader that stops early is a standard output that cannot be written,
// said with status 1, not an export ended without a word by SIGPIPE.
TEST_F(ExporterTest, AReaderThatStopsEarlyIsToldWithStatusOne) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no SIGPIPE: a write to a pipe whose reader is gone fails there";
#else
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        db.update(store::kEntries, "begin");
        for (int folio = 1; folio <= 5000; ++folio) {
            const std::string label = "VENTE AU COMPTANT N° " + std::to_string(folio) + std::string(40, '.');
            testing_support::addLine(db, folio, "02/01/2020", "OD", "1", 1, "530000", label, 100, 0);
            testing_support::addLine(db, folio, "02/01/2020", "OD", "1", 2, "707000", label, 0, 100);
        }
        db.update(store::kEntries, "commit");
        testing_support::addSubAccount(db, "530000", "CAISSE");
        testing_support::addSubAccount(db, "707000", "VENTES");
    }
    const std::vector<std::string> ledger = {"--dossier", "1",         "--exercice",
                                             "2020",      "--rapport", "grand-livre"};
    // Several times what a pipe holds: the export is still writing when the reader goes.
    const Outcome whole = run(ledger);
    ASSERT_EQ(whole.status, kExitOk) << whole.err;
    ASSERT_GT(whole.out.size(), 4u * 65536);

    QProcess exporter, head;
    exporter.setStandardOutputProcess(&head);
    exporter.setWorkingDirectory(QString::fromStdString(folder.path().string()));
    QStringList args;
    for (const std::string& arg : ledger)
        args << QString::fromStdString(arg);
    exporter.start(VX_EXPORTER, args);
    head.start("head", {"-c100"});
    ASSERT_TRUE(exporter.waitForStarted());
    exporter.write("407193\n");
    ASSERT_TRUE(exporter.waitForBytesWritten(30000));
    exporter.closeWriteChannel();
    ASSERT_TRUE(head.waitForFinished(60000));
    ASSERT_TRUE(exporter.waitForFinished(60000));
    EXPECT_EQ(head.readAllStandardOutput().toStdString(), whole.out.substr(0, 100));
    EXPECT_EQ(exporter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(exporter.exitCode(), kExitFailed);
    EXPECT_EQ(exporter.readAllStandardError().toStdString(), "Écriture impossible sur la sortie standard\n");
#endif
}

// An export killed at its first write leaves its part file beside the file it was writing. The next
// export into that folder, the program's folder of exports or any other, removes it and is made (it used
// to be refused for good in the program's folder); the part file of an export still running stays.
TEST_F(ExporterTest, PartFilesOfAKilledExportAreRemovedFromTheFolderOfExports) {
    const std::string dead = "999999999", running = std::to_string(files::currentProcessId());
    const fs::path elsewhere = fs::temp_directory_path() / ("vexcal-exports-" + running);
    for (const fs::path& exports : {folder.path() / "exports", elsewhere}) {
        SCOPED_TRACE(exports.string());
        fs::create_directories(exports);
        for (const std::string& name :
             {".k.csv." + dead + "-1.part", ".k.csv." + dead + "-suppr2", ".k.csv." + running + "-1.part"})
            std::ofstream(exports / name) << "part";
        Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance", "--sortie",
                         (exports / "balance.csv").string()});
        EXPECT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(tree(exports), (std::set<std::string>{".k.csv." + running + "-1.part", "balance.csv"}));
    }
    fs::remove_all(elsewhere);
}

// Work folders of an export killed midway are removed by the next run; a running export's stay.
TEST_F(ExporterTest, WorkFoldersOfAKilledExportAreRemovedAtTheNextRun) {
    const fs::path temp = fs::temp_directory_path();
    const fs::path dead = temp / "vexcal-export-999999999-k1ll3d";
    const fs::path running = temp / ("vexcal-export-" + std::to_string(files::currentProcessId()) + "-runs");
    fs::create_directories(dead / "inner");
    fs::create_directories(running);
    Outcome r = run({"--dossier", "1", "--exercice", "2020", "--rapport", "balance"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(running));
    fs::remove_all(running);
}

// Exports started together over one program folder, each finding the same work folders of dead runs to
// clear: each folder is removed by one of them, none waits on another, and every export is made. A
// hang fails the round instead of waiting for ever (it did under Windows, in the standard library's
// removal of a folder another process was emptying).
TEST_F(ExporterTest, ExportsStartedTogetherClearADeadRunsWorkFoldersWithoutHanging) {
    const fs::path temp = folder.path() / "temp";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TMPDIR", "TMP", "TEMP"})
        environment.insert(name, QString::fromStdString(temp.string()));
    constexpr int kExports = 3;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::create_directories(temp);
        for (int dead = 0; dead < 3; ++dead) {
            const fs::path stale =
                temp / ("vexcal-export-99999999" + std::to_string(dead) + "-r" + std::to_string(round));
            fs::create_directories(stale / "sous-dossier");
            for (int i = 0; i < 200; ++i) {
                std::ofstream(stale / ("f" + std::to_string(i) + ".db")) << "x";
                std::ofstream(stale / "sous-dossier" / ("g" + std::to_string(i))) << "x";
            }
        }
        std::vector<std::unique_ptr<QProcess>> exports;
        for (int i = 0; i < kExports; ++i) {
            auto& process = *exports.emplace_back(std::make_unique<QProcess>());
            process.setProcessEnvironment(environment);
            process.setWorkingDirectory(QString::fromStdString(folder.path().string()));
            process.start(VX_EXPORTER, {"--dossier", "1", "--exercice", "2020", "--rapport", "balance"});
        }
        for (auto& process : exports) {
            // However long the system takes to start it (under Wine on a busy machine, more than the
            // default 30 s): a start that never comes is failed by the test's own time limit.
            ASSERT_TRUE(process->waitForStarted(-1));
            process->write("407193\n");
            process->closeWriteChannel();
        }
        bool hung = false;
        for (auto& process : exports) {
            if (!process->waitForFinished(120000)) {
                hung = true;
                process->kill();
                process->waitForFinished();
                continue;
            }
            EXPECT_EQ(process->exitCode(), kExitOk) << process->readAllStandardError().toStdString();
            EXPECT_NE(process->readAllStandardOutput().size(), 0);
        }
        ASSERT_FALSE(hung) << "an export did not end within two minutes";
        // Every dead run's folder is gone; what is left is at most an export's own work folder that the
        // system would not let it remove at its end, which the next run clears.
        for (const auto& entry : fs::directory_iterator(temp))
            EXPECT_EQ(entry.path().filename().string().find("vexcal-export-99999999"), std::string::npos)
                << entry.path().filename().string();
        fs::remove_all(temp);
    }
}

// lecture-releve reads a statement file as « Lire le fichier » shows it, or refuses it as the window does
// (status 2), and writes nothing.
TEST_F(ExporterTest, StatementFilesAreReadFromTheCommandLineWithoutImportingThem) {
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        folder.openParams(db);
        ASSERT_TRUE(store::ensureImportProfiles(db));
        testing_support::addSubAccount(db, "512100", "BANQUE BNA", 100000, 0);
        testing_support::addSubAccount(db, "411000", "CLIENTS");
    }
    const std::string signedProfile = store::shippedImportProfiles().at(0).name;
    const std::string debitCredit = store::shippedImportProfiles().at(1).name;
    auto written = [&](const std::string& name, const std::string& bytes) {
        const fs::path path = folder.path().parent_path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    };
    struct Case {
        const char* name;
        std::string file, account, profile;
        int status;
        std::vector<std::string> out; // lines that must be there
        std::string err;
    };
    const std::vector<Case> cases = {
        {"labels over several lines",
         written("multi.csv", testing_support::kMultiLineCsv),
         "512100",
         debitCredit,
         kExitOk,
         {";;Relevé n° 1 du 06/07/2020 au 07/07/2020;;;;", ";06/07/2020;Solde initial;;;1000,00;",
          "2;06/07/2020;\"VIR SEPA RECU DE: SARL ÉTOILE; ORAN MOTIF: FACT 12\";R1;;2389,64;",
          "5;07/07/2020;\"PRÉLÈVEMENT \"\"GAZ\"\" JUILLET\";R2;15,00;;",
          ";07/07/2020;Solde final;;;3374,64;"},
         ""},
        {"newest first",
         written("aout.csv", testing_support::kNewestFirstCsv),
         "512100",
         signedProfile,
         kExitOk,
         {";;Relevé n° 1 du 03/08/2020 au 31/08/2020;;;;", "4;03/08/2020;CHQ 12;12;50,00;;"},
         ""},
        {"camt.053 with a reversal",
         written("juillet.xml", testing_support::kCamtReversal),
         "512100",
         "",
         kExitOk,
         {";;Relevé n° 7 du 01/07/2020 au 31/07/2020;;;;", ";01/07/2020;Solde initial;;;1000,00;",
          "11;09/07/2020;RETOUR VIR 0042 (CONTREPASSATION);;100,00;;", ";31/07/2020;Solde final;;;1400,00;"},
         ""},
        {"camt.054",
         written("avis.xml", testing_support::kCamt054),
         "512100",
         "",
         kExitRefused,
         {},
         "Ce fichier est un avis camt.054, pas un relevé : demandez à la banque le relevé camt.053 du "
         "compte.\n"},
        {"UTF-16 without its mark",
         written("u16.csv", testing_support::utf16(testing_support::kUtf16Csv, false)),
         "512100",
         signedProfile,
         kExitRefused,
         {},
         "Format non reconnu : le fichier est en UTF-16 sans marque d'ordre des octets (BOM). Enregistrez-le "
         "en "
         "UTF-8 ou en UTF-16 avec BOM.\n"},
        {"over 20 Mo",
         written("gros.csv", std::string(bank::kMaxFileBytes + 1, ';')),
         "512100",
         signedProfile,
         kExitRefused,
         {},
         "Le fichier dépasse 20 Mo (20.0 Mo) : demandez à la banque un relevé plus court.\n"},
        {"not a bank account",
         written("autre.csv", testing_support::kNewestFirstCsv),
         "411000",
         signedProfile,
         kExitRefused,
         {},
         "Choisissez un compte bancaire (512, 514, 515 ou 517) de la table des sous-comptes !\n"},
    };
    const auto before = tree(folder.path());
    auto bytesOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string imp = bytesOf(folder.path() / "Dossier 1" / "2020" / "imp.db");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--dossier",      "1",         "--exercice", "2020",     "--rapport",
                                         "lecture-releve", "--fichier", c.file,       "--compte", c.account};
        if (!c.profile.empty()) args.insert(args.end(), {"--profil", c.profile});
        const Outcome r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        for (const std::string& line : c.out)
            EXPECT_NE(r.out.find("\n" + line + "\r\n"), std::string::npos) << line << "\n" << r.out;
        if (c.status != kExitOk) {
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(tree(folder.path()), before);
    EXPECT_EQ(bytesOf(folder.path() / "Dossier 1" / "2020" / "imp.db"), imp);
}

// The ledger lists the accounts with lines or a balance; --tous-les-comptes, as the box unticked, every
// account of the range. Its totals are the trial balance's either way.
TEST_F(ExporterTest, LedgerWithEveryAccount) {
    {
        store::Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addSubAccount(db, "213000", "BATIMENTS", 2'330'000'000, 0);
        testing_support::addSubAccount(db, "164000", "EMPRUNT", 0, 2'330'000'000);
        testing_support::addSubAccount(db, "445000", "SANS ECRITURE");
    }
    const std::vector<std::string> ledger = {"--dossier", "1",         "--exercice",
                                             "2020",      "--rapport", "grand-livre"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = ledger;
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    };
    const Outcome moved = with({}), all = with({"--tous-les-comptes"});
    ASSERT_EQ(moved.status, kExitOk) << moved.err;
    ASSERT_EQ(all.status, kExitOk) << all.err;
    EXPECT_NE(moved.out.find("COMPTE 213000 BATIMENTS"), std::string::npos);
    EXPECT_EQ(moved.out.find("COMPTE 445000"), std::string::npos);
    EXPECT_NE(all.out.find("COMPTE 445000 SANS ECRITURE"), std::string::npos);
    // The last line holds the totals: the same, both balanced.
    auto last = [](const std::string& csv) {
        const auto end = csv.find_last_not_of("\r\n");
        return csv.substr(csv.rfind('\n', end) + 1, end - csv.rfind('\n', end));
    };
    EXPECT_EQ(last(moved.out), last(all.out));
    EXPECT_NE(last(all.out).find("23300000,00;23300000,00"), std::string::npos) << last(all.out);

    const Outcome one = with({"--compte-debut", "213000", "--compte-fin", "213000", "--tous-les-comptes"});
    EXPECT_NE(one.out.find("23300000,00"), std::string::npos) << one.out;
    EXPECT_EQ(with({"--tous-les-comptes", "--tous-les-comptes"}).err,
              "Option donnée deux fois : --tous-les-comptes \nVoir : vexcal-export --help\n");
}
