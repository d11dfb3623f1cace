// The closing carries the open lines of lettrable accounts line by line: a January payment letters
// against a December invoice, and recomputed openings keep the codes of the items that did not change.
#include "entries/lettering_ops.h"
#include "reports/aged_balance_ops.h"
#include "reports/third_party_reports.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/lettering.h"
#include "store/opening_items.h"
#include "store/trail.h"
#include "support/fixed_clock.h"
#include "support/recording_canvas.h"
#include "tools/closing_ops.h"
#include "tools_fixture.h"

using namespace tools;
using namespace tools_testing;
using store::LineKey;
using testing_support::TodayIs;

namespace {

struct LetteringCarryTest : ToolsTest {
    TodayIs afterTheYear{{2021, 1, 4}};

    // Client 411000 opens at 200.00 (one amount); in December: invoices F10 (1 000.00), F11 (500.00) and
    // F12 (800.00), R1 pays F11 (AA), R2 pays 300.00 of F12 (partial ab). Open at the end: 2 000.00.
    void SetUp() override {
        ToolsTest::SetUp();
        addSubAccount(db, "411000", "CLIENT", 20000, 0);
        addSubAccount(db, "101000", "CAPITAL", 0, 20000);
        addSubAccount(db, "700000", "VENTES");
        addSubAccount(db, "512000", "BANQUE");
        int folio = 0;
        auto add = [&](const char* date, const char* piece, const char* other, long long debit,
                       long long credit) {
            ++folio;
            addLine(db, folio, date, "OD", piece, 1, "411000", piece, debit, credit);
            addLine(db, folio, date, "OD", piece, 2, other, piece, credit, debit);
        };
        add("01/12/2020", "F10", "700000", 100000, 0);
        add("02/12/2020", "F11", "700000", 50000, 0);
        add("03/12/2020", "F12", "700000", 80000, 0);
        add("10/12/2020", "R1", "512000", 0, 50000);
        add("11/12/2020", "R2", "512000", 0, 30000);
        testing_support::restartTrail(db);
        ASSERT_EQ(entries::letterLines(db, dialogs, "411000", {{2, 1}, {4, 1}}), "AA");
        dialogs.answerYesNo(true);
        ASSERT_EQ(entries::letterLines(db, dialogs, "411000", {{3, 1}, {5, 1}}), "AB");
        testing_support::validateEveryFolio(db);
    }

    static std::vector<std::string> itemsOf(store::Db& d) {
        std::vector<std::string> out;
        const auto items = store::openingItemsOf(d, store::TrailPlace{}, "411000");
        for (const store::OpeningItem& i : items.value())
            out.push_back(std::to_string(i.key.ligne) + "|" + i.date + "|" + i.piece + "|" +
                          std::to_string(i.debit) + "|" + std::to_string(i.credit) + "|" + i.code);
        return out;
    }
    static std::vector<std::string> matchesOf(store::Db& d) {
        std::vector<std::string> out;
        const auto matches = store::matchesOf(d, "411000");
        for (const store::Match& m : matches.value())
            out.push_back(std::to_string(m.line.folio) + "/" + std::to_string(m.line.ligne) + " " +
                          store::shownCode(m.code, m.partial));
        return out;
    }
    static std::int64_t opening(store::Db& d, const char* account) {
        return d.scalar(store::kTables, "select SoldeouvD-SoldeOuvC from fpcd where numcpte=?", {account});
    }
    // A January payment of 1 000.00 in the next year.
    static void payInJanuary(store::Db& d) {
        ASSERT_TRUE(d.update(store::kEntries, "begin"));
        addLine(d, 1, "08/01/2021", "OD", "R3", 1, "411000", "R3", 0, 100000);
        addLine(d, 1, "08/01/2021", "OD", "R3", 2, "512000", "R3", 100000, 0);
        ASSERT_TRUE(store::appendTrail(
            d, store::trail_op::kLineAdded, "",
            store::joinItems(store::queryLineItems(
                d, store::kEntries, std::string("select ") + store::kLineColumns + " from fimp"))));
        ASSERT_TRUE(d.update(store::kEntries, "commit"));
    }
};

} // namespace

TEST_F(LetteringCarryTest, ClosingCarriesOpenLinesAndAJanuaryPaymentLettersAgainstADecemberInvoice) {
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(closeExercise(db, dialogs, session, status(), bar()));
    store::Db next;
    folder.openExercise(next, "1", "2021");
    // The opening as one amount, F10, and F12 with R2 under their partial code; they make the opening.
    EXPECT_EQ(itemsOf(next),
              (std::vector<std::string>{"1|01/01/2020||20000|0|", "2|01/12/2020|F10|100000|0|",
                                        "3|03/12/2020|F12|80000|0|AB", "4|11/12/2020|R2|0|30000|AB"}));
    EXPECT_EQ(opening(next, "411000"), 170000);
    EXPECT_EQ(matchesOf(next), (std::vector<std::string>{"0/3 ab", "0/4 ab"}));
    // Accounts that are not lettrable carry one balance, as before.
    EXPECT_EQ(store::openingItemsOf(next, store::TrailPlace{}, "512000")->size(), 0u);

    payInJanuary(next);
    testing_support::ScriptedDialogs nextDialogs;
    EXPECT_EQ(entries::letterLines(next, nextDialogs, "411000", {{0, 2}, {1, 1}}), "AC");
    // The carried partial code is completed in the new year: F12's remainder with the opening.
    nextDialogs.answerYesNo(true);
    EXPECT_EQ(entries::letterLines(next, nextDialogs, "411000", {{0, 3}, {0, 1}}), "AB");
    const auto listed = entries::showLettering(next, nextDialogs, "411000", entries::LetteringChoice::All);
    ASSERT_EQ(listed.rows.size(), 5u);
    EXPECT_EQ(listed.rows[1].cells[entries::kLetLabel], "A NOUVEAU - F10");
    EXPECT_EQ(listed.rows[1].cells[entries::kLetCode], "AC");
    EXPECT_EQ(listed.balance, "Solde : 700.00 D");
    // Both years stay whole.
    EXPECT_EQ(store::checkIntegrity(next).problems, std::vector<std::string>{});
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}

// The statement of account in the next year: the carried items make the opening balance « Solde au 01/01 »,
// the period's totals are its own movements; what is open still lists the carried items one by one. On
// paper the client's name and address stand in a box beside the title.
TEST_F(LetteringCarryTest, StatementOfAccountInTheNextYearOpensOnTheCarriedBalance) {
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(closeExercise(db, dialogs, session, status(), bar()));
    store::Db next;
    folder.openExercise(next, "1", "2021");
    payInJanuary(next);
    ASSERT_TRUE(store::saveThirdParty(next, {"411000", false, "SARL TIDJANI DISTRIBUTION",
                                             "Zone industrielle, lot 12\n16000 Alger", "0991", "", "", "", "",
                                             "", ""}));
    testing_support::ScriptedDialogs nextDialogs;
    const reports::ThirdPartyReport r =
        reports::showAccountStatement(next, nextDialogs, "411000", {"2021", "01/01/2021", "31/01/2021"});
    ASSERT_TRUE(r.shown);
    using Cells = std::vector<std::string>;
    const auto cells = [&r](std::size_t row) {
        Cells out;
        for (std::size_t c = 0; c < 9; ++c)
            out.push_back(r.rows[row].cell(c));
        return out;
    };
    ASSERT_EQ(r.rows.size(), 12u); // 4 rows, a blank, the heading, 5 open lines, their total
    EXPECT_EQ(cells(0), (Cells{"01/01/2021", "", "", "Solde au 01/01", "", "", "1 700.00", "", "1 700.00"}));
    EXPECT_EQ(cells(1), (Cells{"08/01/2021", "OD", "R3", "R3", "", "", "", "1 000.00", "700.00"}));
    EXPECT_EQ(cells(2), (Cells{"", "", "", "TOTAUX DE LA PÉRIODE", "", "", "0.00", "1 000.00", ""}));
    EXPECT_EQ(cells(3), (Cells{"", "", "", "SOLDE AU 31/01/2021", "", "", "700.00", "", "700.00"}));
    EXPECT_EQ(cells(6)[2] + " " + cells(7)[2] + " " + cells(8)[2] + " " + cells(9)[2] + " " + cells(10)[2],
              " F10 F12 R2 R3");
    EXPECT_EQ(cells(11), (Cells{"", "", "", "TOTAL NON LETTRÉ", "", "", "700.00", "", "700.00"}));

    auto canvas = std::make_shared<testing_support::RecordingCanvas>();
    nextDialogs.answerPrinter(canvas);
    reports::printThirdPartyReport(nextDialogs, {}, r, reports::accountStatementColumns());
    ASSERT_TRUE(canvas->ended());
    const testing_support::CanvasCall* name = canvas->findText("SARL TIDJANI DISTRIBUTION");
    const testing_support::CanvasCall* town = canvas->findText("16000 Alger");
    ASSERT_TRUE(name && town);
    EXPECT_GT(town->y, name->y);
    EXPECT_TRUE(canvas->findText("NIF 0991"));
    EXPECT_TRUE(canvas->findText("Compte 411000 CLIENT – du 01/01/2021 au 31/01/2021"));
}

// A next year opened before the closing follows the year before at sign-in: the items whose origin did
// not change keep their numbers and codes, those that went take their codes with them.
TEST_F(LetteringCarryTest, RecomputedOpeningsKeepTheCodesOfUnchangedItems) {
    {
        store::Db next;
        const store::Session s = folder.openExercise(next, "1", "2021");
        payInJanuary(next);
        testing_support::ScriptedDialogs nextDialogs;
        ASSERT_EQ(entries::letterLines(next, nextDialogs, "411000", {{0, 2}, {1, 1}}), "AC");
    }
    // 2020 changes: R1 no longer pays F11.
    dialogs.answerYesNo(true);
    ASSERT_TRUE(entries::unletterLines(db, dialogs, "411000", {{2, 1}}));
    store::Db next;
    const store::Session s = folder.openExercise(next, "1", "2021");
    EXPECT_EQ(store::followPreviousYear(next, s), "");
    EXPECT_EQ(itemsOf(next),
              (std::vector<std::string>{"1|01/01/2020||20000|0|", "2|01/12/2020|F10|100000|0|",
                                        "3|03/12/2020|F12|80000|0|AB", "4|11/12/2020|R2|0|30000|AB",
                                        "5|02/12/2020|F11|50000|0|", "6|10/12/2020|R1|0|50000|"}));
    EXPECT_EQ(matchesOf(next), (std::vector<std::string>{"0/3 ab", "0/4 ab", "0/2 AC", "1/1 AC"}));
    EXPECT_EQ(opening(next, "411000"), 170000);
    EXPECT_EQ(store::checkIntegrity(next).problems, std::vector<std::string>{});
}

// A lettrage of the next year whose carried lines changed in the year before loses them, and the sign-in
// says so: completed there with a January payment, the partial code AB goes when 2020 unletters it (one
// line would be left); AC, on a line that did not change, stays.
TEST_F(LetteringCarryTest, RecomputedOpeningsSayWhichLettrageTheyRemove) {
    {
        store::Db next;
        folder.openExercise(next, "1", "2021");
        payInJanuary(next);
        ASSERT_TRUE(next.update(store::kEntries, "begin"));
        addLine(next, 2, "09/01/2021", "OD", "R4", 1, "411000", "R4", 0, 50000);
        addLine(next, 2, "09/01/2021", "OD", "R4", 2, "512000", "R4", 50000, 0);
        ASSERT_TRUE(store::appendTrail(
            next, store::trail_op::kLineAdded, "",
            store::joinItems(store::queryLineItems(next, store::kEntries,
                                                   std::string("select ") + store::kLineColumns +
                                                       " from fimp where folio=2"))));
        ASSERT_TRUE(next.update(store::kEntries, "commit"));
        testing_support::ScriptedDialogs nextDialogs;
        ASSERT_EQ(entries::letterLines(next, nextDialogs, "411000", {{0, 2}, {1, 1}}), "AC");
        ASSERT_EQ(entries::letterLines(next, nextDialogs, "411000", {{0, 3}, {2, 1}}), "AB"); // with R2
    }
    dialogs.answerYesNo(true);
    ASSERT_TRUE(entries::unletterLines(db, dialogs, "411000", {{3, 1}}));
    store::Db next;
    const store::Session s = folder.openExercise(next, "1", "2021");
    EXPECT_EQ(store::followPreviousYear(next, s),
              "Compte 411000 : le lettrage AB est retiré : l'à-nouveau F12 du 03/12/2020 a changé dans "
              "l'exercice 2020 ; l'à-nouveau R2 du 11/12/2020 a changé dans l'exercice 2020.");
    EXPECT_EQ(matchesOf(next), (std::vector<std::string>{"0/2 AC", "1/1 AC"}));
    EXPECT_EQ(opening(next, "411000"), 170000);
    EXPECT_EQ(store::checkIntegrity(next).problems, std::vector<std::string>{});
}

namespace {

// Supplier 401000 is never lettered: it opens at 300.00 credit (one amount); in 2020 invoices A1
// (400.00), A2 (250.00, due 20/11/2020) and A3 (500.00, due 15/01/2021), payments P1 (700.00) and
// P2 (100.00). It owes 650.00 at the end: A3 and 150.00 of A2, the payments having settled the oldest.
struct LatestItemsTest : ToolsTest {
    TodayIs afterTheYear{{2021, 1, 4}};
    int folio = 0;

    void SetUp() override {
        ToolsTest::SetUp();
        addSubAccount(db, "401000", "FOURNISSEUR", 0, 30000);
        addSubAccount(db, "512000", "BANQUE", 30000, 0);
        addSubAccount(db, "600000", "ACHATS");
        add(db, "05/03/2020", "A1", "600000", 0, 40000);
        add(db, "10/04/2020", "P1", "512000", 70000, 0);
        add(db, "06/06/2020", "A2", "600000", 0, 25000);
        add(db, "07/09/2020", "A3", "600000", 0, 50000);
        add(db, "10/10/2020", "P2", "512000", 10000, 0);
        testing_support::restartTrail(db);
        ASSERT_TRUE(entries::setDueDate(db, dialogs, "401000", {3, 1}, "20/11/2020"));
        ASSERT_TRUE(entries::setDueDate(db, dialogs, "401000", {4, 1}, "15/01/2021"));
    }
    // A folio of two lines: 401000 and `other`.
    void add(store::Db& d, const char* date, const char* piece, const char* other, long long debit,
             long long credit) {
        ++folio;
        addLine(d, folio, date, "OD", piece, 1, "401000", piece, debit, credit);
        addLine(d, folio, date, "OD", piece, 2, other, piece, credit, debit);
    }
    // The same, recorded with its trail record as the entries window writes it.
    void record(store::Db& d, int number, const char* date, const char* piece, const char* other,
                long long debit, long long credit) {
        folio = number - 1;
        ASSERT_TRUE(d.update(store::kEntries, "begin"));
        add(d, date, piece, other, debit, credit);
        ASSERT_TRUE(store::appendTrail(
            d, store::trail_op::kLineAdded, "",
            store::joinItems(store::queryLineItems(d, store::kEntries,
                                                   std::string("select ") + store::kLineColumns +
                                                       " from fimp where folio=" + std::to_string(number)))));
        ASSERT_TRUE(d.update(store::kEntries, "commit"));
    }
    static std::vector<std::string> itemsOf(store::Db& d) {
        std::vector<std::string> out;
        const auto items = store::openingItemsOf(d, store::TrailPlace{}, "401000");
        for (const store::OpeningItem& i : items.value())
            out.push_back(std::to_string(i.origin.year) + "/" + std::to_string(i.origin.folio) + "|" +
                          i.piece + "|" + i.dueDate + "|" + std::to_string(i.debit) + "|" +
                          std::to_string(i.credit));
        return out;
    }
    static std::int64_t opening(store::Db& d) {
        return d.scalar(store::kTables, "select SoldeouvD-SoldeOuvC from fpcd where numcpte='401000'");
    }
    void close(store::Db& d, const store::Session& s) {
        testing_support::validateEveryFolio(d);
        dialogs.answerYesNoCancel(ui::Answer::Yes);
        ASSERT_TRUE(closeExercise(d, dialogs, s, status(), bar()));
    }
};

} // namespace

TEST_F(LatestItemsTest, AnAccountNeverLetteredCarriesItsLatestInvoicesAndTheyDoNotPileUp) {
    close(db, session);
    store::Db next;
    const store::Session s2021 = folder.openExercise(next, "1", "2021");
    // The latest invoices that make the balance, the oldest of them cut; their due dates kept.
    EXPECT_EQ(itemsOf(next),
              (std::vector<std::string>{"2020/3|A2|20/11/2020|0|15000", "2020/4|A3|15/01/2021|0|50000"}));
    EXPECT_EQ(opening(next), -65000);

    // The next year's aged balance and statement age what is still due, as the items say.
    testing_support::ScriptedDialogs nextDialogs;
    const reports::AgedBalance aged =
        reports::showAgedBalance(next, nextDialogs, reports::ThirdParties::Suppliers, "31/01/2021");
    ASSERT_TRUE(aged.shown);
    ASSERT_EQ(aged.accounts.size(), 1u);
    EXPECT_EQ(aged.accounts[0].ages, (std::array<std::int64_t, reports::kAgeColumns>{0, 50000, 0, 15000, 0}));
    EXPECT_EQ(aged.accounts[0].total, 65000);
    const reports::ThirdPartyReport extract =
        reports::showAccountStatement(next, nextDialogs, "401000", {"2021", "01/01/2021", "31/01/2021"});
    ASSERT_TRUE(extract.shown);
    std::vector<std::string> open;
    bool listing = false;
    for (std::size_t r = 0; r < extract.rows.size(); ++r) {
        const auto& cells = extract.rows[r].cells;
        if (listing) open.push_back(cells[3] + "|" + cells[7] + "|" + cells[8]);
        listing = listing || cells[3] == "ÉLÉMENTS NON LETTRÉS AU 31/01/2021";
    }
    EXPECT_EQ(open,
              (std::vector<std::string>{"A NOUVEAU - A2|150.00|-150.00", "A NOUVEAU - A3|500.00|-650.00",
                                        "TOTAL NON LETTRÉ|650.00|-650.00"}));

    // 2021: invoice A4 (200.00), payment P3 (500.00): 350.00 owed, A4 and 150.00 of A3. A2 is paid and
    // goes: a company that never letters carries a few items, not every line of its past.
    record(next, 1, "01/02/2021", "A4", "600000", 0, 20000);
    record(next, 2, "01/03/2021", "P3", "512000", 50000, 0);
    TodayIs nextYearOver{{2022, 1, 4}};
    close(next, s2021);
    store::Db third;
    folder.openExercise(third, "1", "2022");
    EXPECT_EQ(itemsOf(third),
              (std::vector<std::string>{"2020/4|A3|15/01/2021|0|15000", "2021/1|A4||0|20000"}));
    EXPECT_EQ(opening(third), -35000);
    EXPECT_EQ(store::checkIntegrity(next).problems, std::vector<std::string>{});
    EXPECT_EQ(store::checkIntegrity(third).problems, std::vector<std::string>{});
}

// Lettered in 2021 against a payment of 650.00, the items A2 (150.00 left) and A3 keep what did not change
// when a late 2020 payment cuts A2 to 50.00: A3 and the payment keep their code, now partial, and the
// sign-in, or the closing, names the item that left it.
struct LatestItemsLetteredTest : LatestItemsTest {
    static constexpr const char* kToldChange =
        "Compte 401000 : le lettrage AA reste sur 2 lignes, partiel (aa) : l'à-nouveau A2 du 06/06/2020 a "
        "changé dans l'exercice 2020.";
    void SetUp() override {
        LatestItemsTest::SetUp();
        store::Db next;
        folder.openExercise(next, "1", "2021");
        record(next, 1, "05/01/2021", "P4", "512000", 65000, 0);
        testing_support::ScriptedDialogs nextDialogs;
        ASSERT_EQ(entries::letterLines(next, nextDialogs, "401000", {{0, 1}, {0, 2}, {1, 1}}), "AA");
        record(db, 6, "10/11/2020", "P9", "512000", 10000, 0);
    }
    static void expectTheCodeKept(store::Db& next) {
        EXPECT_EQ(itemsOf(next),
                  (std::vector<std::string>{"2020/4|A3|15/01/2021|0|50000", "2020/3|A2|20/11/2020|0|5000"}));
        const auto stored = store::matchesOf(next, "401000");
        ASSERT_TRUE(stored);
        std::vector<std::string> matches;
        for (const store::Match& m : *stored)
            matches.push_back(std::to_string(m.line.folio) + "/" + std::to_string(m.line.ligne) + " " +
                              store::shownCode(m.code, m.partial));
        EXPECT_EQ(matches, (std::vector<std::string>{"0/2 aa", "1/1 aa"}));
        EXPECT_EQ(store::checkIntegrity(next).problems, std::vector<std::string>{});
    }
};

TEST_F(LatestItemsLetteredTest, TheSignInKeepsTheCodeOfTheLinesThatDidNotChange) {
    store::Db next;
    const store::Session s = folder.openExercise(next, "1", "2021");
    EXPECT_EQ(
        store::followPreviousYear(next, s),
        std::string("Les soldes d'ouverture de 2021 ont été recalculés sur les soldes actuels de l'exercice "
                    "2020, qui n'est pas clôturé : ils restent provisoires.\n") +
            kToldChange);
    expectTheCodeKept(next);
}

TEST_F(LatestItemsLetteredTest, TheClosingKeepsTheCodeOfTheLinesThatDidNotChange) {
    close(db, session);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(
        dialogs.messages[1],
        (Box{"Information", std::string("Les soldes d'ouverture de l'exercice 2021 ont été mis à jour : ce "
                                        "sont les soldes de clôture de 2020.\n") +
                                kToldChange}));
    store::Db next;
    folder.openExercise(next, "1", "2021");
    expectTheCodeKept(next);
}
