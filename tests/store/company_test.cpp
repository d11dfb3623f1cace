#include "store/company.h"

#include "support/program_folder.h"

#include <gtest/gtest.h>

using namespace store;
using testing_support::ProgramFolder;

namespace {

struct CompanyTest : ::testing::Test {
    ProgramFolder folder;
    Db db;
    std::vector<std::string> errors;
    void SetUp() override {
        db.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
        folder.openParams(db);
        folder.openExercise(db);
    }
    void setParams(const std::vector<std::string>& row) {
        ASSERT_TRUE(db.update(kParams, "delete from FparamUser"));
        ASSERT_TRUE(db.update(kParams,
                              "insert into FparamUser (username,ad,tel,rc,mf,art,nis,bank,numcpte,mp) "
                              "values (?,?,?,?,?,?,?,?,?,?)",
                              row));
    }
};

} // namespace

TEST_F(CompanyTest, AYearWithoutIdentityIsSeededFromTheParametersOnceAndThenKeepsItsOwn) {
    setParams({"SARL TIMGAD", "12 RUE DES ORANGERS, BATNA", "033 80 12 34", "05/00-0123456 B 10",
               "000105012345678", "05019876543", "098705010001234", "BNA", "1", "407193"});
    // A year made before the table existed.
    ASSERT_TRUE(db.update(kTables, "drop table fsociete"));
    const CompanyIdentity fromParams{"SARL TIMGAD",
                                     "",
                                     "12 RUE DES ORANGERS, BATNA",
                                     "033 80 12 34",
                                     "05/00-0123456 B 10",
                                     "000105012345678",
                                     "098705010001234",
                                     "05019876543"};
    EXPECT_EQ(loadCompanyIdentity(db), fromParams); // read only: nothing written yet
    EXPECT_EQ(db.scalar(kTables, "select count(*) from sqlite_master where name='fsociete'"), 0);

    ASSERT_TRUE(ensureCompanyIdentity(db));
    EXPECT_EQ(db.scalar(kTables, "select count(*) from fsociete"), 1);
    EXPECT_EQ(loadCompanyIdentity(db), fromParams);

    // The year's own identity wins over the parameters, and a second sign-in keeps it.
    CompanyIdentity edited = fromParams;
    edited.activity = "TRAVAUX PUBLICS";
    edited.nif = "000105099999999";
    ASSERT_TRUE(saveCompanyIdentity(db, edited));
    setParams({"AUTRE", "", "", "", "", "", "", "", "", "407193"});
    ASSERT_TRUE(ensureCompanyIdentity(db));
    EXPECT_EQ(db.scalar(kTables, "select count(*) from fsociete"), 1);
    EXPECT_EQ(loadCompanyIdentity(db), edited);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CompanyTest, TheIdentityGoesWithTheFolderToTheNextYearAndNothingAtAllReadsEmpty) {
    const CompanyIdentity identity{"EURL NOUR", "COMMERCE DE GROS", "ORAN",          "041 00 00 00",
                                   "31/00-1",   "0003100000000",    "0003100000001", "31010000000"};
    ASSERT_TRUE(saveCompanyIdentity(db, identity));
    db.closeAll();
    Db next;
    folder.openExercise(next, "1", "2021");
    EXPECT_EQ(loadCompanyIdentity(next), identity);

    // No table in the year and no parameters connection: an empty identity, and no error box.
    Db bare;
    bare.setErrorReporter([this](const std::string& e) { errors.push_back(e); });
    folder.openExercise(bare, "2", "2020");
    ASSERT_TRUE(bare.update(kTables, "drop table fsociete"));
    EXPECT_EQ(loadCompanyIdentity(bare), CompanyIdentity{});
    EXPECT_TRUE(errors.empty());
}
