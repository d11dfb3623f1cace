#pragma once
// Bank accounts: the sub-accounts of 512 (banks), 514 (postal cheques), 515 (treasury) and 517 (other
// financial bodies), each with an optional bank name, agency and RIB kept beside it in table.db, typed in
// the sub-account table and carried to the next year with the table.
#include "store/db.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

inline constexpr const char* kBankDetailsTable = "fbanque";

bool isBankAccountNumber(std::string_view number);

struct BankDetails {
    std::string bank, agency, rib;
    bool empty() const { return bank.empty() && agency.empty() && rib.empty(); }
    bool operator==(const BankDetails&) const = default;
};

// The details of a sub-account (empty when none were typed).
BankDetails bankDetails(Db& db, const std::string& number);
// Writes them (created when the table is missing; removed when all three are empty). False when a
// statement failed (reported).
bool saveBankDetails(Db& db, const std::string& number, const BankDetails& details);
// Removes them with the sub-account (nothing to do when the table was never made).
bool deleteBankDetails(Db& db, const std::string& number);

// An Algerian RIB is 20 digits (bank, agency, account, key); the spaces typed between groups are
// dropped. The RIB as kept: empty when none was typed, nullopt when it has not 20 digits.
std::optional<std::string> keptRib(std::string_view typed);
inline constexpr const char* kRibRefusal = "Le RIB doit compter 20 chiffres.";

struct BankAccount {
    std::string number, title;
    BankDetails details;
};
// The bank sub-accounts of the chart, by number.
std::vector<BankAccount> bankAccounts(Db& db);
// « 512001 — BANQUE AGENCE 177 »
std::string bankAccountText(const BankAccount& account);
// « BNA, agence 177, RIB 00100… »: what of the details was typed.
std::string bankDetailsText(const BankDetails& details);

} // namespace store
