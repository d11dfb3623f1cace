#include "files/copy_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct CopyFolderTest : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("vexcal-copy-" + std::to_string(getpid()));
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root / "from" / "sub");
    }
    void TearDown() override { fs::remove_all(root); }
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
    std::vector<std::string> copied;
    std::string error;
    ASSERT_TRUE(files::copyFolder(root / "from", root / "to", error, [&](const fs::path& p) {
        copied.push_back(p.filename().string());
    })) << error;
    EXPECT_EQ(read(root / "to" / "a.db"), "new a");
    EXPECT_EQ(read(root / "to" / "sub" / "b.db"), "new b");
    EXPECT_EQ(read(root / "to" / "kept.txt"), "kept");
    EXPECT_NE(fs::status(root / "to" / "a.db").permissions() & fs::perms::owner_write, fs::perms::none);
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"a.db", "b.db"}));
}

TEST_F(CopyFolderTest, MissingSourceAndUnwritableTargetAreReported) {
    std::string error;
    EXPECT_FALSE(files::copyFolder(root / "nowhere", root / "to", error));
    EXPECT_EQ(error, "Dossier introuvable : " + (root / "nowhere").string());
    EXPECT_FALSE(fs::exists(root / "to"));

    write(root / "from" / "a.db", "a");
    write(root / "blocker", "a file where the target folder should be");
    EXPECT_FALSE(files::copyFolder(root / "from", root / "blocker", error));
    EXPECT_NE(error.find("Impossible de créer le dossier"), std::string::npos) << error;
}
