#include "store/exercise.h"
#include "store/year_end.h"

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

// After a closing the previous year holds no entry: the new year is its exact copy.
TEST(ExerciseFolder, NewYearIsACopyOfAClosedPreviousYear) {
    ProgramFolder folder;
    {
        Db db;
        folder.openExercise(db, "1", "2019");
        testing_support::addSubAccount(db, "411001", "CLIENT A", 100000, 0);
        testing_support::addSubAccount(db, "701000", "VENTES", 0, 2500); // closed the old way
        std::ofstream(folder.path() / "Dossier 1" / "2019" / "notes.txt") << "kept";
    }
    Db db;
    std::string error, information;
    const Session s = folder.session("1", "2020");
    ASSERT_TRUE(prepareExerciseFolder(s, error, &information)) << error;
    ASSERT_TRUE(openExerciseDatabases(db, s, error)) << error;
    EXPECT_EQ(information, "");
    EXPECT_EQ(db.scalar(kTables, "select SoldeouvD from fpcd where numcpte='411001'"), 100000);
    EXPECT_EQ(db.scalar(kTables, "select SoldeOuvC from fpcd where numcpte='701000'"), 2500);
    EXPECT_EQ(db.scalar(kTables, "select count(*) from fpcd"), 2);
    EXPECT_TRUE(fs::exists(folder.path() / "Dossier 1" / "2020" / "notes.txt"));
}

// The previous year still holds its entries: they stay there, and the new year opens on its current
// closing balances, classes 6 and 7 closed into the result, which the box "Information" calls
// provisional.
TEST(ExerciseFolder, NewYearAfterAnOpenYearStartsFromItsProvisionalClosingBalances) {
    ProgramFolder folder;
    const struct {
        const char* sales;  // credit of 701000
        const char* result; // the account that gets it
        const char* title;
        long long debit, credit;
    } cases[] = {
        {"7000", "120000", "RESULTAT DE L'EXERCICE (BENEFICE)", 0, 2000},
        {"3000", "129000", "RESULTAT DE L'EXERCICE (PERTE)", 2000, 0},
    };
    int dossier = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        const std::string n = std::to_string(dossier++);
        {
            Db db;
            folder.openExercise(db, n, "2019");
            testing_support::addSubAccount(db, "411001", "CLIENT A", 100000, 0);
            testing_support::addSubAccount(db, "101000", "CAPITAL", 0, 100000);
            testing_support::addSubAccount(db, "601000", "ACHATS");
            testing_support::addSubAccount(db, "701000", "VENTES");
            testing_support::addSubAccount(db, "512000", "BANQUE");
            testing_support::addLine(db, 1, "02/01/2019", "VTE", "1", 1, "512000", "VENTE", 5000, 0);
            testing_support::addLine(db, 1, "02/01/2019", "VTE", "1", 2, "601000", "ACHAT", 5000, 0);
            testing_support::addLine(db, 1, "02/01/2019", "VTE", "1", 3, "701000", "VENTE", 0,
                                     std::stoll(c.sales));
            testing_support::addLine(db, 1, "02/01/2019", "VTE", "1", 4, "411001", "VENTE", 0,
                                     10000 - std::stoll(c.sales));
        }
        Db db;
        std::string error, information;
        const Session s = folder.session(n, "2020");
        ASSERT_TRUE(prepareExerciseFolder(s, error, &information)) << error;
        ASSERT_TRUE(openExerciseDatabases(db, s, error)) << error;
        EXPECT_EQ(information,
                  "L'exercice 2019 n'est pas clôturé : les soldes d'ouverture de 2020 sont provisoires.");
        EXPECT_EQ(db.scalar(kEntries, "select count(*) from fimp"), 0);
        EXPECT_EQ(db.scalar(kTables, "select SoldeouvD from fpcd where numcpte='512000'"), 5000);
        EXPECT_EQ(
            db.scalar(kTables,
                      "select SoldeouvD+SoldeOuvC from fpcd where numcpte like '6%' or numcpte like '7%'"),
            0);
        db.query(kTables, "select lib, SoldeouvD, SoldeOuvC from fpcd where numcpte=?", {c.result});
        ASSERT_TRUE(db.next(kTables));
        EXPECT_EQ(db.text(kTables, 0), c.title);
        EXPECT_EQ(db.integer(kTables, 1), c.debit);
        EXPECT_EQ(db.integer(kTables, 2), c.credit);
        EXPECT_EQ(db.scalar(kTables, "select sum(SoldeouvD)-sum(SoldeOuvC) from fpcd"), 0);
        // The previous year keeps its entries and its openings.
        Db previous;
        folder.openExercise(previous, n, "2019");
        EXPECT_EQ(previous.scalar(kEntries, "select count(*) from fimp"), 4);
        EXPECT_EQ(previous.scalar(kTables, "select SoldeouvD from fpcd where numcpte='512000'"), 0);
    }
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
    EXPECT_EQ(db.scalar(kEntries, "select sum(debit) from fimp"), 16000); // 2019's line stayed in 2019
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

// Folders made before bil.db kept the closed years' figures get the table when they are opened.
TEST(ExerciseFolder, OlderFoldersGetTheClosedYearsTable) {
    ProgramFolder folder;
    {
        Db db;
        folder.openExercise(db, "1", "2020");
        ASSERT_TRUE(db.update(kSheet, "drop table fcloture"));
    }
    Db db;
    folder.openExercise(db, "1", "2020");
    EXPECT_EQ(db.scalar(kSheet, "select count(*) from sqlite_master where name='fcloture'"), 1);
    EXPECT_FALSE(hasClosedYear(db, 2019));
    ASSERT_TRUE(db.update(kSheet, "insert into fcloture (exercice, numcpte) values (2019, '512000')"));
    EXPECT_TRUE(hasClosedYear(db, 2019));
    EXPECT_FALSE(hasClosedYear(db, 2020));
}
