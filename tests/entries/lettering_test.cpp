// Lettrage by hand and automatic lettrage: codes, partial matches, refusals, and the lines never touched.
#include "entries/auto_lettering_ops.h"
#include "entries/consultation_ops.h"
#include "entries/lettering_ops.h"
#include "reports/aged_balance_ops.h"
#include "reports/third_party_reports.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/dates.h"
#include "store/integrity.h"
#include "store/lettering.h"
#include "store/locks.h"

#include "entries_fixture.h"

namespace {

using entries::letterLines;
using entries::unletterLines;
using entries_testing::EntriesTest;
using entries_testing::Rows;
using store::LineKey;
using testing_support::Box;

// Client 411001: invoices F1 (1 000.00) and F2 (500.00), payments R1 (1 000.00) and R2 (300.00); each
// folio balanced by the sales account.
struct LetteringTest : EntriesTest {
    void SetUp() override {
        EntriesTest::SetUp();
        int folio = 0;
        auto add = [&](const char* date, const char* piece, long long debit, long long credit) {
            ++folio;
            testing_support::addLine(db, folio, date, "VTE", piece, 1, "411001", piece, debit, credit);
            testing_support::addLine(db, folio, date, "VTE", piece, 2, "707000", piece, credit, debit);
        };
        add("05/01/2020", "F1", 100000, 0);
        add("06/01/2020", "F2", 50000, 0);
        add("10/01/2020", "R1", 0, 100000);
        add("12/01/2020", "R2", 0, 30000);
        testing_support::restartTrail(db);
    }
    Rows matches() {
        Rows rows;
        const auto stored = store::matchesOf(db, "411001");
        for (const store::Match& m : stored.value())
            rows.push_back({std::to_string(m.line.folio), m.code, m.partial ? "p" : ""});
        return rows;
    }
    std::string lastOperation() {
        db.query(store::kEntries, "select operation from fpiste_texte order by seq desc limit 1");
        db.next(store::kEntries);
        const std::string op = db.text(store::kEntries, 0);
        db.query(store::kEntries, "select 1 where 0");
        return op;
    }
};

TEST_F(LetteringTest, CodesFullOrPartialAndRefusals) {
    struct Case {
        const char* name;
        std::vector<LineKey> lines;
        std::string account;
        std::optional<bool> answer; // the partial question's answer, when it is asked
        std::optional<std::string> code;
        Rows after;
        std::vector<std::string> boxes;
    };
    const std::string partialQuestion =
        "La sélection n'est pas soldée (écart 200.00). Lettrer partiellement ?";
    const Case cases[] = {
        {"balanced → full code",
         {{1, 1}, {3, 1}},
         "411001",
         std::nullopt,
         "AA",
         {{"1", "AA", ""}, {"3", "AA", ""}},
         {}},
        {"unbalanced, « Non » → nothing",
         {{2, 1}, {4, 1}},
         "411001",
         false,
         std::nullopt,
         {{"1", "AA", ""}, {"3", "AA", ""}},
         {}},
        {"unbalanced, « Oui » → partial code",
         {{2, 1}, {4, 1}},
         "411001",
         true,
         "AB",
         {{"1", "AA", ""}, {"3", "AA", ""}, {"2", "AB", "p"}, {"4", "AB", "p"}},
         {}},
        {"a line already fully lettered",
         {{1, 1}, {2, 1}},
         "411001",
         std::nullopt,
         std::nullopt,
         {{"1", "AA", ""}, {"3", "AA", ""}, {"2", "AB", "p"}, {"4", "AB", "p"}},
         {"Une ligne de la sélection est déjà lettrée (code AA) : délettrez-la d'abord."}},
        {"a line of another account",
         {{2, 1}, {2, 2}},
         "411001",
         std::nullopt,
         std::nullopt,
         {{"1", "AA", ""}, {"3", "AA", ""}, {"2", "AB", "p"}, {"4", "AB", "p"}},
         {"Les lignes à lettrer ensemble doivent être du même compte (411001) !"}},
        {"an account that is not lettrable",
         {{2, 2}, {4, 2}},
         "707000",
         std::nullopt,
         std::nullopt,
         {{"1", "AA", ""}, {"3", "AA", ""}, {"2", "AB", "p"}, {"4", "AB", "p"}},
         {entries::kNotLettrableText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        if (c.answer) dialogs.answerYesNo(*c.answer);
        EXPECT_EQ(letterLines(db, dialogs, c.account, c.lines), c.code);
        EXPECT_EQ(matches(), c.after);
        std::vector<Box> boxes;
        for (const std::string& box : c.boxes)
            boxes.push_back({"Erreur", box});
        EXPECT_EQ(dialogs.messages, boxes);
        if (!c.answer) {
            EXPECT_EQ(dialogs.questions, std::vector<Box>{});
        } else {
            EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Lettrage", partialQuestion}}));
            EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
        }
    }
    // The partial code shows in small letters and its lines stay among the open ones.
    const entries::LetteringList open =
        entries::showLettering(db, dialogs, "411001", entries::LetteringChoice::Open);
    ASSERT_EQ(open.rows.size(), 2u);
    EXPECT_EQ(open.rows[0].cells[entries::kLetCode], "ab");
    EXPECT_EQ(open.balance, "Solde : 200.00 D");
    // Completing the partial code keeps its letters: R2's remainder, 200.00, paid by a new line.
    testing_support::addLine(db, 4, "12/01/2020", "VTE", "R2", 3, "411001", "R2 BIS", 0, 20000);
    testing_support::addLine(db, 4, "12/01/2020", "VTE", "R2", 4, "707000", "R2 BIS", 20000, 0);
    testing_support::restartTrail(db);
    dialogs.clear();
    EXPECT_EQ(letterLines(db, dialogs, "411001", {{2, 1}, {4, 3}}), "AB");
    EXPECT_EQ(matches(),
              (Rows{{"1", "AA", ""}, {"3", "AA", ""}, {"2", "AB", ""}, {"4", "AB", ""}, {"4", "AB", ""}}));
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}

TEST_F(LetteringTest, UnletteringOpensTheLinesAgainAndTheNextCodeIsNeverReissued) {
    ASSERT_EQ(letterLines(db, dialogs, "411001", {{1, 1}, {3, 1}}), "AA");
    // « Non » (the default) leaves the code.
    dialogs.answerYesNo(false);
    EXPECT_FALSE(unletterLines(db, dialogs, "411001", {{3, 1}}));
    EXPECT_EQ(dialogs.questions,
              (std::vector<Box>{{"Délettrage", "Délettrer le code AA du compte 411001 ?"}}));
    EXPECT_EQ(matches().size(), 2u);
    dialogs.answerYesNo(true);
    EXPECT_TRUE(unletterLines(db, dialogs, "411001", {{3, 1}}));
    EXPECT_EQ(matches(), Rows{});
    EXPECT_EQ(lastOperation(), "DELETTRAGE");
    EXPECT_EQ(entries::showLettering(db, dialogs, "411001", entries::LetteringChoice::Open).rows.size(), 4u);
    // Nothing lettered in the selection: told.
    dialogs.clear();
    EXPECT_FALSE(unletterLines(db, dialogs, "411001", {{2, 1}}));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Aucune ligne lettrée dans la sélection !"}}));
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
    // Codes run on: AZ → BA, ZZ → AAA.
    for (const auto& [code, next] : std::vector<std::pair<std::string, std::string>>{
             {"", "AA"}, {"AA", "AB"}, {"AZ", "BA"}, {"ZZ", "AAA"}, {"AZZ", "BAA"}, {"ZZZ", "AAAA"}})
        EXPECT_EQ(store::nextLetteringCode(code), next) << code;
    EXPECT_TRUE(store::codeBefore("ZZ", "AAA"));
}

// Lettering is no change of the books: a validated folio in the closed period takes it, its lines stay
// as they were, and a LETTRAGE record replays. A lettered line then takes no change and no deletion.
TEST_F(LetteringTest, ValidatedAndClosedLinesTakeLetteringAndLetteredLinesCannotChange) {
    testing_support::validateEveryFolio(db);
    ASSERT_TRUE(db.update(store::kEntries, "begin"));
    ASSERT_TRUE(store::recordLockDate(db, {}, "31/01/2020"));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    const Rows lines = stored();
    EXPECT_EQ(letterLines(db, dialogs, "411001", {{1, 1}, {3, 1}}), "AA");
    EXPECT_EQ(stored(), lines);
    EXPECT_EQ(lastOperation(), "LETTRAGE");
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});

    // A match changed behind the program's back is found.
    ASSERT_TRUE(db.update(store::kEntries, "update flettrage set code='ZZ' where folio=3"));
    EXPECT_EQ(
        store::checkIntegrity(db).problems,
        std::vector<std::string>{"Folio 3, ligne 1 (compte 411001) : lettrage modifié hors du programme "
                                 "(code ZZ du 15/06/2020 au lieu de code AA du 15/06/2020)."});
    ASSERT_TRUE(db.update(store::kEntries, "update flettrage set code='AA' where folio=3"));

    // On an open folio, the lettered line is refused before anything is asked.
    ASSERT_TRUE(db.update(store::kEntries, "delete from fvalidation"));
    ASSERT_TRUE(db.update(store::kEntries, "delete from fverrou"));
    testing_support::restartTrail(db);
    dialogs.clear();
    entries::EntryForm form;
    form.exercise = "2020";
    form.folio = "1";
    form.line = "1";
    form.date = "05/01/2020";
    form.journalCode = "VTE";
    form.piece = "F1";
    form.account = "411001";
    form.label = "F1";
    form.debit = "900";
    EXPECT_FALSE(entries::recordLine(db, dialogs, form));
    entries::deleteLine(db, dialogs, form);
    EXPECT_FALSE(entries::cancelFolio(db, dialogs, form));
    EXPECT_EQ(dialogs.messages, std::vector<Box>(3, Box{"Erreur", store::kLetteredLineText}));
    EXPECT_EQ(dialogs.questions, std::vector<Box>{});
    EXPECT_EQ(stored(), lines);
}

// The three rules in their order, on one account: same piece, then same amount (the oldest debit with
// the oldest credit), then a payment equal to consecutive invoices.
TEST(AutomaticLettering, ProposesByPieceThenAmountThenSum) {
    auto line = [](std::int64_t folio, std::int64_t day, const char* piece, std::int64_t debit,
                   std::int64_t credit) {
        store::BookLine l;
        l.key = {folio, 1};
        l.account = "411001";
        l.datenum = day;
        l.date = std::to_string(day);
        l.piece = piece;
        l.debit = debit;
        l.credit = credit;
        return l;
    };
    const std::vector<store::BookLine> lines{
        line(1, 1, "F1", 12000, 0), line(2, 2, "F2", 5000, 0), line(3, 3, "F3", 5000, 0),
        line(4, 4, "F4", 3000, 0),  line(5, 5, "F5", 4000, 0), line(6, 6, "F1", 0, 12000),
        line(7, 7, "R7", 0, 5000),  line(8, 8, "R8", 0, 7000), line(9, 9, "F9", 900, 0),
        line(10, 10, "F9", 0, 800),
    };
    using entries::AutoRule;
    const std::vector<entries::Proposal> proposals = entries::proposeFor("411001", lines);
    std::vector<std::pair<AutoRule, std::vector<LineKey>>> got;
    for (const entries::Proposal& p : proposals)
        got.push_back({p.rule, p.lines});
    // F9 does not balance: no piece set. R7 pays F2, the older of the two 50.00 invoices; R8 pays
    // F4 + F5 (F3 stays open: the run of consecutive open invoices that makes 70.00).
    EXPECT_EQ(got, (std::vector<std::pair<AutoRule, std::vector<LineKey>>>{
                       {AutoRule::Piece, {{1, 1}, {6, 1}}},
                       {AutoRule::Amount, {{2, 1}, {7, 1}}},
                       {AutoRule::Sum, {{4, 1}, {5, 1}, {8, 1}}},
                   }));
}

TEST_F(LetteringTest, AutomaticLetteringAcceptsTheProposalsWithCodes) {
    // A third client payment of 500.00: R1 pays F1 by amount, and it pays F2 by amount.
    testing_support::addLine(db, 5, "20/01/2020", "VTE", "R3", 1, "411001", "R3", 0, 50000);
    testing_support::addLine(db, 5, "20/01/2020", "VTE", "R3", 2, "707000", "R3", 50000, 0);
    testing_support::restartTrail(db);
    const entries::Proposals all = entries::proposeLettering(db, dialogs, "");
    ASSERT_TRUE(all.shown);
    EXPECT_EQ(entries::proposalCountText(all), "2 proposition(s) : 0 par pièce, 2 par montant, 0 par somme");
    // One by one: the second alone, then all (the first is still open; the second is passed over).
    EXPECT_EQ(entries::acceptProposals(db, dialogs, all, {1}), 1u);
    EXPECT_EQ(matches(), (Rows{{"2", "AA", ""}, {"5", "AA", ""}}));
    EXPECT_EQ(entries::acceptProposals(db, dialogs, all, {}), 1u);
    EXPECT_EQ(matches(), (Rows{{"2", "AA", ""}, {"5", "AA", ""}, {"1", "AB", ""}, {"3", "AB", ""}}));
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
    // Not a lettrable account: told, nothing proposed.
    EXPECT_FALSE(entries::proposeLettering(db, dialogs, "707000").shown);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", entries::kNotLettrableText}}));
}

// The aged balance at a date: each open invoice in the column of its due date (its date without one), a
// payment no invoice takes in the last one, a partial set's residual on its invoice's due date; a full
// code with a line after the date does not settle; the totals are the accounts' balances then.
TEST_F(LetteringTest, AgedBalanceTotalsAreTheBalancesAtTheDate) {
    ASSERT_TRUE(entries::setDueDate(db, dialogs, "411001", {2, 1}, "20/02/2020"));
    ASSERT_EQ(letterLines(db, dialogs, "411001", {{1, 1}, {3, 1}}), "AA");
    struct Case {
        const char* date;
        std::vector<std::string> client; // the row of 411001
    };
    const Case cases[] = {
        // F1 (4 days late) is still open: its payment comes the next day; F2 is not due.
        {"09/01/2020", {"411001", "CLIENT A", "500.00", "1 000.00", "", "", "", "1 500.00"}},
        // F2 40 days late; R2's 300.00, which no invoice takes, lowers the oldest debts.
        {"31/03/2020", {"411001", "CLIENT A", "", "", "500.00", "", "-300.00", "200.00"}},
        // R2 lettered with F2 as a partial set: F2's 200.00 still due, on F2's due date.
        {"partial", {"411001", "CLIENT A", "", "", "200.00", "", "", "200.00"}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.date);
        if (std::string(c.date) == "partial") {
            dialogs.answerYesNo(true);
            ASSERT_EQ(letterLines(db, dialogs, "411001", {{2, 1}, {4, 1}}), "AB");
            c.date = "31/03/2020";
        }
        const reports::AgedBalance aged =
            reports::showAgedBalance(db, dialogs, reports::ThirdParties::Clients, c.date);
        ASSERT_TRUE(aged.shown);
        ASSERT_EQ(aged.rows.size(), 2u);
        EXPECT_EQ(aged.rows[0].cells, c.client);
        const std::int64_t balance =
            db.scalar(store::kEntries,
                      "select coalesce(sum(debit-credit),0) from fimp where numcpte like '41%' "
                      "and datenum<=?",
                      {std::to_string(store::dateToDatenum(c.date))});
        EXPECT_EQ(aged.total, balance);
        EXPECT_EQ(aged.rows[1].cells.back(), store::formatCentimes(balance));
    }
    // The annex's proposal at the year's end: what F2's partial set leaves, due in 2022, falls between
    // one and five years.
    ASSERT_TRUE(entries::setDueDate(db, dialogs, "411001", {2, 1}, "20/02/2022"));
    EXPECT_EQ(reports::maturitiesAt(db, reports::ThirdParties::Clients, store::dateToDatenum("31/12/2020")),
              (std::array<std::int64_t, 3>{0, 20000, 0}));
    // No supplier: a total of zero; a date that does not exist is refused.
    EXPECT_EQ(reports::showAgedBalance(db, dialogs, reports::ThirdParties::Suppliers, "31/03/2020").total, 0);
    EXPECT_FALSE(reports::showAgedBalance(db, dialogs, reports::ThirdParties::Clients, "31/02/2020").shown);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Date incorrecte ! "}}));
    // The columns' bounds, in days past the due date.
    for (const auto& [late, column] : std::vector<std::pair<int, int>>{
             {-5, 0}, {0, 0}, {1, 1}, {30, 1}, {31, 2}, {60, 2}, {61, 3}, {90, 3}, {91, 4}})
        EXPECT_EQ(reports::ageColumn(0, std::int64_t(late) * 86400), column) << late;
}

// An account nobody letters is summed by SQLite, not read line by line: the same figures as its lines
// reckoned one by one, its opening as one amount and its due dates included, at every date.
TEST_F(LetteringTest, AgedBalanceOfAnAccountNeverLetteredIsItsLinesReckonedOneByOne) {
    ASSERT_TRUE(entries::setDueDate(db, dialogs, "411001", {2, 1}, "20/02/2020"));
    ASSERT_TRUE(db.update(store::kTables, "update fpcd set SoldeouvD=12345 where numcpte='411001'"));
    for (const char* date :
         {"05/01/2020", "09/01/2020", "31/01/2020", "21/02/2020", "31/03/2020", "31/12/2020"}) {
        SCOPED_TRACE(date);
        const std::int64_t at = store::dateToDatenum(date);
        std::array<std::int64_t, reports::kAgeColumns> expected{};
        const auto lines = store::letteredLinesOf(db, "411001", at);
        for (const reports::OpenAmount& open : reports::openAmounts(lines.value(), {}, 1))
            expected[std::size_t(open.unallocated ? reports::kAgeColumns - 1
                                                  : reports::ageColumn(open.due, at))] += open.amount;
        const reports::AgedBalance aged =
            reports::showAgedBalance(db, dialogs, reports::ThirdParties::Clients, date);
        ASSERT_TRUE(aged.shown);
        ASSERT_EQ(aged.accounts.size(), 1u);
        EXPECT_EQ(aged.accounts[0].ages, expected);
        EXPECT_EQ(aged.accounts[0].total, db.scalar(store::kEntries,
                                                    "select 12345+sum(debit-credit) from fimp where "
                                                    "numcpte='411001' and datenum<=?",
                                                    {std::to_string(at)}));
    }
    // The annex's maturities are summed the same way: each invoice by its due date (within a year, one
    // to five years, beyond), the opening on the year's first day, the payments lowering what is due now.
    ASSERT_TRUE(entries::setDueDate(db, dialogs, "411001", {1, 1}, "15/06/2022"));
    ASSERT_TRUE(entries::setDueDate(db, dialogs, "411001", {2, 1}, "20/02/2030"));
    EXPECT_EQ(reports::maturitiesAt(db, reports::ThirdParties::Clients, store::dateToDatenum("31/12/2020")),
              (std::array<std::int64_t, 3>{12345 - 130000, 100000, 50000}));
}

// The consultation of one account's lines, and of the lettrable accounts' lines by their lettrage.
TEST_F(LetteringTest, ConsultationByAccountAndLetteringState) {
    ASSERT_EQ(letterLines(db, dialogs, "411001", {{1, 1}, {3, 1}}), "AA");
    dialogs.answerYesNo(true);
    ASSERT_EQ(letterLines(db, dialogs, "411001", {{2, 1}, {4, 1}}), "AB");
    using entries::LetteringState;
    struct Case {
        const char* name;
        entries::ConsultationChoice choice;
        std::vector<std::string> lines; // folio and account of each line listed
    };
    const Case cases[] = {
        {"every line (a folio's credits after its debits)",
         {},
         {"1 411001", "1 707000", "2 411001", "2 707000", "3 707000", "3 411001", "4 707000", "4 411001"}},
        {"one account, from the completion's text",
         {"411001 CLIENT A", LetteringState::Any},
         {"1 411001", "2 411001", "3 411001", "4 411001"}},
        {"open: no code, or a partial one", {"", LetteringState::Open}, {"2 411001", "4 411001"}},
        {"lettered: any code",
         {"411001", LetteringState::Lettered},
         {"1 411001", "2 411001", "3 411001", "4 411001"}},
        {"an account that is not lettrable has no open line", {"707000", LetteringState::Open}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const entries::Consultation shown =
            entries::showConsultation(db, dialogs, "01/01/2020", "31/12/2020", c.choice);
        ASSERT_TRUE(shown.rows);
        std::vector<std::string> lines;
        for (const auto& row : entries_testing::cellsOf(*shown.rows))
            if (!row[4].empty()) lines.push_back(row[0] + " " + row[4]);
        EXPECT_EQ(lines, c.lines);
    }
    // Part of a number or a title names an account when it names one; otherwise told.
    const auto folios = [this](const std::string& typed) {
        const entries::Consultation shown =
            entries::showConsultation(db, dialogs, "01/01/2020", "31/12/2020", {typed});
        return shown.rows ? shown.rows->size() : 0u;
    };
    dialogs.clear();
    EXPECT_EQ(folios("client"), 12u);
    EXPECT_EQ(folios("4110"), 12u);
    EXPECT_EQ(folios("fournisseur"), 0u);
    EXPECT_EQ(folios("4"), 0u); // 411001 and 445700
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{
                  {"Erreur", entries::kNoSuchAccountText},
                  {"Erreur", "Plusieurs comptes correspondent à « 4 » : choisissez-en un dans la liste."}}));
}

TEST_F(LetteringTest, StatementOfAccountAndLetteringReport) {
    ASSERT_TRUE(entries::setDueDate(db, dialogs, "411001", {2, 1}, "20/02/2020"));
    ASSERT_EQ(letterLines(db, dialogs, "411001", {{1, 1}, {3, 1}}), "AA");
    dialogs.answerYesNo(true);
    ASSERT_EQ(letterLines(db, dialogs, "411001", {{2, 1}, {4, 1}}), "AB");
    ASSERT_TRUE(store::saveThirdParty(db, {"411001", false, "SARL A", "", "123", "", "", "", "", "", "30"}));
    dialogs.clear();

    using Cells = std::vector<std::string>;
    const Cells f1{"05/01/2020", "VTE", "F1", "F1", "", "AA", "1 000.00", ""},
        f2{"06/01/2020", "VTE", "F2", "F2", "20/02/2020", "ab", "500.00", ""},
        r1{"10/01/2020", "VTE", "R1", "R1", "", "AA", "", "1 000.00"},
        r2{"12/01/2020", "VTE", "R2", "R2", "", "ab", "", "300.00"};
    const auto with = [](Cells cells, const char* balance) {
        cells.push_back(balance);
        return cells;
    };
    const auto total = [](std::string label, const char* debit, const char* credit, const char* balance) {
        return Cells{"", "", "", std::move(label), "", "", debit, credit, balance};
    };
    struct Case {
        const char *start, *end;
        Rows rows;
    };
    const Case cases[] = {
        // The month: every line with its code and running balance; R2's 200.00 and F2 still open.
        {"01/01/2020",
         "31/01/2020",
         {with(f1, "1 000.00"), with(f2, "1 500.00"), with(r1, "500.00"), with(r2, "200.00"),
          total("TOTAUX DE LA PÉRIODE", "1 500.00", "1 300.00", ""),
          total("SOLDE AU 31/01/2020", "200.00", "", "200.00"), Cells(9),
          total("ÉLÉMENTS NON LETTRÉS AU 31/01/2020", "", "", ""), with(f2, "500.00"), with(r2, "200.00"),
          total("TOTAL NON LETTRÉ", "200.00", "", "200.00")}},
        // Later on: what came before as one balance; AA settled by the end, F2 alone open.
        {"08/01/2020",
         "10/01/2020",
         {total("SOLDE AU 07/01/2020", "1 500.00", "", "1 500.00"), with(r1, "500.00"),
          total("TOTAUX DE LA PÉRIODE", "0.00", "1 000.00", ""),
          total("SOLDE AU 10/01/2020", "500.00", "", "500.00"), Cells(9),
          total("ÉLÉMENTS NON LETTRÉS AU 10/01/2020", "", "", ""), with(f2, "500.00"),
          total("TOTAL NON LETTRÉ", "500.00", "", "500.00")}},
        // Before R1: AA does not settle F1 yet.
        {"01/01/2020",
         "09/01/2020",
         {with(f1, "1 000.00"), with(f2, "1 500.00"), total("TOTAUX DE LA PÉRIODE", "1 500.00", "0.00", ""),
          total("SOLDE AU 09/01/2020", "1 500.00", "", "1 500.00"), Cells(9),
          total("ÉLÉMENTS NON LETTRÉS AU 09/01/2020", "", "", ""), with(f1, "1 000.00"), with(f2, "1 500.00"),
          total("TOTAL NON LETTRÉ", "1 500.00", "", "1 500.00")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        const reports::ThirdPartyReport r =
            reports::showAccountStatement(db, dialogs, "411001  CLIENT A", {"2020", c.start, c.end});
        ASSERT_TRUE(r.shown);
        EXPECT_EQ(entries_testing::cellsOf(r.rows), c.rows);
    }
    EXPECT_EQ(
        reports::showAccountStatement(db, dialogs, "411001", {"2020", "01/01/2020", "31/01/2020"}).heading,
        "Compte 411001 CLIENT A – SARL A – NIF 123 – du 01/01/2020 au 31/01/2020");

    // The « Lettrage » report: each code with its state, then the open lines and the totals.
    const reports::ThirdPartyReport lettering =
        reports::showLetteringReport(db, dialogs, "411001", "2020", "31/01/2020");
    ASSERT_TRUE(lettering.shown);
    EXPECT_EQ(entries_testing::cellsOf(lettering.rows),
              (Rows{{"AA", "05/01/2020", "VTE", "F1", "F1", "", "1 000.00", ""},
                    {"AA", "10/01/2020", "VTE", "R1", "R1", "", "", "1 000.00"},
                    {"AA", "", "", "", "CODE AA : SOLDE", "", "1 000.00", "1 000.00"},
                    {"ab", "06/01/2020", "VTE", "F2", "F2", "20/02/2020", "500.00", ""},
                    {"ab", "12/01/2020", "VTE", "R2", "R2", "", "", "300.00"},
                    {"ab", "", "", "", "CODE ab : PARTIEL, ÉCART 200.00", "", "500.00", "300.00"},
                    {"", "", "", "", "NON LETTRÉ", "", "0.00", "0.00"},
                    {"", "", "", "", "TOTAUX", "", "1 500.00", "1 300.00"}}));
    // On 09/01 AA has only F1: it is settled after the date.
    EXPECT_EQ(reports::showLetteringReport(db, dialogs, "411001", "2020", "09/01/2020").rows[1].cell(4),
              "CODE AA : SOLDE APRÈS LE 09/01/2020");

    // Refusals, each with its box and nothing shown.
    EXPECT_FALSE(reports::showLetteringReport(db, dialogs, "707000", "2020", "31/01/2020").shown);
    EXPECT_FALSE(
        reports::showAccountStatement(db, dialogs, "999999", {"2020", "01/01/2020", "31/01/2020"}).shown);
    EXPECT_FALSE(
        reports::showAccountStatement(db, dialogs, "411001", {"2020", "01/01/2020", "31/01/2021"}).shown);
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[0].text, store::kNotLettrableText);
    EXPECT_EQ(dialogs.messages[1].text, reports::kUnknownSubAccountText);
}

} // namespace
