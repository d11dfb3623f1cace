#include "store/dates.h"

#include <gtest/gtest.h>

using namespace store;

// The test programs fix today at 15/06/2020.
TEST(Dates, ValidityOfTypedDates) {
    const std::pair<const char*, bool> cases[] = {
        {"01/01/2020", true},
        {"15/06/2020", true},
        {"31/12/2015", true},
        {"29/02/2020", true},
        {"01/13/2020", false},
        {"00/01/2020", false},
        {"32/01/2020", false},
        {"31/12/2014", false},
        {"01/01/2021", false},
        {"", false},
        {"abc", false},
        // A day that does not exist in its month is refused too.
        {"31/02/2020", false},
        {"29/02/2019", false},
        {"31/04/2020", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isValidDate(text), valid) << text;
}

TEST(Dates, Datenum) {
    EXPECT_EQ(dateToDatenum("01/01/2020"), 1577836800);
    EXPECT_EQ(dateToDatenum("01/01/1970"), 0);
    EXPECT_EQ(dateToDatenum("02/01/2020") - dateToDatenum("01/01/2020"), 86400);
    EXPECT_EQ(dateToDatenum("01/03/2020") - dateToDatenum("28/02/2020"), 2 * 86400);
    for (const char* bad :
         {"31/02/2020", "29/02/2023", "30/02/2024", "31/04/2020", "1/1/2020", "01-01-2020", ""})
        EXPECT_EQ(dateToDatenum(bad), -1) << bad;
    EXPECT_EQ(datenum({2020, 1, 1}), 1577836800);
    EXPECT_EQ(formatDate({2024, 3, 5}), "05/03/2024");
}

TEST(Dates, TodayFollowsTheSettableClock) {
    setToday({2024, 2, 29});
    EXPECT_EQ(currentYear(), 2024);
    EXPECT_TRUE(isValidDate("29/02/2024"));
    setToday({2020, 6, 15});
    EXPECT_FALSE(isValidDate("29/02/2024"));
}
