#include "store/both_ends.h"

#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <map>

using namespace store;
using testing_support::ProgramFolder;

namespace {

constexpr const char* kGrouped = "select numcpte,count(*),coalesce(sum(debit),0) from fimp "
                                 "where numcpte>=? group by numcpte order by numcpte";

struct Figures {
    std::int64_t lines = 0, debit = 0;
    int taken = 0; // how many times the key was given
    bool operator==(const Figures&) const = default;
};
using ByKey = std::map<std::string, Figures>;

// Lines per account, account i numbered 400000 + i, debit i + 1 per line.
void writeLines(Db& db, const std::vector<int>& linesPerAccount) {
    db.update(kEntries, "begin");
    int folio = 0;
    for (std::size_t i = 0; i < linesPerAccount.size(); ++i)
        for (int n = 0; n < linesPerAccount[i]; ++n)
            testing_support::addLine(db, ++folio, "02/01/2020", "OD", "1", 1, std::to_string(400000 + i),
                                     "LIGNE", std::int64_t(i) + 1, 0);
    db.update(kEntries, "commit");
}

ByKey plainRead(Db& db) {
    ByKey out;
    if (db.query(kEntries, kGrouped, {"000000"}))
        while (db.next(kEntries))
            out[db.text(kEntries, 0)] = {db.integer(kEntries, 1), db.integer(kEntries, 2), 1};
    return out;
}

// The figures, and whether a connection other than `db`'s gave them.
std::pair<ByKey, bool> bothEnds(Db& db) {
    ByKey out;
    bool own = false;
    readFromBothEnds(db, kEntries, kGrouped, {"000000"}, [&](Db& source, int conn) {
        Figures& f = out[source.text(conn, 0)];
        f.lines = source.integer(conn, 1);
        f.debit = source.integer(conn, 2);
        ++f.taken;
        own = own || &source != &db;
    });
    return {out, own};
}

} // namespace

// Wherever the lines lie between the keys, the two ends meet without a gap or a key read twice.
TEST(ReadFromBothEnds, EveryKeyOnceWithTheFiguresOfOnePlainRead) {
    const std::vector<std::vector<int>> cases = {
        {},                       // no row
        {5},                      // one key
        {1, 1},                   // two
        {3000, 1, 1, 1},          // the heavy key first
        {1, 1, 1, 3000},          // last
        {1, 1, 4000, 1, 1},       // in the middle
        std::vector<int>(300, 3), // many small keys
    };
    for (const auto& lines : cases) {
        SCOPED_TRACE(lines.size());
        ProgramFolder folder;
        Db db;
        std::vector<std::string> errors;
        db.setErrorReporter([&](const std::string& e) { errors.push_back(e); });
        folder.openExercise(db);
        writeLines(db, lines);
        const auto [read, own] = bothEnds(db);
        EXPECT_EQ(read, plainRead(db));
        EXPECT_EQ(read.size(),
                  std::size_t(std::count_if(lines.begin(), lines.end(), [](int n) { return n > 0; })));
        EXPECT_EQ(own, !lines.empty()); // read on connections of its own
        EXPECT_TRUE(errors.empty());
    }
}

// Inside a transaction only the connection itself sees its lines: it reads them alone.
TEST(ReadFromBothEnds, InsideATransactionTheConnectionReadsAlone) {
    ProgramFolder folder;
    Db db;
    folder.openExercise(db);
    writeLines(db, {2, 2});
    ASSERT_TRUE(db.update(kEntries, "begin"));
    testing_support::addLine(db, 99, "02/01/2020", "OD", "1", 1, "499999", "LIGNE", 7, 0);
    const auto [read, own] = bothEnds(db);
    EXPECT_FALSE(own);
    EXPECT_EQ(read, plainRead(db));
    EXPECT_EQ(read.size(), 3u);
    db.update(kEntries, "rollback");
}

// A read that breaks off at either end is told once, on the caller's connection, and counted there.
TEST(ReadFromBothEnds, ADamagedPageIsToldOnce) {
    ProgramFolder folder;
    store::Session session;
    {
        Db db;
        session = folder.openExercise(db);
        writeLines(db, std::vector<int>(60, 50));
    }
    testing_support::damageIndexLeaf(session.exercisePath() / "imp.db", "fimp_account");
    Db db;
    std::vector<std::string> errors;
    db.setErrorReporter([&](const std::string& e) { errors.push_back(e); });
    folder.openExercise(db);
    const std::uint64_t before = db.failures();
    bothEnds(db);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("database disk image is malformed    Db=1 query$= select numcpte"))
        << errors[0];
    EXPECT_EQ(db.failures(), before + 1);
}
