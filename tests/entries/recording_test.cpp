/*
 * Tests for the entry form's operations: recording, checking, replacing, deleting and cancelling
 * lines and folios, plus the lookup, completion and amount helpers. Each test fills an EntryForm,
 * usually from line(), and calls the entries functions with the fixture's db and scripted dialogs.
 * It then checks three things: the stored rows through stored(), the fields the call left in the
 * form, and the boxes, questions and default buttons the dialogs recorded. An answer must be
 * queued with answerYesNo or answerText before the call that asks the question. In a stored() row,
 * index 5 is the line number, 6 the account, 7 the label, 8 the debit and 9 the credit, in
 * centimes.
 */
#include "entries/entry_ops.h"

#include "entries_fixture.h"
#include "store/amounts.h"
#include "store/dates.h"

using namespace entries;
using entries_testing::cellsOf;
using entries_testing::EntriesTest;
using entries_testing::Rows;
using testing_support::addLine;
using testing_support::Box;

namespace {

// Builds a valid form for 05/02/2020 on journal VTE, piece F12, with an empty folio. Each caller
// changes one or two fields to provoke the case under test. The label holds both a single and a
// double quote, and the stored rows must give it back unchanged.
EntryForm line(const std::string& account, const std::string& debit, const std::string& credit) {
    EntryForm f;
    f.exercise = "2020";
    f.date = "05/02/2020";
    f.journalCode = "VTE";
    f.journalTitle = "VENTES";
    f.piece = "F12";
    f.account = account;
    f.accountTitle = "CLIENT A";
    f.label = "VENTE L'ENTREPRISE \"X\"";
    f.debit = debit;
    f.credit = credit;
    return f;
}

} // namespace

TEST_F(EntriesTest, FirstLinesOpenFolioOneNumberTheirLinesAndBalanceIt) {
    // The comma is taken as the decimal separator: "1234,5" is stored as 123450 centimes.
    EntryForm form = line("411001", "1234,5", "");
    ASSERT_TRUE(recordLine(db, dialogs, form));
    // On an empty store, an empty folio field becomes folio 1.
    EXPECT_EQ(form.folio, "1");
    EXPECT_EQ(form.status, kPendingFolio);
    // On to the next line's account; its title went with the number, the rest stays.
    EXPECT_EQ(form.focus, Field::Account);
    // After a line is recorded, the account, its title and both amounts are emptied for the next
    // line, while journal, piece, label and date stay.
    EXPECT_EQ(form.account + form.accountTitle + form.debit + form.credit, "");
    EXPECT_EQ(form.journalCode + form.piece + form.label + form.date,
              "VTEF12VENTE L'ENTREPRISE \"X\"05/02/2020");
    // The gap is debits minus credits: 123450 - 0 shows as "1 234.50", with a space between
    // thousands.
    EXPECT_EQ(form.gap, "Écart : 1 234.50");
    // The third total is the debit balance; the fourth, the credit balance, stays empty while
    // debits lead.
    EXPECT_EQ(form.totals, (Totals{"1 234.50 ", "0.00 ", "1 234.50 ", ""}));

    form.account = "707000";
    form.credit = "1 234.50";
    form.focus = Field::None;
    ASSERT_TRUE(recordLine(db, dialogs, form));
    const std::string label = "VENTE L'ENTREPRISE \"X\"";
    // The third column is the date as seconds since the epoch at midnight UTC: 05/02/2020 gives
    // 1580860800, that is 18297 days of 86400 seconds.
    EXPECT_EQ(stored(),
              (Rows{{"1", "05/02/2020", "1580860800", "VTE", "F12", "1", "411001", label, "123450", "0"},
                    {"1", "05/02/2020", "1580860800", "VTE", "F12", "2", "707000", label, "0", "123450"}}));
    EXPECT_EQ(cellsOf(form.grid),
              (Rows{{"05/02/2020", "VTE", "F12", "1", "411001", label, "1 234.50", "0.00"},
                    {"05/02/2020", "VTE", "F12", "2", "707000", label, "0.00", "1 234.50"}}));
    EXPECT_EQ(form.totals, (Totals{"1 234.50 ", "1 234.50 ", "0.00 ", ""}));
    EXPECT_EQ(form.gap, "");

    // Balanced, but not validated while the user says No: it takes further lines.
    dialogs.answerYesNo(false);
    validateFolio(db, dialogs, form);
    EXPECT_EQ(form.status, kPendingFolio);
    EXPECT_TRUE(dialogs.messages.empty());

    form.account = "445700";
    // A negative debit is accepted and stored as -375 centimes; it takes line number 3, after the
    // two existing lines.
    form.debit = "-3.75";
    ASSERT_TRUE(recordLine(db, dialogs, form));
    EXPECT_EQ(form.status, kPendingFolio);
    EXPECT_EQ(stored().back()[8], "-375");
    EXPECT_EQ(stored().back()[5], "3");
}

TEST_F(EntriesTest, RefusedLinesSayTheFirstFaultInOrderAndWriteNothing) {
    struct Case {
        const char* what;
        void (*change)(EntryForm&);
        const char* message;
    };
    // Most cases carry two faults, and the expected message names the one checked first. The order
    // is: date, journal code, account form, label, amounts, debit, credit, account existence,
    // journal existence, exercise.
    const Case cases[] = {
        {"day that does not exist", [](EntryForm& f) { f.date = "31/02/2020"; }, "Date incorrecte ! "},
        {"next year", [](EntryForm& f) { f.date = "02/01/2021"; }, "Date incorrecte ! "},
        {"date before everything else",
         [](EntryForm& f) {
             // A date before 2015 is refused before the empty journal is looked at.
             f.date = "01/01/2014";
             f.journalCode = "";
         },
         "Date incorrecte ! "},
        {"no journal",
         [](EntryForm& f) {
             f.journalCode = "";
             f.account = "";
         },
         "Code journal incorrect!"},
        {"no account", [](EntryForm& f) { f.account = ""; }, "N° de compte incorrect ! "},
        {"account with a letter",
         [](EntryForm& f) {
             // The account's form is checked before the empty label.
             f.account = "12345a";
             f.label = "";
         },
         "N° de compte incorrect ! (6 chiffres obligatoires)"},
        {"no label",
         [](EntryForm& f) {
             f.label = "";
             f.debit = "";
         },
         "Libellé de l'opération incorrect ! "},
        {"both amounts", [](EntryForm& f) { f.credit = "5"; },
         "Montants incorrects ! Vous devez saisir soit un montant débit, soit un crédit "},
        {"wrong debit", [](EntryForm& f) { f.debit = "12a"; }, "Montant débit incorrect !"},
        {"wrong credit",
         [](EntryForm& f) {
             f.debit = "";
             f.credit = "1.2.3";
         },
         "Montant crédit incorrect !"},
        {"account with a decimal point", [](EntryForm& f) { f.account = "1234.5"; },
         "N° de compte incorrect ! (6 chiffres obligatoires)"},
        {"unknown account before unknown journal",
         [](EntryForm& f) {
             // The account's existence is checked before the journal's.
             f.account = "999999";
             f.journalCode = "XYZ";
         },
         "N° de compte inexistant dans la table des sous-comptes !"},
        {"unknown journal", [](EntryForm& f) { f.journalCode = "XYZ"; },
         "Code journal inexistant dans la table des journaux !"},
        // The exercise comes after every check of the fields.
        {"unknown journal before another exercise",
         [](EntryForm& f) {
             // 2019 is outside the exercise, but the unknown journal is reported first, because
             // the exercise is checked last.
             f.journalCode = "XYZ";
             f.date = "10/07/2019";
         },
         "Code journal inexistant dans la table des journaux !"},
        {"date of the previous exercise", [](EntryForm& f) { f.date = "31/12/2019"; },
         "La date doit appartenir à l'exercice 2020 !"},
        {"exercise not yet over, date of the next", [](EntryForm& f) { f.exercise = "2019"; },
         "La date doit appartenir à l'exercice 2019 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        // Each case starts from a fresh valid form with folio "4", so only the change under test
        // can cause the refusal.
        EntryForm form = line("411001", "100", "");
        form.folio = "4";
        c.change(form);
        const EntryForm before = form;
        EXPECT_FALSE(recordLine(db, dialogs, form));
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", c.message}}));
        EXPECT_TRUE(stored().empty());
        // A refused form keeps the typed account, amounts and folio, so the user can correct them
        // rather than retype them.
        EXPECT_EQ(form.account + "|" + form.debit + "|" + form.credit + "|" + form.folio,
                  before.account + "|" + before.debit + "|" + before.credit + "|4");
        // The status stays empty, so a refused first line opens no pending folio.
        EXPECT_EQ(form.status, "");
    }
}

// What is typed in the account and amount fields is what is stored, or it is refused: a number of six
// digits, an amount of one or two decimals that is not zero on exactly one side.
TEST_F(EntriesTest, TypedAccountsAndAmountsAreStoredAsTypedOrRefused) {
    const char* const both = "Montants incorrects ! Vous devez saisir soit un montant débit, soit un crédit ";
    const char* const sixDigits = "N° de compte incorrect ! (6 chiffres obligatoires)";
    const char* const decimals = "Montant incorrect : deux décimales au plus !";
    struct Case {
        const char* account;
        const char* debit;
        const char* credit;
        // A null message means the line is accepted and stored with the two centime values that
        // follow.
        const char* message; // nullptr: recorded with these centimes
        const char* storedDebit;
        const char* storedCredit;
    };
    // The largest accepted amount, 999 999 999 999 999.99, becomes 99999999999999999 centimes. One
    // more digit ("1000000000000000") is refused as a wrong debit. A third decimal is refused even
    // when it is a trailing zero ("12.340").
    const Case cases[] = {
        {"411001", "0.50", "", nullptr, "50", "0"}, // a rounding difference can be booked
        {"411001", "", "0,01", nullptr, "0", "1"},
        {"411001", "1.00", "", nullptr, "100", "0"},
        {"411001", "1 234,5", "", nullptr, "123450", "0"},
        {"411001", "-3.75", "", nullptr, "-375", "0"},
        {"411001", "999 999 999 999 999.99", "", nullptr, "99999999999999999", "0"},
        {"411001", "12.345", "", decimals, "", ""}, // never stored cut to 12.34
        {"411001", "", "0.129", decimals, "", ""},
        {"411001", "12.340", "", decimals, "", ""},
        {"411001", "0.00", "", both, "", ""},
        {"411001", "0.001", "", decimals, "", ""},
        {"411001", "0.50", "0.50", both, "", ""},
        {"411001", "", "", both, "", ""},
        {"411001", "abc", "", "Montant débit incorrect !", "", ""},
        {"411001", "1000000000000000", "", "Montant débit incorrect !", "", ""},
        {"-40100", "5", "", sixDigits, "", ""},
        {"4011.5", "5", "", sixDigits, "", ""},
        {"12 345", "5", "", sixDigits, "", ""},
        {"41100", "5", "", sixDigits, "", ""},
        {"4110010", "5", "", sixDigits, "", ""},
        {"", "5", "", "N° de compte incorrect ! ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " | " + c.debit + " | " + c.credit);
        dialogs.clear();
        // Emptying fimp before each case makes stored()[0] the line that case recorded.
        db.update(store::kEntries, "delete from fimp");
        EntryForm form = line(c.account, c.debit, c.credit);
        form.folio = "4";
        EXPECT_EQ(recordLine(db, dialogs, form), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", c.message}}));
            EXPECT_TRUE(stored().empty());
            // A refused form keeps the amounts exactly as typed.
            EXPECT_EQ(form.debit + "|" + form.credit, std::string(c.debit) + "|" + c.credit);
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
            ASSERT_EQ(stored().size(), 1u);
            EXPECT_EQ(stored()[0][8] + "|" + stored()[0][9],
                      std::string(c.storedDebit) + "|" + c.storedCredit);
        }
    }
}

TEST_F(EntriesTest, FolioTextThatIsNoPositiveNumberGetsTheNextFolio) {
    // Folio 6 already exists, so the next free folio is 7.
    addLine(db, 6, "01/02/2020", "VTE", "1", 1, "411001", "X", 100, 0);
    // Text that is not a positive number ("", "0", "abc", "12a") is replaced by 7. " 3" is kept as
    // typed in the form, but the query trims it to find folio 3.
    const std::pair<const char*, const char*> cases[] = {{"", "7"},    {"0", "7"},   {"abc", "7"},
                                                         {"12a", "7"}, {" 3", " 3"}, {"9", "9"}};
    for (const auto& [typed, folio] : cases) {
        SCOPED_TRACE(typed);
        EntryForm form = line("411001", "1", "");
        form.folio = typed;
        ASSERT_TRUE(recordLine(db, dialogs, form));
        EXPECT_EQ(form.folio, folio);
        EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fimp where folio=?", {store::trim(folio)}),
                  1);
        // Every folio except 6 is removed, so each case again finds 7 as the next free folio.
        db.update(store::kEntries, "delete from fimp where folio<>6");
    }
    // The folio column holds integers only, so " 3" was stored as the number 3, not as text.
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fimp where typeof(folio)<>'integer'"), 0);
}

// Two expense or VAT lines of one invoice share folio, journal, piece and account: the second one is
// added beside the first unless the user chooses to replace it.
TEST_F(EntriesTest, LineWithTheKeyOfAnotherAsksBeforeReplacingIt) {
    EntryForm form = line("445700", "19", "");
    ASSERT_TRUE(recordLine(db, dialogs, form));
    form.account = "707000";
    form.credit = "100";
    ASSERT_TRUE(recordLine(db, dialogs, form));

    form.account = "445700";
    form.debit = "7";
    dialogs.answerYesNo(false);
    ASSERT_TRUE(recordLine(db, dialogs, form));
    EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Confirmation", kReplaceQuestion}}));
    // No is the default button, so pressing Enter never replaces a line.
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
    auto lines = [this] {
        std::vector<std::string> out;
        for (const auto& r : stored())
            out.push_back(r[5] + " " + r[6] + " " + r[7] + " " + r[8]);
        return out;
    };
    const std::string label = "VENTE L'ENTREPRISE \"X\"";
    EXPECT_EQ(lines(), (std::vector<std::string>{"1 445700 " + label + " 1900", "2 707000 " + label + " 0",
                                                 "3 445700 " + label + " 700"}));

    // Yes replaces the first line of that key, which keeps its number.
    form.account = "445700";
    form.debit = "20";
    form.label = "CORRIGE";
    dialogs.answerYesNo(true);
    ASSERT_TRUE(recordLine(db, dialogs, form));
    EXPECT_EQ(lines(), (std::vector<std::string>{"1 445700 CORRIGE 2000", "2 707000 " + label + " 0",
                                                 "3 445700 " + label + " 700"}));

    // Another piece is another line, without a question.
    form.piece = "F13";
    form.account = "445700";
    form.debit = "1";
    ASSERT_TRUE(recordLine(db, dialogs, form));
    EXPECT_EQ(stored().size(), 4u);
    // A different piece makes a different key, so no new question is asked: the count stays at the
    // two earlier ones.
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The grid keeps each line's number: loading one of two lines with the same key, changing it and
// recording it again replaces that line only; a deleted number is never given again.
TEST_F(EntriesTest, LinesAreNamedByFolioAndNumber) {
    addLine(db, 1, "10/03/2020", "ACH", "F7", 1, "445700", "TVA 19", 1900, 0);
    addLine(db, 1, "10/03/2020", "ACH", "F7", 2, "445700", "TVA 9", 900, 0);
    addLine(db, 1, "10/03/2020", "ACH", "F7", 3, "411001", "FOURNISSEUR", 0, 2800);
    EntryForm form = line("", "", "");
    form.folio = "1";
    showFolio(db, form);
    ASSERT_EQ(cellsOf(form.grid)[1][kLineCol] + cellsOf(form.grid)[1][kLabelCol], "2TVA 9");
    // Loading grid row 1 brings line number 2 into the form. Recording it again replaces that line
    // by its number, without the key question.
    loadLine(db, form, 1);
    form.debit = "10";
    ASSERT_TRUE(recordLine(db, dialogs, form));
    EXPECT_TRUE(dialogs.questions.empty());
    auto amounts = [this] {
        std::vector<std::string> out;
        for (const auto& r : stored())
            out.push_back(r[5] + ":" + r[8] + "/" + r[9]);
        return out;
    };
    EXPECT_EQ(amounts(), (std::vector<std::string>{"1:1900/0", "2:1000/0", "3:0/2800"}));

    loadLine(db, form, 0);
    ASSERT_EQ(form.line, "1");
    dialogs.answerYesNo(true);
    deleteLine(db, dialogs, form);
    EXPECT_EQ(amounts(), (std::vector<std::string>{"2:1000/0", "3:0/2800"}));
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});

    // New lines take the largest number plus one, never a number still in use.
    form.journalCode = "ACH";
    form.piece = "F8";
    form.account = "411001";
    form.label = "X";
    form.debit = "5";
    // The new line takes 4, the largest number in use (3) plus one. The freed number 1 is not
    // reused.
    ASSERT_TRUE(recordLine(db, dialogs, form));
    EXPECT_EQ(amounts().back(), "4:500/0");

    // Lines numbered twice by an earlier version: a change touches one of them only.
    addLine(db, 2, "10/03/2020", "ACH", "F9", 3, "445700", "TVA", 100, 0);
    addLine(db, 2, "10/03/2020", "ACH", "F9", 3, "445700", "TVA", 200, 0);
    form = line("", "", "");
    form.folio = "2";
    showFolio(db, form);
    loadLine(db, form, 0);
    dialogs.answerYesNo(true);
    deleteLine(db, dialogs, form);
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fimp where folio=2"), 1);
}

TEST_F(EntriesTest, CheckAccountShowsTheTitleOrCreatesTheSubAccount) {
    EntryForm form;
    // Letters, a decimal point, five digits and seven digits are each refused with the six-digit
    // message.
    for (const char* wrong : {"12345a", "1234.5", "41100", "4110011"}) {
        form.account = wrong;
        EXPECT_FALSE(checkAccount(db, dialogs, form));
    }
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>(4, "N° de compte incorrect ! (6 chiffres obligatoires)"));
    dialogs.clear();

    form.account = "707000";
    // An existing account fills its title, yet the call returns false. True comes only when an
    // account is created, as at 853.
    EXPECT_FALSE(checkAccount(db, dialogs, form));
    EXPECT_EQ(form.accountTitle, "VENTES MARCHANDISES");

    // No, then an empty title, create nothing; the line is then refused as unknown.
    form.account = "512000";
    // Answering No to the creation question creates nothing and shows no box.
    dialogs.answerYesNo(false);
    EXPECT_FALSE(checkAccount(db, dialogs, form));
    dialogs.answerYesNo(true);
    // A title of only a space, and a cancelled title prompt (nullopt), are each refused with the
    // title message. That gives the two texts checked at 844.
    dialogs.answerText(std::string(" "));
    EXPECT_FALSE(checkAccount(db, dialogs, form));
    dialogs.answerYesNo(true);
    dialogs.answerText(std::nullopt);
    EXPECT_FALSE(checkAccount(db, dialogs, form));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>(2, "Le libellé du compte est incorrect !"));
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcd where numcpte='512000'"), 0);
    EntryForm record = line("512000", "10", "");
    // With no sub-account created, recording a line on 512000 fails as an unknown account.
    EXPECT_FALSE(recordLine(db, dialogs, record));
    EXPECT_EQ(dialogs.messages.back().text, "N° de compte inexistant dans la table des sous-comptes !");
    dialogs.clear();

    dialogs.answerYesNo(true);
    // A title holding quotes is stored as typed. The new row's next two columns are 0 and 0.
    dialogs.answerText(std::string("BANQUE \"BNA\""));
    EXPECT_TRUE(checkAccount(db, dialogs, form));
    EXPECT_EQ(dialogs.questions,
              (std::vector<Box>{{"Nouveau compte", "Ce n° de compte n'existe pas. Voulez-vous le créer?"},
                                {"Intitulé du compte", "Saisissez le libellé du compte"}}));
    // Creation destroys nothing, so its question defaults to Yes, unlike the replace and delete
    // questions.
    EXPECT_EQ(dialogs.defaultButtons.back(), ui::Answer::Yes); // creating destroys nothing
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Confirmation", "Le compte 512000 a été créé !"}}));
    db.query(store::kTables, "select * from fpcd where numcpte='512000'");
    ASSERT_TRUE(db.next(store::kTables));
    EXPECT_EQ(db.text(store::kTables, 1) + "|" + db.text(store::kTables, 2) + "|" +
                  db.text(store::kTables, 3),
              "BANQUE \"BNA\"|0|0");
    EXPECT_EQ(form.accountTitle, "BANQUE \"BNA\"");
    EXPECT_TRUE(recordLine(db, dialogs, record));
}

TEST_F(EntriesTest, LookupsFillOneFieldFromAnotherOnlyWhenFound) {
    EntryForm form;
    form.journalCode = "ACH";
    // Each lookup fills the other field from an exact code, title or account title.
    EXPECT_TRUE(lookUpJournalTitle(db, form));
    EXPECT_EQ(form.journalTitle, "ACHATS");
    form.journalTitle = "VENTES";
    EXPECT_TRUE(lookUpJournalCode(db, form));
    EXPECT_EQ(form.journalCode, "VTE");
    form.accountTitle = "TVA COLLECTEE";
    EXPECT_TRUE(lookUpAccountNumber(db, form));
    EXPECT_EQ(form.account, "445700");

    // Partial texts find nothing. The fields they would fill keep their earlier values, as the
    // concatenation at 886 shows.
    form.journalCode = "AC";
    form.journalTitle = "VENT";
    form.accountTitle = "TVA";
    EXPECT_FALSE(lookUpJournalTitle(db, form));
    EXPECT_FALSE(lookUpJournalCode(db, form));
    EXPECT_FALSE(lookUpAccountNumber(db, form));
    EXPECT_EQ(form.journalTitle + form.journalCode + form.account, "VENTAC445700");
}

TEST_F(EntriesTest, ShowFolioListsLinesAsTypedAndANewNumberShowsAnEmptyFolio) {
    addLine(db, 2, "10/03/2020", "VTE", "B", 7, "707000", "VENTE", 0, 20000);
    addLine(db, 2, "11/03/2020", "VTE", "B", 3, "411001", "VENTE", 20000, 0);
    addLine(db, 2, "12/03/2020", "ACH", "Z", 9, "445700", "TVA", 0, 12345);
    addLine(db, 3, "12/03/2020", "ACH", "A", 1, "445700", "AUTRE", 999, 0);
    EntryForm form;
    form.exercise = "2020";
    // The account and amount typed before showing folio 2 are cleared by showFolio (902).
    form.folio = "2";
    form.account = "411001";
    form.accountTitle = "CLIENT A";
    form.debit = "5";
    showFolio(db, form);
    EXPECT_EQ(form.date, "10/03/2020"); // the first recorded line's date
    EXPECT_EQ(form.account + form.accountTitle + form.debit, "");
    // By line number, as the lines were typed.
    EXPECT_EQ(cellsOf(form.grid), (Rows{{"11/03/2020", "VTE", "B", "3", "411001", "VENTE", "200.00", "0.00"},
                                        {"10/03/2020", "VTE", "B", "7", "707000", "VENTE", "0.00", "200.00"},
                                        {"12/03/2020", "ACH", "Z", "9", "445700", "TVA", "0.00", "123.45"}}));
    // Debits total 200.00 and credits 323.45 (200.00 + 123.45). The excess credit shows as a
    // negative credit balance, and the gap as the absolute 123.45.
    EXPECT_EQ(form.totals, (Totals{"200.00 ", "323.45 ", "", "-123.45 "}));
    EXPECT_EQ(form.gap, "Écart : 123.45");
    form.status = kPendingFolio;

    // A number without lines takes nothing of the folio shown before it: no line, no totals, no
    // status, and the date of a new folio: the last one typed, else today in the exercise, else its end.
    struct Case {
        const char* exercise;
        const char* typed;
        const char* date;
    };
    // A valid typed date is kept. An invalid one (31/02) or an empty one falls back to the test
    // clock's 15/06/2020 inside 2020, and to the exercise's end, 31/12/2019, for 2019.
    for (const Case c : {Case{"2020", "", "15/06/2020"}, Case{"2020", "04/02/2020", "04/02/2020"},
                         Case{"2020", "31/02/2020", "15/06/2020"}, Case{"2019", "", "31/12/2019"}}) {
        SCOPED_TRACE(c.typed);
        // Each case starts from a form that shows folio 2 with a pending status, to prove none of
        // it leaks into empty folio 304.
        EntryForm shown = form;
        shown.exercise = c.exercise;
        shown.typedDate = c.typed;
        shown.folio = "304";
        showFolio(db, shown);
        EXPECT_TRUE(shown.grid.empty());
        EXPECT_EQ(shown.totals, Totals{});
        EXPECT_EQ(shown.gap + shown.status, "");
        EXPECT_EQ(shown.date, c.date);
    }
    // No folio number: nothing is read, nothing changes.
    form.folio = "0";
    form.account = "411001";
    showFolio(db, form);
    EXPECT_EQ(form.account, "411001");
    EXPECT_EQ(form.grid.size(), 3u);
}

TEST_F(EntriesTest, ValidateFolioChecksNumberLinesAndBalance) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 20000, 0);
    // The credit is one centime short of the debit, so folio 1 is unbalanced.
    addLine(db, 1, "10/03/2020", "VTE", "B", 2, "707000", "VENTE", 0, 19999);
    struct Case {
        const char* folio;
        bool withGrid;
        const char* message;
        const char* status;
    };
    // An empty or zero folio, a folio without lines, and an unbalanced folio each give one
    // message. Only the unbalanced one keeps the pending status; the others clear the stale
    // validated status set at 959.
    const Case cases[] = {
        {"", false, "N° de folio incorrect ! ", ""},
        {"0", true, "N° de folio incorrect ! ", ""},
        {"5", false, "Il n'y a aucune écriture à valider ! ", ""},
        {"1", true, "Les totaux ne sont pas soldés ! ", kPendingFolio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folio);
        dialogs.clear();
        EntryForm form;
        form.folio = c.folio;
        form.status = "FOLIO VALIDÉ N° 9 LE 01/06/2020";
        // The grid is filled only where the case needs one.
        if (c.withGrid) form.grid.push_back(ui::GridRow({"x"}));
        validateFolio(db, dialogs, form);
        EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreurs détectées", c.message}}));
        EXPECT_EQ(form.status, c.status);
    }
}

TEST_F(EntriesTest, DeleteLineAsksFirstAndRefreshesTheFolio) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 20000, 0);
    addLine(db, 1, "10/03/2020", "VTE", "B", 2, "707000", "VENTE", 0, 20000);
    EntryForm form;
    form.folio = "1";
    showFolio(db, form);
    loadLine(db, form, 1);
    ASSERT_EQ(form.account, "707000");

    dialogs.answerYesNo(false);
    // No keeps both lines; Yes then deletes the loaded 707000 line.
    deleteLine(db, dialogs, form);
    EXPECT_EQ(stored().size(), 2u);
    dialogs.answerYesNo(true);
    deleteLine(db, dialogs, form);
    EXPECT_EQ(dialogs.questions,
              std::vector<Box>(2, {"Confirmation", "Êtes-vous sûr de vouloir supprimer cette écriture?"}));
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>(2, ui::Answer::No));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0][6], "411001");
    EXPECT_EQ(form.account + form.debit + form.credit, "");
    // After the deletion the grid and the totals are read again from the store: one line, with a
    // debit balance of 200.00.
    EXPECT_EQ(form.grid.size(), 1u);
    EXPECT_EQ(form.totals.debitBalance, "200.00 ");

    // A line that is not there asks nothing.
    form.account = "707000";
    deleteLine(db, dialogs, form);
    EXPECT_EQ(dialogs.questions.size(), 2u);
}

TEST_F(EntriesTest, CancellingTheLastFolioMakesItsNumberFreeAgain) {
    // Folio 1 holds one line, so after folio 2 is cancelled the next new folio is 2 again.
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 100, 0);
    addLine(db, 2, "11/03/2020", "VTE", "C", 1, "411001", "VENTE", 100, 0);
    addLine(db, 2, "11/03/2020", "VTE", "C", 2, "707000", "VENTE", 0, 100);
    EntryForm form;
    form.exercise = "2020";
    form.folio = "2";
    showFolio(db, form);
    form.journalCode = "VTE";
    form.piece = "C";
    form.label = "VENTE";
    form.status = kPendingFolio;

    dialogs.answerYesNo(false);
    // No cancels nothing and returns nullopt. Yes returns the cancelled folio's number.
    EXPECT_EQ(cancelFolio(db, dialogs, form), std::nullopt);
    EXPECT_EQ(stored().size(), 3u);
    dialogs.answerYesNo(true);
    EXPECT_EQ(cancelFolio(db, dialogs, form), std::optional<std::string>("2"));
    EXPECT_EQ(dialogs.questions.back(),
              (Box{"Confirmation", "Êtes-vous sûr de vouloir supprimer définitivement ce folio?"}));
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>(2, ui::Answer::No));
    EXPECT_EQ(stored().size(), 1u);
    // Cleared except the piece; the date is a new folio's.
    EXPECT_EQ(form.folio + form.journalCode + form.label + form.status, "");
    // The piece is kept. The date is a new folio's default, today inside the exercise.
    EXPECT_EQ(form.date + form.piece, "15/06/2020C");
    EXPECT_TRUE(form.grid.empty());
    EXPECT_EQ(form.totals, Totals{});

    // Nothing to cancel: no question.
    form.folio = "2";
    // Folio 2 has no lines now, so the call asks nothing and returns nullopt.
    EXPECT_EQ(cancelFolio(db, dialogs, form), std::nullopt);
    EXPECT_EQ(dialogs.questions.size(), 2u);

    form.label = "X";
    // newFolio gives 2, the largest stored folio (1) plus one, and clears the label.
    newFolio(db, form);
    EXPECT_EQ(form.folio, "2");
    EXPECT_EQ(form.label, "");
}

TEST_F(EntriesTest, LoadedLineCanBeChangedAndRecordedAgain) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 123450, 0);
    // The credit is negative, which tests that a shown amount reads back as the same value.
    addLine(db, 1, "10/03/2020", "VTE", "B", 2, "707000", "VENTE", 0, -1234567);
    EntryForm form;
    form.exercise = "2020";
    form.folio = "1";
    showFolio(db, form);
    // A row index past the grid leaves the form empty.
    loadLine(db, form, 5); // no such row
    EXPECT_EQ(form.account, "");
    loadLine(db, form, 1);
    EXPECT_EQ(form.journalCode + "|" + form.journalTitle + "|" + form.piece + "|" + form.account + "|" +
                  form.accountTitle + "|" + form.label + "|" + form.debit + "|" + form.credit,
              "VTE|VENTES|B|707000|VENTES MARCHANDISES|VENTE|0.00|-12 345.67");
    // The shown forms read back unchanged: a negative credit counts as given.
    ASSERT_TRUE(recordLine(db, dialogs, form));
    EXPECT_EQ(stored().back()[9], "-1234567");

    loadLine(db, form, 0);
    ASSERT_EQ(form.debit, "1 234.50");
    form.debit = "1 000";
    // The loaded line keeps its number, so it is replaced, not added: still two rows.
    ASSERT_TRUE(recordLine(db, dialogs, form));
    EXPECT_EQ(cellsOf(form.grid)[0][6], "1 000.00");
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(EntriesTest, EntryListsHoldTheTablesInOrderAndNoFolio) {
    addLine(db, 10, "10/03/2020", "VTE", "B", 1, "411001", "X", 1, 0);
    // The lists come from the account and journal tables in order; folio 10's line adds nothing to
    // them.
    const EntryLists lists = fillEntryLists(db);
    EXPECT_EQ(lists.accounts,
              (std::vector<AccountChoice>{
                  {"411001", "CLIENT A"}, {"445700", "TVA COLLECTEE"}, {"707000", "VENTES MARCHANDISES"}}));
    EXPECT_EQ(lists.accountTitles,
              (std::vector<std::string>{"CLIENT A", "TVA COLLECTEE", "VENTES MARCHANDISES"}));
    EXPECT_EQ(lists.journalTitles, (std::vector<std::string>{"ACHATS", "VENTES"}));
}

TEST(EntryHelpers, AccountsCompleteByTheStartOfTheirNumberOrAnyPartOfTheirTitle) {
    const std::vector<AccountChoice> accounts = {{"401000", "FOURNISSEURS"},
                                                 {"411001", "SARL IBN BADIS COMMERCE"},
                                                 {"411010", "EURL EXTÉRIEURE"},
                                                 {"641100", "SALAIRES"}};
    // The choice text joins the number and the title with a dash and spaces.
    EXPECT_EQ(choiceText(accounts[1]), "411001 — SARL IBN BADIS COMMERCE");
    // Numbers match by their start, titles by any part, ignoring case, accents and surrounding
    // spaces. "4110" misses 641100, which only contains it. "r" is in every title, and "9" starts
    // no number and is in no title.
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"", {"401000", "411001", "411010", "641100"}},
        {"41", {"411001", "411010"}},
        {"4110", {"411001", "411010"}}, // not 641100, whose number only holds it
        {"411001", {"411001"}},
        {"badis", {"411001"}},
        {" Ibn bad ", {"411001"}},
        {"exterieure", {"411010"}},
        {"EXTÉR", {"411010"}},
        {"r", {"401000", "411001", "411010", "641100"}},
        {"9", {}},
    };
    for (const auto& [typed, numbers] : cases) {
        std::vector<std::string> found;
        for (const AccountChoice& a : matchAccounts(accounts, typed))
            found.push_back(a.number);
        EXPECT_EQ(found, std::vector<std::string>(numbers.begin(), numbers.end())) << typed;
    }
}

// Leaving a folio that does not balance asks first, « Non » by default; a balanced folio, one without
// lines or no folio at all are left freely.
TEST_F(EntriesTest, LeavingAnUnbalancedFolioAsksWithItsGap) {
    addLine(db, 12, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 123456, 0);
    addLine(db, 13, "10/03/2020", "VTE", "C", 1, "411001", "VENTE", 500, 0);
    addLine(db, 13, "10/03/2020", "VTE", "C", 2, "707000", "VENTE", 0, 500);
    // Folio 12 has only a debit of 1 234.56, so its gap is 123456 centimes.
    EXPECT_EQ(folioGap(db, "12"), 123456);
    // Folio 13 is balanced, 14 has no lines, and "" and "0" are no folio: none of them asks
    // anything.
    for (const char* free : {"13", "14", "", "0"})
        EXPECT_TRUE(mayLeaveFolio(db, dialogs, free)) << free;
    EXPECT_TRUE(dialogs.questions.empty());
    dialogs.answerYesNo(false);
    EXPECT_FALSE(mayLeaveFolio(db, dialogs, "12"));
    dialogs.answerYesNo(true);
    EXPECT_TRUE(mayLeaveFolio(db, dialogs, "12"));
    EXPECT_EQ(
        dialogs.questions,
        std::vector<Box>(2, {"Confirmation", "Le folio 12 n'est pas soldé (écart 1 234.56). Voulez-vous "
                                             "le quitter quand même ?"}));
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>(2, ui::Answer::No));
    // The question shows the gap as an absolute value, so -5 centimes reads "0.05".
    EXPECT_EQ(leaveUnbalancedFolioQuestion("7", -5), "Le folio 7 n'est pas soldé (écart 0.05). Voulez-vous "
                                                     "le quitter quand même ?");

    // The folio field's Up and Down: the nearest folio with lines, the last one from an empty field.
    const std::tuple<const char*, int, std::optional<std::string>> steps[] = {
        {"12", 1, "13"},  {"13", 1, std::nullopt}, {"13", -1, "12"}, {"12", -1, std::nullopt},
        {"50", -1, "13"}, {"", 1, "13"},           {"", -1, "13"},
    };
    for (const auto& [from, step, to] : steps)
        EXPECT_EQ(adjacentFolio(db, from, step), to) << from << " " << step;
}

TEST(EntryHelpers, EscapeEmptiesTheLineButKeepsTheFolio) {
    EntryForm form = line("411001", "10", "1");
    form.folio = "3";
    form.line = "2";
    form.grid.push_back(ui::GridRow({"x"}));
    form.totals = {"10.00 ", "", "10.00 ", ""};
    // Escape empties every field of the line, including its number, but keeps the folio, the date,
    // the grid and the totals, and sends the focus back to the journal code.
    clearEntryLine(form);
    EXPECT_EQ(form.journalCode + form.journalTitle + form.piece + form.account + form.accountTitle +
                  form.label + form.debit + form.credit + form.line,
              "");
    EXPECT_EQ(form.folio + form.date, "305/02/2020");
    EXPECT_EQ(form.grid.size(), 1u);
    EXPECT_EQ(form.totals.debit, "10.00 ");
    EXPECT_EQ(form.focus, Field::JournalCode);
}

TEST(EntryHelpers, AmountGivenDatenumToDateAndNextFolio) {
    // An amount is given when it parses to a non-zero value. "0 500" reads as 500, with a space
    // separator, and "-0.00" is zero.
    const std::pair<const char*, bool> given[] = {{"0.50", true},  {"0.01", true},    {"0", false},
                                                  {"0.00", false}, {"", false},       {"1", true},
                                                  {"-5", true},    {"-123.45", true}, {"12a", false},
                                                  {"abc", false},  {"0 500", true},   {"-0.00", false}};
    for (const auto& [text, expected] : given)
        EXPECT_EQ(amountGiven(text), expected) << text;
    // The dates round-trip through datenum, including a leap day, 2100 and 1970.
    for (const char* date : {"01/01/2015", "29/02/2020", "31/12/2019", "01/03/2100", "15/06/1970"})
        EXPECT_EQ(datenumToDate(store::dateToDatenum(date)), date);
    // The entry date opens on today inside the exercise (the test clock is 15/06/2020), else on its end.
    EXPECT_EQ(entryDateDefault("2020"), "15/06/2020");
    EXPECT_EQ(entryDateDefault("2019"), "31/12/2019");
}

// Whether the folio is validated or the period closed cannot be read (the table is gone): that is no
// answer, and no line is written on it.
TEST_F(EntriesTest, UnreadableLocksTakeNoLine) {
    for (const char* table : {"fverrou", "fvalidation"}) {
        SCOPED_TRACE(table);
        // A second connection to the same file renames the lock or validation table, so the first
        // one's query fails.
        store::Db outside;
        ASSERT_TRUE(outside.open(store::kEntries, db.fileName(store::kEntries)));
        ASSERT_TRUE(
            outside.update(store::kEntries, std::string("alter table ") + table + " rename to hidden"));
        EntryForm form = line("411001", "10", "");
        EXPECT_FALSE(recordLine(db, dialogs, form));
        EXPECT_EQ(stored(), Rows{});
        // Exactly one database error is logged, and the table's name appears before its "    Db="
        // part.
        ASSERT_EQ(dbErrors.size(), 1u);
        EXPECT_TRUE(dbErrors[0].starts_with("no such table: ") &&
                    dbErrors[0].find(table) < dbErrors[0].find("    Db="))
            << dbErrors[0];
        dbErrors.clear();
        // The table is renamed back so that the next case, and the fixture's teardown, find it.
        ASSERT_TRUE(outside.update(store::kEntries, std::string("alter table hidden rename to ") + table));
    }
}

// Two programs proposed the same new folio: the first line recorded takes it, the other's goes to the
// next free number instead of mixing into it. A folio shown with its lines keeps its number.
TEST_F(EntriesTest, NewFolioNumberIsTakenUnderTheWriteLock) {
    store::Db other;
    folder.openExercise(other);
    testing_support::ScriptedDialogs otherDialogs;
    EntryForm mine = line("411001", "10", ""), theirs = line("707000", "", "10");
    // Both connections propose a new folio before either has recorded a line, so both get 1.
    for (auto [form, proposer] : {std::pair{&mine, &db}, std::pair{&theirs, &other}}) {
        EntryForm proposed = *form;
        newFolio(*proposer, proposed);
        form->folio = proposed.folio;
    }
    ASSERT_EQ(mine.folio, "1");
    ASSERT_EQ(theirs.folio, "1");
    ASSERT_TRUE(recordLine(other, otherDialogs, theirs));
    // The other program recorded folio 1 first, so this line, taken under the write lock, moves to
    // folio 2 and shows only its own line in the grid.
    ASSERT_TRUE(recordLine(db, dialogs, mine));
    EXPECT_EQ(theirs.folio, "1");
    EXPECT_EQ(mine.folio, "2");
    EXPECT_EQ(mine.grid.size(), 1u);
    // A second line of a folio shown with its lines stays in it.
    mine.account = "445700";
    mine.credit = "10";
    ASSERT_TRUE(recordLine(db, dialogs, mine));
    EXPECT_EQ(mine.folio, "2");
    const Rows rows = stored();
    ASSERT_EQ(rows.size(), 3u);
    // The other program's line stays in folio 1, and both of this program's lines are in folio 2.
    EXPECT_EQ(rows[0][0] + rows[1][0] + rows[2][0], "122");
}
