#include "files/output_file.h"
#include "files/remove_tree.h"
#include "files/system.h"

#include <gtest/gtest.h>

#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

struct RemoveTreeTest : ::testing::Test {
    fs::path root =
        fs::temp_directory_path() / ("vexcal-remove-" + std::to_string(files::currentProcessId()));
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

// A whole tree goes, links are removed and never followed, and what is not there is no failure.
TEST_F(RemoveTreeTest, RemovesEverythingUnderAFolderButNothingALinkPointsTo) {
    const fs::path tree = root / files::utf8Path("travail été");
    fs::create_directories(tree / "a" / "b" / "c");
    for (int i = 0; i < 50; ++i)
        write(tree / "a" / ("f" + std::to_string(i)), "x");
    write(tree / "a" / "b" / "c" / "deep.db", "x");
    fs::create_directories(root / "outside");
    write(root / "outside" / "kept.db", "books");
#if !defined(_WIN32)
    fs::create_directory_symlink(root / "outside", tree / "a" / "link");
#endif
    EXPECT_FALSE(files::removeTree(tree));
    EXPECT_EQ(names(), std::vector<std::string>{"outside"});
    EXPECT_TRUE(fs::exists(root / "outside" / "kept.db"));
    EXPECT_FALSE(files::removeTree(tree));
    EXPECT_FALSE(files::removeTree(root / "outside" / "kept.db"));
    EXPECT_FALSE(fs::exists(root / "outside" / "kept.db"));
}

// A folder is taken by renaming it before it is emptied: one remover alone works in it, and the one
// that finds it gone knows that another took it.
TEST_F(RemoveTreeTest, AClaimedFolderIsRemovedByItsClaimerAloneAndGoneForTheOthers) {
    fs::create_directories(root / "stale" / "inner");
    write(root / "stale" / "inner" / "x.db", "x");
    EXPECT_EQ(files::claimAndRemove(root / "stale", root / "mine-1"), files::Removal::Removed);
    EXPECT_EQ(files::claimAndRemove(root / "stale", root / "mine-2"), files::Removal::Gone);
    EXPECT_TRUE(names().empty());
}

// A dead run's work folder one of whose files another program holds open: the removal gives up at once
// and says so, and a later run removes it once the file is let go.
TEST_F(RemoveTreeTest, AFolderWithAFileHeldOpenIsLeftAndALaterRunRemovesIt) {
#if !defined(_WIN32)
    GTEST_SKIP() << "Linux files have no share modes: a file open elsewhere can still be removed";
#else
    const fs::path stale = root / "vexcal-export-999999999-held";
    fs::create_directories(stale);
    write(stale / "fbal.db", "x");
    write(stale / "flastsolde.db", "x");
    const HANDLE held = CreateFileW((stale / "fbal.db").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    files::removeLeftovers(root, "vexcal-export-");
    const std::vector<std::string> left = names();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(fs::exists(root / left[0] / "fbal.db"));
    CloseHandle(held);
    files::removeLeftovers(root, "vexcal-export-");
    EXPECT_TRUE(names().empty()) << left[0];
#endif
}
