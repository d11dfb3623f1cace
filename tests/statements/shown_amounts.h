#pragma once
// Amounts read back from a statement's grid, for tests that compare rows and statements.
#include "statements/engine.h"
#include "store/amounts.h"

#include <cstdint>
#include <string>

namespace statements_testing {

// A shown amount back to centimes ("-600 000.00" -> -60000000).
inline std::int64_t centimesOf(const std::string& shown) {
    std::string digits;
    for (char c : shown)
        if (c != ' ' && c != '.') digits += c;
    return store::parseCentimes(digits);
}

inline std::int64_t at(const statements::StatementView& v, int row, int column) {
    return centimesOf(v.rows.at(std::size_t(row)).cell(std::size_t(column)));
}

} // namespace statements_testing
