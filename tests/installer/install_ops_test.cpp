/*
 * Exercises the installer's folder helpers, the discovery of system places and whole
 * installations, each built on a Scratch area that provides a temporary root, a bundle folder and
 * a desktop. ScriptedDialogs supplies the user's answers and records every box shown, and
 * RecordingScreen records status texts, button states and progress in order. The tests then
 * compare what was written against the bundle, and the Linux tests go further by validating the
 * desktop launcher and starting the installed program from it. The environment test changes HOME,
 * XDG_CONFIG_HOME and PATH for the whole process and restores them before it checks anything.
 */
#include "installer_fixture.h"

#include "store/db.h"
#include "support/scripted_dialogs.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using installer::InstallOutcome;
using testing_support::Box;
using testing_support::ScriptedDialogs;
using namespace installer_testing;

// Each case pairs what the user typed with the expected folder: the program name is appended
// unless it is already the last part, a trailing separator is not doubled, and empty input gives
// the same result as "/". native() makes the same table hold on Windows separators.
TEST(InstallerFolders, CompletingEndsWithTheProgramName) {
    const struct {
        std::string typed, folder;
    } cases[] = {
        {"D:/Apps", "D:/Apps/Vexcalv13"},
        {"D:/Apps/", "D:/Apps/Vexcalv13"},
        {"/srv/Tools/Vexcalv13", "/srv/Tools/Vexcalv13"},
        {"/home/ali/Mes programmes", "/home/ali/Mes programmes/Vexcalv13"},
        {"/", "/Vexcalv13"},
        {"", "/Vexcalv13"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(installer::completeFolder(native(c.typed)), native(c.folder)) << c.typed;
}

// A nullopt choice stands for a cancelled dialog, which must still give the root-folder form
// rather than an empty field.
TEST(InstallerFolders, ChoosingCompletesTheChoiceAndACancelGivesTheRootFolder) {
    const struct {
        std::optional<std::string> chosen;
        std::string field;
    } cases[] = {
        {"/srv/Apps", "/srv/Apps/Vexcalv13"},
        {"/srv/Apps/", "/srv/Apps/Vexcalv13"},
        {std::nullopt, "/Vexcalv13"},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.answerFolder(c.chosen ? std::optional(native(*c.chosen)) : std::nullopt);
        EXPECT_EQ(installer::chooseInstallFolder(dialogs), native(c.field));
        // Every pass must show exactly one folder dialog, with this title and no text.
        EXPECT_EQ(dialogs.questions, (std::vector<Box>{{"Sélectionnez un dossier de destination...", ""}}));
    }
}

TEST(InstallerFolders, PlacesComeFromTheSessionAndXdgUserDirs) {
#if defined(_WIN32)
    GTEST_SKIP() << "$HOME and xdg-user-dirs are Linux's; Windows' known folders are tested in "
                    "windows_shortcut_test";
#else
    Scratch scratch;
    const fs::path home = scratch.root() / "home";
    // Saved as empty strings when unset, so they can be put back after the two systemPlaces calls.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    fs::create_directories(home / ".config");
    // The desktop is named Bureau through $HOME, so the configured desktop must come out as
    // home/Bureau.
    writeFile(home / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");

    const installer::Places configured = installer::systemPlaces();
    // PATH now names only the scratch root, where no user-dirs helper program can be found, and
    // the desktop is expected to fall back to home/Desktop even though user-dirs.dirs still names
    // Bureau.
    setenv("PATH", scratch.root().c_str(), 1);
    const installer::Places withoutXdgUserDirs = installer::systemPlaces();
    setenv("PATH", savedPath.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(configured.home, home);
    EXPECT_EQ(configured.desktop, home / "Bureau");
    EXPECT_EQ(withoutXdgUserDirs.desktop, home / "Desktop");
    // /opt is expected only when this process may write to it; otherwise it is ~/.local/opt.
    EXPECT_EQ(configured.programFiles, access("/opt", W_OK) == 0 ? fs::path("/opt") : home / ".local/opt");
    // With /opt as the program folder, the default install folder is /opt/Vexcalv13.
    EXPECT_EQ(installer::defaultInstallFolder({"/opt", home, home}), "/opt/Vexcalv13");
#endif
}

// The whole bundle the build makes, installed into a fresh folder whose path has a space, then started
// the way a desktop starts it.
TEST(Installing, TheRealBundleInstallsAndTheProgramStartsFromItsLauncher) {
#if defined(_WIN32)
    GTEST_SKIP() << "the freedesktop launcher is Linux's; windows_shortcut_test installs the Windows bundle";
#else
    Scratch scratch;
    scratch.fillRealBundle();
    writeFile(scratch.bundle().pathFile(), "/an/older/and/much/longer/installation/folder\r\n");
    // The space in the path tests launcher quoting as well as the copy.
    const std::string folder = (scratch.root() / "Mes Programmes" / "Vexcalv13").string();
    ScriptedDialogs dialogs;
    RecordingScreen screen;

    // install receives the parent folder and completes it to .../Vexcalv13 itself.
    ASSERT_EQ(installer::install((scratch.root() / "Mes Programmes").string(), scratch.bundle(),
                                 scratch.places(), dialogs, screen),
              InstallOutcome::Installed);

    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Installation", "Installation terminée!"}}));
    // Every file and folder of DataFile must arrive byte for byte, and nothing extra may appear.
    EXPECT_EQ(tree(folder), tree(scratch.bundle().dataFile()));
    EXPECT_TRUE(fs::is_directory(fs::path(folder) / "sauvegardes"));
    // Qt's French texts go with the program, which looks for them beside itself.
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "translations" / "qtbase_fr.qm"));
    EXPECT_EQ(readFile(scratch.bundle().pathFile()), folder + "\r\n");

    // One "Copie du fichier" line per top-level DataFile entry, in byte order of the names, so
    // uppercase names come first. The closing empty status clears the line.
    EXPECT_EQ(screen.statuses, (std::vector<std::string>{
                                   "Vérification de l'espace disque disponible ...",
                                   "Installation en cours...",
                                   "Copie du fichier Data",
                                   "Copie du fichier Vexcalv13",
                                   "Copie du fichier Vexcalv13.png",
                                   "Copie du fichier param.db",
                                   "Copie du fichier sauvegardes",
                                   "Copie du fichier translations",
                                   "Copie du fichier vexcal-export",
                                   "Mise à jour des fichiers de configuration..",
                                   "Création des icônes..",
                                   "Enregistrement des paramètres ..",
                                   "",
                               }));
    EXPECT_TRUE(screen.workingStyle);
    // On success the buttons are disabled once and never turned back on, unlike the failure case.
    EXPECT_EQ(screen.buttons, std::vector<bool>{false});
    ASSERT_FALSE(screen.progress.empty());
    // Progress never goes backward and reaches kProgressFull only with its last step.
    EXPECT_TRUE(std::is_sorted(screen.progress.begin(), screen.progress.end()));
    EXPECT_EQ(screen.progress.back(), installer::kProgressFull);
    EXPECT_LT(screen.progress.end()[-2], installer::kProgressFull);

    const fs::path launcher = scratch.places().desktop / "Vexcalv13.desktop";
    // desktop-file-validate must exit with 0 and print nothing.
    const auto [status, complaints] = validateLauncher(launcher);
    EXPECT_EQ(status, 0) << complaints;
    EXPECT_EQ(complaints, "");
    // The launcher has to be executable by its owner to start from the desktop.
    EXPECT_NE(fs::status(launcher).permissions() & fs::perms::owner_exec, fs::perms::none);
    auto keys = readLauncher(launcher);
    EXPECT_EQ(keys["Path"], folder);
    EXPECT_EQ(keys["Icon"], folder + "/Vexcalv13.png");
    EXPECT_TRUE(fs::is_regular_file(keys["Icon"]));

    // Starts the program the way a launcher does: working folder from Path and Exec run through sh
    // with %% undone. exec puts the program in the shell's place, so kill() reaches it. The
    // offscreen platform lets it run without a display.
    QProcess program;
    program.setWorkingDirectory(QString::fromStdString(keys["Path"]));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start("sh", {"-c", QString::fromStdString("exec " + execCommandLine(keys["Exec"]))});
    ASSERT_TRUE(program.waitForStarted(5000));
    // Still running: it waits at its login window.
    EXPECT_FALSE(program.waitForFinished(1500)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);

    // It opened the installed param.db and wrote its first-start row there.
    store::Db db;
    // One FparamUser row in the installed param.db shows that the program used the installed copy,
    // not the bundle's.
    ASSERT_TRUE(db.open(store::kParams, folder + "/param.db"));
    EXPECT_EQ(db.scalar(store::kParams, "select count(*) from FparamUser"), 1);
    // Connections are closed before the program is killed and the scratch folder goes away.
    db.closeAll();
    program.kill();
    program.waitForFinished(5000);

    // The exporter runs from the program folder: it is installed beside the program.
    QProcess exporter;
    exporter.setWorkingDirectory(QString::fromStdString(folder));
    // --help must exit normally with code 0 and print the French usage line.
    exporter.start(QString::fromStdString(folder + "/vexcal-export"), {"--help"});
    ASSERT_TRUE(exporter.waitForFinished(30000));
    EXPECT_EQ(exporter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(exporter.exitCode(), 0);
    EXPECT_TRUE(exporter.readAllStandardOutput().startsWith("Utilisation : vexcal-export"));
#endif
}

// Three failures: a bundle with no DataFile, a target under a plain file so its folder cannot be
// made, and a target inside DataFile itself. Each must fail with exactly one box, leave the path
// file and desktop untouched, and reset the screen.
TEST(Installing, ACopyThatFailsIsReportedAndRecordsNothing) {
    Scratch scratch;
    writeFile(scratch.root() / "afile", "not a folder");
    const struct {
        bool withBundle;
        std::string field;
        std::string reason;
    } cases[] = {
        {false, (scratch.root() / "Apps").string(),
         "Dossier introuvable : " + scratch.bundle().dataFile().string()},
        {true, (scratch.root() / "afile" / "Apps").string(),
         "Impossible de créer le dossier " + (scratch.root() / "afile" / "Apps" / "Vexcalv13").string() +
             " : "},
        {true, (scratch.bundle().dataFile() / "sauvegardes").string(),
         "Le dossier d'installation ne peut pas être dans le dossier " +
             scratch.bundle().dataFile().string()},
    };
    for (const auto& c : cases) {
        // Case one runs before any fill, so its DataFile is missing. Later cases refill the same
        // bundle, which only overwrites or adds files.
        if (c.withBundle) scratch.fillSmallBundle();
        // Rewritten on each pass so every case checks against the same earlier content.
        writeFile(scratch.bundle().pathFile(), "/earlier/Vexcalv13\r\n");
        ScriptedDialogs dialogs;
        RecordingScreen screen;

        EXPECT_EQ(installer::install(c.field, scratch.bundle(), scratch.places(), dialogs, screen),
                  InstallOutcome::Failed);
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.field;
        EXPECT_EQ(dialogs.messages[0].title, "Installation");
        // rfind at position 0 is a prefix test. The second reason stops at " : " because the
        // system's text after it varies.
        EXPECT_EQ(dialogs.messages[0].text.rfind(c.reason, 0), 0u) << dialogs.messages[0].text;
        EXPECT_EQ(readFile(scratch.bundle().pathFile()), "/earlier/Vexcalv13\r\n");
        EXPECT_FALSE(fs::exists(installer::desktopShortcutPath(scratch.places().desktop)));
        // Buttons are disabled while working and enabled again after the failure.
        EXPECT_EQ(screen.buttons, (std::vector<bool>{false, true}));
        EXPECT_EQ(screen.progress.back(), 0);
        // A failed target inside DataFile must not have been created there.
        EXPECT_FALSE(fs::exists(scratch.bundle().dataFile() / "sauvegardes" / "Vexcalv13"));
    }
}

TEST(Installing, ALauncherThatCannotBeWrittenIsReportedAndTheInstallationFinishes) {
    Scratch scratch;
    scratch.fillSmallBundle();
    installer::Places places = scratch.places();
    writeFile(scratch.root() / "afile", "not a folder");
    // A desktop under a plain file cannot be created, so only the launcher fails.
    places.desktop = scratch.root() / "afile" / "Bureau";
    ScriptedDialogs dialogs;
    RecordingScreen screen;

    EXPECT_EQ(
        installer::install((scratch.root() / "Apps").string(), scratch.bundle(), places, dialogs, screen),
        InstallOutcome::Installed);
    // The shortcut failure is shown first, then the normal ending. The installation still counts
    // as done and records its folder.
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Installation", "Le raccourci n'a pas pu être créé"},
                                                  {"Installation", "Installation terminée!"}}));
    EXPECT_EQ(readFile(scratch.bundle().pathFile()),
              (scratch.root() / "Apps" / "Vexcalv13").string() + "\r\n");
}

// Folder names that need quoting still give a launcher that validates and starts exactly that program.
TEST(Launcher, QuotesEveryFolderName) {
#if defined(_WIN32)
    GTEST_SKIP() << "the freedesktop launcher and its quoting are Linux's";
#else
    // Names with a space, shell metacharacters, escapes, %, a quote, a semicolon, parentheses, &
    // and * and accented letters.
    const std::string names[] = {"Mes Programmes", "a$b`c\"d\\e%f", "l'été; (2020) & *"};
    for (const std::string& name : names) {
        Scratch scratch;
        const fs::path folder = scratch.root() / name / "Vexcalv13";
        ASSERT_TRUE(installer::createDesktopShortcut(folder, scratch.places().desktop)) << name;
        const fs::path launcher = scratch.places().desktop / "Vexcalv13.desktop";

        const auto [status, complaints] = validateLauncher(launcher);
        EXPECT_EQ(status, 0) << name << ": " << complaints;
        EXPECT_EQ(complaints, "") << name;
        auto keys = readLauncher(launcher);
        EXPECT_EQ(keys["Type"], "Application");
        EXPECT_EQ(keys["Name"], "Vexcalv13");
        EXPECT_EQ(keys["Comment"], "Logiciel de gestion comptabilité");
        EXPECT_EQ(keys["Terminal"], "false");
        EXPECT_EQ(keys["Path"], folder.string());
        EXPECT_EQ(keys["Icon"], (folder / "Vexcalv13.png").string());

        QProcess shell;
        // printf '%s' joins its arguments with no separator, so the output equals the program path
        // only if the shell read Exec as exactly one word, unexpanded.
        shell.start("sh", {"-c", QString::fromStdString("printf '%s' " + execCommandLine(keys["Exec"]))});
        ASSERT_TRUE(shell.waitForFinished(5000));
        EXPECT_EQ(shell.readAllStandardOutput().toStdString(), (folder / "Vexcalv13").string()) << name;
    }
#endif
}

// Re-installing replaced param.db (a changed access code was lost).
TEST(Installing, ReinstallingKeepsParametersCompanyFoldersAndBackups) {
    Scratch scratch;
    scratch.fillSmallBundle();
    // The bundle's program differs from the installed one, so replacing it can be seen.
    writeFile(scratch.bundle().dataFile() / "Vexcalv13", "new program");
    const fs::path folder = scratch.root() / "Apps" / "Vexcalv13";
    writeFile(folder / "param.db", "changed access code");
    writeFile(folder / "Vexcalv13", "old program");
    writeFile(folder / "Data" / "table.db", "old template");
    writeFile(folder / "Dossier 5" / "2020" / "imp.db", "the books");
    writeFile(folder / "sauvegardes" / "Dossier 5" / "2020" / "01122020" / "imp.db", "a backup");
    writeFile(folder / "oldata" / "imp.db", "a safety copy");
    ScriptedDialogs dialogs;
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    RecordingScreen screen;
    ASSERT_EQ(installer::install((scratch.root() / "Apps").string(), scratch.bundle(), scratch.places(),
                                 dialogs, screen),
              InstallOutcome::Installed);
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
    // The user's parameters, company folders, backups and oldata survive. The program and the Data
    // template, "empty tables" from fillSmallBundle, come from the bundle.
    EXPECT_EQ(readFile(folder / "param.db"), "changed access code");
    EXPECT_EQ(readFile(folder / "Dossier 5" / "2020" / "imp.db"), "the books");
    EXPECT_EQ(readFile(folder / "sauvegardes" / "Dossier 5" / "2020" / "01122020" / "imp.db"), "a backup");
    EXPECT_EQ(readFile(folder / "oldata" / "imp.db"), "a safety copy");
    EXPECT_EQ(readFile(folder / "Vexcalv13"), "new program");
    EXPECT_EQ(readFile(folder / "Data" / "table.db"), "empty tables");
}

TEST(Installing, AMissingDesktopFolderIsCreatedForTheLauncher) {
    Scratch scratch;
    scratch.fillSmallBundle();
    // Only the desktop is removed, so install must create it before writing the launcher.
    fs::remove_all(scratch.places().desktop);
    ScriptedDialogs dialogs;
    RecordingScreen screen;
    ASSERT_EQ(installer::install((scratch.root() / "Apps").string(), scratch.bundle(), scratch.places(),
                                 dialogs, screen),
              InstallOutcome::Installed);
    EXPECT_TRUE(fs::is_regular_file(installer::desktopShortcutPath(scratch.places().desktop)));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Installation", "Installation terminée!"}}));
}
