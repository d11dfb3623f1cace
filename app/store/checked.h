#pragma once
// Sums of centimes that never wrap: a total past 64 bits is refused, not shown falsified, and an
// operation whose reads or writes failed shows nothing rather than part of its figures.
#include "store/db.h"

#include <cstdint>
#include <stdexcept>

namespace store {

inline constexpr const char* kTotalTooLarge = "Total trop élevé : calcul impossible !";

struct TotalTooLarge : std::overflow_error {
    TotalTooLarge() : std::overflow_error(kTotalTooLarge) {}
};

// a + b, a - b and -a in centimes; throw TotalTooLarge instead of wrapping.
inline std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r)) throw TotalTooLarge();
    return r;
}
inline std::int64_t subtract(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) throw TotalTooLarge();
    return r;
}
inline std::int64_t negate(std::int64_t a) {
    return subtract(0, a);
}

// A running sum: `total += amount` is checked.
class Sum {
  public:
    Sum& operator+=(std::int64_t amount) {
        value_ = add(value_, amount);
        return *this;
    }
    std::int64_t value() const { return value_; }
    operator std::int64_t() const { return value_; }

  private:
    std::int64_t value_ = 0;
};

// Runs the work of one operation and returns its result, or `nothing` (an empty result) when a
// statement or a read failed meanwhile (the store told it) or a total was too large (told here, once):
// figures are shown whole or not at all.
template <class Result, class Work> Result allOrNothing(Db& db, Work&& work, Result nothing = Result{}) {
    const std::uint64_t before = db.failures();
    try {
        Result result = work();
        if (db.failures() == before) return result;
    } catch (const TotalTooLarge&) {
        db.fail(kTotalTooLarge);
    }
    return nothing;
}

} // namespace store
