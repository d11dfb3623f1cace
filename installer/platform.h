#pragma once
// Where things go on this desktop, and the launcher that starts the installed program.
#include <filesystem>
#include <string>

namespace installer {

inline constexpr const char* kProgramName = "Vexcalv13";
inline constexpr char kSeparator = '/';

struct Places {
    std::filesystem::path programFiles;
    std::filesystem::path home;
    std::filesystem::path desktop;
};

// /opt when this user may write there, otherwise ~/.local/opt; $HOME; the XDG desktop folder
// (xdg-user-dir DESKTOP, else ~/Desktop).
Places systemPlaces();

// The freedesktop launcher for the program installed in `installFolder`.
std::string launcherText(const std::filesystem::path& installFolder);

// Writes <desktop>/Vexcalv13.desktop, executable, so that file managers offer to start it; a missing
// desktop folder is created.
bool createDesktopShortcut(const std::filesystem::path& installFolder, const std::filesystem::path& desktop);

} // namespace installer
