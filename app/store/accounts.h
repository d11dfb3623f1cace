#pragma once
// Sub-account numbers: entries are posted to six-digit accounts, and every report's account range,
// the statements' prefix rules and the closing read them as such.
#include <string>
#include <string_view>

namespace store {

// Exactly six digits ("401000"); "-40100", "4011.5" or "12 345" are not sub-account numbers.
bool isSubAccountNumber(std::string_view text);

inline constexpr const char* kSixDigitsRequired = "N° de compte incorrect ! (6 chiffres obligatoires)";

// What the integrity check and the sub-account table say of a stored number that is not six digits
// (a sub-account created before the rule).
std::string nonConformingSubAccountText(const std::string& number);

} // namespace store
