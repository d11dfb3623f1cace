#include "tools/backup_ops.h"

#include "tools_fixture.h"

using namespace tools;
using namespace tools_testing;

namespace {

const std::vector<std::string> kCopyStatuses = {"Sauvegarde en cours...",
                                                "Sauvegarde en cours >> Copie du fichier bal.db",
                                                "Sauvegarde en cours >> Copie du fichier bil.db",
                                                "Sauvegarde en cours >> Copie du fichier glprint.db",
                                                "Sauvegarde en cours >> Copie du fichier imp.db",
                                                "Sauvegarde en cours >> Copie du fichier lastsolde.db",
                                                "Sauvegarde en cours >> Copie du fichier table.db",
                                                ""};
const Box kBackupDone{"Terminé", "Sauvegarde terminée ! "};
const std::string kSameDayQuestion =
    "Attention, Ce dossier a déjà été sauvegardé à la même date. Si vous sauvegardez maintenant, il sera "
    "supprimé et remplacé par la base de données actuelle. Etes vous sûr de vouloir continuer ?";
const std::string kRestoreQuestion =
    "Etes  vous sûr de vouloir restaurer la sauvegarde sélectionnée? (ATTENTION ! La base de données "
    "actuelle "
    "sera supprimée et remplacée par la sauvegarde que vous allez restaurer)";

} // namespace

TEST(BackupFolderName, IsTheDayAsEightDigits) {
    const struct {
        store::Date day;
        const char* name;
    } cases[] = {{{2025, 3, 5}, "05032025"}, {{2024, 12, 10}, "10122024"}, {{2020, 1, 31}, "31012020"}};
    for (const auto& c : cases)
        EXPECT_EQ(backupFolderName(c.day), c.name);
    store::Session s;
    s.programDir = "/prog";
    EXPECT_EQ(backupFolderPath(s, "05032025"), fs::path("/prog/sauvegardes/05032025"));
}

// sauvegardes is missing from a fresh program folder: the first backup makes it.
TEST_F(ToolsTest, FirstBackupOfTheDayCopiesEveryFileWithoutAQuestion) {
    ASSERT_FALSE(fs::exists(folder.path() / "sauvegardes"));
    addSubAccount(db, "411000", "CLIENT", 100, 0);
    EXPECT_TRUE(backupData(dialogs, session, "05032025", status()));
    const fs::path target = folder.path() / "sauvegardes" / "05032025";
    EXPECT_EQ(folderBytes(target), folderBytes(session.exercisePath()));
    EXPECT_EQ(folderBytes(target).size(), 6u);
    EXPECT_EQ(statuses, kCopyStatuses);
    EXPECT_EQ(dialogs.messages, std::vector<Box>{kBackupDone});
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(ToolsTest, SecondBackupOfTheSameDayAsksBeforeReplacing) {
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    const fs::path target = folder.path() / "sauvegardes" / "05032025";
    const std::string first = fileBytes(target / "imp.db");
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    ASSERT_NE(fileBytes(exerciseFile("imp.db")), first);

    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        dialogs.clear();
        statuses.clear();
        dialogs.answerYesNo(yes);
        EXPECT_EQ(backupData(dialogs, session, "05032025", status()), yes);
        EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Dossier existant", kSameDayQuestion}}));
        EXPECT_EQ(fileBytes(target / "imp.db"), yes ? fileBytes(exerciseFile("imp.db")) : first);
        EXPECT_EQ(dialogs.messages, yes ? std::vector<Box>{kBackupDone} : std::vector<Box>{});
        EXPECT_EQ(statuses, yes ? kCopyStatuses : std::vector<std::string>{});
    }
}

TEST_F(ToolsTest, FailedBackupCopyIsReportedAndNotCalledDone) {
    fs::create_directories(folder.path() / "sauvegardes");
    std::ofstream(folder.path() / "sauvegardes" / "05032025") << "a file where the folder should go";
    EXPECT_FALSE(backupData(dialogs, session, "05032025", status()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Erreur");
    EXPECT_TRUE(dialogs.messages[0].text.starts_with("Impossible de créer le dossier "))
        << dialogs.messages[0].text;
    EXPECT_NE(dialogs.messages[0].text.find("05032025"), std::string::npos);
    EXPECT_TRUE(statuses.empty());
}

TEST_F(ToolsTest, ListingShowsDatedFoldersOnly) {
    EXPECT_TRUE(listBackups(folder.path()).empty()); // no sauvegardes folder at all
    const fs::path backups = folder.path() / "sauvegardes";
    for (const char* name : {"10122024", "01022024", ".cache", ".01012024"})
        fs::create_directories(backups / name);
    std::ofstream(backups / "notes.txt") << "x";
    std::ofstream(backups / "02022024") << "a file named like a backup";
    const ui::GridRows rows = listBackups(folder.path());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"01/02/2024", (backups / "01022024").string()}));
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"10/12/2024", (backups / "10122024").string()}));
}

TEST_F(ToolsTest, RestoreWithoutSelectionOnlySaysSo) {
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
    const std::string source = (folder.path() / "sauvegardes" / "05032025").string();
    EXPECT_FALSE(restoreBackup(db, dialogs, session, source, status()));
    EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Confirmation", kRestoreQuestion}}));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(count(store::kEntries, "fimp"), 1);
}

// The open connections must read the restored files afterwards, not the replaced ones.
TEST_F(ToolsTest, BackupThenRestoreRoundTripsEveryFileAndConnectionsSeeIt) {
    addSubAccount(db, "411000", "CLIENT", 100000, 0);
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    ASSERT_TRUE(backupData(dialogs, session, "05032025", status()));
    const fs::path backup = folder.path() / "sauvegardes" / "05032025";
    const auto saved = folderBytes(backup);

    addLine(db, 2, "03/01/2020", "VTE", "2", 1, "411000", "VENTE", 700, 0);
    addLine(db, 2, "03/01/2020", "VTE", "2", 2, "700000", "VENTE", 0, 700);
    db.update(store::kTables, "update fpcd set SoldeouvD=1");
    db.update(store::kBalance, "insert into fbal (numcpte) values ('411000')");
    db.query(store::kEntries, "select * from fimp"); // a read left pending, as windows do
    ASSERT_TRUE(db.next(store::kEntries));

    dialogs.clear();
    statuses.clear();
    dialogs.answerYesNo(true);
    EXPECT_TRUE(restoreBackup(db, dialogs, session, backup.string(), status()));
    EXPECT_EQ(folderBytes(session.exercisePath()), saved);
    EXPECT_EQ(count(store::kEntries, "fimp"), 1);
    EXPECT_EQ(db.scalar(store::kTables, "select SoldeouvD from fpcd"), 100000);
    EXPECT_EQ(count(store::kBalance, "fbal"), 0);
    for (int conn = 0; conn <= 5; ++conn)
        EXPECT_TRUE(db.isOpen(conn)) << conn;
    EXPECT_EQ(statuses,
              (std::vector<std::string>{
                  "Le programme est en train de restaurer la base de données...", "Copie du fichier bal.db",
                  "Copie du fichier bil.db", "Copie du fichier glprint.db", "Copie du fichier imp.db",
                  "Copie du fichier lastsolde.db", "Copie du fichier table.db", "", ""}));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Terminé", "La sauvegarde a été restaurée ! "}}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ToolsTest, FailedRestoreIsReportedAndTheExerciseStaysOpen) {
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    dialogs.answerYesNo(true);
    const fs::path missing = folder.path() / "sauvegardes" / "01012020";
    EXPECT_FALSE(restoreBackup(db, dialogs, session, missing.string(), status()));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Dossier introuvable : " + missing.string()}}));
    EXPECT_EQ(statuses, std::vector<std::string>{""});
    EXPECT_EQ(count(store::kEntries, "fimp"), 1);
    EXPECT_TRUE(errors.empty());
}
