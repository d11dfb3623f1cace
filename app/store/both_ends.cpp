#include "store/both_ends.h"

#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <thread>

namespace store {

namespace {

// What the two ends share: the keys each has taken so far, the first failure.
struct Meeting {
    std::mutex lock;
    std::optional<std::string> lastLow;  // highest key taken by the ascending end
    std::optional<std::string> lastHigh; // lowest key taken by the descending end
    std::optional<std::string> failure;
};

void readEnd(Db& own, int conn, const std::string& sql, const Params& params, bool descending,
             Meeting& meeting, const std::function<void(Db&, int)>& take) {
    if (!own.query(conn, descending ? sql + " desc" : sql, params)) return;
    while (own.next(conn)) {
        const std::string key = own.text(conn, 0);
        const std::lock_guard<std::mutex> held(meeting.lock);
        if (meeting.failure) return;
        // The other end took this key already, and every key beyond it.
        const std::optional<std::string>& other = descending ? meeting.lastLow : meeting.lastHigh;
        if (other && (descending ? key <= *other : key >= *other)) return;
        take(own, conn);
        (descending ? meeting.lastHigh : meeting.lastLow) = key;
    }
}

} // namespace

void readFromBothEnds(Db& db, int conn, const std::string& sql, const Params& params,
                      const std::function<void(Db& source, int conn)>& take) {
    Meeting meeting;
    const auto failed = [&meeting](const std::string& text) {
        const std::lock_guard<std::mutex> held(meeting.lock);
        if (!meeting.failure) meeting.failure = text;
    };
    const std::string file = db.fileName(conn);
    Db low, high;
    low.setErrorReporter(failed);
    high.setErrorReporter(failed);
    if (sqlite3_threadsafe() == 0 || file.empty() || db.inTransaction(conn) || !low.open(conn, file) ||
        !high.open(conn, file)) {
        if (db.query(conn, sql, params))
            while (db.next(conn))
                take(db, conn);
        return;
    }
    std::thread descending([&] { readEnd(high, conn, sql, params, true, meeting, take); });
    readEnd(low, conn, sql, params, false, meeting, take);
    descending.join();
    if (meeting.failure) db.fail(*meeting.failure);
}

} // namespace store
