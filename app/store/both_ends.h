#pragma once
// A grouped read of a large table split between two processor cores.
#include "store/db.h"

#include <functional>
#include <string>

namespace store {

// Gives `take` the rows of `sql`, a statement over the main file of connection `conn` that yields one
// row per key (its first column, a text), ending with "order by <key>". The rows are read from both
// ends at once, on two connections of their own (the statement as given, and with " desc" added):
// each end takes keys until it meets the other, so each reads about half the lines whatever the sizes
// of the keys. `take` reads the row's columns from `source` at `conn`; it sees each key once, never
// two rows at a time, in no particular order. A failure is told once, through `db`, and stops both
// ends. One plain read on `db` when the connection is inside a transaction (another connection would
// not see its changes) or its file cannot be opened again.
void readFromBothEnds(Db& db, int conn, const std::string& sql, const Params& params,
                      const std::function<void(Db& source, int conn)>& take);

} // namespace store
