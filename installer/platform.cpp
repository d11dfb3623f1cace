#include "installer/platform.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace installer {

const char kSeparator = '/';

namespace {

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
    return "/";
}

// The desktop folder the session's file manager shows, when xdg-user-dirs knows it.
fs::path xdgDesktop() {
    FILE* pipe = popen("xdg-user-dir DESKTOP 2>/dev/null", "r");
    if (!pipe) return {};
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    const int status = pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    if (status != 0 || out.empty() || out.front() != '/') return {};
    return out;
}

// Escapes a value of a desktop entry's string key.
std::string escapeValue(const std::string& value) {
    std::string out;
    for (char ch : value) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
        }
    }
    if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
    return out;
}

// One Exec argument: always quoted, so that spaces and shell characters in the folder are harmless;
// a literal % is written %% (field codes).
std::string execArgument(const std::string& argument) {
    std::string out = "\"";
    for (char ch : argument) {
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') out += '\\';
        out += ch;
        if (ch == '%') out += '%';
    }
    out += '"';
    return out;
}

} // namespace

Places systemPlaces() {
    Places places;
    places.home = homeFolder();
    places.programFiles = access("/opt", W_OK) == 0 ? fs::path("/opt") : places.home / ".local" / "opt";
    places.desktop = xdgDesktop();
    if (places.desktop.empty()) places.desktop = places.home / "Desktop";
    return places;
}

namespace {

// The freedesktop launcher for the program installed in `installFolder`.
std::string launcherText(const fs::path& installFolder) {
    // A launcher with a relative path could not start anything.
    const fs::path folder = fs::absolute(installFolder);
    const std::string program = (folder / kProgramName).string();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           std::string(kProgramName) +
           "\n"
           "Comment=Logiciel de gestion comptabilité\n"
           "Exec=" +
           escapeValue(execArgument(program)) +
           "\n"
           "Path=" +
           escapeValue(folder.string()) +
           "\n"
           "Icon=" +
           escapeValue((folder / (std::string(kProgramName) + ".png")).string()) +
           "\n"
           "Terminal=false\n"
           "Categories=Office;Finance;\n";
}

} // namespace

fs::path desktopShortcutPath(const fs::path& desktop) {
    return desktop / (std::string(kProgramName) + ".desktop");
}

bool createDesktopShortcut(const fs::path& installFolder, const fs::path& desktop) {
    const fs::path file = desktopShortcutPath(desktop);
    // A session that never opened its desktop has no folder for it yet.
    std::error_code made;
    fs::create_directories(desktop, made);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << launcherText(installFolder);
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    return !ec;
}

} // namespace installer
