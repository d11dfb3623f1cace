#pragma once
// The day every test starts on, and a day set for one test.
#include "store/dates.h"

namespace testing_support {

inline constexpr store::Date kTestDay{2020, 6, 15};

// "Today" is `day` until the end of the scope, then the test day again.
class TodayIs {
  public:
    explicit TodayIs(const store::Date& day) { store::setToday(day); }
    ~TodayIs() { store::setToday(kTestDay); }
    TodayIs(const TodayIs&) = delete;
    TodayIs& operator=(const TodayIs&) = delete;
};

} // namespace testing_support
