#include "store/exercise.h"

#include "files/staged_folder.h"

#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace store;
using testing_support::ProgramFolder;

TEST(ExerciseFolder, NewCompanyAndYearStartFromTheTemplate) {
    ProgramFolder folder;
    Db db;
    Session s = folder.openExercise(db, "1", "2020");
    for (const char* file : kExerciseFiles)
        EXPECT_TRUE(fs::is_regular_file(folder.path() / "Dossier 1" / "2020" / file)) << file;
    EXPECT_EQ(s.relativeExerciseFile("imp.db"), "Dossier 1/2020/imp.db");
    for (int conn = 0; conn <= 5; ++conn)
        EXPECT_TRUE(db.isOpen(conn)) << conn;
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from fimp"), 0);
}

TEST(ExerciseFolder, NewYearIsACopyOfThePreviousYearEntriesIncluded) {
    ProgramFolder folder;
    {
        Db db;
        folder.openExercise(db, "1", "2019");
        testing_support::addSubAccount(db, "411001", "CLIENT A", 100000, 0);
        testing_support::addLine(db, 1, "02/01/2019", "VTE", "1", 1, "411001", "VENTE", 5000, 0);
        std::ofstream(folder.path() / "Dossier 1" / "2019" / "notes.txt") << "kept";
    }
    Db db;
    folder.openExercise(db, "1", "2020");
    EXPECT_EQ(db.scalar(kTables, "select SoldeouvD from fpcd where numcpte='411001'"), 100000);
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from fimp"), 1);
    EXPECT_TRUE(fs::exists(folder.path() / "Dossier 1" / "2020" / "notes.txt"));
}

TEST(ExerciseFolder, ExistingYearIsLeftUntouched) {
    ProgramFolder folder;
    {
        Db db;
        folder.openExercise(db, "1", "2019");
        testing_support::addLine(db, 1, "02/01/2019", "VTE", "1", 1, "411001", "VENTE", 5000, 0);
    }
    {
        Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411001", "VENTE", 7000, 0);
        testing_support::addLine(db, 2, "03/01/2020", "VTE", "2", 1, "411001", "VENTE", 9000, 0);
    }
    Db db;
    folder.openExercise(db, "1", "2020");
    EXPECT_EQ(db.scalar(kEntries, "select sum(debit) from fimp"), 21000);
}

// On a file system that cannot exchange two folders in one rename, a restore renames the year aside,
// then the restored copy into place: cut between the two, the year comes back at the next sign-in
// instead of a new empty year being made over it.
TEST(ExerciseFolder, YearLeftAsideByAnInterruptedRestoreComesBack) {
    ProgramFolder folder;
    {
        Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411001", "VENTE", 7000, 0);
    }
    const fs::path year = folder.path() / "Dossier 1" / "2020";
    fs::rename(year, files::StagedFolder::replacedPath(year));
    fs::create_directories(files::StagedFolder::copyPath(year)); // the restored copy, never put in place
    Db db;
    folder.openExercise(db, "1", "2020");
    EXPECT_EQ(db.scalar(kEntries, "select sum(debit) from fimp"), 7000);
    EXPECT_FALSE(fs::exists(files::StagedFolder::replacedPath(year)));
}

TEST(ExerciseFolder, LeadingZeroNamesAnotherCompanyFile) {
    ProgramFolder folder;
    {
        Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addJournal(db, "VTE", "VENTES");
    }
    Db db;
    folder.openExercise(db, "01", "2020");
    EXPECT_TRUE(fs::is_directory(folder.path() / "Dossier 01" / "2020"));
    EXPECT_EQ(db.scalar(kTables, "select count(*) from fjl"), 0);
}

TEST(ExerciseFolder, UnopenableDatabaseNamesItsRelativePath) {
    ProgramFolder folder;
    std::string error;
    Session s = folder.session("1", "2020");
    ASSERT_TRUE(prepareExerciseFolder(s, error)) << error;
    const fs::path imp = folder.path() / "Dossier 1" / "2020" / "imp.db";
    fs::remove(imp);
    Db db;
    std::string message;
    EXPECT_FALSE(openExerciseDatabases(db, s, message));
    EXPECT_EQ(message, "Ouverture Dossier 1/2020/imp.db impossible!");
    EXPECT_FALSE(fs::exists(imp));

    std::ofstream(imp) << "garbage that is not an SQLite file";
    EXPECT_FALSE(openExerciseDatabases(db, s, message));
    EXPECT_EQ(message, "Ouverture Dossier 1/2020/imp.db impossible!");
}

TEST(ExerciseFolder, MissingTemplateIsReported) {
    ProgramFolder folder;
    fs::remove_all(folder.path() / "Data");
    std::string error;
    EXPECT_FALSE(prepareExerciseFolder(folder.session("3", "2020"), error));
    EXPECT_NE(error.find("Data"), std::string::npos) << error;
}
