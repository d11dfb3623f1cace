#pragma once
// The automatic matching, without the database: a statement line goes with the one book line of the
// same amount (the bank's credit is the books' debit) dated within ± the window's days, or, when several
// are, with the one whose label or piece names the line's reference; a line with two candidates, or a
// book line two statement lines could take, is left for the accountant.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bank {

struct BankSide {
    std::int64_t amount = 0; // credit minus debit: money in is positive
    std::int64_t datenum = 0;
    std::string label, reference;
};

struct BookSide {
    std::int64_t amount = 0; // debit minus credit
    std::int64_t datenum = 0;
    std::string label, piece;
};

// Pairs (statement line, book line) by their indexes, in the statement lines' order.
std::vector<std::pair<std::size_t, std::size_t>>
proposeMatches(const std::vector<BankSide>& bank, const std::vector<BookSide>& book, int dayWindow);

// Whether the book line names the statement line: the line's reference is a word of the book line's
// label or its piece, or the book line's piece is a word of the statement line's label or reference
// (words compared in capitals, numbers without their leading zeros).
bool refersTo(const BankSide& bank, const BookSide& book);

} // namespace bank
