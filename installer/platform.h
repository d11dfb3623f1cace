#pragma once
// Where things go on this desktop, and the shortcut that starts the installed program: platform.cpp for
// freedesktop desktops, platform_windows.cpp for Windows.
#include <filesystem>
#include <string>

namespace installer {

inline constexpr const char* kProgramName = "Vexcalv13";
// Between folder names, as the user types them.
extern const char kSeparator;

struct Places {
    std::filesystem::path programFiles;
    std::filesystem::path home;
    std::filesystem::path desktop;
};

// Linux: /opt when this user may write there, otherwise ~/.local/opt; $HOME; the XDG desktop folder
// (xdg-user-dir DESKTOP, else ~/Desktop).
// Windows: the program-files folder (c:\ when it cannot be listed), the user's profile and desktop
// folders, through the known-folder lookup.
Places systemPlaces();

// Puts the program's shortcut on the desktop (a missing desktop folder is created). Linux: the
// executable launcher Vexcalv13.desktop. Windows: Vexcalv13.lnk, made by the shell-link component,
// to Vexcalv13.exe with the install folder as working folder and the program's own icon.
bool createDesktopShortcut(const std::filesystem::path& installFolder, const std::filesystem::path& desktop);

// The file createDesktopShortcut writes.
std::filesystem::path desktopShortcutPath(const std::filesystem::path& desktop);

} // namespace installer
