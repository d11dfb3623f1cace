/*
 * Tests the installer window by driving a real InstallerWindow whose message boxes and folder
 * picker are ScriptedDialogs, with the bundle and the known folders taken from a Scratch area. The
 * tests cover the layout of the opening window, how the choose button fills the folder field, the
 * question asked before installing into an existing folder, and the state left after a copy that
 * fails. Each test builds its own WindowUnderTest, so no files or recorded dialogs carry over
 * between tests or between cases.
 */
#include "installer_fixture.h"

#include "installer/installer_window.h"
#include "support/scripted_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using installer::InstallerWindow;
using installer::InstallOutcome;
using testing_support::Box;
using testing_support::ScriptedDialogs;
using namespace installer_testing;

namespace {

// Holds one scratch area, its scripted dialogs and the window built on them, plus lookups of the
// window's named children.
struct WindowUnderTest {
    Scratch scratch;
    ScriptedDialogs dialogs;
    // The window is built from dialogs and scratch, so it must stay declared after them: members
    // are initialised in declaration order.
    InstallerWindow window{dialogs, scratch.bundle(), scratch.places()};

    // Finds a child by object name. A miss records a non-fatal failure naming the widget and still
    // returns null, so a caller that must go on checks the pointer first (see the ASSERT in the
    // layout loop).
    template <class T = QWidget> T* find(const char* name) {
        T* widget = window.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* field() { return find<QLineEdit>("folderField"); }
    // True only when both the install and choose buttons are enabled; the install tests use it to
    // check that the window hands control back after an attempt.
    bool buttonsEnabled() {
        return find<QPushButton>("installButton")->isEnabled() &&
               find<QPushButton>("chooseButton")->isEnabled();
    }
};

} // namespace

TEST(InstallerWindow, OpensWithTheDefaultFolderAndItsControlsInPlace) {
    WindowUnderTest t;
    EXPECT_EQ(t.window.windowTitle().toStdString(),
              "Installation du logiciel Vexcalv13 - Gestion comptabilité financière V.13 (2020)");
    EXPECT_EQ(t.window.size(), QSize(637, 430));
    // The default folder is the program name under the scratch root's opt folder.
    EXPECT_EQ(t.field()->text().toStdString(), (t.scratch.root() / "opt" / "Vexcalv13").string());

    // Expected placement of each named control; a null text means only the geometry is checked.
    const struct {
        const char* name;
        QRect geometry;
        const char* text;
    } controls[] = {
        {"banner", {2, 2, 637, 261}, nullptr},
        {"separator", {5, 266, 627, 3}, nullptr},
        {"folderLabel", {20, 286, 120, 20}, "Dossier d'installation:"},
        {"folderField", {150, 286, 360, 20}, nullptr},
        {"installButton", {360, 316, 150, 30}, "Installer"},
        {"chooseButton", {150, 316, 150, 30}, "Choisir un autre dossier..."},
        {"progressFrame", {10, 346, 617, 40}, nullptr},
        {"progressBar", {20, 362, 597, 15}, nullptr},
        {"statusLabel",
         {20, 391, 597, 20},
         "INSTALLATION DU LOGICIEL Vexcalv13 - Gestion comptable V.13 (2020)"},
    };
    // Labels, buttons and line edits are all read through the generic Qt "text" property, so one
    // loop covers every kind of widget.
    for (const auto& c : controls) {
        QWidget* widget = t.find(c.name);
        // Stops here rather than dereferencing a missing widget below.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        if (c.text) {
            EXPECT_EQ(widget->property("text").toString().toStdString(), c.text) << c.name;
        }
    }
    // The banner's picture is exactly the size of its label's geometry.
    EXPECT_EQ(t.find<QLabel>("banner")->pixmap().size(), QSize(637, 261));
    auto* status = t.find<QLabel>("statusLabel");
    EXPECT_EQ(status->font().family().toLower(), "calibri");
    EXPECT_EQ(status->font().pointSize(), 12);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(58, 68, 197));
    auto* bar = t.find<QProgressBar>("progressBar");
    // The bar runs from 0 to 100, which is why a finished install later shows 100.
    EXPECT_EQ(std::pair(bar->minimum(), bar->maximum()), std::pair(0, 100));
}

// Each choice made through the picker gets the program folder name appended before it lands in the
// field.
TEST(InstallerWindow, ChooseButtonFillsTheFieldWithTheCompletedChoice) {
    WindowUnderTest t;
    // The dialogs answer with the system's separator.
    t.dialogs.answerFolder(native("/srv/Apps"));
    QTest::mouseClick(t.find<QPushButton>("chooseButton"), Qt::LeftButton);
    EXPECT_EQ(t.field()->text().toStdString(), native("/srv/Apps/Vexcalv13"));
    // A cancelled picker (nullopt) is expected to leave only a separator followed by the program
    // folder name.
    t.dialogs.answerFolder(std::nullopt);
    QTest::mouseClick(t.find<QPushButton>("chooseButton"), Qt::LeftButton);
    EXPECT_EQ(t.field()->text().toStdString(), native("/Vexcalv13"));
    // Return on the focused button presses it too.
    t.dialogs.answerFolder(native("/srv/Autre"));
    t.find<QPushButton>("chooseButton")->setFocus();
    QTest::keyClick(t.find<QPushButton>("chooseButton"), Qt::Key_Return);
    EXPECT_EQ(t.field()->text().toStdString(), native("/srv/Autre/Vexcalv13"));
}

// An existing folder: only Yes installs; Yes overwrites files of the same name and keeps the others.
TEST(InstallerWindow, ExistingFolderAsksAndOnlyYesInstalls) {
    // One case per answer to the question; only Yes is expected to install.
    const struct {
        ui::Answer answer;
        bool installs;
    } cases[] = {{ui::Answer::No, false}, {ui::Answer::Cancel, false}, {ui::Answer::Yes, true}};
    for (const auto& c : cases) {
        // A fresh window per case, so the folder, the recorded questions and the messages start
        // empty each time.
        WindowUnderTest t;
        t.scratch.fillSmallBundle();
        const fs::path folder = t.scratch.root() / "Apps" / "Vexcalv13";
        fs::create_directories(folder);
        // Both files exist before the install: param.db checks that user data is kept, and
        // notes.txt checks that files absent from the bundle survive.
        writeFile(folder / "param.db", "the user's parameters");
        writeFile(folder / "notes.txt", "kept");
        // Shown so that the visibility checks mean something: a successful install hides the
        // window and a declined one keeps it open.
        t.window.show();
        // The field holds the parent folder; the install goes into its Vexcalv13 subfolder, which
        // is the folder created above.
        t.field()->setText(QString::fromStdString((t.scratch.root() / "Apps").string()));
        t.dialogs.answerYesNoCancel(c.answer);

        QTest::mouseClick(t.find<QPushButton>("installButton"), Qt::LeftButton);

        // Exactly one question, naming the full target folder.
        EXPECT_EQ(t.dialogs.questions,
                  (std::vector<Box>{
                      {"Installation", "ATTENTION, le dossier (" + folder.string() +
                                           ") existe déjà. Le programme y sera remplacé ; les sociétés, les "
                                           "paramètres et les sauvegardes qu'il contient seront conservés. "
                                           "Voulez-vous continuer ?"}}));
        // No is the default button, so pressing Return does not overwrite the folder.
        EXPECT_EQ(t.dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
        EXPECT_TRUE(t.buttonsEnabled());
        EXPECT_EQ(readFile(folder / "notes.txt"), "kept");
        if (c.installs) {
            EXPECT_EQ(t.window.lastOutcome(), InstallOutcome::Installed);
            EXPECT_EQ(readFile(folder / "param.db"), "the user's parameters"); // kept on re-install
            EXPECT_EQ(readFile(folder / "Data" / "table.db"), "empty tables");
            // The installed folder is recorded in the bundle's path file, ended by CR LF.
            EXPECT_EQ(readFile(t.scratch.bundle().pathFile()), folder.string() + "\r\n");
            EXPECT_EQ(t.dialogs.messages, (std::vector<Box>{{"Installation", "Installation terminée!"}}));
            // After success the field is cleared, the bar is full and the status label is emptied
            // and restyled.
            EXPECT_EQ(t.field()->text(), "");
            EXPECT_EQ(t.find<QProgressBar>("progressBar")->value(), 100);
            auto* status = t.find<QLabel>("statusLabel");
            EXPECT_EQ(status->text(), "");
            EXPECT_EQ(status->font().family().toLower(), "trebuchet ms");
            EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(150, 97, 160));
            EXPECT_FALSE(t.window.isVisible());
        } else {
            // No and Cancel are treated alike: nothing is copied, no path file or desktop entry is
            // written, and no message box appears.
            EXPECT_EQ(t.window.lastOutcome(), InstallOutcome::Declined);
            EXPECT_EQ(readFile(folder / "param.db"), "the user's parameters");
            EXPECT_FALSE(fs::exists(folder / "Data"));
            EXPECT_FALSE(fs::exists(t.scratch.bundle().pathFile()));
            EXPECT_FALSE(fs::exists(t.scratch.places().desktop / "Vexcalv13.desktop"));
            EXPECT_TRUE(t.dialogs.messages.empty());
            EXPECT_TRUE(t.window.isVisible());
        }
    }
}

// No bundle is filled here, and the test expects the copy to fail; the window must then be usable
// for a second attempt.
TEST(InstallerWindow, AFailedCopyLeavesTheWindowReadyForAnotherTry) {
    WindowUnderTest t;
    t.window.show();
    t.field()->setText(QString::fromStdString((t.scratch.root() / "Apps").string()));
    QTest::mouseClick(t.find<QPushButton>("installButton"), Qt::LeftButton);
    // Exactly one message box, titled Installation; its wording is not checked.
    ASSERT_EQ(t.dialogs.messages.size(), 1u);
    EXPECT_EQ(t.dialogs.messages[0].title, "Installation");
    EXPECT_TRUE(t.buttonsEnabled());
    // The bar goes back to 0 and the typed folder stays in the field, ready for a retry.
    EXPECT_EQ(t.find<QProgressBar>("progressBar")->value(), 0);
    EXPECT_EQ(t.field()->text().toStdString(), (t.scratch.root() / "Apps").string());
    EXPECT_TRUE(t.window.isVisible());
}
