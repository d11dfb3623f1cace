#pragma once
// A scratch area for installations: a bundle beside a pretend installer, a desktop, and readers for
// what an installation leaves behind.
#include "installer/install_ops.h"

#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace installer_testing {

// Records what an installation shows, in order.
struct RecordingScreen : installer::InstallScreen {
    std::vector<bool> buttons;
    std::vector<std::string> statuses;
    std::vector<int> progress;
    bool workingStyle = false;

    void setButtonsEnabled(bool enabled) override { buttons.push_back(enabled); }
    void showStatus(const std::string& text) override { statuses.push_back(text); }
    void useWorkingStatusStyle() override { workingStyle = true; }
    void showProgress(int value) override { progress.push_back(value); }
};

class Scratch {
  public:
    Scratch();
    std::filesystem::path root() const { return root_; }
    // The pretend installer's folder; its DataFile is empty until filled.
    installer::Bundle bundle() const { return {root_ / "media"}; }
    installer::Places places() const { return {root_ / "opt", root_ / "home", root_ / "home" / "Bureau"}; }
    // A small DataFile: param.db, Data/table.db, empty sauvegardes/.
    void fillSmallBundle() const;
    // The real DataFile the build lays out.
    void fillRealBundle() const;

  private:
    QTemporaryDir dir_;
    std::filesystem::path root_;
};

// The platform's separator: "D:/Apps" on Linux is "D:\\Apps" on Windows.
std::string native(std::string text);

std::string readFile(const std::filesystem::path& file);
// Writes a file, making its folders when missing.
void writeFile(const std::filesystem::path& file, const std::string& content);
// Relative path -> content ("/" for a folder) of everything under a folder.
std::map<std::string, std::string> tree(const std::filesystem::path& folder);

// The keys of a desktop entry's main group, string escapes undone.
std::map<std::string, std::string> readLauncher(const std::filesystem::path& file);
// desktop-file-validate's exit code and output.
std::pair<int, std::string> validateLauncher(const std::filesystem::path& file);
// The Exec value as a command line a POSIX shell reads the way launchers do (%% -> %).
std::string execCommandLine(const std::string& exec);

} // namespace installer_testing
