#pragma once
// A small year for the liasse's tests, its figures worked out by hand: 2025 (the exercise open on `db`),
// a sale, fees from two suppliers (one without a NIF) and fees paid from the bank, two vehicles sold (a
// gain, then a loss), the year's depreciation, a fine, gifts beyond their limit, an instalment of the
// IBS; its result is 4 095 000.00. Its trail is started over it.
#include "store/db.h"

void writeLiasseYear(store::Db& db);
