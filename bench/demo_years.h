#pragma once
// The demo company with a closed year: the previous year's demo, validated and closed by the program's
// own operations, and the current year made from it as the sign-in makes a new year.
#include "store/dates.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace yeargen {

// Writes, in `programDir`, `Dossier <dossier>/<today's year - 1>`: a whole year of folios, every one
// validated through the bulk validation, then closed by the year-end closing with the clock on the day
// after its end; and `Dossier <dossier>/<today's year>`: the year the sign-in makes from it, on its
// closing balances, with folios from 1 January to `today`. Neither folder may exist. The clock is put
// back as it was.
bool writeDemoYears(std::uint64_t seed, const store::Date& today, const std::filesystem::path& templateData,
                    const std::filesystem::path& programDir, const std::string& dossier, std::string& error);

} // namespace yeargen
