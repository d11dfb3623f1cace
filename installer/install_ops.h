#pragma once
// What the installer does behind its two buttons: no widgets here, the window shows what it is told
// through InstallScreen and asks through the Dialogs seam.
#include "installer/platform.h"
#include "ui/dialogs.h"

#include <filesystem>
#include <string>

namespace installer {

// The folder the user typed or chose, made to end with the program's name.
std::string completeFolder(const std::string& text);

// The field's text at start: the program-files folder + the program's name.
std::string defaultInstallFolder(const Places& places);

// The folder dialog; a cancel gives the program's folder at the root.
std::string chooseInstallFolder(ui::Dialogs& dialogs);

// Every box of the installer is titled so.
inline constexpr const char* kInstallTitle = "Installation";
// Asked before installing over an existing folder: what is replaced and what is kept.
std::string reinstallQuestion(const std::string& folder);

// The parts of the window an installation drives.
class InstallScreen {
  public:
    virtual ~InstallScreen() = default;
    virtual void setButtonsEnabled(bool enabled) = 0;
    virtual void showStatus(const std::string& text) = 0;
    // The status line switches from its title look to its working look once the installation starts.
    virtual void useWorkingStatusStyle() = 0;
    // 0 to kProgressFull.
    virtual void showProgress(int value) = 0;
};

inline constexpr int kProgressFull = 100;

enum class InstallOutcome {
    Declined,  // the folder exists and the user did not answer Yes: nothing was touched
    Failed,    // the copy failed and was reported; no path file, no launcher
    Installed, // copied, path file written, launcher attempted, "Installation terminée!" shown
};

// Everything beside the installer: the folder DataFile that gets installed and PathFile.txt.
struct Bundle {
    std::filesystem::path folder;
    std::filesystem::path dataFile() const { return folder / "DataFile"; }
    std::filesystem::path pathFile() const { return folder / "PathFile.txt"; }
};

// The "Installer" button: copies the bundle's DataFile into the completed folder, writes PathFile.txt
// beside the installer and puts the launcher on the desktop. Over an earlier installation, its param.db,
// company folders, sauvegardes and oldata are kept: only the program files and Data/ are replaced.
InstallOutcome install(const std::string& fieldText, const Bundle& bundle, const Places& places,
                       ui::Dialogs& dialogs, InstallScreen& screen);

// Rewrites the path file with one line, the folder, ended by CR LF; false when it cannot be written.
bool writePathFile(const std::filesystem::path& file, const std::string& installFolder);

} // namespace installer
