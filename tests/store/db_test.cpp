#include "store/db.h"

#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <fstream>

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

TEST(DbOpen, RefusesMissingAndNonDatabaseFilesWithoutCreatingThem) {
    ProgramFolder folder;
    Db db;
    const auto missing = folder.path() / "missing.db";
    EXPECT_FALSE(db.open(0, missing.string()));
    EXPECT_FALSE(std::filesystem::exists(missing));
    const auto text = folder.path() / "notes.db";
    std::ofstream(text) << "not a database at all, just some text in a file";
    EXPECT_FALSE(db.open(0, text.string()));
    const auto empty = folder.path() / "empty.db";
    std::ofstream{empty};
    EXPECT_FALSE(db.open(0, empty.string()));
    EXPECT_TRUE(db.open(9, (folder.path() / "param.db").string()));
    EXPECT_TRUE(db.isOpen(9));
    EXPECT_FALSE(db.isOpen(0));
}

TEST(DbExpand, PutsValuesBetweenDoubleQuotesOutsideLiterals) {
    EXPECT_EQ(Db::expand("select * from t where a=? and b<>'?' and c=?", {"1", "x"}),
              "select * from t where a=\"1\" and b<>'?' and c=\"x\"");
}
