// Matching statement lines with book lines: the automatic proposal, manual matches, rule-made entries.
#include "bank/matching.h"
#include "bank/reconciliation_ops.h"
#include "bank/rules_ops.h"
#include "bank/statement_ops.h"
#include "bank_fixture.h"
#include "entries/entry_ops.h"
#include "store/dates.h"
#include "store/integrity.h"

namespace {

using bank::BankSide;
using bank::BookSide;
using bank_testing::BankTest;
using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

// Gives dates as day numbers, so the date window counts whole days.
std::int64_t day(const char* date) {
    return store::dateToDatenum(date);
}

// Each case gives statement lines and book lines, and the expected pairs are (statement index,
// book index). Two candidates on either side give no pair unless a reference or piece picks one.
TEST(ProposeMatches, SameAmountWithinTheWindowThenTheReference) {
    struct Case {
        const char* name;
        std::vector<BankSide> bank;
        std::vector<BookSide> book;
        Pairs expected;
    };
    // Matching amounts share a sign: a bank credit of 50000 pairs with a book amount of 50000. In
    // the window case, 10/01 against 04/01 is six days and fails, while 10/01 against 15/01 is
    // five and passes, giving {1, 1}. Reference 0000123 picks piece 123, and piece f2020-17 picks
    // the label word F2020-17.
    const std::vector<Case> cases = {
        {"exact: bank credit is the books' debit",
         {{50000, day("10/01/2020"), "VIREMENT", ""}, {-20000, day("12/01/2020"), "CHQ", ""}},
         {{-20000, day("08/01/2020"), "CHEQUE", ""}, {50000, day("09/01/2020"), "CLIENT", ""}},
         {{0, 1}, {1, 0}}},
        {"two candidates: none automatic",
         {{-20000, day("10/01/2020"), "CHQ", ""}},
         {{-20000, day("08/01/2020"), "A", ""}, {-20000, day("11/01/2020"), "B", ""}},
         {}},
        {"two statement lines for one book line: none automatic",
         {{-20000, day("10/01/2020"), "CHQ", ""}, {-20000, day("11/01/2020"), "CHQ", ""}},
         {{-20000, day("09/01/2020"), "A", ""}},
         {}},
        {"outside the date window (5 days)",
         {{-20000, day("10/01/2020"), "CHQ", ""}, {30000, day("10/01/2020"), "VIR", ""}},
         {{-20000, day("04/01/2020"), "A", ""}, {30000, day("15/01/2020"), "B", ""}},
         {{1, 1}}},
        {"opposite sides never match",
         {{20000, day("10/01/2020"), "VIR", ""}},
         {{-20000, day("10/01/2020"), "A", ""}},
         {}},
        {"the reference names one of two candidates",
         {{-20000, day("10/01/2020"), "CHQ 0000123", "0000123"}},
         {{-20000, day("08/01/2020"), "CHEQUE 122", "122"}, {-20000, day("09/01/2020"), "CHEQUE 123", "123"}},
         {{0, 1}}},
        {"the book line's piece is a word of the statement label",
         {{-20000, day("10/01/2020"), "PRLV SONELGAZ F2020-17", ""}},
         {{-20000, day("08/01/2020"), "SONELGAZ", "F2020-16"},
          {-20000, day("09/01/2020"), "SONELGAZ", "f2020-17"}},
         {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the date window in days.
        EXPECT_EQ(bank::proposeMatches(c.bank, c.book, 5), c.expected);
    }
}

// Holds five statement lines. The opening 1000.00 plus 500 − 200 + 300 − 5 − 1.50 gives the
// closing 1593.50 passed at import.
const std::string kJanuary = "Date;Libellé;Montant;Réf\n"
                             "02/01/2020;VIR RECU ATLAS;500,00;VIR1\n"  // one book line: automatic
                             "06/01/2020;CHQ 0000123;-200,00;0000123\n" // two book lines of 200: by reference
                             "08/01/2020;REMISE CHEQUES;300,00;\n"      // two book lines of 100 + 200: manual
                             "10/01/2020;FRAIS TENUE DE COMPTE;-5,00;\n" // a rule makes its entry
                             "20/01/2020;COMMISSION VIREMENT;-1,50;\n";  // nothing in the books

struct MatchingTest : BankTest {
    std::int64_t statement = 0;
    void SetUp() override {
        BankTest::SetUp();
        // Imports the statement once per test on the bank sub-account with the signed profile; the
        // test stops if the import is refused.
        const auto id = bank::importStatement(db, dialogs,
                                              {"512100", signedProfile(), file("jan.csv", kJanuary), "1",
                                               "01/01/2020", "31/01/2020", "1000", "1593.50"});
        ASSERT_TRUE(id) << dialogs.texts().back();
        statement = *id;
    }
    // Returns each statement line's match code in line order, 0 while unmatched.
    std::vector<std::int64_t> codes() {
        std::vector<std::int64_t> out;
        for (const auto& v : bank::statementLinesWithCodes(db, statement))
            out.push_back(v.code);
        return out;
    }
};

TEST_F(MatchingTest, AutomaticThenManualThenByRule) {
    // Books folios 1 to 5 in order, so folio 2 is cheque 122 and folio 3 is cheque 123.
    const int client = book("01/01/2020", 50000, "REGLEMENT ATLAS");
    book("04/01/2020", -20000, "CHEQUE 122", "122", "401000");
    const int cheque = book("05/01/2020", -20000, "CHEQUE 123", "123", "401000");
    const int cash1 = book("07/01/2020", 10000, "REMISE CHQ DUPONT");
    const int cash2 = book("07/01/2020", 20000, "REMISE CHQ MARTIN");

    dialogs.clear();
    EXPECT_EQ(bank::matchAutomatically(db, dialogs, statement), 2u);
    EXPECT_EQ(dialogs.messages.back().text,
              "2 opération(s) du relevé rapprochée(s) automatiquement ; 3 reste(nt) à rapprocher.");
    EXPECT_EQ(codes(), (std::vector<std::int64_t>{1, 2, 0, 0, 0}));
    std::vector<std::int64_t> open;
    for (const auto& l : bank::unmatchedBookLines(db, "512100"))
        open.push_back(l.folio);
    // The bank-side lines still open are the 122 cheque and both cash remittances.
    EXPECT_EQ(open, (std::vector<std::int64_t>{2, cash1, cash2}));
    (void)client;
    (void)cheque;

    // One statement line against two book lines, only when the amounts balance.
    dialogs.clear();
    // Statement lines are given as (statement, line) and book lines as (folio, ligne). 300.00
    // against 100.00 leaves the 200.00 gap named in the message.
    EXPECT_FALSE(bank::matchLines(db, dialogs, {{statement, 3}}, {{cash1, 1}}));
    EXPECT_EQ(dialogs.messages.back().text,
              "Les montants ne s'équilibrent pas : écart 200.00 (relevé 300.00, écritures 100.00).");
    EXPECT_FALSE(bank::matchLines(db, dialogs, {{statement, 3}}, {{cash1, 2}}));
    EXPECT_EQ(dialogs.messages.back().text,
              "L'écriture du folio " + std::to_string(cash1) + ", ligne 2 n'est pas sur le compte 512100 !");
    EXPECT_FALSE(bank::matchLines(db, dialogs, {{statement, 1}, {statement, 3}}, {{cash1, 1}, {cash2, 1}}));
    EXPECT_EQ(dialogs.messages.back().text, "L'opération 1 du relevé est déjà rapprochée !");
    // The balanced pair returns the next match code, 3.
    EXPECT_EQ(bank::matchLines(db, dialogs, {{statement, 3}}, {{cash1, 1}, {cash2, 1}}), 3);
    EXPECT_EQ(codes(), (std::vector<std::int64_t>{1, 2, 3, 0, 0}));

    // « FRAIS » makes its entry (asked first, « Non » by default), then it is matched.
    ASSERT_TRUE(bank::saveBankRule(db, dialogs, {0, "512100", "frais", "627100", "BQ"}));
    dialogs.answerYesNo(true);
    const auto folio = bank::recordRuleEntries(db, dialogs, statement);
    ASSERT_TRUE(folio);
    // Folios 1 to 5 are taken, so the rule's entry gets folio 6.
    EXPECT_EQ(*folio, 6);
    EXPECT_EQ(dialogs.defaultButtons.back(), ui::Answer::No);
    EXPECT_NE(
        dialogs.questions.back().text.find("10/01/2020 « FRAIS TENUE DE COMPTE » : 627100 débit 5.00, 512100 "
                                           "crédit 5.00 (BQ)"),
        std::string::npos)
        << dialogs.questions.back().text;
    std::vector<std::string> lines;
    db.query(store::kEntries,
             "select numcpte,debit,credit,jl,piece,datefolio from fimp where folio=6 order by ligne");
    while (db.next(store::kEntries))
        lines.push_back(db.text(store::kEntries, 0) + " " + db.text(store::kEntries, 1) + " " +
                        db.text(store::kEntries, 2) + " " + db.text(store::kEntries, 3) + " " +
                        db.text(store::kEntries, 4) + " " + db.text(store::kEntries, 5));
    // Amounts are in centimes, so 5.00 is 500. The charge account is debited and the bank
    // credited, dated as the statement line.
    EXPECT_EQ(lines, (std::vector<std::string>{"627100 500 0 BQ REL1 10/01/2020",
                                               "512100 0 500 BQ REL1 10/01/2020"}));
    EXPECT_EQ(codes(), (std::vector<std::int64_t>{1, 2, 3, 4, 0}));
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});

    // Undoing asks, « Non » by default; « Non » keeps the match.
    dialogs.answerYesNo(false);
    // undoMatch takes the match code, not a line number.
    EXPECT_FALSE(bank::undoMatch(db, dialogs, 3));
    EXPECT_EQ(codes(), (std::vector<std::int64_t>{1, 2, 3, 4, 0}));
    dialogs.answerYesNo(true);
    EXPECT_TRUE(bank::undoMatch(db, dialogs, 3));
    EXPECT_EQ(codes(), (std::vector<std::int64_t>{1, 2, 0, 4, 0}));
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}

TEST_F(MatchingTest, ARuleAnsweredNoRecordsNothing) {
    ASSERT_TRUE(bank::saveBankRule(db, dialogs, {0, "", "Frais", "627100", "BQ"}));
    dialogs.answerYesNo(false);
    // With the question answered No, no line reaches fimp and no statement line is matched.
    EXPECT_FALSE(bank::recordRuleEntries(db, dialogs, statement));
    EXPECT_EQ(count("select count(*) from fimp"), 0);
    EXPECT_EQ(codes(), (std::vector<std::int64_t>{0, 0, 0, 0, 0}));

    dialogs.clear();
    // Four refusals come in this order: an account absent from the sub-accounts, an unknown
    // journal, a bank account outside 512, 514, 515 and 517, and a text made only of blanks.
    EXPECT_FALSE(bank::saveBankRule(db, dialogs, {0, "", "AGIOS", "661999", "BQ"}));
    EXPECT_FALSE(bank::saveBankRule(db, dialogs, {0, "", "AGIOS", "627100", "XX"}));
    EXPECT_FALSE(bank::saveBankRule(db, dialogs, {0, "411000", "AGIOS", "627100", "BQ"}));
    EXPECT_FALSE(bank::saveBankRule(db, dialogs, {0, "", " ", "627100", "BQ"}));
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{
                  "N° de compte inexistant dans la table des sous-comptes !",
                  "Code journal inexistant dans la table des journaux !",
                  "Le compte bancaire 411000 n'est pas un sous-compte 512, 514, 515 ou 517 de la table !",
                  "Indiquez le texte que le libellé doit contenir !"}));
}

// The entries window cannot take a matched line away from its match.
TEST_F(MatchingTest, AMatchedBookLineIsNeitherChangedNorDeleted) {
    book("01/01/2020", 50000, "REGLEMENT ATLAS", "F12");
    ASSERT_EQ(bank::matchAutomatically(db, dialogs, statement), 1u);
    entries::EntryForm f;
    f.exercise = "2020";
    f.folio = "1";
    f.date = "01/01/2020";
    f.journalCode = "BQ";
    f.piece = "F12";
    f.account = "512100";
    f.label = "REGLEMENT ATLAS";
    f.debit = "600";
    const std::string refusal = "Cette écriture est rapprochée : annulez le rapprochement d'abord.";
    dialogs.clear();
    dialogs.answerYesNo(true); // « replace the line with the same journal, piece and account? »
    // Recording, deleting and cancelling the folio are each refused with the same text. The folio
    // keeps its 50000 debit and its two lines.
    EXPECT_FALSE(entries::recordLine(db, dialogs, f));
    entries::deleteLine(db, dialogs, f);
    EXPECT_FALSE(entries::cancelFolio(db, dialogs, f));
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{refusal, refusal, refusal}));
    EXPECT_EQ(count("select sum(debit) from fimp where folio=1"), 50000);
    EXPECT_EQ(count("select count(*) from fimp"), 2);

    // Its counterpart line is not matched: it changes as any line.
    f.account = "411000";
    f.debit = "";
    f.credit = "600";
    dialogs.answerYesNo(true);
    EXPECT_TRUE(entries::recordLine(db, dialogs, f));
}

} // namespace
