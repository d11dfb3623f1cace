// The Windows installation: known folders, the .lnk written by the shell-link component, and the real
// bundle installed into a folder with accents and started the way its shortcut says.
#include "installer_fixture.h"

#include "files/system.h"
#include "store/db.h"
#include "support/scripted_dialogs.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <optional>

#if defined(_WIN32)
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#endif

namespace fs = std::filesystem;
using installer::InstallOutcome;
using testing_support::Box;
using testing_support::ScriptedDialogs;
using namespace installer_testing;

namespace {

// The reason both tests give when they skip on other platforms.
constexpr const char* kNotWindows = "the known folders and the .lnk shortcut are Windows'";

#if defined(_WIN32)
// What readShortcut fills in; iconIndex stays -1 unless GetIconLocation writes it.
struct Shortcut {
    std::wstring target, workingFolder, description, icon;
    int iconIndex = -1;
};

// Reads a shortcut back through the shell-link component, as the desktop does.
std::optional<Shortcut> readShortcut(const fs::path& file) {
    // The result is kept so that CoUninitialize runs only after a successful call; S_FALSE
    // (already initialised on this thread) also counts as success and must be balanced too.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<Shortcut> out;
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    // The && chain stops at the first failing step, which leaves out empty; the releases below
    // touch only the interfaces that were actually obtained.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        // One buffer of 4 × MAX_PATH wide characters is reused for every field, and each read
        // overwrites it.
        wchar_t text[4 * MAX_PATH] = {};
        Shortcut s;
        // SLGP_RAWPATH returns the path as stored, with no environment variables expanded, so it
        // can be compared directly with the installed folder.
        link->GetPath(text, 4 * MAX_PATH, nullptr, SLGP_RAWPATH);
        s.target = text;
        link->GetWorkingDirectory(text, 4 * MAX_PATH);
        s.workingFolder = text;
        link->GetDescription(text, 4 * MAX_PATH);
        s.description = text;
        link->GetIconLocation(text, 4 * MAX_PATH, &s.iconIndex);
        s.icon = text;
        out = s;
    }
    // Released in reverse order of acquisition, before COM is uninitialised.
    if (persist) persist->Release();
    if (link) link->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return out;
}
#endif

} // namespace

// The known folders from systemPlaces are compared with the environment variables Windows sets for
// every process.
TEST(WindowsInstall, TheDefaultFolderIsInTheProgramFilesKnownFolder) {
#if !defined(_WIN32)
    GTEST_SKIP() << kNotWindows;
#else
    const installer::Places places = installer::systemPlaces();
    // The same folders as the environment Windows gives every program says.
    const wchar_t* programFiles = _wgetenv(L"ProgramFiles");
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    // Stops before a null pointer could reach fs::path.
    ASSERT_TRUE(programFiles && profile);
    EXPECT_EQ(places.programFiles, fs::path(programFiles));
    EXPECT_EQ(places.home, fs::path(profile));
    EXPECT_TRUE(fs::is_directory(places.desktop)) << places.desktop.string();
    // The default folder is the ProgramFiles folder with the program name appended.
    EXPECT_EQ(installer::defaultInstallFolder(places), fs::path(programFiles).string() + "\\Vexcalv13");
#endif
}

// Installs the real bundle into a parent folder with accented letters, then checks the copied
// tree, the status lines, the desktop shortcut and that both installed programs run.
TEST(WindowsInstall, TheRealBundleInstallsIntoAFolderWithAccentsAndStartsFromItsShortcut) {
#if !defined(_WIN32)
    GTEST_SKIP() << kNotWindows;
#else
    Scratch scratch;
    scratch.fillRealBundle();
    // The parent name has non-ASCII letters, so the whole install runs on an accented path.
    const fs::path parent = scratch.root() / files::utf8Path("Société Générale Béjaïa");
    const fs::path folder = parent / "Vexcalv13";
    ScriptedDialogs dialogs;
    RecordingScreen screen;

    // install receives the parent; the program lands in its Vexcalv13 subfolder.
    ASSERT_EQ(installer::install(parent.string(), scratch.bundle(), scratch.places(), dialogs, screen),
              InstallOutcome::Installed);
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Installation", "Installation terminée!"}}));
    // The installed folder must match the bundle's data folder entry for entry.
    EXPECT_EQ(tree(folder), tree(scratch.bundle().dataFile()));
    EXPECT_TRUE(fs::is_regular_file(folder / "Vexcalv13.exe"));
    EXPECT_TRUE(fs::is_regular_file(folder / "platforms" / "qwindows.dll"));
    EXPECT_EQ(readFile(scratch.bundle().pathFile()), folder.string() + "\r\n");
    // One status per first-level entry of the bundle, in name order, between the fixed ones.
    std::vector<std::string> statuses = {"Vérification de l'espace disque disponible ...",
                                         "Installation en cours..."};
    // directory_iterator has no defined order, so the names are sorted to match the install's name
    // order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.bundle().dataFile()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        statuses.push_back("Copie du fichier " + name);
    // The fixed closing statuses; the last one, empty, clears the status line.
    statuses.insert(statuses.end(), {"Mise à jour des fichiers de configuration..", "Création des icônes..",
                                     "Enregistrement des paramètres ..", ""});
    EXPECT_EQ(screen.statuses, statuses);

    const fs::path link = scratch.places().desktop / "Vexcalv13.lnk";
    EXPECT_EQ(installer::desktopShortcutPath(scratch.places().desktop), link);
    const std::optional<Shortcut> shortcut = readShortcut(link);
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->target, (folder / "Vexcalv13.exe").wstring());
    // The working folder is stored with a trailing backslash.
    EXPECT_EQ(shortcut->workingFolder, folder.wstring() + L"\\");
    EXPECT_EQ(shortcut->description, files::utf8Path("Logiciel de gestion comptabilité").wstring());
    // The icon is taken from the program file itself, at index 0.
    EXPECT_EQ(shortcut->icon, shortcut->target);
    EXPECT_EQ(shortcut->iconIndex, 0);

    // Started as the shortcut starts it, it writes its first-start row into the installed param.db and
    // waits at its login window.
    QProcess program;
    // The program starts from the shortcut's working folder, and the offscreen platform lets it
    // open its window with no display.
    program.setWorkingDirectory(QString::fromStdWString(shortcut->workingFolder));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdWString(shortcut->target), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    // Opens the installed param.db afresh on each call; -1 means it could not be opened yet, so
    // the wait goes on.
    const auto paramRows = [&folder] {
        store::Db db;
        return db.open(store::kParams, (folder / "param.db").string())
                   ? db.scalar(store::kParams, "select count(*) from FparamUser")
                   : -1;
    };
    // At most 240 rounds of 250 ms, about 60 s. The wait ends early once the row exists or the
    // program exits.
    for (int wait = 0; wait < 240 && paramRows() != 1 && !program.waitForFinished(250); ++wait) {
    }
    EXPECT_EQ(paramRows(), 1);
    // Still running means it is waiting at its login window; on failure its standard error is
    // printed.
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    // The program is killed and awaited so that nothing is left running against the installed
    // files.
    program.kill();
    program.waitForFinished(30000);

    // The second installed program must answer --help with exit code 0 and its usage line.
    QProcess exporter;
    exporter.setWorkingDirectory(QString::fromStdWString(folder.wstring()));
    exporter.start(QString::fromStdWString((folder / "vexcal-export.exe").wstring()), {"--help"});
    ASSERT_TRUE(exporter.waitForFinished(60000));
    EXPECT_EQ(exporter.exitCode(), 0);
    EXPECT_TRUE(exporter.readAllStandardOutput().startsWith("Utilisation : vexcal-export"));
#endif
}
