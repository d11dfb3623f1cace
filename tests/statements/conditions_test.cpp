// The semantics of a rule's condition: prefixes, exceptions, number ranges and the two guards.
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
        {prefix("44").exceptNumbers(444000, 448999), "443999", true},
        {prefix("44").exceptNumbers(444000, 448999), "444000", false},
        {prefix("44").exceptNumbers(444000, 448999), "448999", false},
        {prefix("44").exceptNumbers(444000, 448999), "449000", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.condition.holds(c.numcpte, {}), c.holds) << c.numcpte;
}

TEST(RuleConditions, GuardsAreStrictlyPositive) {
    struct Case {
        Condition condition;
        std::int64_t debit, credit;
        bool holds;
    };
    const Case cases[] = {
        {prefix("42").onlyWhenMovementPositive(), 500, 200, true},
        {prefix("42").onlyWhenMovementPositive(), 500, 500, false},
        {prefix("42").onlyWhenMovementPositive(), 200, 500, false},
        {prefix("48").onlyWhenTotalDebitPositive(), 1, 500, true},
        {prefix("48").onlyWhenTotalDebitPositive(), 0, 500, false},
    };
    for (const Case& c : cases) {
        const Figures f = figuresOf({"420000", 0, 0, c.debit, c.credit});
        EXPECT_EQ(c.condition.holds(c.condition.prefixes[0] + "0000", f), c.holds)
            << c.debit << "/" << c.credit;
    }
}

TEST(RuleConditions, BalanceSheetYearNCountsTheBalancesBroughtForward) {
    // SoldeouvD 1 000.00, SoldeOuvC 300.00, debits 50.00, credits 20.00
    const Figures year = figuresOf({"512000", 100000, 30000, 5000, 2000});
    EXPECT_EQ(year.movement, 3000);
    EXPECT_EQ(year.openingNet, 70000);
    EXPECT_EQ(year.closingBalance, 73000);
    const Figures n = withOpeningBalances(year);
    EXPECT_EQ(n.movement, 73000);
    EXPECT_EQ(n.totalDebit, 105000);
    EXPECT_EQ(n.totalCredit, 32000);
    EXPECT_EQ(n.openingNet, 70000); // year N - 1 is unchanged
    EXPECT_EQ(n.openingCredit, 30000);
}
