#include "installer/install_ops.h"

#include "files/copy_folder.h"
#include "files/system.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace installer {

namespace {

// The bar only animates: small random steps, kept below full until the end.
class ProgressSteps {
  public:
    ProgressSteps(InstallScreen& screen) : screen_(screen), random_(std::random_device{}()) {}
    void set(int value) {
        value_ = std::min(value, kProgressFull - 1);
        screen_.showProgress(value_);
    }
    void add(int amount) { set(value_ + amount); }
    void addRandom(int fixed) { add(std::uniform_int_distribution<int>(0, 5)(random_) + fixed); }
    void full() { screen_.showProgress(kProgressFull); }

  private:
    InstallScreen& screen_;
    std::minstd_rand random_;
    int value_ = 0;
};

// First-level names of the bundle, in a stable order, for the per-file messages.
std::vector<std::string> bundleEntries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (const std::string name = it->path().filename().string(); !name.empty()) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// A re-installation replaces the program files and Data/ only: the parameters (a changed access code,
// the company's identity), the company folders and the backups of the installed program stay.
bool keptOnReinstall(const fs::path& installed, const fs::path& relative) {
    const std::string first = relative.begin()->string();
    std::error_code ec;
    if (first == "param.db" || first == "sauvegardes" || first == "oldata" || first.starts_with("Dossier "))
        return fs::exists(installed / first, ec);
    return false;
}

// Copying a folder into itself would fill it with ever deeper copies of itself.
bool insideBundle(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    const fs::path source = fs::weakly_canonical(from, ec);
    const fs::path target = fs::weakly_canonical(to, ec);
    if (!source.empty() &&
        std::mismatch(source.begin(), source.end(), target.begin(), target.end()).first == source.end()) {
        error = "Le dossier d'installation ne peut pas être dans le dossier " + from.string();
        return true;
    }
    return false;
}

// The bundle entry by entry, each named on the status line while it is copied. What a re-installation
// keeps is left as it is.
bool copyBundle(const fs::path& from, const fs::path& to, std::string& error, ProgressSteps& progress,
                InstallScreen& screen) {
    if (insideBundle(from, to, error)) return false;
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return files::copyFolder(from, to, error); // says it is missing
    fs::create_directories(to, ec);
    if (!fs::is_directory(to, ec)) return files::copyFolder(from, to, error); // says why not
    progress.addRandom(1);
    for (const std::string& name : bundleEntries(from)) {
        progress.addRandom(1);
        screen.showStatus("Copie du fichier " + name);
        if (keptOnReinstall(to, name)) continue;
        const bool copied = fs::is_directory(from / name, ec)
                                ? files::copyFolder(from / name, to / name, error)
                                : files::copyFile(from / name, to / name, error);
        if (!copied) return false;
    }
    return true;
}

} // namespace

std::string completeFolder(const std::string& text) {
    const std::string name = kProgramName;
    if (text.size() >= name.size() && text.compare(text.size() - name.size(), name.size(), name) == 0)
        return text;
    if (!text.empty() && text.back() == kSeparator) return text + name;
    return text + kSeparator + name;
}

std::string defaultInstallFolder(const Places& places) {
    return (places.programFiles / kProgramName).string();
}

std::string chooseInstallFolder(ui::Dialogs& dialogs) {
    return completeFolder(dialogs.chooseFolder("Sélectionnez un dossier de destination...", "").value_or(""));
}

std::string reinstallQuestion(const std::string& folder) {
    return "ATTENTION, le dossier (" + folder +
           ") existe déjà. Le programme y sera remplacé ; les sociétés, les paramètres et les sauvegardes "
           "qu'il contient seront conservés. Voulez-vous continuer ?";
}

bool writePathFile(const fs::path& file, const std::string& installFolder) {
    std::error_code ec;
    fs::remove(file, ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << installFolder << "\r\n";
    return bool(out.flush());
}

InstallOutcome install(const std::string& fieldText, const Bundle& bundle, const Places& places,
                       ui::Dialogs& dialogs, InstallScreen& screen) {
    const std::string folder = completeFolder(fieldText);
    std::error_code ec;
    if (fs::is_directory(files::utf8Path(folder), ec) &&
        dialogs.askYesNoCancel(kInstallTitle, reinstallQuestion(folder), ui::Answer::No) != ui::Answer::Yes)
        return InstallOutcome::Declined;

    screen.setButtonsEnabled(false);
    screen.useWorkingStatusStyle();
    screen.showStatus("Vérification de l'espace disque disponible ...");
    ProgressSteps progress(screen);
    progress.set(1);
    progress.addRandom(0);
    screen.showStatus("Installation en cours...");

    std::string error;
    if (!copyBundle(bundle.dataFile(), files::utf8Path(folder), error, progress, screen)) {
        // Nothing is recorded for a copy that did not happen.
        dialogs.message(kInstallTitle, error);
        screen.showStatus("");
        screen.showProgress(0);
        screen.setButtonsEnabled(true);
        return InstallOutcome::Failed;
    }

    screen.showStatus("Mise à jour des fichiers de configuration..");
    progress.add(1);
    writePathFile(bundle.pathFile(), folder);
    progress.add(1);

    screen.showStatus("Création des icônes..");
    if (!createDesktopShortcut(files::utf8Path(folder), places.desktop))
        dialogs.message(kInstallTitle, "Le raccourci n'a pas pu être créé");
    progress.add(1);

    screen.showStatus("Enregistrement des paramètres ..");
    progress.add(1);

    screen.showStatus("");
    progress.full();
    dialogs.message(kInstallTitle, "Installation terminée!");
    return InstallOutcome::Installed;
}

} // namespace installer
