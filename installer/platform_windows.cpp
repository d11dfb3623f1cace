/*
 * Finds the user's profile, Program Files and Desktop folders through the Shell's known-folder
 * API, with fallbacks when a folder is missing, and writes a desktop shortcut to the installed
 * program. systemPlaces fills the Places record, and desktopShortcutPath names the shortcut file
 * that createDesktopShortcut saves. For the shortcut, COM is started for the duration of the call,
 * a shell link gets its target, working folder and icon, and it is saved through its IPersistFile
 * interface. The Released holders are declared after the ComScope, so they release their
 * interfaces before COM is uninitialized.
 */
#include "installer/platform.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace fs = std::filesystem;

namespace installer {

const char kSeparator = '\\';

namespace {

// Returns an empty path when the Shell cannot give the folder. The buffer is freed in every case,
// as SHGetKnownFolderPath requires, and freeing a null pointer does nothing.
fs::path knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path) folder = path;
    CoTaskMemFree(path);
    return folder;
}

// Works in two passes: the first call, with no buffer, returns the UTF-16 length, and the second
// fills a string of that size. Empty input returns at once because a zero length makes the call
// fail. A failed conversion gives an empty string.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    std::wstring out(std::size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0)),
                     L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), int(out.size()));
    return out;
}

// COM for this thread for as long as it lives; Qt's window thread already has it (then only counted).
class ComScope {
  public:
    // S_FALSE, returned when the thread already has COM, still counts as success and must be
    // balanced by CoUninitialize. A failure, such as a thread already in another apartment mode,
    // skips it.
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    HRESULT result_;
};

template <typename T> struct Released {
    T* p = nullptr;
    ~Released() {
        if (p) p->Release();
    }
};

} // namespace

Places systemPlaces() {
    Places places;
    places.home = knownFolder(FOLDERID_Profile);
    places.programFiles = knownFolder(FOLDERID_ProgramFiles);
    std::error_code ec;
    if (places.programFiles.empty() || !fs::is_directory(places.programFiles, ec))
        places.programFiles = "c:\\";
    places.desktop = knownFolder(FOLDERID_Desktop);
    if (places.desktop.empty()) places.desktop = places.home / "Desktop";
    return places;
}

fs::path desktopShortcutPath(const fs::path& desktop) {
    return desktop / (std::string(kProgramName) + ".lnk");
}

bool createDesktopShortcut(const fs::path& installFolder, const fs::path& desktop) {
    std::error_code ec;
    const fs::path folder = fs::absolute(installFolder, ec);
    const fs::path program = folder / (std::string(kProgramName) + ".exe");
    // The working folder keeps its final backslash.
    const std::wstring workingFolder = (folder / "").wstring();
    fs::create_directories(desktop, ec);

    ComScope com;
    Released<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p))))
        return false;
    link.p->SetPath(program.c_str());
    link.p->SetArguments(L"");
    link.p->SetDescription(wide("Logiciel de gestion comptabilité").c_str());
    link.p->SetWorkingDirectory(workingFolder.c_str());
    link.p->SetIconLocation(program.c_str(), 0);
    Released<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) return false;
    return SUCCEEDED(file.p->Save(desktopShortcutPath(desktop).c_str(), TRUE));
}

} // namespace installer
