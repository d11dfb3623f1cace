// Writes a deterministic accounting year as an exercise folder of the program (and, on request, as a
// plain-text double-entry journal for other accounting tools).
//   vx_generate --template DIR --out PROGRAM_DIR [--dossier N] [--year YYYY] [--seed S]
//               [--folios N] [--accounts N] [--bank-lines N] [--ledger FILE] [--replace]
//   vx_generate --demo --template DIR --out PROGRAM_DIR [--today DD/MM/YYYY] [--dossier 999] [--years 1|2]
// With --years 2 the demo company also has the previous year, validated and closed by the program's own
// operations, and the current year opens on its closing balances. --bank-lines adds that many operations
// of one bank account (the first), for the reconciliation's bench.
#include "demo_years.h"
#include "year_generator.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

namespace {

int usage() {
    std::cerr
        << "usage: vx_generate [--demo] --template DIR --out PROGRAM_DIR [--dossier N] [--year YYYY]\n"
           "                   [--today DD/MM/YYYY] [--years 1|2] [--seed S] [--folios N] [--accounts N]\n"
           "                   [--bank-lines N] [--ledger FILE] [--replace]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    bool demo = false;
    bool replace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--demo") {
            demo = true;
        } else if (arg == "--replace") {
            replace = true;
        } else if (arg.rfind("--", 0) == 0 && i + 1 < argc) {
            options[arg.substr(2)] = argv[++i];
        } else {
            return usage();
        }
    }
    if (!options.count("template") || !options.count("out")) return usage();

    const std::uint64_t seed =
        options.count("seed") ? std::strtoull(options["seed"].c_str(), nullptr, 10) : 1;
    yeargen::Profile profile;
    if (demo) {
        store::Date today = store::today();
        if (options.count("today")) {
            const std::string& t = options["today"];
            if (store::dateToDatenum(t) < 0) return usage();
            today = {std::atoi(t.substr(6).c_str()), std::atoi(t.substr(3, 2).c_str()),
                     std::atoi(t.substr(0, 2).c_str())};
        }
        profile = yeargen::demoProfile(seed, today);
        const std::string years = options.count("years") ? options["years"] : "1";
        if (years != "1" && years != "2") return usage();
        if (years == "2") {
            const std::string dossier = options.count("dossier") ? options["dossier"] : "999";
            std::string error;
            if (!yeargen::writeDemoYears(seed, today, options["template"], options["out"], dossier, error)) {
                std::cerr << "vx_generate: " << error << "\n";
                return 1;
            }
            std::cout << (std::filesystem::path(options["out"]) / ("Dossier " + dossier)).string() << ": "
                      << today.year - 1 << " validé et clôturé, " << today.year << " ouvert sur ses soldes\n";
            return 0;
        }
    } else {
        const int year = options.count("year") ? std::atoi(options["year"].c_str()) : store::currentYear();
        profile = yeargen::largeProfile(seed, year);
        if (options.count("accounts")) profile.subAccounts = std::atoi(options["accounts"].c_str());
        if (profile.subAccounts < 40 || profile.subAccounts > 3000) {
            std::cerr << "vx_generate: --accounts must lie between 40 and 3000\n";
            return 2;
        }
    }
    if (options.count("folios")) profile.folios = std::atoi(options["folios"].c_str());
    if (options.count("bank-lines")) profile.busyBankLines = std::atoi(options["bank-lines"].c_str());

    const std::string dossier = options.count("dossier") ? options["dossier"] : (demo ? "999" : "1");
    const std::filesystem::path exercise =
        std::filesystem::path(options["out"]) / ("Dossier " + dossier) / std::to_string(profile.year);
    if (replace) std::filesystem::remove_all(exercise);

    const yeargen::Year year = yeargen::generateYear(profile);
    std::string error;
    if (!yeargen::writeExercise(year, options["template"], exercise, error) ||
        (demo && !yeargen::writeDemoIdentity(exercise, error)) ||
        (options.count("ledger") && !yeargen::writeLedgerJournal(year, options["ledger"], error))) {
        std::cerr << "vx_generate: " << error << "\n";
        return 1;
    }
    std::size_t lines = 0;
    for (const auto& f : year.folios)
        lines += f.lines.size();
    std::cout << exercise.string() << ": " << year.accounts.size() << " sous-comptes, "
              << year.journals.size() << " journaux, " << year.folios.size() << " folios, " << lines
              << " lignes\n";
    return 0;
}
