#include "tools/tools_window.h"

#include "store/company.h"
#include "support/fixed_clock.h"
#include "support/layout_check.h"
#include "tools/company_ops.h"
#include "tools_fixture.h"
#include "ui/grid.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <fstream>

using namespace tools;
using namespace tools_testing;

namespace {

struct ToolsWindowTest : ToolsTest {
    std::unique_ptr<ui::AppContext> context;
    std::unique_ptr<ToolsWindow> window;

    void open(int tab = 0) {
        context.reset(new ui::AppContext{db, dialogs, session, {}, {}});
        context->fonts.load();
        context->pictures.load();
        window = std::make_unique<ToolsWindow>(*context);
        window->showTab(tab);
        window->show();
    }
    template <class T> T* child(const char* name) {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* label) { return child<QLabel>(label)->text(); }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    void clickRow(ui::GridView* grid, int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

} // namespace

TEST_F(ToolsWindowTest, OpensOnTheMenuTabWithItsSevenTabs) {
    for (int tab = 0; tab < 7; ++tab) {
        open(tab);
        QTabWidget* tabs = child<QTabWidget>("tabs");
        EXPECT_EQ(tabs->currentIndex(), tab);
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(window->windowTitle(), "Logiciel de comptabilité - Outils");
    QTabWidget* tabs = child<QTabWidget>("tabs");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Sauvegarde générale", "Restaurer une sauvegarde", " Clôture annuelle",
                                   " Initialisation de bases de données", "Société", "Clôture de période",
                                   "Reprise d'une balance", " Fermer "}));
    EXPECT_EQ(tabs->geometry(), QRect(10, 10, window->desktopWidth() - 350, window->desktopHeight() - 200));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(child<QLabel>("closingPicture")->pixmap().size(), QSize(32, 32));
}

TEST_F(ToolsWindowTest, ClosesFromItsLastTabAndBothQuitButtons) {
    const char* quits[] = {"closingQuit", "initialisationQuit"};
    for (const char* quit : quits) {
        open(2);
        click(quit);
        EXPECT_FALSE(window->isVisible()) << quit;
    }
    open(0);
    QTabWidget* tabs = child<QTabWidget>("tabs");
    tabs->setCurrentIndex(tabs->count() - 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ToolsWindowTest, BackupTabsShowTheDayFolderAndBothLists) {
    const fs::path backups = folder.path() / "sauvegardes";
    const fs::path own = backups / "Dossier 1" / "2020";
    fs::create_directories(own / "01022020");
    fs::create_directories(backups / "01022024");
    fs::create_directories(backups / ".old");
    open(0);
    // The clock of the tests says 15/06/2020.
    EXPECT_EQ(text("backupFolder").toStdString(), (own / "15062020").string());
    EXPECT_EQ(text("restoreFolder"), "");
    for (const char* name : {"backupList", "restoreList"}) {
        auto* list = child<ui::GridView>(name);
        ASSERT_EQ(list->rowCountShown(), 2) << name;
        EXPECT_EQ(list->cellText(0, 0), "01/02/2020");
        EXPECT_EQ(list->cellText(0, 1).toStdString(), (own / "01022020").string());
        EXPECT_EQ(list->cellText(1, 0), "01/02/2024 (ancien format)");
        EXPECT_EQ(list->cellText(1, 1).toStdString(), (backups / "01022024").string());
        EXPECT_EQ(list->gridModel()->columns()[1].title, QString(30, ' ') + " Nom du dossier sauvegardé");
        EXPECT_EQ(list->gridModel()->columns()[1].width, 400);
    }
    clickRow(child<ui::GridView>("backupList"), 0); // for reading only
    EXPECT_EQ(text("restoreFolder"), "");
    window->showTab(1);
    clickRow(child<ui::GridView>("restoreList"), 1);
    EXPECT_EQ(text("restoreFolder").toStdString(), (backups / "01022024").string());
}

TEST_F(ToolsWindowTest, ButtonsRunTheirOperations) {
    addSubAccount(db, "411000", "CLIENT", 100000, 0);
    addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
    open(0);
    click("backupButton");
    EXPECT_TRUE(fs::is_directory(folder.path() / "sauvegardes" / "Dossier 1" / "2020" / "15062020"));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Terminé", "Sauvegarde terminée ! "}}));
    EXPECT_EQ(text("backupStatus"), "");

    dialogs.clear();
    window->showTab(1);
    click("restoreButton");
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Sélectionnez la sauvegarde à restaurer ! "}}));

    dialogs.clear();
    window->showTab(2);
    testing_support::validateEveryFolio(db);
    testing_support::TodayIs afterTheYear({2021, 1, 4});
    dialogs.answerYesNoCancel(ui::Answer::Yes);
    click("closeExerciseButton");
    EXPECT_EQ(dialogs.messages.front(),
              (Box{"Exercice clôturé ", "La clôture de l'exercice est terminée ! "}));
    EXPECT_EQ(db.scalar(store::kTables, "select SoldeouvD from fpcd"), 100000);
    EXPECT_TRUE(fs::is_directory(folder.path() / "Dossier 1" / "2021"));
    EXPECT_EQ(child<QProgressBar>("closingProgress")->value(), 0);
    EXPECT_EQ(child<QProgressBar>("closingProgress")->maximum(), 300);
    // The closing leaves the trail's fingerprint to be noted.
    EXPECT_TRUE(text("closingStatus").startsWith(QString::fromUtf8("Empreinte : ")))
        << text("closingStatus").toStdString();
    EXPECT_TRUE(errors.empty());
}

// The closed period and the trail's fingerprint are shown as they stand, and follow a closing.
TEST_F(ToolsWindowTest, PeriodTabClosesThePeriodAndChecksTheTrail) {
    open(0);
    window->showTab(5);
    EXPECT_EQ(text("periodStatus"), QString::fromUtf8("Aucune période clôturée"));
    const QString before = text("periodFingerprint");
    EXPECT_TRUE(before.startsWith(QString::fromUtf8("Empreinte : ")));
    ui::setDateText(window->findChild<ui::DateField*>("periodDate"), "29/02/2020");
    dialogs.answerYesNo(true);
    click("closePeriodButton");
    EXPECT_EQ(text("periodStatus"), QString::fromUtf8("Période clôturée jusqu'au 29/02/2020"));
    EXPECT_NE(text("periodFingerprint"), before);
    click("integrityButton");
    EXPECT_EQ(dialogs.messages.back().title, "Contrôle d'intégrité");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ToolsWindowTest, InitialisationBoxesFollowTheDataAndTheRule) {
    const struct { bool subAccounts, entries; } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.subAccounts << c.entries);
        if (c.subAccounts && !db.scalar(store::kTables, "select count(*) from fpcd"))
            addSubAccount(db, "411000", "CLIENT", 0, 0);
        if (c.entries) addLine(db, 1, "02/01/2020", "VTE", "1", 1, "411000", "VENTE", 500, 0);
        open(3);
        EXPECT_EQ(child<QCheckBox>("subAccountsCheck")->isEnabled(), c.subAccounts);
        EXPECT_EQ(child<QCheckBox>("entriesCheck")->isEnabled(), c.entries);
        EXPECT_EQ(child<QPushButton>("initialiseButton")->isEnabled(), c.subAccounts || c.entries);
        EXPECT_FALSE(child<QCheckBox>("entriesCheck")->isChecked());
    }
    // Sub-accounts checked alone: the entries box becomes checked even when the answer is No.
    child<QCheckBox>("subAccountsCheck")->setChecked(true);
    dialogs.answerYesNo(false);
    click("initialiseButton");
    EXPECT_TRUE(child<QCheckBox>("entriesCheck")->isChecked());
    EXPECT_EQ(count(store::kTables, "fpcd"), 1);

    dialogs.answerYesNo(true);
    click("initialiseButton");
    EXPECT_EQ(count(store::kTables, "fpcd"), 0);
    EXPECT_EQ(count(store::kEntries, "fimp"), 0);
    EXPECT_EQ(child<QProgressBar>("initialisationProgress")->value(), 300);
    EXPECT_EQ(dialogs.messages.back(), (Box{"Confirmation", "Initialisation terminée ! "}));
}

TEST_F(ToolsWindowTest, TheCompanyTabShowsTheIdentityAndSavesWhatIsTypedDownToTheLastField) {
    ASSERT_TRUE(
        store::saveCompanyIdentity(db, {"SARL TIMGAD", "TRAVAUX PUBLICS", "BATNA", "", "", "", "", ""}));
    open(4);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QLineEdit* name = child<QLineEdit>("companyName");
    EXPECT_EQ(window->focusWidget(), name);
    EXPECT_EQ(name->text(), "SARL TIMGAD");
    EXPECT_EQ(child<QLineEdit>("companyAddress")->text(), "BATNA");

    name->clear();
    click("companySave");
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Raison sociale incorrecte ! "}}));
    EXPECT_EQ(store::loadCompanyIdentity(db).name, "SARL TIMGAD");

    // Return goes down the form; from the last field it saves.
    name->setFocus();
    const char* typed[] = {"  SARL TIMGAD ET FILS ", "TRAVAUX PUBLICS",    "12 RUE DES ORANGERS, BATNA",
                           "033 80 12 34",           "05/00-0123456 B 10", "000105012345678",
                           "098705010001234",        "05019876543"};
    for (const char* text : typed) {
        auto* field = qobject_cast<QLineEdit*>(window->focusWidget());
        ASSERT_TRUE(field);
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(text));
        QTest::keyClick(field, Qt::Key_Return);
    }
    EXPECT_EQ(store::loadCompanyIdentity(db),
              (store::CompanyIdentity{"SARL TIMGAD ET FILS", "TRAVAUX PUBLICS", "12 RUE DES ORANGERS, BATNA",
                                      "033 80 12 34", "05/00-0123456 B 10", "000105012345678",
                                      "098705010001234", "05019876543"}));
    EXPECT_EQ(text("companyStatus"), kCompanySaved);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(ToolsWindowTest, EveryTabShowsItsControlsClearOfOneAnotherAndOfTheFrameLines) {
    open(0);
    QTabWidget* tabs = child<QTabWidget>("tabs");
    for (int tab = 0; tab + 1 < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        EXPECT_EQ(testing_support::layoutFaults(tabs->widget(tab)), std::vector<std::string>{}) << tab;
    }
}

// « Reprise d'une balance »: a file chosen (or typed) shows what it will do; « Reprendre la balance »
// asks, then takes it over.
TEST_F(ToolsWindowTest, TheImportTabPreviewsTheFileThenTakesItOver) {
    for (const char* c : {"10", "51", "70"})
        ASSERT_TRUE(db.update(store::kTables, "insert into fpcg (numcpte,LibCpte) values (?,'')", {c}));
    const fs::path file = folder.path() / "balance 2019.csv";
    std::ofstream(file) << "101000;Capital;;1 000\n512000;Banque;1 500;\n700000;Ventes;;500\n";
    open(6);
    dialogs.answerOpenFile(file.string());
    click("importChoose");
    EXPECT_EQ(child<QLineEdit>("importFile")->text().toStdString(), file.string());
    auto* grid = child<ui::GridView>("importGrid");
    EXPECT_EQ(grid->rowCountShown(), 4); // the three accounts and 120000
    EXPECT_EQ(grid->cellText(1, 0), "120000");
    EXPECT_EQ(grid->cellText(1, 5), "500.00");
    EXPECT_EQ(
        text("importSummary"),
        QString::fromUtf8("Balance 2019 : total débit 1 500.00, total crédit 1 500.00. Bénéfice 500.00 porté "
                          "au 120000. 4 sous-comptes à créer."));
    dialogs.answerYesNo(true);
    click("importButton");
    EXPECT_EQ(dialogs.messages.back().title, "Confirmation");
    EXPECT_EQ(db.scalar(store::kTables, "select SoldeouvD from fpcd where numcpte='512000'"), 150000);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_TRUE(errors.empty());
}
