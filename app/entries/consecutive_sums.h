#pragma once
// Runs of 2 to `longest` consecutive amounts of a list, the earliest run summing to a wanted amount taken
// out of the list at each call (« Lettrage automatique »'s sums). With positive amounts (the usual case)
// every run's sum is kept in an index, so that a payment is matched without scanning the list: an account's
// sums are proposed in a time that grows with its lines, not with their square. Any other amount scans.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace entries {

class ConsecutiveSums {
  public:
    ConsecutiveSums(std::vector<std::int64_t> amounts, int longest);

    // The positions (in the first list) of the earliest run summing to `wanted`, removed from the list;
    // nullopt when there is none. A run stops where its sum passes `wanted`.
    std::optional<std::vector<std::size_t>> takeEarliest(std::int64_t wanted);

  private:
    static constexpr std::size_t kNone = std::size_t(-1);
    std::size_t following(std::size_t i) const;
    std::optional<std::vector<std::size_t>> runFrom(std::size_t start, std::int64_t wanted) const;
    void index(std::size_t start);
    void unindex(std::size_t start);
    void remove(const std::vector<std::size_t>& run);

    std::vector<std::int64_t> amounts_;
    std::size_t longest_;
    std::vector<std::size_t> next_, previous_;    // the list still open; amounts_.size() ends it forwards
    std::vector<std::vector<std::int64_t>> sums_; // the indexed sums of the runs from each position
    std::unordered_map<std::int64_t, std::set<std::size_t>> byRunSum_;
    std::size_t first_ = kNone;
    bool indexed_ = false;
};

} // namespace entries
