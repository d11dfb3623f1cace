#pragma once
// The tables of the monthly declarations. The company's rules (which revenue account feeds which box, the
// VAT accounts with their rate and kind, the withholding and stamp duty accounts, the boxes due on
// collection) are kept in table.db (fdeclaration), so they go with the tables to the next year; the
// boxes typed for a month and the figures of a filed month in bil.db (fg50), one row per box. Every save
// appends its record to the trail (items "Z" and "W"), which the integrity check replays.
#include "store/db.h"
#include "store/trail.h"

#include <string>
#include <vector>

namespace store {

inline constexpr const char* kDeclarationSettingsTable = "fdeclaration";
inline constexpr const char* kMonthlyDeclarationTable = "fg50";

std::string declarationSettingsTableSql(const std::string& schema);
std::string monthlyDeclarationTableSql(const std::string& schema);
// Both tables on connections 0 and 3, created when missing (years made before them).
bool ensureDeclarationTables(Db& db);

// One rule of the settings: its nature, its key within the nature (an account prefix, a box code),
// two values, a rate in hundredths of a percent and a choice (0 or 1).
struct DeclarationSetting {
    std::string nature, key, value, value2;
    long long rate = 0;
    int choice = 0;
    bool operator==(const DeclarationSetting&) const = default;
};

// As stored, by nature then key; none when the table is missing.
std::vector<DeclarationSetting> declarationSettings(Db& db, int conn = kTables,
                                                    const std::string& schema = "main");
// "Z|nature|key|value|value2|rate|choice"
std::string declarationSettingItem(const DeclarationSetting& setting);
std::vector<std::string> declarationSettingItems(Db& db, int conn, const std::string& schema);
// Replaces every rule and appends the PARAMETRES DECLARATIONS record, in one transaction over table.db
// and imp.db; nothing is written when the rules are those stored. False (reported) when rolled back.
bool saveDeclarationSettings(Db& db, const std::vector<DeclarationSetting>& settings);

// A box of a month: what the accountant typed ('S') or what was filed ('D').
inline constexpr const char* kTypedBoxes = "S";
inline constexpr const char* kFiledBoxes = "D";
struct MonthlyBox {
    std::string code, value; // amounts in centimes; the filed month's "DATE" row holds its day
    bool operator==(const MonthlyBox&) const = default;
};

// The boxes of one month of `exercise` of a nature, by code; none when the table is missing.
std::vector<MonthlyBox> monthlyBoxes(Db& db, int exercise, int month, const std::string& nature,
                                     int conn = kSheet, const std::string& schema = "main");
// "W|exercise|month|nature|code|value"
std::string monthlyBoxItem(int exercise, int month, const std::string& nature, const MonthlyBox& box);
std::vector<std::string> monthlyBoxItems(Db& db, int conn, const std::string& schema);
// Replaces the boxes of one month and nature and appends `operation`'s record, in one transaction over
// bil.db and imp.db; nothing is written when they are those stored. False (reported) when rolled back.
bool saveMonthlyBoxes(Db& db, int exercise, int month, const std::string& nature,
                      const std::vector<MonthlyBox>& boxes, const char* operation);

} // namespace store
