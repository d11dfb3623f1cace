#pragma once
// The layouts of the banks' statement files (CSV), one profile each, kept in param.db for every company:
// which column holds what, how dates and amounts are written. A few ship with the program and are added
// to an existing param.db at start (a re-installation keeps it); a profile the user deleted stays deleted.
#include "store/db.h"

#include <optional>
#include <string>
#include <vector>

namespace store {

inline constexpr const char* kImportProfileTable = "fprofilreleve";

enum class Charset { Utf8, Windows1252 };
enum class Thousands { None, Space, NoBreakSpace, Point };

struct ImportProfile {
    std::string name;
    char separator = ';'; // ';', ',', '\t' or '|'
    Charset charset = Charset::Utf8;
    int skipLines = 1; // titles and bank headings before the first line read
    // Columns count from 1; 0 is none.
    int dateColumn = 1;
    std::string dateFormat = "jj/mm/aaaa"; // jj, mm, aaaa or aa, and the separators between them
    std::vector<int> labelColumns{2};      // joined with a space
    int amountColumn = 0;                  // one signed amount: positive is money in (the bank's credit)
    int debitColumn = 0, creditColumn = 0; // or the bank's debit and credit columns
    char decimalSeparator = ',';
    Thousands thousands = Thousands::Space;
    int referenceColumn = 0;
    // The first line read gives the opening balance and the last one the closing balance (their amount
    // as a line's: money the company has is positive).
    bool balanceLines = false;
    int dayWindow = 5; // automatic matching: a book line dated within ± this many days
    bool operator==(const ImportProfile&) const = default;
};

// The profiles that ship with the program.
const std::vector<ImportProfile>& shippedImportProfiles();

// Creates the table in param.db (connection 9) when missing and adds each shipped profile that was never
// offered there. False when a statement failed (reported).
bool ensureImportProfiles(Db& db);
// Every stored profile, by name; none when the table is missing.
std::vector<ImportProfile> importProfiles(Db& db);
std::optional<ImportProfile> importProfile(Db& db, const std::string& name);
// Creates or replaces the profile of that name.
bool saveImportProfile(Db& db, const ImportProfile& profile);
bool deleteImportProfile(Db& db, const std::string& name);

// How a profile's fields are written in param.db and typed in the editor.
std::string separatorName(char separator);      // ";", ",", "Tabulation", "|"
std::string thousandsName(Thousands thousands); // "aucun", "espace", "espace insécable", "point"
std::string charsetName(Charset charset);       // "UTF-8", "Windows-1252"
// "2+3"
std::string columnsText(const std::vector<int>& columns);

} // namespace store
