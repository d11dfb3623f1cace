// A full disk under the lettrage and a statement's import: the box says the cause and the file, SQLite's
// words and the statement follow on a line of their own, and nothing is written.
#include "bank/statement_ops.h"
#include "bank_fixture.h"
#include "entries/lettering_ops.h"
#include "store/exercise.h"

#if !defined(_WIN32)
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace {

namespace fs = std::filesystem;

struct FullDiskTest : bank_testing::BankTest {
    fs::path year, aside;
    bool mounted = false;

    // The year's files moved onto a small file system of their own, filled to its last byte.
    void fillTheDisk() {
#if defined(_WIN32)
        GTEST_SKIP() << "a small file system to fill is a Linux tmpfs mount; Windows has no such mount";
#else
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        year = session.exercisePath();
        aside = year.parent_path() / "hors du disque plein";
        db.closeAll();
        fs::rename(year, aside);
        fs::create_directories(year);
        if (mount("tmpfs", year.c_str(), "tmpfs", 0, "size=4m") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
        for (const auto& file : fs::directory_iterator(aside))
            fs::copy_file(file.path(), year / file.path().filename());
        {
            std::ofstream fill(year / "remplissage", std::ios::binary);
            const std::string block(4096, 'x');
            while (fill.write(block.data(), block.size())) {
            }
        }
        folder.openParams(db);
        std::string failure;
        ASSERT_TRUE(store::openExerciseDatabases(db, session, failure)) << failure;
#endif
    }
    void TearDown() override {
        db.closeAll();
#if !defined(_WIN32)
        if (mounted) umount2(year.c_str(), MNT_DETACH);
#endif
        errors.clear(); // each test looks at its own
    }
    // The one box of the failure: « Disque plein : » the year's imp.db (and the files attached to its
    // connection), then SQLite's words and the statement.
    void expectOneFullDiskBox(const std::string& statement) {
        ASSERT_EQ(errors.size(), 1u);
        const std::string& text = errors[0];
        const std::size_t line = text.find('\n');
        ASSERT_NE(line, std::string::npos) << text;
        EXPECT_EQ(text.substr(0, line), "Disque plein : " + (year / "imp.db").string() + " ou " +
                                            (folder.path() / "param.db").string());
        EXPECT_TRUE(
            text.substr(line + 1).starts_with("database or disk is full    Db=1 query$= " + statement))
            << text;
    }
};

TEST_F(FullDiskTest, LetteringSaysTheCauseAndTheFileAndLettersNothing) {
    book("05/01/2020", -50000, "REGLEMENT CLIENT", "R1");
    book("06/01/2020", 50000, "FACTURE CLIENT", "F1");
    fillTheDisk();
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(entries::letterLines(db, dialogs, "411000", {{1, 2}, {2, 2}}), std::nullopt);
    expectOneFullDiskBox("insert into main.flettrage");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(count("select count(*) from flettrage"), 0);
}

TEST_F(FullDiskTest, StatementImportSaysTheCauseAndTheFileAndImportsNothing) {
    fillTheDisk();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string lines = "Date;Libellé;Montant;Réf\n02/01/2020;VIR RECU;500,00;VIR1\n";
    EXPECT_EQ(bank::importStatement(db, dialogs,
                                    {"512100", signedProfile(), file("releve.csv", lines), "1", "01/01/2020",
                                     "31/01/2020", "1000", "1500"}),
              std::nullopt);
    expectOneFullDiskBox("create table if not exists main.freleve");
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"L'import du relevé n'a pas abouti : rien n'a été "
                                                        "enregistré."});
    EXPECT_EQ(count("select count(*) from sqlite_master where name='freleve'"), 0);
}

} // namespace
