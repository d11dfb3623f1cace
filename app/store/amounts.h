#pragma once
// Amounts cross the system as text: typed text, stored centimes, displayed text.
// These functions are the only converters between the three forms.
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

// Spaces anywhere, an optional leading minus, digits, at most one "." or ",".
// Also refused: an integer part of more than 15 significant digits, which could not be summed exactly.
bool isValidAmount(std::string_view text);
// "1 234.5" -> "123450", "1 234, 56" -> "123456": every space is removed first; decimals past the
// second are dropped; never fails.
std::string amountToCentimes(std::string_view text);
// "123450" -> "1234.50", "-5" -> "-0.05", zero or empty -> "0.00"; never fails.
std::string centimesToAmount(std::string_view centimes);
// "7654321.80" -> "7 654 321.80", "-654321.00" -> "-654 321.00": the sign stays against the first digit.
std::string groupThousands(std::string_view amount);

// More than two digits after the separator: amountToCentimes would drop them, so a typed amount with
// them is refused rather than stored cut.
bool hasMoreThanTwoDecimals(std::string_view text);
inline constexpr const char* kTooManyDecimals = "Montant incorrect : deux décimales au plus !";

// Stored centimes text to a number; anything that is not a leading integer reads as 0.
std::int64_t parseCentimes(std::string_view centimes);
// Centimes shown as the grids show them: groupThousands(centimesToAmount(...)).
std::string formatCentimes(std::int64_t centimes);

// Whitespace helpers shared by the converters and the input checks.
std::string trim(std::string_view text);
std::string removeSpaces(std::string_view text);

} // namespace store
