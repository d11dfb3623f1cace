#include "entries/consecutive_sums.h"

#include <algorithm>

namespace entries {

ConsecutiveSums::ConsecutiveSums(std::vector<std::int64_t> amounts, int longest)
    : amounts_(std::move(amounts)), longest_(std::size_t(std::max(longest, 2))), next_(amounts_.size()),
      previous_(amounts_.size()), sums_(amounts_.size()) {
    indexed_ = std::all_of(amounts_.begin(), amounts_.end(), [](std::int64_t a) { return a > 0; });
    for (std::size_t i = 0; i < amounts_.size(); ++i) {
        next_[i] = i + 1;
        previous_[i] = i == 0 ? kNone : i - 1;
    }
    first_ = amounts_.empty() ? kNone : 0;
    if (indexed_)
        for (std::size_t i = 0; i < amounts_.size(); ++i)
            index(i);
}

std::optional<std::vector<std::size_t>> ConsecutiveSums::takeEarliest(std::int64_t wanted) {
    std::optional<std::vector<std::size_t>> run;
    if (indexed_) {
        // Positive amounts: a run's sums rise, so a start matches exactly when `wanted` is one of them.
        const auto it = byRunSum_.find(wanted);
        if (it == byRunSum_.end()) return std::nullopt;
        run = runFrom(*it->second.begin(), wanted);
    } else {
        for (std::size_t start = first_; start != kNone && !run; start = following(start))
            run = runFrom(start, wanted);
    }
    if (run) remove(*run);
    return run;
}

std::size_t ConsecutiveSums::following(std::size_t i) const {
    return next_[i] < amounts_.size() ? next_[i] : kNone;
}

std::optional<std::vector<std::size_t>> ConsecutiveSums::runFrom(std::size_t start,
                                                                 std::int64_t wanted) const {
    std::vector<std::size_t> run;
    std::int64_t sum = 0;
    for (std::size_t i = start; i != kNone && run.size() < longest_; i = following(i)) {
        sum += amounts_[i];
        run.push_back(i);
        if (sum > wanted) break;
        if (run.size() >= 2 && sum == wanted) return run;
    }
    return std::nullopt;
}

void ConsecutiveSums::index(std::size_t start) {
    std::int64_t sum = 0;
    std::size_t length = 0;
    for (std::size_t i = start; i != kNone && length < longest_; i = following(i)) {
        sum += amounts_[i];
        if (++length >= 2) {
            byRunSum_[sum].insert(start);
            sums_[start].push_back(sum);
        }
    }
}

void ConsecutiveSums::unindex(std::size_t start) {
    for (std::int64_t sum : sums_[start]) {
        const auto it = byRunSum_.find(sum);
        it->second.erase(start);
        if (it->second.empty()) byRunSum_.erase(it);
    }
    sums_[start].clear();
}

// The runs of the lines just before a removed run reached into it: they are indexed again.
void ConsecutiveSums::remove(const std::vector<std::size_t>& run) {
    std::vector<std::size_t> before;
    for (std::size_t i = previous_[run.front()]; i != kNone && before.size() + 1 < longest_; i = previous_[i])
        before.push_back(i);
    if (indexed_) {
        for (std::size_t i : before)
            unindex(i);
        for (std::size_t i : run)
            unindex(i);
    }
    const std::size_t prev = previous_[run.front()], next = following(run.back());
    if (prev == kNone)
        first_ = next;
    else
        next_[prev] = next == kNone ? amounts_.size() : next;
    if (next != kNone) previous_[next] = prev;
    if (indexed_)
        for (std::size_t i : before)
            index(i);
}

} // namespace entries
