#include "entries/entries_window.h"

#include "entries_fixture.h"
#include "store/locks.h"
#include "support/layout_check.h"
#include "support/recording_canvas.h"
#include "ui/grid.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace entries;
using entries_testing::EntriesTest;
using testing_support::addLine;
using testing_support::Box;

namespace {

struct EntriesWindowTest : EntriesTest {
    ui::AppContext context{db, dialogs, {}, {}, {}};
    void SetUp() override {
        EntriesTest::SetUp();
        context.session = folder.session();
        context.fonts.load();
    }
};

template <class T> T* child(QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(name);
    EXPECT_TRUE(widget) << name;
    return widget;
}

QLineEdit* line(QWidget& window, const char* name) {
    return child<QLineEdit>(window, name);
}

QString labelText(QWidget& window, const char* name) {
    return child<QLabel>(window, name)->text();
}

} // namespace

TEST_F(EntriesWindowTest, KeyboardAloneTypesABalancedFolio) {
    EntriesWindow window(context);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.showTab(0);
    QComboBox* account = child<QComboBox>(window, "account");
    QComboBox* folio = child<QComboBox>(window, "folio");
    QLineEdit* debit = line(window, "debit");
    QLineEdit* credit = line(window, "credit");
    QLineEdit* label = line(window, "label");
    auto* grid = child<ui::GridView>(window, "entryGrid");
    // The lists are there at once on the tab the window opened on.
    EXPECT_EQ(account->count(), 3);
    EXPECT_EQ(child<QComboBox>(window, "journalTitle")->count(), 2);
    // No figure before a folio is shown.
    for (const char* total : {"entryTotalDebit", "entryTotalCredit", "entryDebitBalance",
                              "entryCreditBalance", "consultationTotalDebit", "consultationCreditBalance"})
        EXPECT_EQ(labelText(window, total), "") << total;

    // Return goes journal, piece, account, label, debit, as a folio is typed.
    QLineEdit* journalCode = line(window, "journalCode");
    journalCode->setFocus();
    QTest::keyClicks(journalCode, "vte");
    EXPECT_EQ(child<QComboBox>(window, "journalTitle")->currentText(), "VENTES");
    QTest::keyClick(journalCode, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), line(window, "piece"));
    QTest::keyClicks(line(window, "piece"), "F1");
    QTest::keyClick(line(window, "piece"), Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), account);

    // What is typed is not completed in place, so the account is checked only once fully typed.
    QTest::keyClicks(account->lineEdit(), "4");
    EXPECT_EQ(account->currentText(), "4");
    QTest::keyClick(account->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), account);
    QTest::keyClicks(account->lineEdit(), "11001");
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->currentText(), "CLIENT A");
    EXPECT_EQ(window.focusWidget(), label);
    QTest::keyClicks(label, "vente comptoir");
    QTest::keyClick(label, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), debit);

    // A zero debit is no debit: Return moves to the credit instead of recording.
    QTest::keyClicks(debit, "0.00");
    QTest::keyClick(debit, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), credit);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(dialogs.messages.empty());

    debit->clear();
    QTest::keyClicks(debit, "1234,5");
    QTest::keyClick(debit, Qt::Key_Return);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0][7], "VENTE COMPTOIR");
    EXPECT_EQ(folio->currentText(), "1");
    EXPECT_EQ(folio->findText("1"), 0); // the new folio joins the list
    EXPECT_EQ(window.focusWidget(), line(window, "journalCode"));
    EXPECT_EQ(account->currentText(), "");
    EXPECT_EQ(debit->text(), "");
    EXPECT_EQ(grid->cellText(0, 6), "1 234.50");
    EXPECT_EQ(labelText(window, "folioStatus"), kPendingFolio);

    QTest::keyClicks(account->lineEdit(), "707000");
    QTest::keyClicks(credit, "1234,5");
    QTest::keyClick(credit, Qt::Key_Return);
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[1][5], "2");
    EXPECT_EQ(labelText(window, "entryTotalDebit"), "1 234.50 ");
    EXPECT_EQ(labelText(window, "entryTotalCredit"), "1 234.50 ");
    EXPECT_EQ(labelText(window, "entryDebitBalance"), "0.00 ");
    EXPECT_EQ(labelText(window, "entryCreditBalance"), "");

    // F9 validates the folio, as its button's tip says; answered No, the folio stays open.
    EXPECT_TRUE(child<QPushButton>(window, "validateFolio")->toolTip().contains("F9"));
    dialogs.answerYesNo(false);
    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_EQ(dialogs.questions.back().text,
              "Valider définitivement le folio 1 ? Il ne pourra plus être modifié.");
    EXPECT_EQ(labelText(window, "folioStatus"), kPendingFolio);

    // "Valider la saisie" records like Return in the credit field; a refusal keeps the fields.
    QTest::keyClicks(account->lineEdit(), "445700");
    QTest::keyClicks(debit, "5");
    QTest::keyClicks(credit, "5");
    QTest::mouseClick(child<QPushButton>(window, "recordLine"), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{
                  "Montants incorrects ! Vous devez saisir soit un montant débit, soit un crédit "});
    EXPECT_EQ(account->currentText(), "445700");
    credit->clear();
    QTest::mouseClick(child<QPushButton>(window, "recordLine"), Qt::LeftButton);
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_EQ(grid->rowCountShown(), 3);

    // A click on a row loads it into the fields.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 0)).center());
    EXPECT_EQ(account->currentText(), "707000");
    EXPECT_EQ(credit->text(), "1 234.50");
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->currentText(), "VENTES MARCHANDISES");
}

TEST_F(EntriesWindowTest, UnknownAccountIsOfferedAndJoinsTheList) {
    EntriesWindow window(context);
    window.show();
    window.showTab(0);
    QComboBox* account = child<QComboBox>(window, "account");
    dialogs.answerYesNo(true);
    dialogs.answerText(std::string("banque extérieure"));
    QTest::keyClicks(account->lineEdit(), "512000");
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Confirmation", "Le compte 512000 a été créé !"}}));
    EXPECT_EQ(account->count(), 4);
    EXPECT_EQ(account->currentText(), "512000");
    // Its title in capitals, as the tables window stores titles.
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->currentText(), "BANQUE EXTÉRIEURE");
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcd where lib='BANQUE EXTÉRIEURE'"), 1);
    EXPECT_EQ(window.focusWidget(), line(window, "label"));
}

TEST_F(EntriesWindowTest, ReturnInTitlesLooksTheCodeUpAndMovesOn) {
    EntriesWindow window(context);
    window.show();
    window.showTab(0);
    auto* journalTitle = child<QComboBox>(window, "journalTitle");
    auto* accountTitle = child<QComboBox>(window, "accountTitle");
    QLineEdit* journalCode = line(window, "journalCode");

    journalTitle->setCurrentIndex(journalTitle->findText("ACHATS"));
    EXPECT_EQ(journalCode->text(), "ACH");
    journalCode->setText("ZZ");
    QTest::keyClick(journalTitle->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(journalCode->text(), "ACH");

    // A title that names no account: the number stays, Return still moves on to the label.
    child<QComboBox>(window, "account")->setEditText("707000");
    EXPECT_EQ(accountTitle->currentText(), "VENTES MARCHANDISES");
    accountTitle->setEditText("");
    QTest::keyClicks(accountTitle->lineEdit(), "TVA");
    EXPECT_EQ(child<QComboBox>(window, "account")->currentText(), "707000");
    QTest::keyClicks(accountTitle->lineEdit(), " COLLECTEE");
    EXPECT_EQ(child<QComboBox>(window, "account")->currentText(), "445700");
    EXPECT_EQ(window.focusWidget(), line(window, "label"));
    accountTitle->setEditText("INCONNU");
    accountTitle->setFocus();
    QTest::keyClick(accountTitle->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), line(window, "label"));
    EXPECT_EQ(child<QComboBox>(window, "account")->currentText(), "445700");
}

TEST_F(EntriesWindowTest, FolioChoiceShowsItAndCancellingDropsIt) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 100, 0);
    addLine(db, 2, "11/03/2020", "ACH", "C", 1, "411001", "ACHAT", 0, 100);
    EntriesWindow window(context);
    window.show();
    window.showTab(0);
    QComboBox* folio = child<QComboBox>(window, "folio");
    ASSERT_EQ(folio->count(), 2);
    folio->setCurrentIndex(1);
    EXPECT_EQ(child<ui::GridView>(window, "entryGrid")->cellText(0, 1), "ACH");
    EXPECT_EQ(ui::dateText(child<ui::DateField>(window, "date")), "11/03/2020");

    dialogs.answerYesNo(true);
    QTest::mouseClick(child<QPushButton>(window, "cancelFolio"), Qt::LeftButton);
    EXPECT_EQ(folio->count(), 1);
    EXPECT_EQ(folio->currentText(), "");
    EXPECT_EQ(child<ui::GridView>(window, "entryGrid")->rowCountShown(), 0);
    QTest::mouseClick(child<QPushButton>(window, "newFolio"), Qt::LeftButton);
    EXPECT_EQ(folio->currentText(), "2");
}

TEST_F(EntriesWindowTest, OtherTabsShowTheirListsAndFermerCloses) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 100, 0);
    EntriesWindow window(context);
    window.show();
    window.showTab(2);
    EXPECT_EQ(window.tabs()->currentIndex(), 2);
    EXPECT_EQ(window.tabs()->tabText(4), " FERMER ");
    // Opening elsewhere than tab 0 leaves the lists for when tab 0 shows.
    EXPECT_EQ(child<QComboBox>(window, "account")->count(), 0);

    const struct {
        const char* from;
        const char* to;
        const char* button;
        const char* grid;
        int rows;
    } tabs[] = {{"consultationFrom", "consultationTo", "consultationShow", "consultationGrid", 3},
                {"journalFrom", "journalTo", "journalShow", "journalGrid", 2},
                {"folioFrom", "folioTo", "folioShow", "folioGrid", 2}};
    for (const auto& tab : tabs) {
        // Every period opens on the whole exercise.
        EXPECT_EQ(ui::dateText(child<ui::DateField>(window, tab.from)), "01/01/2020");
        EXPECT_EQ(ui::dateText(child<ui::DateField>(window, tab.to)), "31/12/2020");
        ui::setDateText(child<ui::DateField>(window, tab.from), "01/03/2020");
        QTest::mouseClick(child<QPushButton>(window, tab.button), Qt::LeftButton);
        EXPECT_EQ(child<ui::GridView>(window, tab.grid)->rowCountShown(), tab.rows) << tab.grid;
    }
    EXPECT_EQ(labelText(window, "consultationTotalDebit"), "1.00 ");
    EXPECT_EQ(labelText(window, "consultationCreditBalance"), "0.00 ");
    EXPECT_TRUE(dialogs.messages.empty());

    window.tabs()->setCurrentIndex(0);
    EXPECT_EQ(child<QComboBox>(window, "account")->count(), 3);
    window.tabs()->setCurrentIndex(4);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(EntriesWindowTest, MenuOpenerShowsItsTabUntilFermer) {
    int shownTab = -1;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<EntriesWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        shownTab = window->tabs()->currentIndex();
        window->tabs()->setCurrentIndex(4);
    });
    openEntriesWindow(context, 2);
    EXPECT_EQ(shownTab, 2);
}

TEST_F(EntriesWindowTest, ImprimerPrintsTheFolioAndTheConsultationShown) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE COMPTOIR", 123450, 0);
    addLine(db, 1, "10/03/2020", "VTE", "B", 2, "700000", "VENTE COMPTOIR", 0, 123450);
    EntriesWindow window(context);
    window.show();
    window.showTab(0);
    child<QComboBox>(window, "folio")->setCurrentIndex(0);
    auto folioCanvas = std::make_shared<testing_support::RecordingCanvas>();
    dialogs.answerPrinter(folioCanvas);
    QTest::mouseClick(child<QPushButton>(window, "printFolio"), Qt::LeftButton);
    auto texts = folioCanvas->texts();
    for (const char* expected : {"FOLIO N° : 1", "VENTE COMPTOIR", "700000"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;

    window.tabs()->setCurrentIndex(1);
    ui::setDateText(child<ui::DateField>(window, "consultationFrom"), "01/03/2020");
    ui::setDateText(child<ui::DateField>(window, "consultationTo"), "31/03/2020");
    QTest::mouseClick(child<QPushButton>(window, "consultationShow"), Qt::LeftButton);
    // The period printed is the one shown, even if the fields changed since.
    ui::setDateText(child<ui::DateField>(window, "consultationTo"), "30/04/2020");
    auto consultationCanvas = std::make_shared<testing_support::RecordingCanvas>();
    dialogs.answerPrinter(consultationCanvas);
    QTest::mouseClick(child<QPushButton>(window, "printConsultation"), Qt::LeftButton);
    texts = consultationCanvas->texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Période du: 01/03/2020 au 31/03/2020"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "VENTE COMPTOIR"), texts.end());
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(EntriesWindowTest, EveryTabShowsItsControlsClearOfOneAnotherAndOfTheFrameLines) {
    EntriesWindow window(context);
    window.show();
    for (int tab = 0; tab < 4; ++tab) {
        window.tabs()->setCurrentIndex(tab);
        EXPECT_EQ(testing_support::layoutFaults(window.tabs()->widget(tab)), std::vector<std::string>{})
            << tab;
    }
}

// Validated with F9, a folio refuses a deleted line; « Extourner le folio » writes and shows its
// reversal, which joins the folio list.
TEST_F(EntriesWindowTest, AValidatedFolioRefusesChangesAndIsReversed) {
    addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411001", "VENTE", 10000, 0);
    addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "707000", "VENTE", 0, 10000);
    EntriesWindow window(context);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.showTab(0);
    QComboBox* folio = child<QComboBox>(window, "folio");
    folio->setEditText("1");
    dialogs.answerYesNo(true);
    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_EQ(labelText(window, "folioStatus"), QString::fromUtf8("FOLIO VALIDE N° 1 LE 15/06/2020"));

    auto* grid = child<ui::GridView>(window, "entryGrid");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    QTest::mouseClick(child<QPushButton>(window, "deleteLine"), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.back(), (Box{"Erreur", store::kValidatedFolioText}));
    EXPECT_EQ(stored().size(), 2u);

    dialogs.answerText(std::string("20/06/2020"));
    dialogs.answerYesNo(true);
    QTest::mouseClick(child<QPushButton>(window, "reverseFolio"), Qt::LeftButton);
    EXPECT_EQ(folio->currentText(), "2");
    EXPECT_GE(folio->findText("2"), 0);
    EXPECT_EQ(grid->rowCountShown(), 2);
    EXPECT_EQ(grid->cellText(0, 5), "EXTOURNE FOLIO 1 - VENTE");
    EXPECT_EQ(labelText(window, "folioStatus"), kPendingFolio);
    EXPECT_EQ(stored().size(), 4u);
}
