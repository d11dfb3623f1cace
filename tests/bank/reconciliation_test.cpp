// The état de rapprochement: the identity between the books' balance and the bank's, to the centime.
#include "bank/reconciliation_report.h"
#include "bank/statement_ops.h"
#include "bank_fixture.h"
#include "store/amounts.h"
#include "store/dates.h"
#include "tables/tables_ops.h"

#include <random>
#include <set>

namespace {

using bank_testing::BankTest;

// Builds a day of 2020 through store::formatDate, with January as the default month: date(5) is
// the fifth of January and date(29, 2) is the twenty-ninth of February.
std::string date(int day, int month = 1) {
    return store::formatDate({2020, month, day});
}

// Writes centimes the way the statement CSV gives amounts: sign first, a comma before the decimals
// and the centimes padded to two digits. For -1205, a = 1205, 1205 / 100 = 12 and 1205 % 100 = 5,
// padded to "05", so the result is "-12,05".
std::string csvAmount(std::int64_t centimes) {
    const std::int64_t a = centimes < 0 ? -centimes : centimes;
    return std::string(centimes < 0 ? "-" : "") + std::to_string(a / 100) + "," + (a % 100 < 10 ? "0" : "") +
           std::to_string(a % 100);
}

// A generated month: operations that are in the books and on the statement, book lines the bank has not
// cleared yet (dated late in the month, or never), statement lines the books lack.
struct Month {
    // Header row that every generated file starts with; generate appends one line per operation
    // that appears on the statement.
    std::string csv = "Date;Libellé;Montant;Réf\n";
    // Both balances start at 100000 centimes, the opening that January's import is given; generate
    // overwrites them with the previous month's balances when it has one.
    std::int64_t bookBalance = 100000, bankBalance = 100000;
    std::set<std::int64_t> openBookFolios; // their bank line is the first line of the folio
    // Labels of statement lines that have no book line; expectIdentity compares them with the
    // reconciliation's open statement lines.
    std::set<std::string> openBankLabels;
};

struct ReconciliationTest : BankTest {
    // The seed fixes the draws, so a seed gives the same month on every run. Each operation goes
    // to one side or both by random() % 4: 0 is books only, 1 is statement only, and 2 or 3 is
    // both, so about half of the draws reach both sides. Pairs on both sides are appended to
    // matched, which is fixture state that the caller must clear between months.
    Month generate(unsigned seed, int month, const Month* previous = nullptr) {
        std::mt19937 random(seed);
        Month m;
        if (previous) {
            m.bookBalance = previous->bookBalance;
            m.bankBalance = previous->bankBalance;
        }
        // The magnitude is drawn from 1 to 5 000 000 centimes and the sign from one more draw, so
        // an amount is never zero.
        auto amount = [&] {
            const std::int64_t a = std::uniform_int_distribution<std::int64_t>(1, 5'000'000)(random);
            return random() % 2 ? a : -a;
        };
        // Between 20 and 39 operations per month.
        const int count = 20 + int(random() % 20);
        for (int i = 0; i < count; ++i) {
            // Days are drawn from 1 to 28, so each date exists in every month, February included.
            const int d = 1 + int(random() % 28);
            const std::int64_t a = amount();
            // Month and index make labels unique within a month, for example "OP2-7". matchAll
            // finds a statement line by this label.
            const std::string label = "OP" + std::to_string(month) + "-" + std::to_string(i);
            switch (random() % 4) {
            case 0: { // in the books only
                // The folio returned by book is what the reconciliation's open book lines are
                // compared against.
                m.openBookFolios.insert(book(date(d, month), a, label));
                m.bookBalance += a;
                break;
            }
            case 1: // on the statement only
                m.csv += date(d, month) + ";" + label + ";" + csvAmount(a) + ";\n";
                m.openBankLabels.insert(label);
                m.bankBalance += a;
                break;
            default: { // both, matched afterwards
                // This folio is kept so that matchAll can pair it with the statement line that has
                // the same label.
                const int folio = book(date(d, month), a, label);
                m.csv += date(d, month) + ";" + label + ";" + csvAmount(a) + ";\n";
                m.bookBalance += a;
                m.bankBalance += a;
                matched.push_back({folio, label});
            }
            }
        }
        return m;
    }
    // Folio and label of each operation on both sides, accumulated over generate calls until a
    // test clears them.
    std::vector<std::pair<int, std::string>> matched;

    // The statement number is the month, and the period runs from the 1st to the month's last day;
    // the closing is the generated bank balance. For month 2, last is "29/02/2020" and substr(3,
    // 2) names the file "02.csv". The function returns 0 when the import is refused.
    std::int64_t import(const Month& m, int month, std::int64_t opening) {
        const std::string last = date(store::daysInMonth(2020, month), month);
        const auto id = bank::importStatement(
            db, dialogs,
            {"512100", signedProfile(), file(last.substr(3, 2) + ".csv", m.csv), std::to_string(month),
             date(1, month), last, store::formatCentimes(opening), store::formatCentimes(m.bankBalance)});
        // On failure the last dialog text is printed, so a refused import shows its reason.
        EXPECT_TRUE(id) << (dialogs.texts().empty() ? "" : dialogs.texts().back());
        return id.value_or(0);
    }
    // Each operation in both is matched by hand: its statement line by its label, its book line.
    void matchAll(std::int64_t statement) {
        // Every statement line is checked against every pair; a pair is matched only through its
        // unique label.
        for (const auto& line : bank::statementLines(db, statement))
            for (const auto& [folio, label] : matched)
                if (line.label == label) {
                    EXPECT_TRUE(bank::matchLines(db, dialogs, {{statement, line.line}}, {{folio, 1}}));
                }
    }
};

// The reconciliation must reproduce both generated balances and exactly the open folios and
// labels. The two balances must also agree through each side's open lines, with no gap, and the
// verdict must be the balanced one.
void expectIdentity(const bank::Reconciliation& r, const Month& m) {
    EXPECT_EQ(r.bookBalance, m.bookBalance);
    EXPECT_EQ(r.bankBalance, m.bankBalance);
    std::set<std::int64_t> folios;
    for (const auto& l : r.bookLines)
        folios.insert(l.folio);
    EXPECT_EQ(folios, m.openBookFolios);
    std::set<std::string> labels;
    for (const auto& l : r.statementLines)
        labels.insert(l.line.label);
    EXPECT_EQ(labels, m.openBankLabels);
    // A book line the bank lacks is added to the books' side only, so it is taken back out here; a
    // statement line the books lack is added back. For example, an open book debit of 50.00 makes
    // the books 50.00 above the bank.
    EXPECT_EQ(r.bookBalance,
              r.bankBalance + r.bookDebits - r.bookCredits - r.statementCredits + r.statementDebits);
    EXPECT_EQ(r.gap(), 0);
    EXPECT_EQ(bank::reconciliationVerdict(r), "Rapprochement équilibré");
}

// Three seeds run in one test, so the database is emptied between them by hand.
TEST_F(ReconciliationTest, TheBooksBalanceIsTheBanksPlusWhatEachSideLacks) {
    for (unsigned seed : {1u, 7u, 2020u}) {
        SCOPED_TRACE(seed);
        TearDown();
        ASSERT_TRUE(db.update(store::kEntries, "delete from fimp"));
        // Statement and matching rows are deleted only before the second and third seeds, so the
        // next seed can import statement n° 1 again without earlier lines being counted.
        if (seed != 1u) {
            ASSERT_TRUE(db.update(store::kEntries, "delete from frappro"));
            ASSERT_TRUE(db.update(store::kEntries, "delete from freleveligne"));
            ASSERT_TRUE(db.update(store::kEntries, "delete from freleve"));
        }
        // Labels repeat between seeds ("OP1-0" each time), so stale pairs would be matched against
        // the new statement's lines.
        matched.clear();
        const Month m = generate(seed, 1);
        const std::int64_t id = import(m, 1, 100000);
        matchAll(id);
        // The reconciliation is taken at January's end, for exercise 2020.
        const auto r = bank::computeReconciliation(db, dialogs, "2020", "512100", "31/01/2020");
        ASSERT_TRUE(r);
        expectIdentity(*r, m);
    }
}

TEST_F(ReconciliationTest, AfterAStatementIsDeletedTheEarlierOneIsTheBanksSide) {
    const Month january = generate(3, 1);
    const std::int64_t first = import(january, 1, 100000);
    matchAll(first);
    // From here on, matched holds only February's pairs, and none of them is ever matched.
    matched.clear();
    Month february = generate(4, 2, &january);
    // February opens on January's bank closing, so the two statements chain.
    const std::int64_t second = import(february, 2, january.bankBalance);

    // February unmatched: every one of its lines is on one side only.
    {
        // Even with nothing matched, the gap is zero: each February line counts as lacking on the
        // other side.
        const auto r = bank::computeReconciliation(db, dialogs, "2020", "512100", "29/02/2020");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->gap(), 0);
        EXPECT_EQ(r->bankBalance, february.bankBalance);
    }
    // deleteStatement asks a question; the Yes answer lets it go through.
    dialogs.answerYesNo(true);
    ASSERT_TRUE(bank::deleteStatement(db, dialogs, second));
    const auto r = bank::computeReconciliation(db, dialogs, "2020", "512100", "29/02/2020");
    ASSERT_TRUE(r);
    // The bank's side is January's statement; February's book lines are all open.
    Month expected = january;
    expected.bookBalance = february.bookBalance;
    for (const auto& [folio, label] : matched)
        expected.openBookFolios.insert(folio);
    expected.openBookFolios.insert(february.openBookFolios.begin(), february.openBookFolios.end());
    expectIdentity(*r, expected);

    // At January's end, February's lines are not there yet.
    const auto atJanuary = bank::computeReconciliation(db, dialogs, "2020", "512100", "31/01/2020");
    ASSERT_TRUE(atJanuary);
    expectIdentity(*atJanuary, january);
}

// The account's details, typed with the sub-account, head its page.
TEST_F(ReconciliationTest, TheAccountsDetailsHeadThePage) {
    const Month january = generate(5, 1);
    import(january, 1, 100000);
    const auto account = tables::lookUpSubAccount(db, "512100");
    ASSERT_TRUE(account);
    ui::GridRows grid;
    // The bank name is typed with surrounding spaces and the RIB with spaces in it; the heading
    // must show the name trimmed and the RIB with its digits run together.
    ASSERT_TRUE(tables::saveSubAccount(db, dialogs, *account, false, grid, std::nullopt,
                                       store::BankDetails{" BNA ", "177 Alger", "00100 17703 0000123456"}));
    const auto r = bank::computeReconciliation(db, dialogs, "2020", "512100", "31/01/2020");
    ASSERT_TRUE(r);
    EXPECT_EQ(bank::reconciliationHeading(*r),
              "Compte 512100 BANQUE BNA – BNA, agence 177 Alger, RIB 00100177030000123456 – au 31/01/2020");
}

TEST_F(ReconciliationTest, RefusedWithoutAStatementOrOutsideTheExercise) {
    // Three refused calls with no statement imported: no statement ending by the date, 411000 not
    // being a bank account, and a date in 2021, outside the exercise.
    dialogs.clear();
    EXPECT_FALSE(bank::computeReconciliation(db, dialogs, "2020", "512100", "31/01/2020"));
    EXPECT_FALSE(bank::computeReconciliation(db, dialogs, "2020", "411000", "31/01/2020"));
    EXPECT_FALSE(bank::computeReconciliation(db, dialogs, "2020", "512100", "31/01/2021"));
    // One message per refusal; the third message's text is not checked.
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Aucun relevé du compte 512100 ne se termine au plus tard le 31/01/2020 : "
              "importez-le d'abord (Banque › Relevés).");
    EXPECT_EQ(dialogs.messages[1].text,
              "Choisissez un compte bancaire (512, 514, 515 ou 517) de la table des sous-comptes !");
}

} // namespace
