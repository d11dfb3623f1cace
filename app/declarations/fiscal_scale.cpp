/*
 * Reads the built-in table of fiscal values, one tab-separated line per value (the year it holds
 * since, a key, a value, an optional fourth field), and answers for a year the value of a key from
 * the latest row not after that year. taxScale gathers every key the tax arithmetic needs into a
 * TaxScale, rates and amounts in hundredths, and returns nullopt when any key is absent or
 * unreadable, naming only the first. The table is parsed once, on the first call of scaleRows, and
 * its malformed lines are kept for any caller that asks for them.
 */
#include "declarations/fiscal_scale.h"

#include "store/amounts.h"
#include "store/dates.h"

#include <algorithm>
#include <sstream>

// The table's text, written in by the build from data-template/bareme-fiscal.tsv.
extern const char* const vxFiscalScale;

namespace declarations {

namespace {

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    // getline keeps empty fields between two separators but drops one after a final separator:
    // "a\t" gives only "a".
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<ScaleRow> readRows(std::vector<std::string>& problems) {
    std::vector<ScaleRow> rows;
    std::istringstream in(vxFiscalScale);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A line ending in CRLF reads as if it ended in LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string> parts = split(line, '\t');
        // The reported number counts every line, blank and comment lines included, from 1.
        if (parts.size() < 3 || !isDigits(parts[0]) || parts[1].empty() || parts[2].empty()) {
            problems.push_back("ligne " + std::to_string(number) + " : « " + line + " »");
            continue;
        }
        // The fourth field is empty when the line has only three.
        rows.push_back(
            {int(store::leadingInteger(parts[0])), parts[1], parts[2], parts.size() > 3 ? parts[3] : ""});
    }
    return rows;
}

// "19", "23.5" in hundredths; nullopt when it does not read.
std::optional<std::int64_t> hundredths(const std::string& text) {
    // Reuses amount parsing: with at most two decimals, a rate's centimes are its hundredths,
    // "23.5" giving 2350.
    if (!store::isValidAmount(text) || store::hasMoreThanTwoDecimals(text)) return std::nullopt;
    return store::parseCentimes(store::amountToCentimes(text));
}

std::optional<DayMonth> dayMonth(const std::string& text) {
    const std::vector<std::string> parts = split(text, '/');
    if (parts.size() != 2 || !isDigits(parts[0]) || !isDigits(parts[1])) return std::nullopt;
    const DayMonth d{int(store::leadingInteger(parts[0])), int(store::leadingInteger(parts[1]))};
    // Only ranges are checked: "31/02" is accepted.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
    return d;
}

} // namespace

const std::vector<ScaleRow>& scaleRows(std::vector<std::string>* problems) {
    // Both statics are set on the first call only; later calls copy the same problems.
    static std::vector<std::string> found;
    static const std::vector<ScaleRow> rows = readRows(found);
    if (problems) *problems = found;
    return rows;
}

std::optional<std::string> scaleValue(int year, std::string_view key) {
    const ScaleRow* best = nullptr;
    for (const ScaleRow& row : scaleRows())
        if (row.key == key && row.since <= year && (!best || row.since >= best->since)) best = &row;
    if (!best) return std::nullopt;
    return best->value;
}

std::optional<TaxScale> taxScale(int year, std::string* missing) {
    TaxScale scale;
    scale.year = year;
    bool ok = true;
    auto fail = [&](std::string_view key) {
        // Only the first failing key is written to missing; the keys after it are still read but
        // change nothing there.
        if (ok && missing) *missing = std::string(key);
        ok = false;
    };
    auto number = [&](std::string_view key, std::int64_t& out) {
        const auto value = scaleValue(year, key);
        const auto read = value ? hundredths(*value) : std::nullopt;
        if (read)
            out = *read;
        else
            fail(key);
    };
    auto day = [&](std::string_view key, DayMonth& out) {
        const auto value = scaleValue(year, key);
        const auto read = value ? dayMonth(*value) : std::nullopt;
        if (read)
            out = *read;
        else
            fail(key);
    };
    number("taux-production", scale.rates[0]);
    number("taux-btp", scale.rates[1]);
    number("taux-autres", scale.rates[2]);
    number("minimum", scale.minimum);
    number("acompte-part", scale.instalmentPart);
    for (int i = 0; i < 3; ++i) {
        const std::string key = "acompte-" + std::to_string(i + 1);
        const auto value = scaleValue(year, key);
        // Each instalment is a range "dd/mm-dd/mm"; any other number of dashes fails the key.
        const std::vector<std::string> ends = value ? split(*value, '-') : std::vector<std::string>{};
        const auto from = ends.size() == 2 ? dayMonth(ends[0]) : std::nullopt;
        const auto to = ends.size() == 2 ? dayMonth(ends[1]) : std::nullopt;
        if (from && to)
            scale.instalments[std::size_t(i)] = {*from, *to};
        else
            fail(key);
    }
    day("depot", scale.filing);
    day("solde", scale.balance);
    std::int64_t years = 0;
    number("deficits-annees", years);
    // The count is read as an amount: "4" gives 400 hundredths, 4 years; "4.5" gives 450 and is
    // refused below, as is any count outside 1 to 10.
    scale.deficitYears = int(years / 100);
    if (ok && (years % 100 != 0 || scale.deficitYears < 1 || scale.deficitYears > 10))
        fail("deficits-annees");
    number("sponsoring-part", scale.sponsoringPart);
    number("sponsoring-plafond", scale.sponsoringCap);
    number("dons-plafond", scale.donationCap);
    number("vehicules-base", scale.vehicleBase);
    if (!ok) return std::nullopt;
    return scale;
}

std::string shownRate(std::int64_t hundredths) {
    // 1900 gives "19 %", 2350 gives "23,5 %" (trailing zero dropped), 1905 gives "19,05 %".
    std::string text = std::to_string(hundredths / 100);
    if (const std::int64_t rest = hundredths % 100; rest != 0) {
        std::string decimals = (rest < 10 ? "0" : "") + std::to_string(rest);
        if (decimals.back() == '0') decimals.pop_back();
        text += "," + decimals;
    }
    return text + " %";
}

} // namespace declarations
