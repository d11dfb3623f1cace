#include "files/output_file.h"
#include "files/system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct OutputFileTest : ::testing::Test {
    fs::path root =
        fs::temp_directory_path() / ("vexcal-output-" + std::to_string(files::currentProcessId()));
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        files::simulateFullDisk(std::nullopt);
        fs::remove_all(root);
    }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Writes `text` through an OutputFile over `target`; whether it took its place.
    static bool writeOver(files::OutputFile& file, const std::string& text,
                          const files::OutputFile::Check& check = {}) {
        return file.open() && file.write(text.data(), text.size()) && file.finish(check) && file.commit();
    }
};

} // namespace

TEST_F(OutputFileTest, WholeFileTakesThePlaceOfTheEarlierOneAndLeavesNoPart) {
    write(root / "balance.csv", "earlier");
    files::OutputFile file(root / "balance.csv");
    EXPECT_TRUE(writeOver(file, "new content"));
    EXPECT_EQ(read(root / "balance.csv"), "new content");
    EXPECT_EQ(names(), std::vector<std::string>{"balance.csv"});
}

// The disk fills midway, the check refuses, the write stops unfinished: each time the earlier file stands,
// no part file is left, and the box says why in French.
TEST_F(OutputFileTest, AnyFailureLeavesTheEarlierFileAndNoPart) {
    write(root / "balance.csv", "earlier");
    const fs::path target = root / "balance.csv";
    {
        files::simulateFullDisk(4);
        files::OutputFile file(target);
        ASSERT_TRUE(file.open());
        EXPECT_FALSE(file.write("123456", 6));
        EXPECT_FALSE(file.finish());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failureText(),
                  "Impossible d'écrire le fichier " + target.string() + " : Disque plein ! ");
        files::simulateFullDisk(std::nullopt);
    }
    EXPECT_EQ(read(target), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"balance.csv"});
    {
        files::OutputFile file(target);
        EXPECT_FALSE(writeOver(file, "cut short", [](const fs::path&) {
            return std::optional<std::string>("fichier PDF incomplet");
        }));
        EXPECT_EQ(file.failureText(),
                  "Impossible d'écrire le fichier " + target.string() + " : fichier PDF incomplet ! ");
    }
    {
        files::OutputFile file(target);
        ASSERT_TRUE(file.open());
        file.write("half", 4); // then abandoned
    }
    EXPECT_EQ(read(target), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"balance.csv"});
}

// The earlier export still open in a reader: Windows will not replace it, and the user is told that the
// file is busy, not that access is refused; the earlier file stands and no part file is left.
TEST_F(OutputFileTest, AnEarlierFileAnotherProgramHoldsIsSaidBusy) {
#if !defined(_WIN32)
    GTEST_SKIP() << "Linux files have no share modes: a file open elsewhere can still be replaced";
#else
    const fs::path target = root / "balance.pdf";
    write(target, "earlier");
    files::OutputFile file(target);
    {
        std::ifstream reader(target, std::ios::binary);
        ASSERT_TRUE(reader.is_open());
        EXPECT_FALSE(writeOver(file, "new"));
    }
    EXPECT_EQ(file.failureText(),
              "Impossible d'écrire le fichier " + target.string() + " : " + files::kBusyReason + " ! ");
    EXPECT_EQ(read(target), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"balance.pdf"});
#endif
}

// Part files and work folders of a process that died are removed; a running process's stay, unless
// they are older than a day (its number may have been given again).
TEST_F(OutputFileTest, LeftoversOfDeadProcessesAreRemoved) {
    const std::string own = std::to_string(files::currentProcessId());
    const std::string dead = "999999999"; // beyond any system's process numbers
    for (const std::string& name :
         std::vector<std::string>{".balance.csv." + dead + "-1.part", ".balance.csv." + own + "-7.part",
                                  "vexcal-export-" + dead + "-x1", "vexcal-export-" + own + "-x2",
                                  "vexcal-export-Ab12Cd", "vexcal-export-Zz99Yy", "balance.csv"})
        write(root / name, "x");
    fs::create_directories(root / ("vexcal-export-" + dead + "-dir") / "inner");
    fs::last_write_time(root / "vexcal-export-Zz99Yy",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    files::removeLeftovers(root, ".balance.csv.");
    files::removeLeftovers(root, "vexcal-export-");
    EXPECT_EQ(names(), (std::vector<std::string>{".balance.csv." + own + "-7.part", "balance.csv",
                                                 "vexcal-export-" + own + "-x2", "vexcal-export-Ab12Cd"}));
}

// Every part file of a dead process goes, whatever file it was for; other names that look alike stay.
TEST_F(OutputFileTest, DeadPartFilesOfAnyNameAreRemovedAndOthersStay) {
    const std::string own = std::to_string(files::currentProcessId());
    const std::string dead = "999999999";
    const std::vector<std::pair<std::string, std::optional<std::string>>> gone = {
        {".k.csv." + dead + "-1.part", "k.csv"},
        {".bilan 2026.v2.pdf." + dead + "-12.part", "bilan 2026.v2.pdf"},
        {".k.csv." + dead + "-suppr3", "k.csv"}, // a removal that was killed in turn
    };
    const std::vector<std::pair<std::string, std::optional<std::string>>> kept = {
        {".k.csv." + own + "-1.part", "k.csv"}, // its process runs
        {".2026.controle.part", std::nullopt},         {"k.csv." + dead + "-1.part", std::nullopt},
        {"..999999999-1.part", std::nullopt},          {".k.csv.999999999-.part", std::nullopt},
        {".k.csv.9999999999-1.part", std::nullopt}, // no process number is that long
        {".k.csv." + dead + "-1.parts", std::nullopt}, {".k.csv." + dead + "-suppr", std::nullopt},
    };
    std::vector<std::string> left;
    for (const auto& list : {gone, kept})
        for (const auto& [name, target] : list) {
            EXPECT_EQ(files::partFileTarget(name), target) << name;
            write(root / name, "x");
        }
    for (const auto& [name, target] : kept)
        left.push_back(name);
    std::sort(left.begin(), left.end());
    files::removeDeadPartFiles(root);
    EXPECT_EQ(names(), left);
}

TEST(SystemReasons, AreFrenchByCause) {
    const std::pair<std::errc, std::string> cases[] = {
        {std::errc::no_space_on_device, "Disque plein"},
        {std::errc::permission_denied, "Accès refusé"},
        {std::errc::read_only_file_system, "Accès refusé"},
        {std::errc::no_such_file_or_directory, "Fichier ou dossier introuvable"},
        {std::errc::device_or_resource_busy, files::kBusyReason},
    };
    for (const auto& [cause, text] : cases)
        EXPECT_EQ(files::reasonText(std::make_error_code(cause)), text);
    const std::string other = files::reasonText(std::make_error_code(std::errc::broken_pipe));
    EXPECT_TRUE(other.starts_with("Erreur du système n° ")) << other;
}
