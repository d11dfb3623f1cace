// Importing statements: what is stored and recorded, the refusals that write nothing, deleting one.
#include "bank/reconciliation_ops.h"
#include "bank/reconciliation_report.h"
#include "bank/statement_ops.h"
#include "bank_fixture.h"
#include "store/bank_books.h"
#include "store/dates.h"
#include "store/integrity.h"
#include "support/statement_files.h"

namespace {

using bank::StatementForm;
using bank_testing::BankTest;

// A credit, a cheque and two identical fee lines, which stay two lines. Debits are 200 + 5 + 5 =
// 210.00 and credits 500.00, so an opening of 1 000.00 closes on 1 290.00.
const std::string kJanuary = "Date;Libellé;Montant;Réf\n"
                             "02/01/2020;VIR RECU ATLAS FAC 12;500,00;VIR1\n"
                             "05/01/2020;CHQ 0000123;-200,00;0000123\n"
                             "10/01/2020;FRAIS TENUE DE COMPTE;-5,00;\n"
                             "10/01/2020;FRAIS TENUE DE COMPTE;-5,00;\n";

struct StatementTest : BankTest {
    // Counter that gives each file from form a distinct name, releve1.csv, releve2.csv and so on.
    int files = 0;
    // Statement 1 is January's (opening 1 000.00), 2 February's (opening 1 290.00).
    StatementForm form(const std::string& bytes, const std::string& number = "1",
                       const std::string& closing = "1 290,00") {
        // Number "1" selects January's period and an opening of 1000; any other number gets
        // February's period and an opening of 1290. The closing is passed through as given.
        const bool first = number == "1";
        return {"512100",
                signedProfile(),
                file("releve" + std::to_string(++files) + ".csv", bytes),
                number,
                first ? "01/01/2020" : "01/02/2020",
                first ? "31/01/2020" : "29/02/2020",
                first ? "1000" : "1290",
                closing};
    }
    // Number of rows in freleve, one per imported statement.
    std::int64_t statements() { return count("select count(*) from freleve"); }
};

TEST_F(StatementTest, ImportKeepsTheLinesAsTheBankWroteThemAndRecordsThem) {
    // readStatementFile takes f by reference and overwrites its fields with what it proposes, so
    // the January values from form are replaced.
    StatementForm f = form(kJanuary);
    const auto preview = bank::readStatementFile(db, dialogs, f);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->rows.size(), 4u);
    EXPECT_EQ(preview->summary, "CSV : 4 opération(s), débits 210.00, crédits 500.00");
    // Nothing in the file gives the period or balances: proposed from the lines, the first statement
    // opening on the account's opening balance.
    EXPECT_EQ(f.number, "1");
    // The proposed period runs from the first line's day to the last line's day, not to the
    // month's bounds.
    EXPECT_EQ(f.start, "02/01/2020");
    EXPECT_EQ(f.end, "10/01/2020");
    EXPECT_EQ(f.opening, "1 000.00");
    // 1 000.00 + 500.00 − 210.00 = 1 290.00.
    EXPECT_EQ(f.closing, "1 290.00");

    // A fresh form is imported rather than the proposals in f, with the closing typed as "1290",
    // without decimals.
    const auto id = bank::importStatement(db, dialogs, form(kJanuary, "1", "1290"));
    ASSERT_TRUE(id) << dialogs.texts().back();
    const auto statement = bank::loadStatement(db, *id);
    ASSERT_TRUE(statement);
    // Balances are stored in centimes: 1 000.00 becomes 100000.
    EXPECT_EQ(statement->opening, 100000);
    EXPECT_EQ(statement->closing, 129000);
    EXPECT_EQ(statement->dayWindow, 5);
    const auto lines = bank::statementLines(db, *id);
    ASSERT_EQ(lines.size(), 4u); // two equal lines of one statement are two lines
    // The cheque's 200.00 debit is stored as 20000 in one amount field and 0 in the other, with
    // the date also kept as a day number.
    EXPECT_EQ(lines[1], (store::BankStatementLine{*id, 2, "05/01/2020", store::dateToDatenum("05/01/2020"),
                                                  "CHQ 0000123", "0000123", 20000, 0}));
    EXPECT_EQ(lines[3].line, 4);
    // A normal import leaves the integrity check with no problem to report.
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});

    // The next statement proposes the following number and opens on this one's closing.
    StatementForm next{"512100", signedProfile(), file("f.csv", "D;L;M\n03/02/2020;X;1,00\n"), "", "", "", "",
                       ""};
    ASSERT_TRUE(bank::readStatementFile(db, dialogs, next));
    EXPECT_EQ(next.number, "2");
    EXPECT_EQ(next.opening, "1 290.00");
    EXPECT_EQ(next.closing, "1 291.00");
}

TEST_F(StatementTest, RefusalsWriteNothing) {
    ASSERT_TRUE(bank::importStatement(db, dialogs, form(kJanuary)));
    // fpiste count after the one accepted import; no refused case may change it.
    const std::int64_t records = count("select count(*) from fpiste");
    dialogs.clear();
    struct Case {
        const char* name;
        StatementForm form;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"unbalanced", form("D;L;M;R\n03/02/2020;VIREMENT;100,00;\n", "2", "1 391,00"),
         "Le relevé n'est pas équilibré : écart 1.00"},
        {"a line of an earlier statement",
         {"512100", signedProfile(),
          file("again.csv", "D;L;M;R\n05/01/2020;CHQ 0000123;-200,00;\n11/01/2020;AUTRE;-1,00;\n"), "2",
          "01/01/2020", "31/01/2020", "1000", "799"},
         "Ces opérations figurent déjà dans un relevé importé du compte 512100 : le relevé n'est pas "
         "importé.\n"
         "Ligne 2 : 05/01/2020 « CHQ 0000123 » 200.00 au débit (relevé n° 1)"},
        {"unreadable lines",
         form("D;L;M;R\n03/02/2020;A;1,00;\n31/02/2020;B;1,00;\n04/02/2020;C;x;\n", "2", "1292"),
         "Le fichier a des lignes illisibles : le relevé n'est pas importé.\n"
         "Ligne 3 : date illisible « 31/02/2020 » (jj/mm/aaaa attendu)\n"
         "Ligne 4 : montant illisible « x » (virgule décimale, deux décimales au plus)"},
        {"same number", form("D;L;M;R\n03/01/2020;A;1,00;\n", "1", "1001"),
         "Le relevé n° 1 du compte 512100 est déjà importé !"},
        {"not a bank account",
         {"411000", signedProfile(), file("x.csv", "D;L;M\n03/02/2020;A;1,00\n"), "9", "01/02/2020",
          "29/02/2020", "0", "1"},
         "Choisissez un compte bancaire (512, 514, 515 ou 517) de la table des sous-comptes !"},
        {"ends in another year",
         {"512100", signedProfile(), file("y.csv", "D;L;M\n03/01/2021;A;1,00\n"), "9", "01/01/2021",
          "31/01/2021", "0", "1"},
         "Le relevé se termine le 31/01/2021 : il appartient à l'exercice 2021, pas à l'exercice 2020."},
        {"a line outside its period", form("D;L;M;R\n03/03/2020;A;1,00;\n", "2", "1291"),
         "Des opérations sont hors de la période du relevé (du 01/02/2020 au 29/02/2020) :\nLigne 2 : "
         "opération du "
         "03/03/2020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        EXPECT_FALSE(bank::importStatement(db, dialogs, c.form));
        // Each refusal shows exactly one error box and no other dialog.
        EXPECT_EQ(dialogs.messages, (std::vector<testing_support::Box>{{"Erreur", c.message}}));
        // The refused import wrote no statement, and the fpiste count below is unchanged.
        EXPECT_EQ(statements(), 1);
        EXPECT_EQ(count("select count(*) from fpiste"), records);
    }
}

TEST_F(StatementTest, AStatementIsDeletedOnlyWhileNoneOfItsLinesIsMatched) {
    const auto id = bank::importStatement(db, dialogs, form(kJanuary));
    ASSERT_TRUE(id);
    const int folio = book("04/01/2020", -20000, "CHEQUE 123", "0000123", "401000");
    const auto code = bank::matchLines(db, dialogs, {{*id, 2}}, {{folio, 1}});
    ASSERT_TRUE(code);

    dialogs.clear();
    // With one matched line, deletion is refused and the message gives the count of matched
    // operations.
    EXPECT_FALSE(bank::deleteStatement(db, dialogs, *id));
    EXPECT_EQ(
        dialogs.messages,
        (std::vector<testing_support::Box>{
            {"Erreur", "Relevé n° 1 du 01/01/2020 au 31/01/2020 a 1 opération(s) rapprochée(s) : annulez ces "
                       "rapprochements d'abord."}}));

    // undoMatch asks before undoing; Yes is answered.
    dialogs.answerYesNo(true);
    ASSERT_TRUE(bank::undoMatch(db, dialogs, *code));
    // The undo question's default button is No.
    EXPECT_EQ(dialogs.defaultButtons.back(), ui::Answer::No);
    dialogs.answerYesNo(false); // « Non » keeps it
    // With nothing matched, deletion still asks, and No leaves the statement in place.
    EXPECT_FALSE(bank::deleteStatement(db, dialogs, *id));
    EXPECT_EQ(statements(), 1);
    dialogs.answerYesNo(true);
    ASSERT_TRUE(bank::deleteStatement(db, dialogs, *id));
    EXPECT_EQ(statements(), 0);
    // Deleting the statement also removes its lines.
    EXPECT_EQ(count("select count(*) from freleveligne"), 0);
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});

    // Once deleted, the same file imports again.
    EXPECT_TRUE(bank::importStatement(db, dialogs, form(kJanuary)));
}

TEST_F(StatementTest, TheIntegrityCheckNamesAStatementLineChangedBehindTheTrail) {
    const auto id = bank::importStatement(db, dialogs, form(kJanuary));
    ASSERT_TRUE(id);
    ASSERT_TRUE(db.update(store::kEntries, "update freleveligne set credit=60000 where ligne=1"));
    ASSERT_TRUE(db.update(store::kEntries, "delete from freleveligne where ligne=4"));
    const auto problems = store::checkIntegrity(db).problems;
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("relevé id " + std::to_string(*id) + ", ligne 1"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("ligne 4"), std::string::npos) << problems[1];
}

} // namespace

namespace {

// A newest-first file gets the period of its earliest and latest days and its lines in date order; a
// number of the file the account has already gives way to the next free one, and says so.
TEST_F(StatementTest, TheFilesOrderAndNumberNeverMakeAWrongProposal) {
    StatementForm f{
        "512100", signedProfile(), file("aout.csv", testing_support::kNewestFirstCsv), "", "", "", "", ""};
    const auto preview = bank::readStatementFile(db, dialogs, f);
    ASSERT_TRUE(preview);
    // The period runs from the earliest to the latest day whatever the file's order, and the
    // preview rows, with their date in cell 1, come out ascending.
    EXPECT_EQ(f.start, "03/08/2020");
    EXPECT_EQ(f.end, "31/08/2020");
    ASSERT_EQ(preview->rows.size(), 3u);
    EXPECT_EQ(preview->rows[0].cell(1), "03/08/2020");
    EXPECT_EQ(preview->rows[2].cell(1), "31/08/2020");
    const auto id = bank::importStatement(db, dialogs, f);
    ASSERT_TRUE(id) << dialogs.texts().back();
    const auto lines = bank::statementLines(db, *id);
    ASSERT_EQ(lines.size(), 3u);
    // Stored lines follow the same ascending order, first to last.
    EXPECT_EQ(lines[0].label, "CHQ 12");
    EXPECT_EQ(lines[2].label, "FRAIS TENUE");

    // camt.053 says it is statement n° 7; the account has a n° 7 already.
    ASSERT_TRUE(db.update(store::kEntries, "update freleve set numero='7'"));
    // An empty profile is given, yet the XML file is still read.
    StatementForm camt{"512100", "", file("juillet.xml", testing_support::kCamtReversal), "", "", "", "", ""};
    const auto read = bank::readStatementFile(db, dialogs, camt);
    ASSERT_TRUE(read);
    // The next free number is proposed, and the first note says why.
    EXPECT_EQ(camt.number, "8");
    EXPECT_EQ(read->notes.front(), "Le relevé n° 7 du compte 512100 est déjà importé : n° 8 proposé.");
}

// A statement that does not follow the previous one is imported only on « Oui », and the état names it.
TEST_F(StatementTest, AStatementThatDoesNotChainIsAskedAboutAndNamedInTheEtat) {
    ASSERT_TRUE(bank::importStatement(db, dialogs, form(kJanuary))); // closes on 1 290.00 at 31/01
    // fpiste count before the non-chaining import, to prove that the refused import writes
    // nothing.
    const int records = int(count("select count(*) from fpiste"));
    // Opens on 1 300.00 and starts on 05/02: ten dinars and four days unaccounted for.
    StatementForm february{"512100", signedProfile(), file("fev.csv", "D;L;M;R\n06/02/2020;VIR;10,00;\n"),
                           "2",      "05/02/2020",    "29/02/2020",
                           "1300",   "1310"};
    // The question lists the two breaks in order, first the opening that differs and then the
    // uncovered days, and ends by asking whether to import anyway.
    const std::string question =
        "Le solde initial 1 300.00 diffère du solde final 1 290.00 du relevé n° 1 "
        "(au 31/01/2020).\n"
        "Les jours du 01/02/2020 au 04/02/2020 ne sont couverts par aucun relevé : "
        "le relevé commence le 05/02/2020, le précédent (n° 1) finit le 31/01/2020.\n"
        "Importer le relevé quand même ?";
    dialogs.clear();
    // Answering No refuses the import: one statement stays and the fpiste count is unchanged.
    dialogs.answerYesNo(false);
    EXPECT_FALSE(bank::importStatement(db, dialogs, february));
    EXPECT_EQ(dialogs.questions,
              (std::vector<testing_support::Box>{{"Relevés qui ne se suivent pas", question}}));
    EXPECT_EQ(statements(), 1);
    EXPECT_EQ(count("select count(*) from fpiste"), records);

    // Read first, the gap is already told beside the lines.
    StatementForm read = february;
    const auto preview = bank::readStatementFile(db, dialogs, read);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->notes.size(), 1u); // the file gives no opening: the previous closing is proposed
    // The typed 1300 is replaced by the previous closing, and the one note sits beside the lines.
    EXPECT_EQ(read.opening, "1 290.00");

    dialogs.answerYesNo(true);
    // With Yes the same form imports, and the breaks remain for the état to report.
    ASSERT_TRUE(bank::importStatement(db, dialogs, february));
    EXPECT_EQ(statements(), 2);
    const auto etat = bank::computeReconciliation(db, dialogs, "2020", "512100", "29/02/2020");
    ASSERT_TRUE(etat);
    // The état repeats each break, prefixed with the statement's number.
    EXPECT_EQ(
        etat->chainBreaks,
        (std::vector<std::string>{
            "Relevé n° 2 : Le solde initial 1 300.00 diffère du solde final 1 290.00 du relevé n° 1 "
            "(au 31/01/2020).",
            "Relevé n° 2 : Les jours du 01/02/2020 au 04/02/2020 ne sont couverts par aucun relevé : le "
            "relevé commence le 05/02/2020, le précédent (n° 1) finit le 31/01/2020."}));
    const ui::GridRows rows = bank::reconciliationRows(*etat);
    // The heading for the breaks is checked in column 2 of the third row from the end.
    EXPECT_EQ(rows[rows.size() - 3].cell(2), "RELEVÉS QUI NE SE SUIVENT PAS");

    // A statement that follows asks nothing.
    dialogs.clear();
    // March opens on 1310, February's closing, and starts on 01/03, the day after 29/02, so no
    // question is asked.
    ASSERT_TRUE(
        bank::importStatement(db, dialogs,
                              {"512100", signedProfile(), file("mars.csv", "D;L;M;R\n02/03/2020;VIR;1,00;\n"),
                               "3", "01/03/2020", "31/03/2020", "1310", "1311"}));
    EXPECT_EQ(dialogs.questions, std::vector<testing_support::Box>{});
}

} // namespace
