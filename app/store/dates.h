#pragma once
// Typed dates (dd/mm/yyyy) and their datenum: seconds from 01/01/1970 to the day at 00:00.
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;
    auto operator<=>(const Date&) const = default;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "Today" and the time of day for the whole program; tests and benchmarks fix them.
Date today();
int currentYear();
void setToday(const Date& date);
TimeOfDay timeOfDay();
void setTimeOfDay(const TimeOfDay& time);
void useSystemClock();
// "dd/mm/yyyy hh:mm:ss" of now.
std::string timestampNow();

// The leading integer of a text: digits up to the first non-digit, 0 when there is none.
long long leadingInteger(std::string_view text);

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// Day 1..31, month 1..12, year 2015..current year, and the day must exist in its month.
bool isValidDate(std::string_view text);
// The datenum of a dd/mm/yyyy text; -1 when it does not fit the mask or the day does not exist.
std::int64_t dateToDatenum(std::string_view text);
std::int64_t datenum(const Date& date);
// The day a datenum stands for.
Date dateOfDatenum(std::int64_t datenum);
// dd/mm/yyyy with two-digit day and month.
std::string formatDate(const Date& date);

} // namespace store
