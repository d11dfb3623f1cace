#pragma once
// vexcal-export: one report or statement of a company year as CSV or PDF, from the program folder,
// behind the same access code as the sign-in.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace exporter {

inline constexpr int kExitOk = 0;        // exported; warnings, if any, on the error stream
inline constexpr int kExitFailed = 1;    // a database or a file could not be read or written
inline constexpr int kExitRefused = 2;   // wrong arguments, access code, company year, dates or accounts
inline constexpr int kExitIntegrity = 3; // the books' integrity checks failed

// « Fichier de sortie interdit : <path> ! » when `output` would overwrite the program's data: a file in
// the program folder's company folders, Data/, sauvegardes/, oldata/, param.db, or any SQLite file.
std::optional<std::string> forbiddenOutput(const std::string& output,
                                           const std::filesystem::path& programDir);

struct Options {
    std::string dossier, exercise, report;
    std::string start, end;
    std::string firstAccount, lastAccount;
    std::string account; // the bank account of the état de rapprochement
    std::string journal;
    std::string file, profile; // the statement file of lecture-releve, and its CSV profile
    std::string month;         // mm/aaaa of a monthly declaration (g50, etat-fournisseurs)
    std::string quarter;       // n/aaaa of a quarterly one (etat-fournisseurs)
    std::string format = "csv";
    std::string output;     // empty: standard output
    std::string accessFile; // empty: the code comes on standard input
    bool help = false;
    bool allAccounts = false; // --tous-les-comptes: the ledger lists the accounts without any line too
};

// The options, or the French sentence that refuses them.
struct Parsed {
    std::optional<Options> options;
    std::string error;
};
Parsed parseArguments(const std::vector<std::string>& args);

std::string helpText();

struct Console {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool interactive = false; // standard input is a terminal: prompt for the code, without echo
    // Called once before a PDF is drawn: pages and fonts need Qt's application object, which a
    // spreadsheet export does without.
    std::function<void()> beforePages = {};
};

// The whole run; returns the exit status.
int runExport(const std::vector<std::string>& args, const std::filesystem::path& programDir, Console console);

} // namespace exporter
