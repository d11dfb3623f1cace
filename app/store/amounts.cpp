/*
 * Converts amounts between typed text, stored centime strings and displayed grouped text, and
 * judges typed text. isValidAmount and hasMoreThanTwoDecimals decide whether typed text is
 * accepted. amountToCentimes drops the spaces and the separator. centimesToAmount puts the point
 * back, and groupThousands adds the spaces for display. parseCentimes and formatCentimes work on
 * the numeric value of stored centimes.
 */
#include "store/amounts.h"

#include <charconv>

namespace store {

// Only the plain space is trimmed, so tabs and other whitespace stay; empty or all-space text
// gives an empty string.
std::string trim(std::string_view text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string removeSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != ' ') out += ch;
    return out;
}

namespace {

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
bool isSeparator(char ch) {
    return ch == '.' || ch == ',';
}

} // namespace

bool isValidAmount(std::string_view text) {
    std::string s = removeSpaces(text);
    // Only one leading minus is dropped, so "-" alone becomes empty and is refused, while "--5"
    // fails on its second minus.
    if (!s.empty() && s.front() == '-') s.erase(0, 1);
    if (s.empty()) return false;
    int separators = 0;
    int integerDigits = 0;
    // Leading zeros of the integer part do not count toward the 15-digit limit, so "000123" counts
    // 3; digits after a separator are never counted.
    bool leadingZeros = true;
    for (char ch : s) {
        if (isSeparator(ch)) {
            ++separators;
        } else if (!isDigit(ch)) {
            return false;
        } else if (separators == 0) {
            if (ch != '0') leadingZeros = false;
            if (!leadingZeros) ++integerDigits;
        }
    }
    return separators <= 1 && integerDigits <= 15;
}

std::string amountToCentimes(std::string_view text) {
    // Spaces are only grouping, wherever typed: "9. 99" is 9.99, not 9.90 (the space would take the
    // place of a decimal).
    std::string s = removeSpaces(text);
    // Example: "1 234,5" becomes "1234,5" with the separator at index 4; the decimals "5" are
    // padded to "50", giving "123450". A leading minus is kept as typed.
    auto sep = s.find_first_of(".,");
    if (sep == std::string::npos) return s + "00";
    // The substr takes at most two digits, which is where a third decimal and later ones are lost;
    // "2." gives empty decimals, widened to "00".
    std::string decimals = s.substr(sep + 1, 2);
    if (decimals.size() == 1) decimals += "0";
    if (decimals.empty()) decimals = "00";
    return s.substr(0, sep) + decimals;
}

std::string centimesToAmount(std::string_view centimes) {
    std::string s;
    // Any separator in the stored text is stripped first, so "12.34" reads as 1234 centimes.
    for (char ch : trim(centimes))
        if (!isSeparator(ch)) s += ch;
    s = trim(s);
    std::string sign;
    if (!s.empty() && s.front() == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    // Pads to at least three digits before the point goes in: "5" gives "0.05", "45" gives "0.45",
    // "12345" gives "123.45".
    if (s.size() == 1)
        s = "0.0" + s;
    else if (s.size() == 2)
        s = "0." + s;
    else if (s.size() > 2)
        s.insert(s.size() - 2, ".");
    s = sign + trim(s);
    // Zero whatever its spelling ("", "-0", "000"): the leading number has no non-zero digit.
    bool nonZero = false;
    // The scan stops at the first character that is neither a digit nor the point, so only the
    // leading number decides whether the value is zero.
    for (std::size_t i = (s.starts_with('-') ? 1 : 0); i < s.size() && (isDigit(s[i]) || s[i] == '.'); ++i)
        if (isDigit(s[i]) && s[i] != '0') nonZero = true;
    if (!nonZero) return "0.00";
    if (isSeparator(s.front())) s = "0" + s;
    return trim(s);
}

std::string groupThousands(std::string_view amount) {
    std::string s = trim(removeSpaces(amount));
    std::string sign;
    if (!s.empty() && s.front() == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    std::string decimals;
    // A two-decimal tail is split off so that only the integer digits are grouped: "-654321.00"
    // gives sign "-", digits "654321" and decimals ".00".
    if (s.size() >= 3 && isSeparator(s[s.size() - 3])) {
        decimals = s.substr(s.size() - 3);
        s.erase(s.size() - 3);
    }
    std::string grouped;
    // head is the length of the first group. With 7 digits it is 1, so "7654321" becomes "7 654
    // 321".
    std::size_t head = s.size() % 3 == 0 ? 3 : s.size() % 3;
    if (s.size() <= 3) {
        grouped = s;
    } else {
        grouped = s.substr(0, head);
        for (std::size_t i = head; i < s.size(); i += 3)
            grouped += " " + s.substr(i, 3);
    }
    std::string result = sign + grouped + decimals;
    // A bare "0" is widened to "0.00"; other text without decimals keeps none.
    return result == "0" ? "0.00" : result;
}

bool hasMoreThanTwoDecimals(std::string_view text) {
    const std::string s = removeSpaces(text);
    const auto sep = s.find_first_of(".,");
    return sep != std::string::npos && s.size() - sep - 1 > 2;
}

// The leading '+' is skipped because from_chars does not accept it; when the parse fails, value
// stays 0.
std::int64_t parseCentimes(std::string_view centimes) {
    std::string s = trim(centimes);
    std::int64_t value = 0;
    const char* begin = s.data();
    if (!s.empty() && s.front() == '+') ++begin;
    std::from_chars(begin, s.data() + s.size(), value);
    return value;
}

std::string formatCentimes(std::int64_t centimes) {
    // Negatives take the text route; the path below works on the value cast to unsigned, so it
    // serves only values of zero or more.
    if (centimes < 0) return groupThousands(centimesToAmount(std::to_string(centimes)));
    // A year's grids show millions of amounts: one that is not negative is written in one pass from the
    // right, the same text as the longer road above.
    char text[32];
    char* const end = text + sizeof text;
    char* at = end;
    auto value = std::uint64_t(centimes);
    // The two centime digits are written first, from the right: 123456 writes "56" and leaves
    // 1234.
    for (int i = 0; i < 2; ++i, value /= 10)
        *--at = char('0' + value % 10);
    *--at = '.';
    // At least one integer digit is always written, so 5 centimes gives "0.05". A space goes
    // before every third digit counted from the point, so 123456789 gives "1 234 567.89".
    for (int digits = 0; digits == 0 || value != 0; ++digits, value /= 10) {
        if (digits > 0 && digits % 3 == 0) *--at = ' ';
        *--at = char('0' + value % 10);
    }
    return std::string(at, end);
}

} // namespace store
