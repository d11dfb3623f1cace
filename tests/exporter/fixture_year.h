#pragma once
// A small company year for the exports: balanced openings, folios in three journals across four
// months, amounts above a million, a negative (credit note) line, and a label with ";" and quotes.
#include "store/db.h"

namespace testing_support {

void writeFixtureYear(store::Db& db);

} // namespace testing_support
