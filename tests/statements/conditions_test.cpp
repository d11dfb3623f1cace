// The semantics of a rule's condition: prefixes, exceptions, number ranges and the guards on the side
// of a balance or of the cash-folio lines; and the figures a record gives.
#include "statements/engine.h"

#include <gtest/gtest.h>

using namespace statements;

TEST(RuleConditions, PrefixesExceptionsAndRanges) {
    struct Case {
        Condition condition;
        const char* numcpte;
        bool holds;
    };
    const Case cases[] = {
        {prefix("2"), "207100", true},
        {prefix("20"), "207100", true},
        {prefix("207"), "207100", true},
        {prefix("2807"), "280700", true},
        {prefix("2807"), "280800", false},
        {prefix("207"), "20", false}, // shorter than the prefix
        {prefix("41", "70"), "701000", true},
        {prefix("41", "70"), "601000", false},
        {prefix("20").except({"207"}), "201000", true},
        {prefix("20").except({"207"}), "207000", false},
        {prefix("21", "22").except({"229"}), "229500", false},
        {prefix("21", "22").except({"229"}), "228000", true},
        {numbers(300000, 380000), "300000", true},
        {numbers(300000, 380000), "380000", true},
        {numbers(300000, 380000), "380001", false},
        {numbers(300000, 380000), "299999", false},
        {anyAccount(), "999999", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.condition.holds(c.numcpte, {}), c.holds) << c.numcpte;
}

TEST(RuleConditions, GuardsOnTheSideOfTheBalanceAndOfTheCashLines) {
    // Opening debit 100.00, opening credit 30.00, lines before the period -20.00, debits 50.00,
    // credits 20.00, of which 40.00 and 5.00 in folios that move cash.
    AccountRecord r{"411000", 10000, 3000, -2000, 5000, 2000, 4000, 500, ""};
    const Figures whole = figuresOf(r);
    EXPECT_EQ(whole.movement, 3000);
    EXPECT_EQ(whole.openingNet, 5000); // the balance the day before the period
    EXPECT_EQ(whole.closingBalance, 8000);
    const Figures debits = cashPartOf(r, Part::Debits), credits = cashPartOf(r, Part::Credits);
    EXPECT_EQ(debits.movement, 4000);
    EXPECT_EQ(credits.movement, -500);
    EXPECT_EQ(credits.totalCredit, 500);

    const Condition c = prefix("41");
    EXPECT_TRUE(c.debitBalance().holds("411000", whole));
    EXPECT_FALSE(c.creditBalance().holds("411000", whole));
    EXPECT_TRUE(c.debits().holds("411000", debits));
    EXPECT_FALSE(c.debits().holds("411000", credits));
    EXPECT_TRUE(c.credits().holds("411000", credits));
    EXPECT_FALSE(c.credits().holds("411000", whole));
    EXPECT_FALSE(c.debitBalance().holds("401000", whole)); // the prefix still has to hold

    // A zero balance counts as a debit balance; one centime of credit does not.
    r = {"411000", 0, 0, 0, 0, 0, 0, 0, ""};
    EXPECT_TRUE(c.debitBalance().holds("411000", figuresOf(r)));
    r.totalCredit = 1;
    EXPECT_TRUE(c.creditBalance().holds("411000", figuresOf(r)));
    EXPECT_EQ(minus(ClosingBalance).of(figuresOf(r)), 1);
}
