#pragma once
// A small company's year 2020: balances brought forward from 2019 as a closing leaves them (2019's
// profit in 120000, classes 6 and 7 at zero) and twenty-five entries, among them a capital increase
// through 456, a partner's loan, a cash sale with its VAT, a disposal, a provision, two impairments,
// a revaluation and a deferred tax. Its statements are worked out by hand in worked_year_test.cpp.
#include "store/db.h"

namespace statements_testing {

void writeWorkedYear(store::Db& db);

} // namespace statements_testing
