/*
 * Proposes one-to-one pairs between statement lines and book lines that share an exact amount and
 * whose dates are at most dayWindow days apart. References found in labels only break ties.
 * Candidates are gathered for each statement line, the claimants of each book line are then
 * derived from them, and both lists are narrowed the same way. A pair is proposed only when each
 * side is the other's sole remaining choice, so ambiguous lines are left alone. words and
 * containsWords compare texts as runs of normalized words.
 */
#include "bank/matching.h"

#include <algorithm>
#include <unordered_map>

namespace bank {

namespace {

// Bytes from 0x80 up count as word characters, so UTF-8 accented letters stay inside their word
// and are left unchanged by the capitalizing.
bool isWordChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// The words of a text in capitals (ASCII letters), numbers without their leading zeros.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // "Chq 000123" gives CHQ and 123, so it matches a piece "123". An all-zero number
            // becomes "0".
            const std::size_t first = word.find_first_not_of('0');
            word = first == std::string::npos ? "0" : word.substr(first);
        }
        out.push_back(std::move(word));
        word.clear();
    };
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!isWordChar(c)) {
            flush();
            continue;
        }
        word += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : ch;
    }
    flush();
    return out;
}

// Whether every word of `needle` comes, in order and next to one another, among the words of `text`.
bool containsWords(const std::string& text, const std::string& needle) {
    const std::vector<std::string> n = words(needle);
    // An empty or punctuation-only needle never matches.
    if (n.empty()) return false;
    const std::vector<std::string> t = words(text);
    return std::search(t.begin(), t.end(), n.begin(), n.end()) != t.end();
}

// datenums count seconds; the gap is truncated to whole days, so 1.5 days apart counts as 1.
std::int64_t daysApart(std::int64_t a, std::int64_t b) {
    return (a > b ? a - b : b - a) / 86400;
}

} // namespace

// True when the statement's reference appears in the book label or piece, or when the book piece
// appears in the statement label or reference.
bool refersTo(const BankSide& bank, const BookSide& book) {
    if (!bank.reference.empty() &&
        (containsWords(book.label, bank.reference) || containsWords(book.piece, bank.reference)))
        return true;
    return !book.piece.empty() &&
           (containsWords(bank.label, book.piece) || containsWords(bank.reference, book.piece));
}

std::vector<std::pair<std::size_t, std::size_t>>
proposeMatches(const std::vector<BankSide>& bank, const std::vector<BookSide>& book, int dayWindow) {
    std::unordered_map<std::int64_t, std::vector<std::size_t>> byAmount;
    for (std::size_t j = 0; j < book.size(); ++j)
        byAmount[book[j].amount].push_back(j);

    // Each statement line's candidates, narrowed by its reference when there are several.
    std::vector<std::vector<std::size_t>> candidates(bank.size());
    for (std::size_t i = 0; i < bank.size(); ++i) {
        auto it = byAmount.find(bank[i].amount);
        if (it == byAmount.end()) continue;
        for (std::size_t j : it->second)
            if (daysApart(bank[i].datenum, book[j].datenum) <= std::int64_t(dayWindow))
                candidates[i].push_back(j);
        if (candidates[i].size() > 1) {
            std::vector<std::size_t> named;
            for (std::size_t j : candidates[i])
                if (refersTo(bank[i], book[j])) named.push_back(j);
            // A single line that refers to the other side wins; with none or several, every
            // candidate stays and the line stays ambiguous.
            if (named.size() == 1) candidates[i] = named;
        }
    }
    // Each book line's claimants, narrowed the same way.
    std::unordered_map<std::size_t, std::vector<std::size_t>> claimants;
    for (std::size_t i = 0; i < bank.size(); ++i)
        for (std::size_t j : candidates[i])
            claimants[j].push_back(i);
    for (auto& [j, lines] : claimants)
        if (lines.size() > 1) {
            std::vector<std::size_t> named;
            for (std::size_t i : lines)
                if (refersTo(bank[i], book[j])) named.push_back(i);
            if (named.size() == 1) lines = named;
        }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    // claimants[j] exists for every candidate j, because the loop above filled it from the same
    // lists. Pairs come out in statement-line order.
    for (std::size_t i = 0; i < bank.size(); ++i)
        if (candidates[i].size() == 1) {
            const std::size_t j = candidates[i].front();
            const auto& c = claimants[j];
            if (c.size() == 1 && c.front() == i) pairs.emplace_back(i, j);
        }
    return pairs;
}

} // namespace bank
