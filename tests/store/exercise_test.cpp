#include "store/company.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/locks.h"
#include "store/trail.h"
#include "store/year_end.h"
#include "store/year_state.h"

#include "files/staged_folder.h"

#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace store;
using testing_support::ProgramFolder;

TEST(ExerciseFolder, NewCompanyAndYearStartFromTheTemplate) {
    ProgramFolder folder;
    Db db;
    Session s = folder.openExercise(db, "1", "2020");
    for (const char* file : kExerciseFiles)
        EXPECT_TRUE(fs::is_regular_file(folder.path() / "Dossier 1" / "2020" / file)) << file;
    EXPECT_EQ(s.relativeExerciseFile("imp.db"), testing_support::nativePath("Dossier 1/2020/imp.db"));
    for (int conn = 0; conn <= 5; ++conn)
        EXPECT_TRUE(db.isOpen(conn)) << conn;
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from fimp"), 0);
}

namespace {

[[maybe_unused]] std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Rows of a table, one text per row.
std::vector<std::string> rowsOf(Db& db, int conn, const std::string& sql) {
    std::vector<std::string> out;
    db.query(conn, sql);
    while (db.next(conn)) {
        std::string row;
        for (int c = 0; c < 4; ++c)
            row += db.text(conn, c) + "|";
        out.push_back(row);
    }
    return out;
}

// 2019 of company file 1: a journal, the identity, openings, lines of both classes 6/7 and 1 to 5,
// validations, a closed period and, when asked, closed (the mark and the figures a closing saves).
void writePreviousYear(const ProgramFolder& folder, bool closed) {
    Db db;
    folder.openExercise(db, "1", "2019");
    testing_support::addJournal(db, "VTE", "VENTES");
    ASSERT_TRUE(saveCompanyIdentity(db, {"SARL TEST", "Négoce", "Alger", "", "RC1", "NIF1", "NIS1", "ART1"}));
    testing_support::addSubAccount(db, "411001", "CLIENT A", 100000, 0);
    testing_support::addSubAccount(db, "101000", "CAPITAL", 0, 100000);
    testing_support::addSubAccount(db, "701000", "VENTES", 0, 2500); // an opening left by an older closing
    testing_support::addLine(db, 1, "02/01/2019", "VTE", "1", 1, "411001", "VENTE", 7000, 0);
    testing_support::addLine(db, 1, "02/01/2019", "VTE", "1", 2, "701000", "VENTE", 0, 7000);
    testing_support::validateEveryFolio(db);
    ASSERT_TRUE(db.update(kEntries, "begin"));
    ASSERT_TRUE(recordLockDate(db, {}, "31/01/2019"));
    if (closed) {
        ASSERT_TRUE(recordYearClosed(db, {}, 2019, "05/01/2020", "S|2|x"));
        ASSERT_TRUE(db.update(kSheet, "insert into fcloture (exercice,numcpte,lib,SoldeouvD,SoldeOuvC) "
                                      "values (2019,'411001','CLIENT A',100000,0)"));
    }
    ASSERT_TRUE(db.update(kEntries, "commit"));
    std::ofstream(folder.path() / "Dossier 1" / "2019" / "notes.txt") << "not a part of the books";
}

} // namespace

// The new year takes the closed year's structure and closing balances (the sales of 9 500.00 closed
// into 120000), its saved figures and a trail chained to its own: never its lines, validations,
// closed period, trail or other files.
TEST(ExerciseFolder, NewYearTakesTheStructureAndClosingBalancesOfTheYearBefore) {
    ProgramFolder folder;
    writePreviousYear(folder, true);
    TrailHead previous;
    {
        Db db;
        folder.openExercise(db, "1", "2019");
        previous = trailHead(db);
    }
    Db db;
    std::string error, information;
    const Session s = folder.session("1", "2020");
    ASSERT_TRUE(prepareExerciseFolder(s, error, &information)) << error;
    ASSERT_TRUE(openExerciseDatabases(db, s, error)) << error;
    EXPECT_EQ(information, "");
    EXPECT_EQ(
        rowsOf(db, kTables, "select numcpte,lib,SoldeouvD,SoldeOuvC from fpcd order by rowid"),
        (std::vector<std::string>{"411001|CLIENT A|107000|0|", "101000|CAPITAL|0|100000|",
                                  "701000|VENTES|0|0|", "120000|RESULTAT DE L'EXERCICE (BENEFICE)|0|9500|"}));
    EXPECT_EQ(rowsOf(db, kTables, "select codejl,lib,'','' from fjl"),
              std::vector<std::string>{"VTE|VENTES|||"});
    EXPECT_EQ(loadCompanyIdentity(db).name, "SARL TEST");
    for (const char* table : {"fimp", "fvalidation", "fverrou"})
        EXPECT_EQ(db.scalar(kEntries, std::string("select count(*) from ") + table), 0) << table;
    EXPECT_EQ(db.scalar(kSheet, "select count(*) from fcloture where exercice=2019"), 1);
    EXPECT_FALSE(fs::exists(s.exercisePath() / "notes.txt"));
    // The genesis holds the structure, the REPORT the openings and the client's open items (its opening
    // as one amount, then its sale), both naming 2019's last record.
    const std::string head = "H|" + std::to_string(previous.seq) + "|" + previous.hash;
    EXPECT_EQ(
        rowsOf(db, kEntries, "select operation,avant,apres,'' from fpiste_texte order by seq"),
        (std::vector<std::string>{
            "GENESE|" + head + "|J|VTE|VENTES||",
            "REPORT|" + head +
                "|O|411001|107000|0\nO|101000|0|100000\nO|120000|0|9500\n"
                "K|120000|RESULTAT DE L'EXERCICE (BENEFICE)\n"
                "N|1|411001|2019|0|0|01/01/2019|1546300800|||SOLDE D'OUVERTURE 2019||100000|0|\n"
                "N|2|411001|2019|1|1|02/01/2019|1546387200|VTE|1|VENTE||7000|0|||",
            // 2019's figures, the statements' N - 1, with their record
            "CHIFFRES N-1||F|2019|411001|CLIENT A|100000|0||||||",
            // At its first opening, what the reference tables hold, followed from there.
            "ETAT DES TABLES||K|411001|CLIENT A\nK|101000|CAPITAL\nK|701000|VENTES\n"
            "K|120000|RESULTAT DE L'EXERCICE (BENEFICE)\nI|SARL TEST|Négoce|Alger||RC1|NIF1|NIS1|ART1||"}));
    EXPECT_EQ(closedYearRefusal(db), std::nullopt);
    EXPECT_EQ(provisionalOpeningsNotice(db), "");
    // An empty year's imp.db: none of the previous year's pages.
    EXPECT_LT(fs::file_size(s.exercisePath() / "imp.db"),
              3 * fs::file_size(folder.path() / "Data" / "imp.db"));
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
        EXPECT_EQ(provisionalOpeningsNotice(db),
                  "Soldes d'ouverture provisoires (exercice 2019 non clôturé)");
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
    EXPECT_EQ(message, "Ouverture " + testing_support::nativePath("Dossier 1/2020/imp.db") + " impossible!");
    EXPECT_FALSE(fs::exists(imp));

    std::ofstream(imp) << "garbage that is not an SQLite file";
    EXPECT_FALSE(openExerciseDatabases(db, s, message));
    EXPECT_EQ(message, "Fichier endommagé : " + testing_support::nativePath("Dossier 1/2020/imp.db") +
                           " ne se lit pas comme une base de données (en-tête ou schéma abîmé). Restaurez "
                           "une sauvegarde saine.");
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

namespace {

// `file` as a program older than the checks of pages wrote it: the same tables, rows (with their rowids) and
// indexes in a file whose pages reserve no bytes.
void withoutPageChecks(const fs::path& file) {
    const fs::path old = fs::path(file) += ".ancien";
    fs::remove(old);
    Db copy;
    {
        // Made here without the reserve of the checks, so that the open below finds a database.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(old.string().c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "create table made(x); drop table made", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    ASSERT_TRUE(copy.open(0, old.string()));
    ASSERT_TRUE(copy.update(0, "attach database ? as src", {file.string()}));
    std::vector<std::pair<std::string, std::string>> schema; // name, sql: tables before indexes
    ASSERT_TRUE(copy.query(0, "select name,sql,type from src.sqlite_master where sql is not null and name not "
                              "like 'sqlite_%' order by type='index', type='trigger'"));
    while (copy.next(0))
        schema.emplace_back(copy.text(0, 0), copy.text(0, 1));
    ASSERT_TRUE(copy.update(0, "begin"));
    for (const auto& [name, sql] : schema) {
        ASSERT_TRUE(copy.update(0, sql)) << sql;
        if (!copy.scalar(0, "select count(*) from src.sqlite_master where type='table' and name=?", {name}))
            continue;
        std::string columns;
        ASSERT_TRUE(copy.query(0, "select name from pragma_table_info(?)", {name}));
        while (copy.next(0))
            columns += ",\"" + copy.text(0, 0) + "\"";
        ASSERT_TRUE(copy.update(0, "insert into main.\"" + name + "\" (rowid" + columns + ") select rowid" +
                                       columns + " from src.\"" + name + "\""))
            << name;
    }
    ASSERT_TRUE(copy.update(0, "commit"));
    ASSERT_TRUE(copy.update(0, "detach database src"));
    ASSERT_FALSE(copy.pagesChecked(0));
    copy.closeAll();
    fs::rename(old, file);
}

} // namespace

// A year written before its pages carried checks is refused to the exporter until the program has opened
// it, which rewrites its six files with them (and says so in the trail): the same books, every check passes.
// One file without checks among files that have them lost its header's mark: it is damaged.
TEST(ExerciseFolder, AnOlderYearGetsTheChecksOfItsPagesAtItsSignIn) {
    ProgramFolder folder;
    const fs::path year = folder.path() / "Dossier 1" / "2020";
    std::int64_t lines = 0;
    {
        Db db;
        folder.openExercise(db, "1", "2020");
        testing_support::addSubAccount(db, "411000", "CLIENT");
        for (int i = 1; i <= 300; ++i)
            testing_support::addLine(db, i, "02/01/2020", "OD", "1", 1, "411000", "VENTE", 100 * i, 0);
        testing_support::restartTrail(db);
        lines = db.scalar(kEntries, "select count(*) from fimp");
    }
    for (const char* file : kExerciseFiles)
        ASSERT_NO_FATAL_FAILURE(withoutPageChecks(year / file));

    {
        Db db;
        std::string message;
        bool needsUpdate = false;
        EXPECT_FALSE(openExerciseReadOnly(db, folder.session(), message, needsUpdate));
        EXPECT_TRUE(needsUpdate);
        EXPECT_EQ(message, yearUpdateText());
    }
    Db db;
    std::string message;
    ASSERT_TRUE(openExerciseDatabases(db, folder.session(), message)) << message;
    for (int conn = 0; conn < int(std::size(kExerciseFiles)); ++conn)
        EXPECT_TRUE(db.pagesChecked(conn)) << kExerciseFiles[conn];
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from fimp"), lines);
    EXPECT_EQ(readTrail(db).back().operation, trail_op::kPagesChecked);
    const IntegrityReport report = checkIntegrity(db, FileCheck::Full);
    EXPECT_TRUE(report.intact()) << integrityReportText(report);
    db.closeAll();
    EXPECT_EQ(std::distance(fs::directory_iterator(year.parent_path()), fs::directory_iterator{}), 1)
        << "nothing left beside the year";

    ASSERT_NO_FATAL_FAILURE(withoutPageChecks(year / "bil.db"));
    EXPECT_FALSE(openExerciseDatabases(db, folder.session(), message));
    EXPECT_EQ(message, damagedFileText(folder.session().relativeExerciseFile("bil.db")));
    bool needsUpdate = false;
    EXPECT_FALSE(openExerciseReadOnly(db, folder.session(), message, needsUpdate));
    EXPECT_FALSE(needsUpdate);
    EXPECT_EQ(message, damagedFileText(folder.session().relativeExerciseFile("bil.db")));
}

// Killed at any file operation of its creation, a year is not there, or it is whole and right; the next
// sign-in then makes it.
TEST(ExerciseFolder, KilledAtEveryStepOfItsCreationLeavesNoYearOrAWholeOne) {
#if defined(_WIN32)
    GTEST_SKIP() << testing_support::kNoForkReason;
#else
    ProgramFolder folder;
    writePreviousYear(folder, false);
    const Session s = folder.session("1", "2020");
    const fs::path year = s.exercisePath();
    auto whole = [&](const std::string& when) {
        Db db;
        std::string error;
        ASSERT_TRUE(openExerciseDatabases(db, s, error)) << when << ": " << error;
        EXPECT_EQ(db.scalar(kTables, "select SoldeouvD from fpcd where numcpte='411001'"), 107000) << when;
        EXPECT_EQ(db.scalar(kEntries, "select count(*) from fpiste"), 3) << when; // with ETAT DES TABLES
        EXPECT_TRUE(checkIntegrity(db).intact()) << when;
    };
    std::vector<std::string> steps;
    for (int stop = 1;; ++stop) {
        fs::remove_all(year);
        steps.clear();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            std::string error;
            const bool made = prepareExerciseFolder(s, error, nullptr, [&](const std::string&) {
                if (++seen == stop) _exit(7);
            });
            _exit(made ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const std::string when = "killed at step " + std::to_string(stop);
        if (WEXITSTATUS(status) == 0) {
            whole("not killed");
            EXPECT_GT(stop, 8); // the folder, every file, the databases and the rename
            break;
        }
        ASSERT_EQ(WEXITSTATUS(status), 7) << when;
        if (fs::exists(year)) whole(when);
        std::string error;
        ASSERT_TRUE(prepareExerciseFolder(s, error)) << when << ": " << error;
        whole(when + ", then signed in");
        EXPECT_EQ(entries(year.parent_path()), (std::vector<std::string>{"2019", "2020"})) << when;
    }
#endif
}

// At each sign-in the openings follow the previous year: recomputed when that year changed, with their
// record and a box; left alone when they are right, and in a closed year.
TEST(ExerciseFolder, SignInBringsOpeningsFollowingAnOpenYearUpToDate) {
    ProgramFolder folder;
    writePreviousYear(folder, false);
    const Session s = folder.session("1", "2020");
    Db db;
    folder.openExercise(db, "1", "2020");
    EXPECT_EQ(followPreviousYear(db, s), "");
    {
        Db previous;
        folder.openExercise(previous, "1", "2019");
        testing_support::addLine(previous, 2, "03/01/2019", "VTE", "2", 1, "411001", "VENTE", 500, 0);
        testing_support::addLine(previous, 2, "03/01/2019", "VTE", "2", 2, "701000", "VENTE", 0, 500);
    }
    const std::int64_t records = db.scalar(kEntries, "select count(*) from fpiste");
    EXPECT_EQ(followPreviousYear(db, s), "Les soldes d'ouverture de 2020 ont été recalculés sur les soldes "
                                         "actuels de l'exercice 2019, qui n'est pas clôturé : ils restent "
                                         "provisoires.");
    EXPECT_EQ(db.scalar(kTables, "select SoldeouvD from fpcd where numcpte='411001'"), 107500);
    EXPECT_EQ(db.scalar(kTables, "select SoldeOuvC from fpcd where numcpte='120000'"), 10000);
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from fpiste"), records + 1);
    EXPECT_TRUE(checkIntegrity(db).intact());
    EXPECT_EQ(followPreviousYear(db, s), "");
    EXPECT_EQ(db.scalar(kEntries, "select count(*) from fpiste"), records + 1);

    // Closed, 2020 is not written, not even to follow 2019.
    {
        Db previous;
        folder.openExercise(previous, "1", "2019");
        testing_support::addLine(previous, 3, "04/01/2019", "VTE", "3", 1, "411001", "VENTE", 800, 0);
    }
    ASSERT_TRUE(db.update(kEntries, "begin"));
    ASSERT_TRUE(recordYearClosed(db, {}, 2020, "05/01/2021", "S|0|x"));
    ASSERT_TRUE(db.update(kEntries, "commit"));
    EXPECT_EQ(followPreviousYear(db, s), "");
    EXPECT_EQ(db.scalar(kTables, "select SoldeouvD from fpcd where numcpte='411001'"), 107500);
}

// A year closed before the mark existed (its lines deleted, its figures saved in its bil.db) is closed;
// the figures of the year before it in an open year's bil.db do not close that year.
TEST(ExerciseFolder, YearClosedTheFormerWayReadsAsClosed) {
    ProgramFolder folder;
    Db db;
    folder.openExercise(db, "1", "2020");
    ASSERT_TRUE(db.update(kSheet, "insert into fcloture (exercice, numcpte) values (2019, '512000')"));
    EXPECT_EQ(yearState(db, 2020), YearState::Open);
    EXPECT_EQ(closedYearRefusal(db), std::nullopt);
    ASSERT_TRUE(db.update(kSheet, "insert into fcloture (exercice, numcpte) values (2020, '512000')"));
    EXPECT_EQ(yearState(db, 2020), YearState::Closed);
    EXPECT_EQ(closedYearRefusal(db), "L'exercice 2020 est clôturé : il ne peut plus être modifié.");
    EXPECT_EQ(yearStateOf(folder.session("1", "2020").exercisePath(), 2020), YearState::Closed);
    EXPECT_EQ(yearStateOf(folder.path() / "Dossier 1" / "2018", 2018), YearState::Unreadable);
}

// Another program writing the year: the opening waits for it, and when the wait runs out it says the
// year is busy (never that a file cannot be opened), leaving nothing open.
TEST(ExerciseOpening, BusyYearIsWaitedForThenNamedBusy) {
    ProgramFolder folder;
    Db writer;
    const Session session = folder.openExercise(writer);
    ASSERT_TRUE(writer.update(kEntries, "begin exclusive"));

    Db impatient;
    impatient.setBusyWait(20);
    std::string message;
    EXPECT_FALSE(openExerciseDatabases(impatient, session, message));
    EXPECT_EQ(message, kYearBusyText);
    for (int conn = kTables; conn <= kLedgerPrint; ++conn)
        EXPECT_FALSE(impatient.isOpen(conn)) << conn;

    Db patient;
    int waits = 0;
    patient.setBusyWait(kBusyTimeoutMs, [&] {
        ++waits;
        if (writer.inTransaction(kEntries)) writer.update(kEntries, "commit");
    });
    message.clear();
    EXPECT_TRUE(openExerciseDatabases(patient, session, message)) << message;
    EXPECT_GE(waits, 1);
    EXPECT_TRUE(patient.isOpen(kLedgerPrint));
}
