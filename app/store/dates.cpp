#include "store/dates.h"

#include "store/amounts.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

namespace store {

namespace {

std::optional<Date> fixedToday;
std::optional<TimeOfDay> fixedTime;

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    using namespace std::chrono;
    return sys_days{year{y} / month{unsigned(m)} / day{unsigned(d)}}.time_since_epoch().count();
}

} // namespace

Date today() {
    if (fixedToday) return *fixedToday;
    const std::tm local = localNow();
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int currentYear() {
    return today().year;
}

void setToday(const Date& date) {
    fixedToday = date;
}

TimeOfDay timeOfDay() {
    if (fixedTime) return *fixedTime;
    const std::tm local = localNow();
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

void setTimeOfDay(const TimeOfDay& time) {
    fixedTime = time;
}

void useSystemClock() {
    fixedToday.reset();
    fixedTime.reset();
}

std::string timestampNow() {
    const TimeOfDay t = timeOfDay();
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", t.hour, t.minute, t.second);
    return formatDate(today()) + buf;
}

long long leadingInteger(std::string_view text) {
    long long value = 0;
    for (char ch : text) {
        if (!isDigit(ch)) break;
        if (value < 100000000000000000LL) value = value * 10 + (ch - '0');
    }
    return value;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool isValidDate(std::string_view text) {
    std::string s = trim(text);
    if (s.size() < 4) return false;
    long long day = leadingInteger(std::string_view(s).substr(0, 2));
    long long month = s.size() > 3 ? leadingInteger(std::string_view(s).substr(3, 2)) : 0;
    long long year = leadingInteger(std::string_view(s).substr(s.size() - 4));
    if (day < 1 || day > 31 || month < 1 || month > 12) return false;
    if (year < 2015 || year > currentYear()) return false;
    // A day that does not exist would give datenum -1 and wrong period filters.
    return dateToDatenum(s) >= 0;
}

std::int64_t dateToDatenum(std::string_view text) {
    std::string s = trim(text);
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return -1;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!isDigit(s[i])) return -1;
    int day = (s[0] - '0') * 10 + (s[1] - '0');
    int month = (s[3] - '0') * 10 + (s[4] - '0');
    int year = int(leadingInteger(std::string_view(s).substr(6)));
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return -1;
    return daysFromCivil(year, month, day) * 86400;
}

std::int64_t datenum(const Date& date) {
    return daysFromCivil(date.year, date.month, date.day) * 86400;
}

Date dateOfDatenum(std::int64_t datenum) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{datenum / 86400}}};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

std::string formatDate(const Date& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", date.day, date.month, date.year);
    return buf;
}

} // namespace store
