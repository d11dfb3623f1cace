#include "store/db.h"

#include "store/checked.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace store;
using testing_support::ProgramFolder;

namespace {

struct DbTest : ::testing::Test {
    ProgramFolder folder;
    Db db;
    std::vector<std::string> errors;
    void SetUp() override {
        db.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
        folder.openExercise(db);
        ASSERT_TRUE(errors.empty());
    }
};

} // namespace

TEST_F(DbTest, ReadsRowsForwardByPositionWithNullAsEmptyAndZero) {
    testing_support::addLine(db, 3, "05/02/2020", "VTE", "F12", 1, "411001", "VENTE", 123450, 0);
    ASSERT_TRUE(db.update(kEntries, "insert into fimp (folio) values (?)", {"9"}));
    ASSERT_TRUE(db.query(kEntries, "select * from fimp order by folio"));
    ASSERT_TRUE(db.next(kEntries));
    EXPECT_EQ(db.text(kEntries, 1), "05/02/2020");
    EXPECT_EQ(db.integer(kEntries, 2), 1580860800);
    EXPECT_EQ(db.text(kEntries, 8), "123450");
    ASSERT_TRUE(db.next(kEntries));
    EXPECT_EQ(db.text(kEntries, 1), "");
    EXPECT_EQ(db.integer(kEntries, 8), 0);
    EXPECT_FALSE(db.next(kEntries));
    EXPECT_FALSE(db.next(kEntries));
}

TEST_F(DbTest, NumericColumnsCompareAndSortAsNumbers) {
    // max(folio) of an empty table reads as 0, so the first folio is 1.
    EXPECT_EQ(db.scalar(kEntries, "select max(folio) from fimp"), 0);
    for (int folio : {9, 10, 2})
        testing_support::addLine(db, folio, "01/01/2020", "OD", "1", 1, "411001", "X", folio * 100, 0);
    EXPECT_EQ(db.scalar(kEntries, "select max(folio) from fimp"), 10);
    EXPECT_EQ(db.scalar(kEntries, "select sum(debit) from fimp where datenum<=?", {"1577836800"}), 2100);
    ASSERT_TRUE(db.query(kEntries, "select folio from fimp order by folio"));
    std::string order;
    while (db.next(kEntries))
        order += db.text(kEntries, 0) + ",";
    EXPECT_EQ(order, "2,9,10,");
}

TEST_F(DbTest, NestedReadsUseTwoConnections) {
    testing_support::addSubAccount(db, "411001", "CLIENT A");
    testing_support::addSubAccount(db, "401001", "FOURNISSEUR B");
    testing_support::addLine(db, 1, "01/01/2020", "OD", "1", 1, "411001", "X", 500, 0);
    db.query(kTables, "select numcpte from fpcd order by numcpte");
    std::vector<std::int64_t> sums;
    while (db.next(kTables)) {
        sums.push_back(
            db.scalar(kEntries, "select sum(debit) from fimp where numcpte=?", {db.text(kTables, 0)}));
        db.update(kBalance, "insert into fbal (numcpte) values (?)", {db.text(kTables, 0)});
    }
    EXPECT_EQ(sums, (std::vector<std::int64_t>{0, 500}));
    EXPECT_EQ(db.scalar(kBalance, "select count(*) from fbal"), 2);
}

TEST_F(DbTest, QuotesAndStatementTextInValuesAreStoredVerbatim) {
    const std::string hostile[] = {"L'ENTREPRISE \"ABC\"", "\"; drop table fimp; --",
                                   "'); delete from fjl; --"};
    for (const auto& text : hostile)
        testing_support::addJournal(db, text, text);
    EXPECT_TRUE(errors.empty());
    for (const auto& text : hostile) {
        db.query(kTables, "select lib from fjl where codejl=?", {text});
        ASSERT_TRUE(db.next(kTables));
        EXPECT_EQ(db.text(kTables, 0), text);
    }
    EXPECT_EQ(db.scalar(kTables, "select count(*) from fjl"), 3);
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from sqlite_master where name='fimp'"), 1);
}

TEST_F(DbTest, FailedStatementReportsMessageConnectionAndStatement) {
    EXPECT_FALSE(db.query(kEntries, "select nosuchcolumn from fimp where folio=?", {"12"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(
        errors[0],
        "no such column: nosuchcolumn    Db=1 query$= select nosuchcolumn from fimp where folio=\"12\"");
    // A failed read leaves no rows behind.
    EXPECT_FALSE(db.next(kEntries));

    EXPECT_FALSE(db.update(kBalance, "insert into nowhere values (1)"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "no such table: nowhere    Db=2 query$= insert into nowhere values (1)");

    // An unopened connection fails with the last error text held.
    EXPECT_FALSE(db.query(7, "select 1"));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[2], "no such table: nowhere    Db=7 query$= select 1");
}

// A damaged page met while stepping used to read as the end of the rows: the figures then silently
// lacked the lines behind it.
TEST_F(DbTest, ReadThatBreaksOffMidwayIsReportedAndCounted) {
    db.update(kEntries, "begin");
    for (int i = 0; i < 3000; ++i)
        testing_support::addLine(db, i / 2 + 1, "02/01/2020", "OD", "1", i % 2 + 1,
                                 "4110" + std::to_string(10 + i % 40), "X", 100, 0);
    db.update(kEntries, "commit");
    const auto file = folder.session().exercisePath() / "imp.db";
    db.close(kEntries);
    testing_support::damageIndexLeaf(file, "fimp_account");
    ASSERT_TRUE(db.open(kEntries, file.string()));

    const std::uint64_t before = db.failures();
    ASSERT_TRUE(db.query(kEntries, "select numcpte,sum(debit) from fimp where numcpte>=? group by numcpte",
                         {"000000"}));
    int rows = 0;
    while (db.next(kEntries))
        ++rows;
    EXPECT_GT(rows, 0);  // the first groups were read...
    EXPECT_LT(rows, 40); // ...then the read broke off
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Fichier endommagé : " + file.string() +
                  "\ndisk I/O error (page check failed)    Db=1 query$= select numcpte,sum(debit) from fimp "
                  "where numcpte>=\"000000\" group by numcpte");
    EXPECT_EQ(db.failures(), before + 1);
    EXPECT_FALSE(db.next(kEntries));
}

TEST_F(DbTest, TotalsPastSixtyFourBitsAreRefusedNeverWrapped) {
    // Two of the largest amounts a user can type, on one account, then 92 on another.
    constexpr long long kLargest = 99999999999999999LL; // 999 999 999 999 999.99
    db.update(kEntries, "begin");
    testing_support::addLine(db, 1, "02/01/2020", "OD", "1", 1, "100000", "X", 5, 0);
    for (int i = 0; i < 93; ++i)
        testing_support::addLine(db, 2, "02/01/2020", "OD", "1", i + 1, "200000", "X", kLargest, 0);
    db.update(kEntries, "commit");

    // SQL: a sum that overflows fails, also in a later group of a grouped read, with the one sentence.
    const std::uint64_t before = db.failures();
    EXPECT_FALSE(db.query(kEntries, "select sum(debit) from fimp"));
    ASSERT_TRUE(db.query(kEntries, "select numcpte,sum(debit) from fimp group by numcpte order by numcpte"));
    EXPECT_TRUE(db.next(kEntries));
    EXPECT_EQ(db.integer(kEntries, 1), 5);
    EXPECT_FALSE(db.next(kEntries));
    EXPECT_EQ(errors, (std::vector<std::string>{kTotalTooLarge, kTotalTooLarge}));
    EXPECT_EQ(db.failures(), before + 2);

    // C++: checked sums throw instead of wrapping; an operation's work then gives nothing, told once.
    Sum sum;
    for (int i = 0; i < 92; ++i)
        sum += kLargest;
    EXPECT_EQ(sum.value(), 92 * kLargest);
    EXPECT_THROW(sum += kLargest, TotalTooLarge);
    EXPECT_THROW(negate(INT64_MIN), TotalTooLarge);
    EXPECT_THROW(subtract(-kLargest * 92, kLargest), TotalTooLarge);
    errors.clear();
    const auto shown = allOrNothing<std::vector<int>>(db, [] {
        Sum s;
        for (int i = 0; i < 100; ++i)
            s += kLargest;
        return std::vector<int>{1, 2};
    });
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(errors, std::vector<std::string>{kTotalTooLarge});
    // A failed statement inside the work empties its result too; whole work passes through.
    EXPECT_TRUE(allOrNothing<std::vector<int>>(db, [this] {
                    db.query(kEntries, "select nosuch from fimp");
                    return std::vector<int>{1};
                }).empty());
    EXPECT_EQ(allOrNothing<std::vector<int>>(db, [] { return std::vector<int>{7}; }), std::vector<int>{7});
}

// The closing commits several attached files at once; in WAL each file would commit on its own.
TEST(DbOpen, EveryFileIsPutInTheRollbackJournalModeEvenOneSwitchedToWal) {
    ProgramFolder folder;
    const auto file = folder.path() / "Data" / "imp.db";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "pragma journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    Db db;
    ASSERT_TRUE(db.open(kEntries, file.string()));
    ASSERT_TRUE(db.query(kEntries, "pragma journal_mode"));
    ASSERT_TRUE(db.next(kEntries));
    EXPECT_EQ(db.text(kEntries, 0), "delete");
    // Files attached to the connection get the same mode.
    ASSERT_TRUE(
        db.update(kEntries, "attach database ? as other", {(folder.path() / "Data" / "bal.db").string()}));
    ASSERT_TRUE(db.query(kEntries, "pragma other.journal_mode"));
    ASSERT_TRUE(db.next(kEntries));
    EXPECT_EQ(db.text(kEntries, 0), "delete");
}

TEST(DbCreateLike, MakesAnEmptyDatabaseWithTheSameTablesAndNeverOverwrites) {
    ProgramFolder folder;
    Db db;
    folder.openExercise(db);
    testing_support::addLine(db, 1, "02/01/2020", "OD", "1", 1, "100000", "X", 5, 0);
    const auto own = folder.path() / "own.db";
    ASSERT_TRUE(db.createLike(7, own.string(), kEntries));
    EXPECT_EQ(db.scalar(7, "select count(*) from fimp"), 0);
    EXPECT_EQ(db.scalar(7, "select count(*) from sqlite_master where type='index'"),
              db.scalar(kEntries, "select count(*) from sqlite_master where type='index'"));
    EXPECT_FALSE(db.createLike(8, own.string(), kEntries));
    EXPECT_FALSE(db.isOpen(8));
    // A work file is never synced, but it still rolls back.
    EXPECT_EQ(db.scalar(7, "pragma synchronous"), 0);
    ASSERT_TRUE(db.update(7, "begin"));
    ASSERT_TRUE(db.update(7, "insert into fimp (folio) values (1)"));
    ASSERT_TRUE(db.update(7, "rollback"));
    EXPECT_EQ(db.scalar(7, "select count(*) from fimp"), 0);
}

// Writes keep their statement prepared for the next call: each call still binds its own values, and a
// kept statement holds no lock and no attached file.
TEST(DbUpdate, KeptStatementsBindTheirValuesAndHoldNothing) {
    ProgramFolder folder;
    Db db;
    folder.openExercise(db);
    const std::string other = (folder.path() / "Dossier 1" / "2020" / "bal.db").string();
    ASSERT_TRUE(db.update(kEntries, "attach database ? as other", {other}));
    for (const char* number : {"100000", "200000", "300000"})
        ASSERT_TRUE(db.update(kEntries, "insert into other.fbal (numcpte,AsD) values (?,?)", {number, "5"}));
    ASSERT_TRUE(db.update(kEntries, "insert into other.fbal (numcpte) values (?)", {}));
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from other.fbal where AsD=5"), 3);
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from other.fbal where numcpte is null and AsD is null"),
              1);
    EXPECT_EQ(db.scalar(kEntries, "select count(distinct numcpte) from other.fbal"), 3);
    ASSERT_TRUE(db.query(kEntries, "select 1")); // the count's result set lets go of the file
    while (db.next(kEntries)) {
    }
    EXPECT_TRUE(db.update(kEntries, "detach database other"));
    Db another;
    ASSERT_TRUE(another.open(0, other));
    EXPECT_TRUE(another.update(0, "begin exclusive"));
    EXPECT_TRUE(another.update(0, "commit"));
    // The detached file's statement fails as any statement on a missing table does.
    std::vector<std::string> errors;
    db.setErrorReporter([&](const std::string& text) { errors.push_back(text); });
    EXPECT_FALSE(db.update(kEntries, "insert into other.fbal (numcpte,AsD) values (?,?)", {"1", "2"}));
    EXPECT_EQ(errors.size(), 1u);
}

TEST(DbOpen, RefusesMissingAndNonDatabaseFilesWithoutCreatingThem) {
    ProgramFolder folder;
    Db db;
    const auto missing = folder.path() / "missing.db";
    EXPECT_FALSE(db.open(0, missing.string()));
    EXPECT_EQ(db.openFailure(), OpenFailure::Missing);
    EXPECT_FALSE(std::filesystem::exists(missing));
    const auto text = folder.path() / "notes.db";
    std::ofstream(text) << "not a database at all, just some text in a file";
    EXPECT_FALSE(db.open(0, text.string()));
    EXPECT_EQ(db.openFailure(), OpenFailure::NotDatabase);
    const auto empty = folder.path() / "empty.db";
    std::ofstream{empty};
    EXPECT_FALSE(db.open(0, empty.string()));
    EXPECT_TRUE(db.open(9, (folder.path() / "param.db").string()));
    EXPECT_EQ(db.openFailure(), OpenFailure::None);
    EXPECT_TRUE(db.isOpen(9));
    EXPECT_FALSE(db.isOpen(0));
}

TEST(DbExpand, PutsValuesBetweenDoubleQuotesOutsideLiterals) {
    EXPECT_EQ(Db::expand("select * from t where a=? and b<>'?' and c=?", {"1", "x"}),
              "select * from t where a=\"1\" and b<>'?' and c=\"x\"");
}

// A read left on a row holds the file: another program's commit waits for it. A scalar ends its read,
// and releaseReads ends the others (the program does so before every box that waits for the user).
TEST_F(DbTest, ReadsLetGoOfTheFileForAnotherProgramsWrite) {
    for (int line = 1; line <= 3; ++line)
        testing_support::addLine(db, line, "05/02/2020", "VTE", "F12", 1, "411001", "VENTE", 100, 0);
    Db writer;
    writer.setBusyWait(0);
    std::vector<std::string> writeErrors;
    writer.setErrorReporter([&](const std::string& e) { writeErrors.push_back(e); });
    ASSERT_TRUE(writer.open(kEntries, db.fileName(kEntries)));
    const auto writes = [&] { return writer.update(kEntries, "update fimp set libop='X' where folio=1"); };

    ASSERT_TRUE(db.query(kEntries, "select folio from fimp order by folio"));
    ASSERT_TRUE(db.next(kEntries));
    EXPECT_FALSE(writes()); // the test can fail: an open read does hold the file
    ASSERT_EQ(writeErrors.size(), 1u);
    EXPECT_NE(writeErrors[0].find("locked"), std::string::npos) << writeErrors[0];
    db.releaseReads();
    EXPECT_FALSE(db.next(kEntries));
    EXPECT_TRUE(writes());

    EXPECT_EQ(db.scalar(kEntries, "select folio from fimp order by folio"), 1);
    EXPECT_TRUE(writes());
    EXPECT_EQ(writeErrors.size(), 1u);
}

// A full disk is said in French with the file named, once: the rollback that follows a failure SQLite
// already rolled back adds no « cannot rollback » box.
TEST_F(DbTest, FullDiskIsOneFrenchBoxNamingTheFile) {
    const std::int64_t pages = db.scalar(kEntries, "pragma page_count");
    ASSERT_TRUE(db.query(kEntries, "pragma max_page_count=" + std::to_string(pages)));
    db.update(kEntries, "begin");
    bool written = true;
    for (int i = 0; i < 2000 && written; ++i)
        written = db.update(kEntries, "insert into fimp (folio, libop) values (?, ?)",
                            {std::to_string(i), std::string(200, 'x')});
    EXPECT_FALSE(written);
    EXPECT_TRUE(db.update(kEntries, "rollback"));
    EXPECT_TRUE(db.update(kEntries, "rollback")); // nothing left to roll back: no box
    ASSERT_EQ(errors.size(), 1u);
    const std::string imp = (folder.session().exercisePath() / "imp.db").string();
    // imp.db first, then any file attached to its connection.
    EXPECT_TRUE(errors[0].starts_with("Disque plein : " + imp)) << errors[0];
    EXPECT_NE(errors[0].find("\ndatabase or disk is full    Db=1 query$= insert"), std::string::npos);
}

#ifndef _WIN32
// POSIX locks belong to the process: a second open of a file must not close a descriptor of its own on it,
// or the read lock a transaction holds is gone and another program may write under it.
TEST_F(DbTest, OpeningAFileAgainKeepsTheLockATransactionHolds) {
    const std::string imp = db.fileName(kEntries);
    ASSERT_TRUE(db.update(kEntries, "begin"));
    db.scalar(kEntries, "select count(*) from fimp");
    Db again;
    ASSERT_TRUE(again.openReadOnly(kEntries, imp));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another process asks whether it could take SQLite's shared-lock bytes for writing.
        const int fd = ::open(imp.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000 + 2;
        lock.l_len = 510;
        _exit(fd >= 0 && fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the transaction's read lock was dropped";
    EXPECT_TRUE(db.update(kEntries, "commit"));
    EXPECT_TRUE(errors.empty());
}
#endif
