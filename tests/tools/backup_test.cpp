/*
 * Checks the tools module's backup and restore against a program folder set up by the ToolsTest
 * fixture. The fixture provides db, session, folder, scripted dialogs that record questions,
 * default buttons and messages, and a status callback that collects texts into statuses. Each test
 * calls backupData, listBackups or restoreBackup, then compares folder bytes, dialogs, status
 * texts and database contents with fixed values. Several tests fork a child with a death test that
 * exits at a chosen status text, then check that the live year is still openable and consistent.
 * One test fills a small tmpfs to force a full disk, and it is skipped without root or on Windows.
 */
#include "tools/backup_ops.h"

#include "files/staged_folder.h"
#include "store/exercise.h"
#include "store/integrity.h"
#include "store/trail.h"
#include "tools_fixture.h"

#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <sys/mount.h>
#include <unistd.h>
#endif

using namespace tools;
using namespace tools_testing;

namespace {

// The status texts of a full backup, in order: one opening text, then one text per database file
// in alphabetical order, then an empty text that clears the status. There are six files, matching
// the six-file count checked in the first backup test.
const std::vector<std::string> kCopyStatuses = {"Sauvegarde en cours...",
                                                "Sauvegarde en cours >> Copie du fichier bal.db",
                                                "Sauvegarde en cours >> Copie du fichier bil.db",
                                                "Sauvegarde en cours >> Copie du fichier glprint.db",
                                                "Sauvegarde en cours >> Copie du fichier imp.db",
                                                "Sauvegarde en cours >> Copie du fichier lastsolde.db",
                                                "Sauvegarde en cours >> Copie du fichier table.db",
                                                ""};
const Box kBackupDone{"Terminé", "Sauvegarde terminée ! "};
// Asked only when the day folder already exists. The restore question below is asked before any
// restore.
const std::string kSameDayQuestion =
    "Attention, Ce dossier a déjà été sauvegardé à la même date. Si vous sauvegardez maintenant, il sera "
    "supprimé et remplacé par la base de données actuelle. Êtes-vous sûr de vouloir continuer ?";
const std::string kRestoreQuestion =
    "Êtes-vous sûr de vouloir restaurer la sauvegarde sélectionnée? (ATTENTION ! La base de données "
    "actuelle "
    "sera supprimée et remplacée par la sauvegarde que vous allez restaurer)";

} // namespace

TEST(BackupFolderName, IsTheDayAsEightDigits) {
    // Each day is written as two digits of day, two of month and four of year, so 5 March 2025
    // gives 05032025 and 31 January 2020 gives 31012020.
    const struct {
        store::Date day;
        const char* name;
    } cases[] = {{{2025, 3, 5}, "05032025"}, {{2024, 12, 10}, "10122024"}, {{2020, 1, 31}, "31012020"}};
    for (const auto& c : cases)
        EXPECT_EQ(backupFolderName(c.day), c.name);
    // One folder per company and year: dossier 998 no longer overwrites dossier 999's backup of the day.
    store::Session s{"/prog", "7", "2025"};
    // The path goes from the program folder into sauvegardes, then "Dossier" and the company, then
    // the year, then the day name.
    EXPECT_EQ(backupFolderPath(s, "05032025"), fs::path("/prog/sauvegardes/Dossier 7/2025/05032025"));
}

// sauvegardes is missing from a fresh program folder: the first backup makes it.
TEST_F(ToolsTest, FirstBackupOfTheDayCopiesEveryFileWithoutAQuestion) {
    // The fixture's program folder has no sauvegardes folder, so backupData must create the whole
    // chain of folders itself.
    ASSERT_FALSE(fs::exists(folder.path() / "sauvegardes"));
    // The sub-account gives the copied files content beyond the template.
    addSubAccount(db, "411000", "CLIENT", 100, 0);
    EXPECT_TRUE(backupData(dialogs, session, "05032025", status()));
    const fs::path target = backupFolderPath(session, "05032025");
    // folderBytes maps each file name to its contents. Equal maps mean every file was copied byte
    // for byte and no extra file was added.
    EXPECT_EQ(folderBytes(target), folderBytes(session.exercisePath()));
    EXPECT_EQ(folderBytes(target).size(), 6u);
    // Only the final day folder remains, so no staging copy is left beside it.
    EXPECT_EQ(entries(target.parent_path()), std::vector<std::string>{"05032025"}); // nothing left beside
    EXPECT_EQ(statuses, kCopyStatuses);
    EXPECT_EQ(dialogs.messages, std::vector<Box>{kBackupDone});
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(ToolsTest, SecondBackupOfTheSameDayAsksBeforeReplacing) {
    // The first backup of the day is made without a question. The loop below then answers the
    // replacement question both ways.
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    const fs::path target = backupFolderPath(session, "05032025");
    const std::string first = fileBytes(target / "imp.db");
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    // Without this guard the new line might leave imp.db unchanged, and "kept" could not be told
    // apart from "replaced" below.
    ASSERT_NE(fileBytes(exerciseFile("imp.db")), first);

    // The answer no comes first: the earlier copy must survive it. The answer yes then replaces it
    // with the current imp.db.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        dialogs.clear();
        statuses.clear();
        dialogs.answerYesNo(yes);
        EXPECT_EQ(backupData(dialogs, session, "05032025", status()), yes);
        EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Dossier existant", kSameDayQuestion}}));
        // No is the default button, so pressing Enter keeps the earlier backup.
        EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
        EXPECT_EQ(fileBytes(target / "imp.db"), yes ? fileBytes(exerciseFile("imp.db")) : first);
        EXPECT_EQ(dialogs.messages, yes ? std::vector<Box>{kBackupDone} : std::vector<Box>{});
        // A refused replacement emits no status text at all, not even the empty clearing one.
        EXPECT_EQ(statuses, yes ? kCopyStatuses : std::vector<std::string>{});
    }
}

TEST_F(ToolsTest, FailedBackupCopyIsReportedAndNotCalledDone) {
    fs::create_directories(exerciseBackups(session));
    // A plain file sitting at the day folder's path makes creating that folder fail.
    std::ofstream(backupFolderPath(session, "05032025")) << "a file where the folder should go";
    EXPECT_FALSE(backupData(dialogs, session, "05032025", status()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Erreur");
    EXPECT_TRUE(dialogs.messages[0].text.starts_with("Impossible de créer le dossier "))
        << dialogs.messages[0].text;
    EXPECT_NE(dialogs.messages[0].text.find("05032025"), std::string::npos);
    // The failure comes before any copy, so no status text is emitted.
    EXPECT_TRUE(statuses.empty());
}

// Only the open exercise's backups, newest first, then the former one-folder-per-day layout, marked.
TEST_F(ToolsTest, ListingShowsTheExercisesBackupsNewestFirstThenTheFormerLayout) {
    // With no sauvegardes folder the listing is empty rather than an error.
    EXPECT_TRUE(listBackups(session).empty()); // no sauvegardes folder at all
    const fs::path backups = folder.path() / "sauvegardes";
    const fs::path own = exerciseBackups(session);
    // Names that start with a dot, such as a staging copy or a cache folder, must not be listed.
    // The day folders are created out of date order.
    for (const char* name : {"01022024", "10122024", "09122024", ".10122024.copie", ".cache"})
        fs::create_directories(own / name);
    // Another company's backups and another year's backups sit under the same sauvegardes folder
    // and must not appear.
    fs::create_directories(backups / "Dossier 2" / "2020" / "11122024"); // another company
    fs::create_directories(backups / "Dossier 1" / "2019" / "11122024"); // another year
    for (const char* name : {"15012024", "02022023", ".01012024"})
        fs::create_directories(backups / name);
    // Plain files are never listed, even when they are named like a day. Only folders count.
    std::ofstream(backups / "notes.txt") << "x";
    std::ofstream(backups / "02022024") << "a file named like a backup";
    std::ofstream(own / "03022024") << "a file named like a backup";
    using Cells = std::vector<std::string>;
    std::vector<Cells> shown;
    for (const ui::GridRow& row : listBackups(session))
        shown.push_back(row.cells);
    // Each row holds the day as dd/mm/yyyy and the folder's full path. The former-layout rows come
    // after all of the year's own rows and carry the marker.
    EXPECT_EQ(shown, (std::vector<Cells>{{"10/12/2024", (own / "10122024").string()},
                                         {"09/12/2024", (own / "09122024").string()},
                                         {"01/02/2024", (own / "01022024").string()},
                                         {"15/01/2024 (ancien format)", (backups / "15012024").string()},
                                         {"02/02/2023 (ancien format)", (backups / "02022023").string()}}));
}

TEST_F(ToolsTest, TwoCompaniesBackedUpTheSameDayKeepTheirOwnBackups) {
    addSubAccount(db, "411000", "CLIENT 999", 100, 0);
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    store::Db other;
    // A second company in the same program folder, with the same year and the same day name.
    const store::Session second = folder.openExercise(other, "998", "2020");
    addSubAccount(other, "411000", "CLIENT 998", 200, 0);
    ASSERT_TRUE(backupData(dialogs, second, "05032025", status()));
    // Each company has its own path, so the second backup does not raise the same-day question.
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(folderBytes(backupFolderPath(session, "05032025")), folderBytes(session.exercisePath()));
    EXPECT_EQ(folderBytes(backupFolderPath(second, "05032025")), folderBytes(second.exercisePath()));
    ASSERT_EQ(listBackups(second).size(), 1u);
    EXPECT_EQ(listBackups(second)[0].cell(1), backupFolderPath(second, "05032025").string());
}

// A backup killed midway used to be listed like a good one.
TEST_F(ToolsTest, ACopyLeftByAKilledBackupIsNeverListedAndTheNextBackupClearsIt) {
    const fs::path target = backupFolderPath(session, "05032025");
    // copyPath gives the staging path beside the target, so this folder stands for what a killed
    // backup leaves behind.
    const fs::path leftover = files::StagedFolder::copyPath(target);
    fs::create_directories(leftover);
    std::ofstream(leftover / "imp.db") << "";
    // Only a staging copy exists, so nothing is listed.
    EXPECT_TRUE(listBackups(session).empty());
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(listBackups(session).size(), 1u);
}

// A full disk midway used to leave a partial backup, listed like a good one.
TEST_F(ToolsTest, BackupOntoAFullFileSystemLeavesNoBackupAndTheEarlierOneIntact) {
#if defined(_WIN32)
    GTEST_SKIP() << "a small file system to fill is a Linux tmpfs mount; Windows has no such mount";
#else
    // Mounting needs root. Without it the test is skipped rather than failed.
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    // The sum of the exercise's file sizes, which is the size of one backup.
    std::uintmax_t size = 0;
    for (const auto& [name, bytes] : folderBytes(session.exercisePath()))
        size += bytes.size();
    const fs::path own = exerciseBackups(session);
    fs::create_directories(own);
    // Room for one backup, not for two.
    const std::string options = "size=" + std::to_string((size + size / 2) / 4096 * 4096);
    if (mount("tmpfs", own.c_str(), "tmpfs", 0, options.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // The mount is undone on every exit from the scope, including an early return from a failed
    // ASSERT. MNT_DETACH detaches it even while it is busy.
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{own};

    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    const auto first = folderBytes(backupFolderPath(session, "05032025"));
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    dialogs.clear();
    dialogs.answerYesNo(true);
    // The answer is yes, so the replacement is attempted and fails partway through for lack of
    // space.
    EXPECT_FALSE(backupData(dialogs, session, "05032025", status()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Erreur");
    EXPECT_TRUE(dialogs.messages[0].text.starts_with("Impossible de copier le fichier "))
        << dialogs.messages[0].text;
    EXPECT_TRUE(dialogs.messages[0].text.ends_with(" : Disque plein")) << dialogs.messages[0].text;
    // The earlier backup is unchanged byte for byte, and no staging folder is left beside it.
    EXPECT_EQ(folderBytes(backupFolderPath(session, "05032025")), first);
    EXPECT_EQ(entries(own), std::vector<std::string>{"05032025"});
    EXPECT_EQ(listBackups(session).size(), 1u);
#endif
}

TEST_F(ToolsTest, RestoreWithoutSelectionOnlySaysSo) {
    // This status is set beforehand, to show that the refusal still clears the status with an
    // empty text.
    statuses.push_back("before");
    EXPECT_FALSE(restoreBackup(db, dialogs, session, "", status()));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Sélectionnez la sauvegarde à restaurer ! "}}));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(statuses, (std::vector<std::string>{"before", ""}));
}

TEST_F(ToolsTest, RestoreAnsweredNoCopiesNothing) {
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    dialogs.clear();
    dialogs.answerYesNo(false);
    const std::string source = backupFolderPath(session, "05032025").string();
    EXPECT_FALSE(restoreBackup(db, dialogs, session, source, status()));
    EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Confirmation", kRestoreQuestion}}));
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
    EXPECT_TRUE(dialogs.messages.empty());
    // The line added after the backup is still there, so the answer no left the live year
    // untouched.
    EXPECT_EQ(count(store::kEntries, "fimp"), 1);
}

// The open connections must read the restored files afterwards, not the replaced ones.
TEST_F(ToolsTest, BackupThenRestoreRoundTripsEveryFileAndConnectionsSeeIt) {
    addSubAccount(db, "411000", "CLIENT", 100000, 0);
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    const fs::path backup = backupFolderPath(session, "05032025");
    const auto saved = folderBytes(backup);

    addLine(db, 2, "03/01/2020", "VTE", "2", 1, "411000", "VENTE", 700, 0);
    addLine(db, 2, "03/01/2020", "VTE", "2", 2, "700000", "VENTE", 0, 700);
    // These changes touch the tables and balance databases, and the restore must undo each of
    // them.
    db.update(store::kTables, "update fpcd set SoldeouvD=1");
    db.update(store::kBalance, "insert into fbal (numcpte) values ('411000')");
    // A read left pending on the entries connection. The restore must still succeed with it open.
    db.query(store::kEntries, "select * from fimp"); // a read left pending, as windows do
    ASSERT_TRUE(db.next(store::kEntries));

    // The head of the trail before the restore. The restored year's RESTAURATION record must name
    // it.
    const store::TrailHead abandoned = store::trailHead(db);
    dialogs.clear();
    statuses.clear();
    dialogs.answerYesNo(true);
    EXPECT_TRUE(restoreBackup(db, dialogs, session, backup.string(), status()));
    // Every file as saved, but the restored trail names the one abandoned.
    auto restored = folderBytes(session.exercisePath());
    // imp.db alone differs from the backup, because the restore adds its trail record there. Once
    // the saved bytes are put back in, every other file must match the backup exactly.
    EXPECT_NE(restored["imp.db"], saved.at("imp.db"));
    restored["imp.db"] = saved.at("imp.db");
    EXPECT_EQ(restored, saved);
    db.query(store::kEntries, "select operation,avant from fpiste_texte order by seq desc limit 1");
    ASSERT_TRUE(db.next(store::kEntries));
    EXPECT_EQ(db.text(store::kEntries, 0), "RESTAURATION");
    EXPECT_EQ(db.text(store::kEntries, 1), "H|" + std::to_string(abandoned.seq) + "|" + abandoned.hash);
    // Only the line that was backed up remains. The two lines added afterwards are gone.
    EXPECT_EQ(count(store::kEntries, "fimp"), 1);
    // 100000 is the opening saved in the backup. It replaces the 1 set after the backup.
    EXPECT_EQ(db.scalar(store::kTables, "select SoldeouvD from fpcd"), 100000);
    EXPECT_EQ(count(store::kBalance, "fbal"), 0);
    // The check reads through the same db object, so its connections 0 to 5 must be open again
    // after the restore.
    for (int conn = 0; conn <= 5; ++conn)
        EXPECT_TRUE(db.isOpen(conn)) << conn;
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Le programme est en train de restaurer la base de données...",
                                        "Copie du fichier bal.db", "Copie du fichier bil.db",
                                        "Copie du fichier glprint.db", "Copie du fichier imp.db",
                                        "Copie du fichier lastsolde.db", "Copie du fichier table.db",
                                        "Ouverture de l'exercice restauré...", "", ""}));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Terminé", "La sauvegarde a été restaurée ! "}}));
    // Only the year folder is left in the company folder, with no staging copy or set-aside copy
    // of the former year beside it.
    EXPECT_EQ(entries(session.exercisePath().parent_path()), std::vector<std::string>{"2020"});
    EXPECT_TRUE(errors.empty());
}

// A backup that is not whole is refused before anything of the exercise is touched, naming the file
// and, where the full check finds it, the damaged index: an index entry filed under another account
// passes quick_check and would give other figures.
TEST_F(ToolsTest, RestoreRefusesADamagedBackupAndNamesTheFile) {
    // All 2000 inserts run in one transaction. Odd values of i go to 411000 and even ones to
    // 512000, so each account holds 1000 lines under the fimp_account index that the cases damage.
    db.update(store::kEntries, "begin");
    for (int i = 1; i <= 2000; ++i)
        addLine(db, i, "02/01/2020", "VTE", "1", 1, i % 2 ? "411000" : "512000", "VENTE", i, 0);
    db.update(store::kEntries, "commit");
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    const fs::path good = backupFolderPath(session, "05032025");
    // The damaged copy goes to another day folder, so the good backup is never altered and can be
    // copied again for each case.
    const fs::path bad = backupFolderPath(session, "06032025");
    // Each case gives the file to damage, how to damage it, and the suffix the message must carry.
    // Only the two index cases name the index.
    const struct {
        const char* what;
        const char* file;
        void (*damage)(const fs::path&);
        const char* detail;
    } cases[] = {
        {"a copy cut short", "imp.db", [](const fs::path& f) { fs::resize_file(f, 0); }, ""},
        {"a file missing", "bil.db", [](const fs::path& f) { fs::remove(f); }, ""},
        {"garbage in a page", "imp.db",
         [](const fs::path& f) { testing_support::damageIndexLeaf(f, "fimp_account"); },
         " (index fimp_account)"},
        {"an entry filed under another account", "imp.db",
         [](const fs::path& f) { testing_support::misfileIndexEntry(f, "fimp_account", "512000", "411000"); },
         " (index fimp_account)"},
    };
    const auto live = folderBytes(session.exercisePath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a clean copy of the good backup.
        fs::remove_all(bad);
        fs::copy(good, bad);
        c.damage(bad / c.file);
        dialogs.clear();
        dialogs.answerYesNo(true);
        EXPECT_FALSE(restoreBackup(db, dialogs, session, bad.string(), status()));
        EXPECT_EQ(dialogs.messages,
                  (std::vector<Box>{
                      {"Erreur", "Sauvegarde endommagée : " + (bad / c.file).string() + c.detail + " !"}}));
        // The live year is identical byte for byte to before, so the refusal came before any file
        // was replaced.
        EXPECT_EQ(folderBytes(session.exercisePath()), live);
        EXPECT_EQ(entries(session.exercisePath().parent_path()), std::vector<std::string>{"2020"});
        EXPECT_EQ(count(store::kEntries, "fimp"), 2000);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ToolsTest, BackupOfTheFormerLayoutIsRestorable) {
    addSubAccount(db, "411000", "CLIENT", 100, 0);
    // The former layout put a day folder directly under sauvegardes, with no company or year
    // level.
    const fs::path old = folder.path() / "sauvegardes" / "01022024";
    fs::create_directories(old.parent_path());
    fs::copy(session.exercisePath(), old);
    // The sub-account is deleted after the copy, so a successful restore shows up as the count
    // going back to 1.
    db.update(store::kTables, "delete from fpcd");
    ASSERT_EQ(listBackups(session).at(0).cell(1), old.string());
    dialogs.answerYesNo(true);
    EXPECT_TRUE(restoreBackup(db, dialogs, session, old.string(), status()));
    EXPECT_EQ(count(store::kTables, "fpcd"), 1);
}

// A restore killed midway used to leave zero-byte or mixed databases in the live year; signing in then
// showed only « Ouverture … impossible! » and the restore window could no longer be reached.
TEST_F(ToolsTest, RestoreKilledBetweenTwoFileCopiesLeavesTheExerciseAsItWas) {
    // The test needs forking death tests and is skipped where they cannot run.
    if (testing_support::kNoFork) GTEST_SKIP() << testing_support::kNoForkReason;
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    addLine(db, 2, "03/01/2020", "VTE", "2", 1, "411000", "VENTE", 700, 0);
    const auto live = folderBytes(session.exercisePath());
    const std::string source = backupFolderPath(session, "05032025").string();

    // A forked copy of this process stops dead between the second and the third file: nothing of it
    // runs after, as when it is killed.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            struct Yes : testing_support::ScriptedDialogs {
                bool askYesNo(const std::string&, const std::string&, ui::Answer) override { return true; }
            } yes;
            int copied = 0;
            restoreBackup(db, yes, session, source, [&](const std::string& text) {
                // std::_Exit ends the child at once, with no destructors or exit handlers, as a
                // kill would. Code 9 shows the stop point was reached, and code 1 would mean the
                // restore returned first.
                if (text.starts_with("Copie du fichier") && ++copied == 2) std::_Exit(9);
            });
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(9), "");

    // Whatever the child had done, the live year's files are exactly as they were before the
    // restore.
    EXPECT_EQ(folderBytes(session.exercisePath()), live);
    std::string failure;
    store::Db reopened;
    // Fresh connections on the files as they are, the way the next sign-in opens them.
    EXPECT_TRUE(store::openExerciseDatabases(reopened, session, failure)) << failure;
    // The next restore clears what the killed one left and goes through.
    dialogs.answerYesNo(true);
    // The parent's own db, dialogs and status are used here, after the child's leftovers.
    EXPECT_TRUE(restoreBackup(db, dialogs, session, source, status()));
    EXPECT_EQ(count(store::kEntries, "fimp"), 1);
    EXPECT_EQ(entries(session.exercisePath().parent_path()), std::vector<std::string>{"2020"});
}

// Killed as soon as the restored year is in place, the restore has left its record in it: the record is
// committed in the copy before the swap, never after it.
TEST_F(ToolsTest, RestoredYearHoldsItsRecordFromTheMomentItIsInPlace) {
    if (testing_support::kNoFork) GTEST_SKIP() << testing_support::kNoForkReason;
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    addLine(db, 2, "03/01/2020", "VTE", "2", 1, "411000", "VENTE", 700, 0);
    const std::string source = backupFolderPath(session, "05032025").string();
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            struct Yes : testing_support::ScriptedDialogs {
                bool askYesNo(const std::string&, const std::string&, ui::Answer) override { return true; }
            } yes;
            bool copied = false;
            restoreBackup(db, yes, session, source, [&](const std::string& text) {
                // The flag is set by the first copy text, so no status text before copying can
                // trigger the exit.
                if (text.starts_with("Copie du fichier")) copied = true;
                if (copied && text.empty()) std::_Exit(9); // the first thing after the swap
            });
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(9), "");
    store::Db restored;
    // Opening the year afresh reads what is on disk after the kill.
    folder.openExercise(restored);
    // One line: the backup's content, not the live year's two lines.
    EXPECT_EQ(restored.scalar(store::kEntries, "select count(*) from fimp"), 1);
    restored.query(store::kEntries, "select operation from fpiste_texte order by seq desc limit 1");
    ASSERT_TRUE(restored.next(store::kEntries));
    EXPECT_EQ(restored.text(store::kEntries, 0), "RESTAURATION");
}

// Killed at any step, before its copy, between its files, once the year is swapped but before it is
// opened, or after: at the next sign-in the register of trail heads and the year agree, and the check
// finds nothing.
TEST_F(ToolsTest, ARestoreKilledAtAnyStepLeavesTheRegisterAndTheYearInAgreement) {
    if (testing_support::kNoFork) GTEST_SKIP() << testing_support::kNoForkReason;
    // Closes every connection and reopens the year, the way a sign-in does, and reports any
    // failure with its text.
    auto signedIn = [&] {
        db.closeAll();
        std::string failure;
        EXPECT_TRUE(store::openExerciseDatabases(db, session, failure)) << failure;
    };
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    // The trail is restarted after each added line, so both the backup and the live year hold a
    // trail that matches their books.
    testing_support::restartTrail(db);
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    addLine(db, 2, "03/01/2020", "VTE", "2", 1, "411000", "VENTE", 700, 0);
    testing_support::restartTrail(db);
    const std::string source = backupFolderPath(session, "05032025").string();
    GTEST_FLAG_SET(death_test_style, "fast");
    // A restore emits ten status texts, as the round-trip test lists them. Steps 1 to 10 therefore
    // stop at each one, and step 11 is never reached, so that child runs the whole restore and
    // exits with 9 after it.
    for (int step = 1; step <= 11; ++step) {
        SCOPED_TRACE("killed at status " + std::to_string(step));
        // Each iteration signs in first, so the child starts from whatever the previous iteration
        // left on disk.
        signedIn();
        EXPECT_EXIT(
            {
                struct Yes : testing_support::ScriptedDialogs {
                    bool askYesNo(const std::string&, const std::string&, ui::Answer) override {
                        return true;
                    }
                } yes;
                int told = 0;
                restoreBackup(db, yes, session, source, [&](const std::string&) {
                    if (++told == step) std::_Exit(9);
                });
                std::_Exit(9); // past the last step: the whole restore
            },
            ::testing::ExitedWithCode(9), "");
        signedIn();
        const store::IntegrityReport report = store::checkIntegrity(db, store::FileCheck::Quick);
        EXPECT_EQ(report.problems, std::vector<std::string>{}) << store::integrityReportText(report);
        // The register's head for this year's entries file must exist and match the hash of the
        // trail's actual head.
        const auto registered = store::registeredHead(db, store::kEntries, store::kRegisterSchema,
                                                      store::yearKeyOf(db.fileName(store::kEntries)));
        ASSERT_TRUE(registered);
        EXPECT_EQ(registered->hash, store::trailHead(db).hash);
    }
}

TEST_F(ToolsTest, FailedRestoreIsReportedAndTheExerciseStaysOpen) {
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    dialogs.answerYesNo(true);
    // A day folder that was never created.
    const fs::path missing = folder.path() / "sauvegardes" / "01012020";
    EXPECT_FALSE(restoreBackup(db, dialogs, session, missing.string(), status()));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Dossier introuvable : " + missing.string()}}));
    // Only the opening text and the clearing empty text are emitted. No copy is started.
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Le programme est en train de restaurer la base de données...", ""}));
    EXPECT_EQ(count(store::kEntries, "fimp"), 1);
    EXPECT_TRUE(errors.empty());
}
