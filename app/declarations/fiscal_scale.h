#pragma once
// The dated table of the IBS's rates, minimum, instalments and the limits tableau 9 applies
// (data-template/bareme-fiscal.tsv, built into the program): each value holds from the year of its row
// until a later row of the same key, so that a new finance law adds a row and the years before it keep
// theirs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace declarations {

struct ScaleRow {
    int since = 0;
    std::string key, value, note;
};

// The rows of the table as shipped, in its order; a line that does not read is left out and named in
// `problems` (tests keep it empty).
const std::vector<ScaleRow>& scaleRows(std::vector<std::string>* problems = nullptr);
// The value of `key` for exercise `year`: that of its latest row not after the year.
std::optional<std::string> scaleValue(int year, std::string_view key);

// A day of the year that follows the exercise.
struct DayMonth {
    int day = 0, month = 0;
};

struct TaxScale {
    int year = 0;
    // Rates in hundredths of a per cent (19 % is 1900): production of goods; building, public works,
    // hydraulics and tourism; every other activity.
    std::array<std::int64_t, 3> rates{};
    std::int64_t minimum = 0;        // centimes
    std::int64_t instalmentPart = 0; // hundredths of a per cent of the last closed year's IBS
    std::array<std::pair<DayMonth, DayMonth>, 3> instalments{}; // each paid between its two days
    DayMonth filing, balance;                                   // the declaration, the balance of the IBS
    int deficitYears = 0;            // a deficit is deducted from the results of that many years after it
    std::int64_t sponsoringPart = 0; // hundredths of a per cent of the turnover
    std::int64_t sponsoringCap = 0;  // centimes
    std::int64_t donationCap = 0;    // centimes
    std::int64_t vehicleBase = 0;    // centimes
};

// The scale of exercise `year`; nullopt when the table has no value of some key for it (a year before
// its first rows), and then `missing` names the key.
std::optional<TaxScale> taxScale(int year, std::string* missing = nullptr);

// "19 %", "23,5 %".
std::string shownRate(std::int64_t hundredths);

} // namespace declarations
