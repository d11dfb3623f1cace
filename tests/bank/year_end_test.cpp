// What was outstanding with the bank at the year's end reaches the next year line by line: the next
// year's état de rapprochement balances from its first day, and a December cheque cleared in January is
// matched in January.
#include "bank/reconciliation_ops.h"
#include "bank/reconciliation_report.h"
#include "bank/statement_ops.h"
#include "bank_fixture.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/opening_items.h"
#include "store/tables_trail.h"
#include "support/fixed_clock.h"
#include "tools/closing_ops.h"
#include "tools/initialisation_ops.h"

namespace {

using bank_testing::BankTest;

std::vector<std::string> itemsOf(store::Db& d) {
    std::vector<std::string> out;
    const auto items = store::openingItemsOf(d, store::TrailPlace{}, "512100");
    EXPECT_TRUE(items);
    for (const store::OpeningItem& i : items.value_or(std::vector<store::OpeningItem>{}))
        out.push_back(std::to_string(i.key.ligne) + "|" + i.date + "|" + i.label + "|" +
                      std::to_string(i.debit) + "|" + std::to_string(i.credit));
    return out;
}

std::vector<std::string> openLines(const bank::Reconciliation& r) {
    std::vector<std::string> out;
    for (const auto& l : r.bookLines)
        out.push_back("books " + l.label);
    for (const auto& l : r.statementLines)
        out.push_back("bank " + l.line.label);
    return out;
}

// 512100 opens 2020 at 1 000.00. December: a transfer in (on the statement, matched), a cheque paid out
// on 30/12 and a deposit on 31/12 (not yet on the statement), bank charges the books lack.
struct BankYearEndTest : BankTest {
    testing_support::TodayIs afterTheYear{{2021, 1, 4}};
    std::int64_t december = 0;

    void SetUp() override {
        BankTest::SetUp();
        const int transfer = book("11/12/2020", 50000, "VIREMENT CLIENT");
        book("30/12/2020", -30000, "CHEQUE 77", "77", "401000");
        book("31/12/2020", 20000, "REMISE CHEQUES");
        const auto id =
            bank::importStatement(db, dialogs,
                                  {"512100", signedProfile(),
                                   file("dec.csv", "Date;Libellé;Montant;Réf\n11/12/2020;VIR CLIENT;500,00;\n"
                                                   "28/12/2020;FRAIS TENUE;-15,00;\n"),
                                   "12", "01/12/2020", "31/12/2020", "1 000,00", "1 485,00"});
        ASSERT_TRUE(id);
        december = *id;
        ASSERT_TRUE(bank::matchLines(db, dialogs, {{december, 1}}, {{transfer, 1}}));
    }

    // January in the next year: the charges booked (folio 1), then cleared by the bank the cheque and
    // the deposit.
    static int januaryBooks(store::Db& next) {
        EXPECT_TRUE(next.update(store::kEntries, "begin"));
        testing_support::addLine(next, 1, "08/01/2021", "BQ", "", 1, "512100", "FRAIS TENUE", 0, 1500);
        testing_support::addLine(next, 1, "08/01/2021", "BQ", "", 2, "627100", "FRAIS TENUE", 1500, 0);
        EXPECT_TRUE(store::appendTrail(
            next, store::trail_op::kLineAdded, "",
            store::joinItems(store::queryLineItems(
                next, store::kEntries, std::string("select ") + store::kLineColumns + " from fimp"))));
        EXPECT_TRUE(next.update(store::kEntries, "commit"));
        return 1;
    }
    std::optional<std::int64_t> importJanuary(store::Db& next) {
        bank::StatementForm form{"512100",
                                 signedProfile(),
                                 file("jan.csv", "Date;Libellé;Montant;Réf\n02/01/2021;CHEQUE;-300,00;77\n"
                                                 "04/01/2021;REMISE;200,00;\n"),
                                 "",
                                 "",
                                 "",
                                 "",
                                 ""};
        // The carried statement's closing is where January starts.
        const auto preview = bank::readStatementFile(next, dialogs, form);
        EXPECT_TRUE(preview) << (dialogs.texts().empty() ? "" : dialogs.texts().back());
        EXPECT_EQ(form.opening, "1 485.00");
        form.number = "1";
        form.start = "01/01/2021";
        form.end = "31/01/2021";
        return bank::importStatement(next, dialogs, form);
    }
};

// Bank details as the sub-account table writes them: with their record.
void typeBankDetails(store::Db& db, const store::BankDetails& details) {
    ASSERT_TRUE(store::changeTablesWithTrail(db, [&](const store::TrailPlace& trail) {
        const auto before = store::thirdPartyItemsOf(db, store::kTables, "main", "512100");
        return store::saveBankDetails(db, "512100", details) &&
               store::recordTablesChange(db, trail, store::trail_op::kThirdParty, before,
                                         store::thirdPartyItemsOf(db, store::kTables, "main", "512100"));
    }));
}

} // namespace

TEST_F(BankYearEndTest, OutstandingItemsReachTheNextYearAndAreMatchedInJanuary) {
    const store::BankDetails bna{"BNA", "177", "00100177030000123456"};
    typeBankDetails(db, bna);
    testing_support::validateEveryFolio(db);
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    ASSERT_TRUE(tools::closeExercise(
        db, dialogs, session, [](const std::string&) {}, [](int, int) {}));

    store::Db next;
    next.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
    folder.openExercise(next, "1", "2021");
    folder.openParams(next);
    EXPECT_EQ(store::bankDetails(next, "512100"), bna); // with the table
    // The book side: the cheque and the deposit, and the rest of the opening (the bank's 1 485.00 and
    // the charges it took that the books lack) as one amount; together the opening of 1 400.00.
    // (The lettrable 401000 and 411000 take numbers 1 to 4.)
    EXPECT_EQ(itemsOf(next), (std::vector<std::string>{"5|30/12/2020|CHEQUE 77|0|30000",
                                                       "6|31/12/2020|REMISE CHEQUES|20000|0",
                                                       "7|01/01/2021|SOLDE D'OUVERTURE 2021|150000|0"}));
    // The bank side: December's charges, in a statement that closes on December's balance.
    const auto statements = bank::accountStatements(next, "512100");
    ASSERT_EQ(statements.size(), 1u);
    const store::BankStatement carried = statements[0].statement;
    EXPECT_EQ(carried.origin, "2020");
    EXPECT_EQ(carried.closing, 148500);
    ASSERT_EQ(bank::statementLines(next, carried.id).size(), 1u);
    EXPECT_EQ(bank::statementLines(next, carried.id)[0].label, "FRAIS TENUE");

    // On the next year's first day the état balances with what was outstanding.
    auto r = bank::computeReconciliation(next, dialogs, "2021", "512100", "01/01/2021");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bookBalance, 140000);
    EXPECT_EQ(r->bankBalance, 148500);
    EXPECT_EQ(openLines(*r),
              (std::vector<std::string>{"books A NOUVEAU - CHEQUE 77", "books A NOUVEAU - REMISE CHEQUES",
                                        "bank FRAIS TENUE"}));
    EXPECT_EQ(r->gap(), 0);

    // What 2021 would carry in its turn, read through the matches' key: its items not matched, the
    // opening as one amount in the rest of the balance.
    const auto carriedOn = [&](std::int64_t balance) {
        std::vector<std::string> out;
        const auto carry = store::detailedCarry(next, store::BooksPlace{});
        EXPECT_TRUE(carry && carry->count("512100"));
        if (!carry) return out;
        const auto items = store::itemsToCarry(next, store::BooksPlace{}, 2021, *carry,
                                               {store::CarriedBalance{"512100", "", balance, 0}});
        EXPECT_TRUE(items);
        for (const store::OpeningItem& item : items.value_or(std::vector<store::OpeningItem>{}))
            out.push_back(item.label + "|" + std::to_string(item.debit) + "|" + std::to_string(item.credit));
        return out;
    };
    EXPECT_EQ(carriedOn(140000), (std::vector<std::string>{"CHEQUE 77|0|30000", "REMISE CHEQUES|20000|0",
                                                           "SOLDE D'OUVERTURE 2022|150000|0"}));

    // January: the bank clears the cheque and the deposit, matched automatically against the carried
    // items; the charges booked in January are matched by hand against December's line.
    const int charges = januaryBooks(next);
    const auto january = importJanuary(next);
    ASSERT_TRUE(january);
    EXPECT_EQ(bank::matchAutomatically(next, dialogs, *january), 2u);
    EXPECT_TRUE(bank::unmatchedBookLines(next, "512100").size() == 1u);
    EXPECT_TRUE(bank::matchLines(next, dialogs, {{carried.id, 1}}, {{charges, 1}}));
    r = bank::computeReconciliation(next, dialogs, "2021", "512100", "31/01/2021");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bookBalance, 138500);
    EXPECT_EQ(r->bankBalance, 138500);
    EXPECT_EQ(openLines(*r), std::vector<std::string>{});
    EXPECT_EQ(r->gap(), 0);
    // The carried statement stays: it names December's lines.
    EXPECT_FALSE(bank::deleteStatement(next, dialogs, carried.id));
    // Everything matched: nothing carried line by line.
    EXPECT_EQ(carriedOn(138500), std::vector<std::string>{"SOLDE D'OUVERTURE 2022|138500|0"});

    EXPECT_EQ(store::checkIntegrity(next).problems, std::vector<std::string>{});
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}

// A next year opened before the closing follows the year before at sign-in: what was matched in January
// against carried lines stays matched when the year before changes elsewhere, and a carried line the
// year before has matched since goes with its January match.
TEST_F(BankYearEndTest, RecomputedOpeningsKeepTheJanuaryMatchesOfUnchangedLinesOnly) {
    std::int64_t carriedId = 0;
    {
        store::Db next;
        next.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
        folder.openExercise(next, "1", "2021");
        folder.openParams(next);
        const int charges = januaryBooks(next);
        const auto january = importJanuary(next);
        ASSERT_TRUE(january);
        ASSERT_EQ(bank::matchAutomatically(next, dialogs, *january), 2u);
        carriedId = bank::accountStatements(next, "512100").at(0).statement.id;
        ASSERT_TRUE(bank::matchLines(next, dialogs, {{carriedId, 1}}, {{charges, 1}}));
    }
    // 2020 changes: another deposit on 31/12, not on the statement.
    book("31/12/2020", 7000, "REMISE ESPECES");

    store::Db next;
    next.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
    const store::Session s = folder.openExercise(next, "1", "2021");
    folder.openParams(next);
    EXPECT_NE(store::followPreviousYear(next, s), "");
    // The items that did not change keep their numbers (411000's new counterpart takes 8).
    EXPECT_EQ(itemsOf(next), (std::vector<std::string>{"5|30/12/2020|CHEQUE 77|0|30000",
                                                       "6|31/12/2020|REMISE CHEQUES|20000|0",
                                                       "7|01/01/2021|SOLDE D'OUVERTURE 2021|150000|0",
                                                       "9|31/12/2020|REMISE ESPECES|7000|0"}));
    // The cheque, the deposit and the charges keep their January matches; the new deposit waits.
    EXPECT_EQ(bank::accountStatements(next, "512100").at(0).statement.id, carriedId);
    const auto r = bank::computeReconciliation(next, dialogs, "2021", "512100", "31/01/2021");
    ASSERT_TRUE(r);
    EXPECT_EQ(openLines(*r), std::vector<std::string>{"books A NOUVEAU - REMISE ESPECES"});
    EXPECT_EQ(r->gap(), 0);
    EXPECT_EQ(store::checkIntegrity(next).problems, std::vector<std::string>{});

    // 2020 books the charges too and matches them: December's line no longer reaches January, and the
    // January charges are left in the books only (booked twice).
    const int charges = book("28/12/2020", -1500, "FRAIS TENUE", "", "627100");
    ASSERT_TRUE(bank::matchLines(db, dialogs, {{december, 2}}, {{charges, 1}}));
    store::Db again;
    again.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
    const store::Session s2 = folder.openExercise(again, "1", "2021");
    EXPECT_NE(store::followPreviousYear(again, s2), "");
    EXPECT_EQ(bank::statementLines(again, carriedId).size(), 0u);
    const auto r2 = bank::computeReconciliation(again, dialogs, "2021", "512100", "31/01/2021");
    ASSERT_TRUE(r2);
    EXPECT_EQ(openLines(*r2),
              (std::vector<std::string>{"books A NOUVEAU - REMISE ESPECES", "books FRAIS TENUE"}));
    EXPECT_EQ(r2->gap(), 0);
    EXPECT_EQ(store::checkIntegrity(again).problems, std::vector<std::string>{});
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}

// Reinitialising the entries takes the bank matches with them (the statements stay, to be matched
// again); with the sub-accounts, the statements and the accounts' bank details go too.
TEST_F(BankYearEndTest, InitialisationEmptiesTheBankWithWhatItHangsOn) {
    typeBankDetails(db, {"BNA", "177", "00100177"});
    auto rows = [this](const char* table) { return count(std::string("select count(*) from ") + table); };
    dialogs.answerYesNo(true);
    tools::initialiseTables(db, dialogs, session, {true, false}, [](int, int) {});
    EXPECT_EQ(rows("fimp"), 0);
    EXPECT_EQ(rows("frappro"), 0);
    EXPECT_EQ(rows("freleveligne"), 2);
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});

    dialogs.answerYesNo(true);
    tools::initialiseTables(db, dialogs, session, {true, true}, [](int, int) {});
    EXPECT_EQ(rows("freleve"), 0);
    EXPECT_EQ(rows("freleveligne"), 0);
    EXPECT_TRUE(store::bankDetails(db, "512100").empty());
    EXPECT_EQ(store::checkIntegrity(db).problems, std::vector<std::string>{});
}
