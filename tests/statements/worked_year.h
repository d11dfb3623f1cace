#pragma once
// A small company's year 2020: balances brought forward from 2019 (classes 6 and 7 included, as
// the closing carries them) and a dozen entries. Its statements are worked out by hand in
// worked_year_test.cpp.
#include "store/db.h"

namespace statements_testing {

void writeWorkedYear(store::Db& db);

} // namespace statements_testing
