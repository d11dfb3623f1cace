/*
 * Tests importing a previous year's closing trial balance from a semicolon-separated file.
 * previewClosingBalance reads and checks the file into a plan, balanceImportSummary and
 * balanceImportRows render that plan, and importClosingBalance asks for confirmation and then
 * writes sub-accounts, openings and prior-year figures. The fixture adds class accounts and two
 * sub-accounts with openings, then restarts the trail so the import is the only change recorded
 * after it. The tests check the resulting sub-accounts, statement cells, trail record and
 * integrity report, and check that refused files and years leave the books and the trail
 * unchanged. readClosingBalance is tested on its own for how it parses cells that spreadsheets
 * write.
 */
#include "tools/balance_import_ops.h"

#include "../statements/shown_amounts.h"
#include "statements/statement_ops.h"
#include "store/integrity.h"
#include "store/locks.h"
#include "store/trail.h"
#include "tools_fixture.h"

using namespace tools;
using namespace tools_testing;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// 2019's closing as another program prints it: a profit of 3 000.00 (sales 7 000.00, purchases
// 4 000.00), thousands grouped by spaces and a no-break space, decimal commas and points, CR LF, a
// blank line, titles first.
const std::string kGoodFile = "Compte;Intitulé;Solde débiteur;Solde créditeur\r\n"
                              "101000;Capital social;;50 000,00\r\n"
                              "164000;Emprunt bancaire;;20\xC2\xA0"
                              "000.00\r\n"
                              "215000;Matériel;60 000;\r\n"
                              "281500;Amortissement du matériel;;12 000,50\r\n"
                              "401000;Fournisseur A;;8 000,00\r\n"
                              "411001;Client B;15 000,50;\r\n"
                              "512000;Banque;18 000;\r\n"
                              "\r\n"
                              "600000;Achats;4 000;\r\n"
                              "700000;Ventes;;7 000\r\n";

// Adds to ToolsTest the chart classes, two sub-accounts, and helpers that write a file, read the
// sub-accounts back and build a statement.
struct BalanceImportTest : ToolsTest {
    void SetUp() override {
        ToolsTest::SetUp();
        // These are the two-digit classes the file's accounts belong to, for example 101000 under
        // 10. Class 99 is left out, so the bad-file test can refuse it.
        for (const char* c : {"10", "12", "16", "21", "28", "40", "41", "51", "53", "60", "70"})
            ASSERT_TRUE(db.update(store::kTables, "insert into fpcg (numcpte,LibCpte) values (?,'')", {c}));
        // Amounts are in cents: 10000 is 100.00.
        addSubAccount(db, "512000", "BANQUE", 10000, 0);
        addSubAccount(db, "530000", "CAISSE", 5000, 0);
        // The trail starts over the books as the test wrote them.
        testing_support::restartTrail(db);
    }
    // The file is written in binary so that CR LF and every byte reach the reader unchanged.
    std::string file(const std::string& bytes) {
        const fs::path path = folder.path() / "balance.csv";
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    Rows subAccounts() {
        Rows out;
        // Amounts are read back as text in cents, ordered by account number.
        db.query(store::kTables, "select numcpte,lib,SoldeouvD,SoldeOuvC from fpcd order by numcpte");
        while (db.next(store::kTables))
            out.push_back({db.text(store::kTables, 0), db.text(store::kTables, 1), db.text(store::kTables, 2),
                           db.text(store::kTables, 3)});
        return out;
    }
    statements::StatementView statement(int tab) {
        statements::Workspace w;
        // The tab selects the statement. The view must exist for year 2020, covering 01/01 to
        // 31/12.
        auto view = statements::displayStatement(tab, w, db, dialogs, "2020", "01/01/2020", "31/12/2020");
        EXPECT_TRUE(view);
        return *view;
    }
};

} // namespace

// A good file: the missing sub-accounts, the openings with classes 6 and 7 closed into 120000, 2019's
// figures in the N - 1 columns (ACTIF = PASSIF there too), « non disponible » where 2019's movements
// would be needed, and one REPRISE record that the integrity check replays.
TEST_F(BalanceImportTest, AGoodFileGivesTheOpeningsAndTheNMinusOneColumns) {
    const std::string path = file(kGoodFile);
    const auto plan = previewClosingBalance(db, dialogs, session, path);
    ASSERT_TRUE(plan);
    // Debit is 60 000 + 15 000.50 + 18 000 + 4 000 = 97 000.50, and credit is 50 000 + 20 000 + 12
    // 000.50 + 8 000 + 7 000 = 97 000.50. The profit is 7 000 - 4 000. The nine accounts to create
    // are the file's nine new ones, counting 120000 but not 512000, which already exists. The
    // opening reset is 530000's, because it is absent from the file.
    EXPECT_EQ(balanceImportSummary(*plan),
              "Balance 2019 : total débit 97 000.50, total crédit 97 000.50. Bénéfice "
              "3 000.00 porté au 120000. 9 sous-comptes à créer, 1 solde d'ouverture "
              "remis à zéro.");
    const ui::GridRows preview = balanceImportRows(*plan);
    // Ten rows: the file's accounts plus 120000, in number order. 530000 is not shown, so 600000
    // is at index 8.
    ASSERT_EQ(preview.size(), 10u);
    EXPECT_EQ(preview[1].cells, (std::vector<std::string>{"120000", "RESULTAT DE L'EXERCICE (BENEFICE)",
                                                          "0.00", "0.00", "0.00", "3 000.00", "à créer"}));
    EXPECT_EQ(preview[8].cells,
              (std::vector<std::string>{"600000", "Achats", "4 000.00", "0.00", "0.00", "0.00", "à créer"}));
    EXPECT_TRUE(dialogs.messages.empty());

    const std::int64_t records = count(store::kEntries, "fpiste");
    dialogs.answerYesNo(true);
    ASSERT_TRUE(importClosingBalance(db, dialogs, session, path));
    EXPECT_EQ(dialogs.questions.back(),
              (Box{"Reprise d'une balance de clôture",
                   "Reprendre la balance de clôture 2019 ? 9 sous-comptes seront créés "
                   "et les soldes d'ouverture de 2020 remplacés."}));
    EXPECT_EQ(dialogs.defaultButtons.back(), ui::Answer::No);
    // Openings are in cents. Classes 6 and 7 get zero, their 3 000.00 profit goes to 120000 as a
    // credit, and 530000 is reset.
    EXPECT_EQ(subAccounts(), (Rows{
                                 {"101000", "Capital social", "0", "5000000"},
                                 {"120000", "RESULTAT DE L'EXERCICE (BENEFICE)", "0", "300000"},
                                 {"164000", "Emprunt bancaire", "0", "2000000"},
                                 {"215000", "Matériel", "6000000", "0"},
                                 {"281500", "Amortissement du matériel", "0", "1200050"},
                                 {"401000", "Fournisseur A", "0", "800000"},
                                 {"411001", "Client B", "1500050", "0"},
                                 {"512000", "BANQUE", "1800000", "0"},
                                 {"530000", "CAISSE", "0", "0"},
                                 {"600000", "Achats", "0", "0"},
                                 {"700000", "Ventes", "0", "0"},
                             }));
    // The openings balance: total debits minus total credits is zero.
    EXPECT_EQ(db.scalar(store::kTables, "select sum(SoldeouvD)-sum(SoldeOuvC) from fpcd"), 0);

    using statements_testing::at;
    const auto assets = statement(0), liabilities = statement(1), income = statement(2);
    EXPECT_EQ(at(assets, 27, 5), 8100000);      // N - 1: 60 000 - 12 000.50 + 15 000.50 + 18 000
    EXPECT_EQ(at(liabilities, 23, 3), 8100000); // 50 000 + 20 000 + 8 000 + the result
    EXPECT_EQ(at(liabilities, 6, 3), 300000);
    EXPECT_EQ(at(income, 29, 3), 300000);
    EXPECT_EQ(at(assets, 27, 4), 8100000); // N: the openings, no line yet
    EXPECT_EQ(at(liabilities, 23, 2), 8100000);
    // The flows of 2019 are not in a trial balance; its cash at the closing is.
    const auto cash = statement(3), equity = statement(4);
    for (std::size_t r = 0; r < cash.rows.size(); ++r) {
        if (cash.rows[r].cell(2).empty()) continue; // headings have no figure in either column
        EXPECT_EQ(cash.rows[r].cell(3), r == 26 ? "18 000.00" : statements::kNotAvailable) << r;
    }
    for (std::size_t r = 0; r < 8; ++r)
        for (std::size_t c = 1; c <= 6; ++c)
            EXPECT_EQ(equity.rows[r].cell(c), statements::kNotAvailable) << r << " " << c;
    EXPECT_EQ(equity.rows[8].cell(6), "53 000.00"); // 2019's closing equity: capital and result

    // One record: the sub-accounts created, the openings before and after, 2019's figures.
    EXPECT_EQ(count(store::kEntries, "fpiste"), records + 1);
    db.query(store::kEntries, "select operation,avant,apres from fpiste_texte order by seq desc limit 1");
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "REPRISE");
    // The before column lists each opening the import replaced, one line per account, as account,
    // debit and credit in cents.
    EXPECT_EQ(db.text(store::kEntries, 1), "O|512000|10000|0\nO|530000|5000|0");
    const std::string after = db.text(store::kEntries, 2);
    for (const char* item :
         {"K|101000|Capital social\n", "\nO|120000|0|300000\n", "\nF|2019|700000|Ventes|0|0|0|700000||",
          "\nF|2019|512000|BANQUE|1800000|0|0|0||"})
        EXPECT_NE(after.find(item), std::string::npos) << item;
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
    // A saved figure changed outside the program is named.
    ASSERT_TRUE(db.update(store::kSheet, "update fcloture set TotalC=TotalC+1 where numcpte='700000'"));
    EXPECT_EQ(store::checkIntegrity(db).problems,
              std::vector<std::string>{
                  "Compte 700000 : solde de clôture 2019 modifié hors du programme (ouverture "
                  "débit 0.00, crédit 0.00, mouvements débit 0.00, crédit 7 000.01 au lieu de "
                  "ouverture débit 0.00, crédit 0.00, mouvements débit 0.00, crédit 7 000.00)."});
    EXPECT_TRUE(errors.empty());
}

// An unbalanced file, bad lines (a seven-digit account, a text amount, a class not in the chart, an
// amount that could be read two ways, a line twice), and a year that can no longer take a balance: one
// box each, with the lines and their reasons, and nothing changes.
TEST_F(BalanceImportTest, BadFilesAndYearsAreRefusedAndNothingChanges) {
    // Snapshots taken before the refusals, compared at the end.
    const Rows before = subAccounts();
    const std::int64_t records = count(store::kEntries, "fpiste");
    const struct {
        std::string bytes;
        std::string message;
    } files[] = {
        {"101000;Capital;;1000\n512000;Banque;999,00;\n",
         "La balance n'est pas équilibrée : total débit 999.00, total crédit 1 000.00, écart 1.00."},
        {"Compte;Intitulé;Débit;Crédit\n1010000;Capital;;1000\n512000;Banque;douze;\n991000;Divers;1;\n"
         "411001;Client;1.234,56;\n512000;Banque;1;\n512001;Banque 2\n",
         "Le fichier ne peut pas être repris :\n"
         "Ligne 2 : le compte « 1010000 » n'a pas six chiffres.\n"
         "Ligne 3 : le solde débiteur « douze » n'est pas un montant.\n"
         "Ligne 4 : la classe 99 du compte 991000 n'existe pas dans le plan comptable.\n"
         "Ligne 5 : le solde débiteur « 1.234,56 » n'est pas un montant.\n"
         "Ligne 7 : 2 colonnes au lieu de 4 (compte ; intitulé ; solde débiteur ; solde créditeur).\n"
         "Sur les lignes lisibles, la balance n'est pas équilibrée : total débit 1.00, total crédit 0.00, "
         "écart 1.00."},
        // Three kinds at once: an account of seven digits, a text amount, and the gap of what is left.
        {"101000;Capital;;1000\n1010000;Capital;;5\n512000;Banque;999,50;\n411001;Client;douze;\n",
         "Le fichier ne peut pas être repris :\n"
         "Ligne 2 : le compte « 1010000 » n'a pas six chiffres.\n"
         "Ligne 4 : le solde débiteur « douze » n'est pas un montant.\n"
         "Sur les lignes lisibles, la balance n'est pas équilibrée : total débit 999.50, total crédit "
         "1 000.00, écart 0.50."},
        {"512000;Banque;10;\n512000;Banque;;10\n411009;;5;\n",
         "Le fichier ne peut pas être repris :\n"
         "Ligne 2 : le compte 512000 figure déjà ligne 1.\n"
         "Ligne 3 : le compte 411009 est à créer et n'a pas d'intitulé.\n"
         "Sur les lignes lisibles, la balance n'est pas équilibrée : total débit 15.00, total crédit 0.00, "
         "écart 15.00."},
        {"Compte;Intitulé;Débit;Crédit\n", "Le fichier ne contient aucun compte !"},
    };
    for (const auto& f : files) {
        dialogs.clear();
        EXPECT_FALSE(importClosingBalance(db, dialogs, session, file(f.bytes))) << f.message;
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", f.message}}));
        EXPECT_TRUE(dialogs.questions.empty());
    }
    dialogs.clear();
    // A file that cannot be read gives no plan and a box naming the path.
    EXPECT_FALSE(previewClosingBalance(db, dialogs, session, (folder.path() / "absent.csv").string()));
    EXPECT_EQ(dialogs.messages.back().text,
              "Lecture du fichier « " + (folder.path() / "absent.csv").string() + " » impossible !");

    // The year: a line, a closed period, the previous year's folder.
    const std::string good = file(kGoodFile);
    // Each year condition is set on its own and then undone, so every message appears alone
    // against the same good file.
    auto refusedWith = [&](const std::string& message) {
        dialogs.clear();
        EXPECT_FALSE(importClosingBalance(db, dialogs, session, good));
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", message}}));
    };
    addLine(db, 1, "10/01/2020", "OD", "1", 1, "512000", "LIGNE", 100, 0);
    refusedWith(
        "L'exercice 2020 a déjà des écritures : une balance de clôture se reprend avant toute saisie.");
    ASSERT_TRUE(db.update(store::kEntries, "delete from fimp"));
    ASSERT_TRUE(
        db.update(store::kEntries, "insert into fverrou (datecloture,datenum) values ('31/01/2020',1)"));
    refusedWith("L'exercice 2020 a une période clôturée (jusqu'au 31/01/2020) : reprise impossible.");
    ASSERT_TRUE(db.update(store::kEntries, "delete from fverrou"));
    // A 2019 folder beside 2020 in the same company blocks the import.
    fs::create_directories(folder.path() / "Dossier 1" / "2019");
    refusedWith(
        "L'exercice 2019 existe dans ce dossier : les soldes d'ouverture de 2020 viennent de sa clôture.");

    EXPECT_EQ(subAccounts(), before);
    EXPECT_EQ(count(store::kEntries, "fpiste"), records);
    EXPECT_TRUE(errors.empty());
}

// What spreadsheets write: Windows-1252, quoted cells, signs, no-break and narrow no-break spaces.
TEST(ClosingBalanceFile, ReadsWhatSpreadsheetsWrite) {
    // Only the classes these lines need.
    const std::set<std::string> chart{"41", "60", "70"};
    // The amounts come out in cents: -1 000,5 is a debit of -100050, and +12 is a credit of 1200.
    // A quoted cell keeps its semicolon, and each doubled quote inside it becomes a single quote.
    const BalanceFile read = readClosingBalance("411001;\"Client; \"\"A\"\"\";-1\xA0"
                                                "000,5;\n"
                                                "601000;Mat\xE9riel \x80;1\xA0"
                                                "234.56;\n"
                                                "700000;Ventes;;+12\n",
                                                chart);
    EXPECT_TRUE(read.problems.empty());
    ASSERT_EQ(read.lines.size(), 3u);
    EXPECT_EQ(read.lines[0].title, "Client; \"A\"");
    EXPECT_EQ(read.lines[0].debit, -100050);
    EXPECT_EQ(read.lines[1].title, "Matériel €");
    EXPECT_EQ(read.lines[1].debit, 123456);
    EXPECT_EQ(read.lines[2].credit, 1200);
    // With the other kind of space named in the heading comment, 1 000 also reads as 100000 cents.
    EXPECT_EQ(readClosingBalance("600000;Achats;1\xE2\x80\xAF"
                                 "000;\n",
                                 chart)
                  .lines.at(0)
                  .debit,
              100000);
}
