#include "store/amounts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace store;

TEST(Amounts, ValidityOfTypedAmounts) {
    const std::pair<const char*, bool> cases[] = {
        {"1 234,50", true},
        {"12.", true},
        {".5", true},
        {"-0", true},
        {"1234", true},
        {" -3.75 ", true},
        {"1.234,50", false},
        {"1.2.3", false},
        {"-", false},
        {"", false},
        {"   ", false},
        {"12a", false},
        {"--5", false},
        {"5-", false},
        {"1e5", false},
        // More than 15 integer digits could not be summed exactly.
        {"999999999999999.99", true},
        {"1000000000000000", false},
        {"0001234", true},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isValidAmount(text), valid) << '"' << text << '"';
}

TEST(Amounts, TypedTextToCentimes) {
    const std::pair<const char*, const char*> cases[] = {
        {"1234", "123400"},
        {"1 234.5", "123450"},
        {"12,5", "1250"},
        {"12.", "1200"},
        {".5", "50"},
        {"-3.75", "-375"},
        {"0.129", "012"},
        {"7654321.8", "765432180"},
        // A space after the separator is grouping too, not a missing decimal.
        {"1 234, 56", "123456"},
        {"9. 99", "999"},
        {" - 1 234 , 5 ", "-123450"},
    };
    for (const auto& [text, centimes] : cases)
        EXPECT_EQ(amountToCentimes(text), centimes) << text;
}

TEST(Amounts, CentimesToAmountText) {
    const std::pair<const char*, const char*> cases[] = {
        {"5", "0.05"},
        {"12", "0.12"},
        {"012", "0.12"},
        {"123450", "1234.50"},
        {"-12345", "-123.45"},
        {"-5", "-0.05"},
        {"0", "0.00"},
        {"", "0.00"},
        {"-0", "0.00"},
        {"000", "0.00"},
        {"765432180", "7654321.80"},
    };
    for (const auto& [centimes, amount] : cases)
        EXPECT_EQ(centimesToAmount(centimes), amount) << '"' << centimes << '"';
}

TEST(Amounts, GroupedForDisplay) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.00", "0.00"},
        {"999.99", "999.99"},
        {"1000.00", "1 000.00"},
        {"7654321.80", "7 654 321.80"},
        {"-1234.50", "-1 234.50"},
        // The sign stays against the first digit, whatever the count of digits.
        {"-123.45", "-123.45"},
        {"-654321.00", "-654 321.00"},
        {"-999999999.00", "-999 999 999.00"},
        {"-999999999999.00", "-999 999 999 999.00"},
        {"-1234567890.12", "-1 234 567 890.12"},
        {"0", "0.00"},
        {"1200000.50", "1 200 000.50"},
    };
    for (const auto& [amount, shown] : cases)
        EXPECT_EQ(groupThousands(amount), shown) << amount;
}

// The one-pass writing of an amount that is not negative gives the text of the converters, digit count
// by digit count up to the largest centimes.
TEST(Amounts, FormatCentimesWritesWhatTheConvertersWrite) {
    std::vector<std::int64_t> values{0, std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t power = 1; power <= std::numeric_limits<std::int64_t>::max() / 10; power *= 10)
        for (std::int64_t v : {power - 1, power, power + 7, 3 * power + 21})
            values.push_back(v);
    for (std::int64_t v : values)
        EXPECT_EQ(formatCentimes(v), groupThousands(centimesToAmount(std::to_string(v)))) << v;
    EXPECT_EQ(formatCentimes(123456), "1 234.56");
    EXPECT_EQ(formatCentimes(5), "0.05");
}

TEST(Amounts, CentimeArithmeticIsExact) {
    EXPECT_EQ(
        formatCentimes(parseCentimes(amountToCentimes("0.10")) + parseCentimes(amountToCentimes("0.20"))),
        "0.30");
    EXPECT_EQ(formatCentimes(parseCentimes(amountToCentimes("7654321.8"))), "7 654 321.80");
    // Far beyond 32 bits, still to the centime.
    EXPECT_EQ(formatCentimes(5000000000LL), "50 000 000.00");
    EXPECT_EQ(formatCentimes(99999999999999999LL), "999 999 999 999 999.99");
    EXPECT_EQ(formatCentimes(-50000), "-500.00");
    EXPECT_EQ(parseCentimes("abc"), 0);
    EXPECT_EQ(parseCentimes(" -375"), -375);
}
