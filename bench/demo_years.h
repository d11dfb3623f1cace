#pragma once
// The demo company with a closed year: the previous year's demo, validated and closed by the program's
// own operations, and the current year made from it as the sign-in makes a new year.
#include "store/dates.h"
#include "store/session.h"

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

// Gives the demo company's year at `exercise` its identity (name, address, NIF, RC, NIS, article), as
// « Paramètres › Société » saves it: its prints and declarations are headed by it.
bool writeDemoIdentity(const std::filesystem::path& exercise, std::string& error);

// The January statement of the year's first bank account (512001), as its bank would send it, in the
// first shipped CSV layout: the books' January lines on that account a day later, each with its piece as
// reference, but for the last two (cleared in February); and two bank charges the books lack, left to
// the accountant. Written as
// `Dossier <dossier>/Releve 512001 janvier <year>.csv`; returns its path, empty after an error.
std::filesystem::path writeDemoStatement(const store::Session& year, std::string& error);

} // namespace yeargen
