/*
 * Checks the folder copy and the per-year process lock against the real file system, under a
 * temporary root named with the process id. Before each test the fixture clears the root and
 * rebuilds from/sub, and removes the root afterwards. write and read move raw bytes. The copy
 * cases cover replacing and keeping files, a read-only target, error messages, a held file on
 * Windows and accented names. The lock case runs holders inside one process, then, on Linux only,
 * a forked child killed while holding.
 */
#include "files/copy_folder.h"
#include "files/system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace {

struct CopyFolderTest : ::testing::Test {
    // The process id keeps runs of the suite at the same time from sharing a root.
    fs::path root = fs::temp_directory_path() / ("vexcal-copy-" + std::to_string(getpid()));
    void SetUp() override {
        // Clearing first removes anything left by an earlier run that stopped before TearDown.
        fs::remove_all(root);
        fs::create_directories(root / "from" / "sub");
    }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when write returns.
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

} // namespace

TEST_F(CopyFolderTest, CopiesEverySubfolderReplacingFilesAndKeepingOthers) {
    write(root / "from" / "a.db", "new a");
    write(root / "from" / "sub" / "b.db", "new b");
    fs::create_directories(root / "to");
    write(root / "to" / "a.db", "old a");
    write(root / "to" / "kept.txt", "kept");
    // A read-only file in the way is replaced all the same, and left writable.
    fs::permissions(root / "to" / "a.db",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The callback names each copied file. kept.txt is not in the source, so it is never reported.
    std::vector<std::string> copied;
    std::string error;
    ASSERT_TRUE(files::copyFolder(root / "from", root / "to", error, [&](const fs::path& p) {
        copied.push_back(p.filename().string());
    })) << error;
    EXPECT_EQ(read(root / "to" / "a.db"), "new a");
    EXPECT_EQ(read(root / "to" / "sub" / "b.db"), "new b");
    EXPECT_EQ(read(root / "to" / "kept.txt"), "kept");
    EXPECT_NE(fs::status(root / "to" / "a.db").permissions() & fs::perms::owner_write, fs::perms::none);
    // Sorting keeps the check independent of the order in which copyFolder reports files.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"a.db", "b.db"}));
}

TEST_F(CopyFolderTest, MissingSourceAndUnwritableTargetAreReported) {
    std::string error;
    // A missing source fails before anything is made, and the message names the path.
    EXPECT_FALSE(files::copyFolder(root / "nowhere", root / "to", error));
    EXPECT_EQ(error, "Dossier introuvable : " + (root / "nowhere").string());
    EXPECT_FALSE(fs::exists(root / "to"));

    write(root / "from" / "a.db", "a");
    // A plain file where the target folder goes makes folder creation fail.
    write(root / "blocker", "a file where the target folder should be");
    EXPECT_FALSE(files::copyFolder(root / "from", root / "blocker", error));
    EXPECT_NE(error.find("Impossible de créer le dossier"), std::string::npos) << error;
}

// An antivirus or a second window holding the file: Windows refuses to open it, and the user is told why
// in French.
TEST_F(CopyFolderTest, AFileAnotherProgramHoldsIsSaidBusy) {
#if !defined(_WIN32)
    GTEST_SKIP() << "Linux files have no share modes: a file open elsewhere can still be replaced";
#else
    write(root / "from" / "a.db", "new a");
    fs::create_directories(root / "to");
    write(root / "to" / "a.db", "old a");
    // A share mode of 0 lets no other open succeed while the handle lives. It is closed before the
    // checks, so it is released even when one of them fails.
    const HANDLE held = CreateFileW((root / "to" / "a.db").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string error;
    const bool copied = files::copyFolder(root / "from", root / "to", error);
    CloseHandle(held);
    EXPECT_FALSE(copied);
    EXPECT_EQ(error, "Impossible de copier le fichier " + (root / "from" / "a.db").string() + " : " +
                         files::kBusyReason);
    // A failed copy leaves the target's old content in place.
    EXPECT_EQ(read(root / "to" / "a.db"), "old a");
#endif
}

// Names with accents reach the system as they are, on Windows through its wide-character calls.
TEST_F(CopyFolderTest, FolderNamesWithAccentsAreCopiedUnderTheirNames) {
    const fs::path company = root / "from" / files::utf8Path("Société Générale Béjaïa");
    fs::create_directories(company);
    write(company / files::utf8Path("écritures.db"), "lignes");
    std::string error;
    ASSERT_TRUE(files::copyFolder(root / "from", root / files::utf8Path("copie été"), error)) << error;
    const fs::path copied = root / files::utf8Path("copie été") / files::utf8Path("Société Générale Béjaïa") /
                            files::utf8Path("écritures.db");
    // The copied path goes through its own string and back through utf8Path, so the name
    // round-trips.
    EXPECT_EQ(read(files::utf8Path(copied.string())), "lignes");
    // The same names through the folder listing, as UTF-8 text.
    EXPECT_EQ(fs::directory_iterator(root / files::utf8Path("copie été"))->path().filename().string(),
              "Société Générale Béjaïa");
}

// The year's lock: one holder at a time, also inside one process; released by release(), by the end
// of the holder, and by the death of its process, even a killed one.
TEST_F(CopyFolderTest, ProcessLockHasOneHolderAndDiesWithItsProcess) {
    const fs::path file = root / ".2026.verrou";
    {
        // Both holders are in one process, so the lock must refuse a second holder even there.
        files::ProcessLock first, second;
        ASSERT_TRUE(first.take(file));
        EXPECT_TRUE(first.held());
        EXPECT_FALSE(second.take(file));
        EXPECT_FALSE(second.held());
        first.release();
        EXPECT_TRUE(second.take(file));
        // Moving hands the hold over, so first, released earlier, still cannot take the lock while
        // moved holds it.
        files::ProcessLock moved = std::move(second);
        EXPECT_TRUE(moved.held());
        EXPECT_FALSE(first.take(file));
    }
    // The scope's destructors must have released the lock.
    files::ProcessLock afterScope;
    EXPECT_TRUE(afterScope.take(file));
    afterScope.release();
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no fork(): the killed holder is tried on Linux";
#else
    // The pipe makes the parent wait until the child has tried the lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::ProcessLock held;
        // The child reports y or n, then pauses forever, so only the kill ends it.
        const char got = held.take(file) ? 'y' : 'n';
        (void)!::write(ready[1], &got, 1);
        for (;;)
            pause();
    }
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ASSERT_EQ(got, 'y');
    files::ProcessLock parent;
    // Refused while the child is alive and holding.
    EXPECT_FALSE(parent.take(file));
    kill(child, SIGKILL);
    int status = 0;
    // Reaping the child before retrying makes sure its process is gone.
    waitpid(child, &status, 0);
    EXPECT_TRUE(parent.take(file));
    ::close(ready[0]);
    ::close(ready[1]);
#endif
}
