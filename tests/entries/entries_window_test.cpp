#include "entries/entries_window.h"
#include "entries/folio_validation_ops.h"

#include "entries_fixture.h"
#include "store/exercise.h"
#include "store/locks.h"
#include "store/year_state.h"
#include "support/layout_check.h"
#include "support/recording_canvas.h"
#include "support/shown_text.h"
#include "ui/fonts.h"
#include "ui/grid.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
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

// Keys as the keyboard gives them: to the window, which hands them to its focus field, or to the list
// open under a field.
void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

void type(QWidget& window, const std::string& text) {
    for (char c : text)
        QTest::keyClick(window.windowHandle(), c);
}

// The window shown and active on its entry tab, its first field focused.
void openOnEntries(EntriesWindow& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.showTab(0);
}

} // namespace

TEST_F(EntriesWindowTest, KeyboardAloneTypesABalancedFolio) {
    EntriesWindow window(context);
    openOnEntries(window);
    QLineEdit* account = line(window, "account");
    QLineEdit* folio = line(window, "folio");
    QLineEdit* debit = line(window, "debit");
    QLineEdit* credit = line(window, "credit");
    QLineEdit* label = line(window, "label");
    auto* grid = child<ui::GridView>(window, "entryGrid");
    EXPECT_EQ(child<QComboBox>(window, "journalTitle")->count(), 2);
    // No figure before a folio is shown.
    for (const char* total :
         {"entryTotalDebit", "entryTotalCredit", "entryDebitBalance", "entryCreditBalance", "entryGap",
          "consultationTotalDebit", "consultationCreditBalance"})
        EXPECT_EQ(labelText(window, total), "") << total;

    // Return goes folio, date, journal, piece, account, label, debit, as a folio is typed from paper.
    ASSERT_EQ(window.focusWidget(), folio);
    press(window, Qt::Key_Return); // no number yet: the first line will give it
    ASSERT_EQ(window.focusWidget(), child<ui::DateField>(window, "date"));
    type(window, "10032020");
    press(window, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), line(window, "journalCode"));
    type(window, "vte");
    EXPECT_EQ(child<QComboBox>(window, "journalTitle")->currentText(), "VENTES");
    press(window, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), line(window, "piece"));
    type(window, "F1");
    press(window, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), account);

    // A number is checked only once fully typed; the title follows it.
    type(window, "4");
    EXPECT_EQ(account->text(), "4");
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->currentText(), "");
    type(window, "11001");
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->currentText(), "CLIENT A");
    EXPECT_EQ(window.focusWidget(), label);
    type(window, "vente comptoir");
    press(window, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), debit);

    // A zero debit is no debit: Return moves to the credit instead of recording.
    QTest::keyClicks(debit, "0.00");
    QTest::keyClick(debit, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), credit);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(dialogs.messages.empty());

    debit->clear();
    debit->setFocus();
    type(window, "1234,5");
    press(window, Qt::Key_Return);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0][1], "10/03/2020");
    EXPECT_EQ(stored()[0][7], "vente comptoir"); // as typed
    EXPECT_EQ(folio->text(), "1");
    EXPECT_EQ(grid->cellText(0, 6), "1 234.50");
    EXPECT_EQ(labelText(window, "folioStatus"), kPendingFolio);
    EXPECT_EQ(labelText(window, "entryGap"), "Écart : 1 234.50");
    // On to the next line's account; journal, piece, label and date stay for it.
    EXPECT_EQ(window.focusWidget(), account);
    EXPECT_EQ(account->text() + debit->text() + child<QComboBox>(window, "accountTitle")->currentText(), "");
    EXPECT_EQ(line(window, "journalCode")->text() + line(window, "piece")->text() + label->text(),
              "VTEF1vente comptoir");
    EXPECT_EQ(ui::dateText(child<ui::DateField>(window, "date")), "10/03/2020");

    // The label kept is selected when reached: Return keeps it, typing would replace it.
    type(window, "707000");
    EXPECT_EQ(window.focusWidget(), label);
    EXPECT_EQ(label->selectedText(), "vente comptoir");
    press(window, Qt::Key_Return);
    press(window, Qt::Key_Return); // no debit: on to the credit
    type(window, "1234,5");
    press(window, Qt::Key_Return);
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[1][5], "2");
    EXPECT_EQ(stored()[1][7], "vente comptoir");
    EXPECT_EQ(labelText(window, "entryTotalDebit"), "1 234.50 ");
    EXPECT_EQ(labelText(window, "entryTotalCredit"), "1 234.50 ");
    EXPECT_EQ(labelText(window, "entryDebitBalance"), "0.00 ");
    EXPECT_EQ(labelText(window, "entryCreditBalance"), "");
    EXPECT_EQ(labelText(window, "entryGap"), "");

    // F9 validates the folio, as its button's tip says; answered No, the folio stays open.
    EXPECT_TRUE(child<QPushButton>(window, "validateFolio")->toolTip().contains("F9"));
    dialogs.answerYesNo(false);
    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_EQ(dialogs.questions.back().text,
              "Valider définitivement le folio 1 ? Il ne pourra plus être modifié.");
    EXPECT_EQ(labelText(window, "folioStatus"), kPendingFolio);

    // "Valider la saisie" records like Return in the credit field; a refusal keeps the fields.
    account->setText("445700");
    QTest::keyClicks(debit, "5");
    QTest::keyClicks(credit, "5");
    QTest::mouseClick(child<QPushButton>(window, "recordLine"), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{
                  "Montants incorrects ! Vous devez saisir soit un montant débit, soit un crédit "});
    EXPECT_EQ(account->text(), "445700");
    credit->clear();
    QTest::mouseClick(child<QPushButton>(window, "recordLine"), Qt::LeftButton);
    EXPECT_EQ(stored().size(), 3u);
    // Listed by line number, in the order typed.
    ASSERT_EQ(grid->rowCountShown(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid->cellText(row, 3), QString::number(row + 1));

    // A click on a row loads it into the fields.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 0)).center());
    EXPECT_EQ(account->text(), "707000");
    EXPECT_EQ(credit->text(), "1 234.50");
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->currentText(), "VENTES MARCHANDISES");
}

// Typing 304 after folio 30 is shown used to load folio 3, then 30, and keep folio 30's date, totals and
// status for 304; the number is now taken when the field is left, and a folio without lines is empty.
TEST_F(EntriesWindowTest, ANewFolioNumberAfterALoadedOneShowsAnEmptyFolio) {
    addLine(db, 3, "02/02/2020", "VTE", "B", 1, "411001", "VENTE", 100, 0);
    addLine(db, 3, "02/02/2020", "VTE", "B", 2, "707000", "VENTE", 0, 100);
    addLine(db, 30, "04/02/2020", "VTE", "C", 1, "411001", "VENTE", 500, 0);
    addLine(db, 30, "04/02/2020", "VTE", "C", 2, "707000", "VENTE", 0, 500);
    EntriesWindow window(context);
    openOnEntries(window);
    QLineEdit* folio = line(window, "folio");
    auto* date = child<ui::DateField>(window, "date");
    auto* grid = child<ui::GridView>(window, "entryGrid");
    type(window, "30");
    press(window, Qt::Key_Return);
    EXPECT_EQ(grid->rowCountShown(), 2);
    EXPECT_EQ(ui::dateText(date), "04/02/2020");
    EXPECT_EQ(labelText(window, "entryTotalDebit"), "5.00 ");

    // Back in the field (it selects its number), 304 replaces 30 and nothing is loaded on the way.
    QTest::keyClick(&window, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(window.focusWidget(), folio);
    EXPECT_EQ(folio->selectedText(), "30");
    type(window, "3");
    EXPECT_EQ(folio->text(), "3");
    EXPECT_EQ(grid->rowCountShown(), 2);
    type(window, "04");
    press(window, Qt::Key_Tab);
    EXPECT_EQ(folio->text(), "304");
    EXPECT_EQ(window.focusWidget(), date);
    EXPECT_EQ(grid->rowCountShown(), 0);
    EXPECT_EQ(ui::dateText(date), "15/06/2020"); // today, in the exercise
    for (const char* total : {"entryTotalDebit", "entryTotalCredit", "entryDebitBalance",
                              "entryCreditBalance", "entryGap", "folioStatus"})
        EXPECT_EQ(labelText(window, total), "") << total;

    // A date typed in the window is the date of the next new folio.
    type(window, "20022020");
    folio->setFocus();
    type(window, "3");
    press(window, Qt::Key_Return);
    EXPECT_EQ(ui::dateText(date), "02/02/2020");
    folio->setFocus();
    type(window, "77");
    press(window, Qt::Key_Return);
    EXPECT_EQ(ui::dateText(date), "20/02/2020");
    EXPECT_EQ(grid->rowCountShown(), 0);

    // Up and Down in the field go to the folios that have lines.
    folio->setFocus();
    press(window, Qt::Key_Up);
    EXPECT_EQ(folio->text(), "30");
    EXPECT_EQ(grid->rowCountShown(), 2);
    press(window, Qt::Key_Up);
    EXPECT_EQ(folio->text(), "3");
    EXPECT_EQ(grid->cellText(0, 2), "B");
    EXPECT_TRUE(dialogs.messages.empty());
}

// Fields reached with Return, Tab or a click have their text selected: typing replaces it.
TEST_F(EntriesWindowTest, FieldsReachedAnyWayAreReplacedNotAppendedTo) {
    EntriesWindow window(context);
    openOnEntries(window);
    QLineEdit* piece = line(window, "piece");
    QLineEdit* label = line(window, "label");
    QLineEdit* debit = line(window, "debit");
    line(window, "journalCode")->setText("VTE");
    piece->setText("FA001");
    label->setText("VENTE MARCHANDISES");
    debit->setText("12");

    line(window, "journalCode")->setFocus();
    press(window, Qt::Key_Return);
    type(window, "X1");
    EXPECT_EQ(piece->text(), "X1");
    // A click into a field selects it whole; a second click places the cursor.
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(window.focusWidget(), label);
    type(window, "test");
    EXPECT_EQ(label->text(), "test");
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() - 4, label->height() / 2));
    type(window, "s");
    EXPECT_EQ(label->text(), "tests");
    press(window, Qt::Key_Tab);
    ASSERT_EQ(window.focusWidget(), debit);
    type(window, "3");
    EXPECT_EQ(debit->text(), "3");
    // Focus coming back with the window after a box selects nothing: typing goes on where it was.
    QTest::keyClick(&window, Qt::Key_End);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(window.focusWidget(), debit);
    type(window, "4");
    EXPECT_EQ(debit->text(), "34");
}
// The account field completes by number or by any part of the title, in a list showing both; an
// unknown number offers to create the sub-account, which the list then offers too.
TEST_F(EntriesWindowTest, TheAccountFieldCompletesByNumberOrTitle) {
    testing_support::addSubAccount(db, "411002", "SARL IBN BADIS COMMERCE");
    EntriesWindow window(context);
    openOnEntries(window);
    QLineEdit* account = line(window, "account");
    auto* title = child<QComboBox>(window, "accountTitle");
    // The list is a window of its own, under the field.
    QAbstractItemView* list = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == "accountChoices") list = qobject_cast<QAbstractItemView*>(widget);
    ASSERT_TRUE(list);
    auto shown = [list] {
        QStringList items;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            items << list->model()->index(row, 0).data().toString();
        return items;
    };
    account->setFocus();
    type(window, "411");
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(shown(), QStringList({"411001 — CLIENT A", "411002 — SARL IBN BADIS COMMERCE"}));
    // A number being typed takes nothing on Return: the arrows choose.
    press(window, Qt::Key_Down);
    press(window, Qt::Key_Down);
    press(window, Qt::Key_Return);
    EXPECT_EQ(account->text(), "411002");
    EXPECT_EQ(title->currentText(), "SARL IBN BADIS COMMERCE");
    EXPECT_EQ(window.focusWidget(), line(window, "label"));

    // By a part of the title: Return takes the first account found.
    account->setFocus();
    type(window, "badis");
    EXPECT_EQ(title->currentText(), ""); // the title follows the number
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(shown(), QStringList({"411002 — SARL IBN BADIS COMMERCE"}));
    press(window, Qt::Key_Return);
    EXPECT_EQ(account->text(), "411002");
    EXPECT_EQ(window.focusWidget(), line(window, "label"));

    // Escape closes the list and keeps the text; emptied, the number takes its title with it.
    account->setFocus();
    type(window, "vente");
    ASSERT_TRUE(list->isVisible());
    press(window, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(account->text(), "vente");
    account->setText("707000");
    EXPECT_EQ(title->currentText(), "VENTES MARCHANDISES");
    account->clear();
    EXPECT_EQ(title->currentText(), "");

    dialogs.answerYesNo(true);
    dialogs.answerText(std::string("banque extérieure"));
    account->setFocus();
    type(window, "512000");
    EXPECT_EQ(dialogs.questions,
              (std::vector<Box>{{"Nouveau compte", "Ce n° de compte n'existe pas. Voulez-vous le créer?"},
                                {"Intitulé du compte", "Saisissez le libellé du compte"}}));
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Confirmation", "Le compte 512000 a été créé !"}}));
    // Its title as typed, as the tables window stores titles.
    EXPECT_EQ(title->currentText(), "banque extérieure");
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcd where lib='banque extérieure'"), 1);
    EXPECT_EQ(window.focusWidget(), line(window, "label"));
    account->setFocus();
    type(window, "exter");
    EXPECT_EQ(shown(), QStringList({"512000 — banque extérieure"}));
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
    line(window, "account")->setText("707000");
    EXPECT_EQ(accountTitle->currentText(), "VENTES MARCHANDISES");
    accountTitle->setEditText("");
    QTest::keyClicks(accountTitle->lineEdit(), "TVA");
    EXPECT_EQ(line(window, "account")->text(), "707000");
    QTest::keyClicks(accountTitle->lineEdit(), " COLLECTEE");
    EXPECT_EQ(line(window, "account")->text(), "445700");
    EXPECT_EQ(window.focusWidget(), line(window, "label"));
    accountTitle->setEditText("INCONNU");
    accountTitle->setFocus();
    QTest::keyClick(accountTitle->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), line(window, "label"));
    EXPECT_EQ(line(window, "account")->text(), "445700");
}

TEST_F(EntriesWindowTest, FolioNumberShowsItAndCancellingEmptiesIt) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 100, 0);
    addLine(db, 2, "11/03/2020", "ACH", "C", 1, "411001", "ACHAT", 0, 100);
    EntriesWindow window(context);
    window.show();
    window.showTab(0);
    QLineEdit* folio = line(window, "folio");
    QTest::keyClicks(folio, "2");
    QTest::keyClick(folio, Qt::Key_Return);
    EXPECT_EQ(child<ui::GridView>(window, "entryGrid")->cellText(0, 1), "ACH");
    EXPECT_EQ(ui::dateText(child<ui::DateField>(window, "date")), "11/03/2020");

    // Cancelled, it is no longer asked to be left balanced.
    dialogs.answerYesNo(true);
    QTest::mouseClick(child<QPushButton>(window, "cancelFolio"), Qt::LeftButton);
    EXPECT_EQ(folio->text(), "");
    EXPECT_EQ(child<ui::GridView>(window, "entryGrid")->rowCountShown(), 0);
    QTest::mouseClick(child<QPushButton>(window, "newFolio"), Qt::LeftButton);
    EXPECT_EQ(folio->text(), "2");
    EXPECT_EQ(dialogs.questions.size(), 1u);
}

// A folio brought back by its number shows the journal, piece and label of its last line, as they stood
// when it was typed (never those of the folio shown before), so that a line added to it follows them.
TEST_F(EntriesWindowTest, AFolioBroughtBackShowsItsJournalPieceAndLabel) {
    addLine(db, 3, "02/02/2020", "VTE", "B", 1, "411001", "VENTE", 100, 0);
    addLine(db, 3, "02/02/2020", "VTE", "B", 2, "707000", "VENTE COMPTOIR", 0, 100);
    addLine(db, 5, "04/02/2020", "ACH", "C", 1, "707000", "ACHAT", 100, 0);
    addLine(db, 5, "04/02/2020", "ACH", "C", 2, "411001", "ACHAT", 0, 100);
    EntriesWindow window(context);
    openOnEntries(window);
    QLineEdit* folio = line(window, "folio");
    auto fields = [&window] {
        return std::vector<QString>{line(window, "journalCode")->text(),
                                    child<QComboBox>(window, "journalTitle")->currentText(),
                                    line(window, "piece")->text(), line(window, "label")->text()};
    };
    type(window, "5");
    press(window, Qt::Key_Return);
    EXPECT_EQ(fields(), (std::vector<QString>{"ACH", "ACHATS", "C", "ACHAT"}));
    folio->setFocus();
    type(window, "3");
    press(window, Qt::Key_Return);
    EXPECT_EQ(fields(), (std::vector<QString>{"VTE", "VENTES", "B", "VENTE COMPTOIR"}));

    line(window, "account")->setFocus();
    type(window, "445700");
    press(window, Qt::Key_Return);
    type(window, "1");
    press(window, Qt::Key_Return);
    ASSERT_EQ(stored().size(), 5u);
    const std::vector<std::string> added = stored().back();
    EXPECT_EQ((std::vector<std::string>{added[0], added[3], added[4], added[5], added[7]}),
              (std::vector<std::string>{"3", "VTE", "B", "3", "VENTE COMPTOIR"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Leaving a folio that does not balance asks, « Non » by default: for a new folio, another number, the
// folio field's arrows, the closing tab and the close box.
TEST_F(EntriesWindowTest, LeavingAnUnbalancedFolioAsksFirst) {
    addLine(db, 12, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 123456, 0);
    addLine(db, 13, "10/03/2020", "VTE", "C", 1, "411001", "VENTE", 100, 0);
    addLine(db, 13, "10/03/2020", "VTE", "C", 2, "707000", "VENTE", 0, 100);
    EntriesWindow window(context);
    openOnEntries(window);
    QLineEdit* folio = line(window, "folio");
    auto* grid = child<ui::GridView>(window, "entryGrid");
    const Box question{"Confirmation",
                       "Le folio 12 n'est pas soldé (écart 1 234.56). Voulez-vous le quitter quand même ?"};
    type(window, "12");
    press(window, Qt::Key_Return);
    EXPECT_EQ(labelText(window, "entryGap"), "Écart : 1 234.56");
    EXPECT_TRUE(dialogs.questions.empty());

    auto stays = [&](const std::function<void()>& leave) {
        dialogs.clear();
        dialogs.answerYesNo(false);
        leave();
        EXPECT_EQ(dialogs.questions, std::vector<Box>{question});
        EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>{ui::Answer::No});
        EXPECT_EQ(folio->text(), "12");
        EXPECT_EQ(grid->rowCountShown(), 1);
        EXPECT_TRUE(window.isVisible());
    };
    stays([&] { QTest::mouseClick(child<QPushButton>(window, "newFolio"), Qt::LeftButton); });
    stays([&] {
        folio->setFocus();
        type(window, "13");
        press(window, Qt::Key_Return);
        EXPECT_EQ(window.focusWidget(), folio);
    });
    stays([&] {
        folio->setFocus();
        press(window, Qt::Key_Down);
    });
    stays([&] { window.tabs()->setCurrentIndex(6); });
    EXPECT_EQ(window.tabs()->currentIndex(), 0);
    stays([&] { window.close(); });

    // Said yes, the folio typed is shown; a balanced folio is left without a word.
    dialogs.clear();
    dialogs.answerYesNo(true);
    folio->setFocus();
    type(window, "13");
    press(window, Qt::Key_Tab);
    EXPECT_EQ(dialogs.questions, std::vector<Box>{question});
    EXPECT_EQ(grid->rowCountShown(), 2);
    folio->setFocus();
    press(window, Qt::Key_Up);
    EXPECT_EQ(folio->text(), "12");
    EXPECT_EQ(dialogs.questions.size(), 1u);
    dialogs.answerYesNo(true);
    window.tabs()->setCurrentIndex(6);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(dialogs.allAnswered());
}

// Escape empties the line being typed (a line loaded too); the folio stays, and so does the window.
TEST_F(EntriesWindowTest, EscapeEmptiesTheLineAndNeverClosesTheWindow) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 100, 0);
    addLine(db, 1, "10/03/2020", "VTE", "B", 2, "707000", "VENTE", 0, 100);
    EntriesWindow window(context);
    openOnEntries(window);
    type(window, "1");
    press(window, Qt::Key_Return);
    auto* grid = child<ui::GridView>(window, "entryGrid");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 0)).center());
    ASSERT_EQ(line(window, "account")->text(), "707000");
    line(window, "label")->setFocus();
    type(window, "x");
    press(window, Qt::Key_Escape);
    for (const char* field : {"journalCode", "piece", "account", "label", "debit", "credit"})
        EXPECT_EQ(line(window, field)->text(), "") << field;
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->currentText(), "");
    EXPECT_EQ(child<QComboBox>(window, "journalTitle")->currentText(), "");
    EXPECT_EQ(window.focusWidget(), line(window, "journalCode"));
    EXPECT_EQ(line(window, "folio")->text(), "1");
    EXPECT_EQ(ui::dateText(child<ui::DateField>(window, "date")), "10/03/2020");
    EXPECT_EQ(grid->rowCountShown(), 2);
    EXPECT_TRUE(window.isVisible());

    // The line typed after Escape is a new line, not the one loaded before.
    type(window, "vte");
    press(window, Qt::Key_Return);
    type(window, "B");
    press(window, Qt::Key_Return);
    type(window, "707000");
    type(window, "avoir");
    press(window, Qt::Key_Return);
    type(window, "1");
    dialogs.answerYesNo(false);
    press(window, Qt::Key_Return);
    EXPECT_EQ(dialogs.questions.back().text, kReplaceQuestion);
    EXPECT_EQ(stored().size(), 3u);

    // A folio number typed and not taken goes back to the folio shown.
    line(window, "folio")->setFocus();
    type(window, "9");
    press(window, Qt::Key_Escape);
    EXPECT_EQ(line(window, "folio")->text(), "1");
    // On another tab Escape empties the field being typed in.
    window.tabs()->setCurrentIndex(1);
    auto* from = child<ui::DateField>(window, "consultationFrom");
    from->setFocus();
    press(window, Qt::Key_Escape);
    EXPECT_EQ(ui::dateText(from), "//");
    EXPECT_TRUE(window.isVisible());
}

// Up and Down in the lines load the current one into the fields; Return goes on to its account; Suppr
// asks before deleting it, « Non » by default.
TEST_F(EntriesWindowTest, ArrowKeysInTheLinesLoadThemAndSupprAsksToDeleteOne) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 300, 0);
    addLine(db, 1, "10/03/2020", "VTE", "B", 2, "707000", "VENTE", 0, 200);
    addLine(db, 1, "10/03/2020", "VTE", "B", 3, "445700", "TVA", 0, 100);
    EntriesWindow window(context);
    openOnEntries(window);
    type(window, "1");
    press(window, Qt::Key_Return);
    auto* grid = child<ui::GridView>(window, "entryGrid");
    grid->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(line(window, "account")->text(), ""); // focus alone loads nothing
    press(window, Qt::Key_Down);
    EXPECT_EQ(line(window, "account")->text(), "707000");
    EXPECT_EQ(line(window, "credit")->text(), "2.00");
    press(window, Qt::Key_Down);
    EXPECT_EQ(line(window, "account")->text(), "445700");
    press(window, Qt::Key_Up);
    EXPECT_EQ(line(window, "account")->text(), "707000");
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->currentText(), "VENTES MARCHANDISES");

    dialogs.answerYesNo(false);
    press(window, Qt::Key_Delete);
    EXPECT_EQ(stored().size(), 3u);
    dialogs.answerYesNo(true);
    press(window, Qt::Key_Delete);
    EXPECT_EQ(dialogs.questions,
              std::vector<Box>(2, {"Confirmation", "Êtes-vous sûr de vouloir supprimer cette écriture?"}));
    EXPECT_EQ(dialogs.defaultButtons, std::vector<ui::Answer>(2, ui::Answer::No));
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[1][6], "445700");
    EXPECT_EQ(grid->rowCountShown(), 2);

    grid->setFocus(Qt::TabFocusReason);
    press(window, Qt::Key_Up);
    EXPECT_EQ(line(window, "account")->text(), "411001");
    press(window, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), line(window, "account"));
    EXPECT_EQ(line(window, "account")->selectedText(), "411001");
}

TEST_F(EntriesWindowTest, OtherTabsShowTheirListsAndFermerCloses) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE", 100, 0);
    EntriesWindow window(context);
    window.show();
    window.showTab(2);
    EXPECT_EQ(window.tabs()->currentIndex(), 2);
    EXPECT_EQ(window.tabs()->tabText(6), " FERMER ");
    // Opening elsewhere than tab 0 leaves the lists for when tab 0 shows.
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->count(), 0);

    const struct {
        const char* from;
        const char* to;
        const char* button;
        const char* grid;
        int rows;
    } tabs[] = {{"consultationFrom", "consultationTo", "consultationShow", "consultationGrid", 3},
                {"journalFrom", "journalTo", "journalShow", "journalGrid", 2},
                {"folioFrom", "folioTo", "folioShow", "folioGrid", 2}};
    int index = 1;
    for (const auto& tab : tabs) {
        window.tabs()->setCurrentIndex(index++);
        // Every period opens on the whole exercise; the tab waits on its start.
        EXPECT_EQ(window.focusWidget(), child<ui::DateField>(window, tab.from));
        EXPECT_EQ(ui::dateText(child<ui::DateField>(window, tab.from)), "01/01/2020");
        EXPECT_EQ(ui::dateText(child<ui::DateField>(window, tab.to)), "31/12/2020");
        ui::setDateText(child<ui::DateField>(window, tab.from), "01/03/2020");
        QTest::mouseClick(child<QPushButton>(window, tab.button), Qt::LeftButton);
        EXPECT_EQ(child<ui::GridView>(window, tab.grid)->rowCountShown(), tab.rows) << tab.grid;
        // Return in the period displays it again.
        child<ui::GridView>(window, tab.grid)->clearRows();
        QTest::keyClick(child<ui::DateField>(window, tab.to), Qt::Key_Return);
        EXPECT_EQ(child<ui::GridView>(window, tab.grid)->rowCountShown(), tab.rows) << tab.grid;
    }
    EXPECT_EQ(labelText(window, "consultationTotalDebit"), "1.00 ");
    EXPECT_EQ(labelText(window, "consultationCreditBalance"), "0.00 ");
    EXPECT_TRUE(dialogs.messages.empty());

    window.tabs()->setCurrentIndex(0);
    EXPECT_EQ(child<QComboBox>(window, "accountTitle")->count(), 3);
    window.tabs()->setCurrentIndex(6);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(EntriesWindowTest, MenuOpenerShowsItsTabUntilFermer) {
    int shownTab = -1;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<EntriesWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        shownTab = window->tabs()->currentIndex();
        window->tabs()->setCurrentIndex(6);
    });
    openEntriesWindow(context, 4);
    EXPECT_EQ(shownTab, 4);
}

// The lettrage tab from the keyboard: Space chooses lines (their total follows), L letters them, D
// unletters the line under the cursor after the question.
TEST_F(EntriesWindowTest, LetteringTabLettersAndUnlettersWithItsKeys) {
    addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411001", "FACTURE", 10000, 0);
    addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "700000", "FACTURE", 0, 10000);
    addLine(db, 2, "20/03/2020", "VTE", "R1", 1, "411001", "REGLEMENT", 0, 10000);
    addLine(db, 2, "20/03/2020", "VTE", "R1", 2, "700000", "REGLEMENT", 10000, 0);
    EntriesWindow window(context);
    window.show();
    window.showTab(5);
    EXPECT_EQ(window.focusWidget(), line(window, "letteringAccount"));
    line(window, "letteringAccount")->setText("411001");
    QTest::mouseClick(child<QPushButton>(window, "letteringShow"), Qt::LeftButton);
    auto* grid = child<ui::GridView>(window, "letteringGrid");
    ASSERT_EQ(grid->rowCountShown(), 2);
    EXPECT_EQ(grid->cellText(0, kLetLabel), "FACTURE");
    EXPECT_EQ(labelText(window, "letteringBalance"), "Solde : 0.00");
    grid->setCurrentIndex(grid->gridModel()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(labelText(window, "letteringSelection"),
              "1 ligne(s) : débit 100.00, crédit 0.00, écart 100.00");
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(labelText(window, "letteringSelection"),
              "2 ligne(s) : débit 100.00, crédit 100.00, écart 0.00");
    QTest::keyClick(grid, Qt::Key_L);
    EXPECT_EQ(grid->rowCountShown(), 0); // « non lettrées »
    child<QComboBox>(window, "letteringChoice")->setCurrentIndex(1);
    ASSERT_EQ(grid->rowCountShown(), 2);
    EXPECT_EQ(grid->cellText(1, kLetCode), "AA");
    grid->setCurrentIndex(grid->gridModel()->index(1, 0));
    dialogs.answerYesNo(true);
    QTest::keyClick(grid, Qt::Key_D);
    EXPECT_EQ(dialogs.questions,
              (std::vector<testing_support::Box>{{"Délettrage", "Délettrer le code AA du compte 411001 ?"}}));
    EXPECT_EQ(grid->cellText(1, kLetCode), "");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EntriesWindowTest, ImprimerPrintsTheFolioAndTheConsultationShown) {
    addLine(db, 1, "10/03/2020", "VTE", "B", 1, "411001", "VENTE COMPTOIR", 123450, 0);
    addLine(db, 1, "10/03/2020", "VTE", "B", 2, "700000", "VENTE COMPTOIR", 0, 123450);
    EntriesWindow window(context);
    window.show();
    window.showTab(0);
    QTest::keyClicks(line(window, "folio"), "1");
    QTest::keyClick(line(window, "folio"), Qt::Key_Return);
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

// The consultation's grid reads the rows it paints just after the paint, from the books: a line recorded
// since it was shown is there when its tab shows again, with the totals.
TEST_F(EntriesWindowTest, ConsultationReadsItsRowsFromTheBooksAsTheyAreShown) {
    addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411001", "VENTE", 100, 0);
    EntriesWindow window(context);
    window.show();
    window.showTab(1);
    QTest::mouseClick(child<QPushButton>(window, "consultationShow"), Qt::LeftButton);
    auto* grid = child<ui::GridView>(window, "consultationGrid");
    ASSERT_EQ(grid->rowCountShown(), 3);
    const QModelIndex label = grid->model()->index(0, 5);
    EXPECT_FALSE(grid->model()->data(label, Qt::DisplayRole).isValid()); // not read yet: painted empty
    QApplication::processEvents();
    EXPECT_EQ(grid->model()->data(label, Qt::DisplayRole).toString(), "VENTE");

    window.tabs()->setCurrentIndex(0);
    addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "707000", "VENTE", 0, 100);
    window.tabs()->setCurrentIndex(1);
    ASSERT_EQ(grid->rowCountShown(), 4);
    EXPECT_EQ(grid->cellText(1, 4), "707000");
    EXPECT_EQ(labelText(window, "consultationTotalCredit"), "1.00 ");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The consultation narrowed to an account typed in its field (Return shows it) and to its open lines.
TEST_F(EntriesWindowTest, ConsultationOfOneAccountsOpenLines) {
    addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411001", "VENTE", 100, 0);
    addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "707000", "VENTE", 0, 100);
    EntriesWindow window(context);
    window.show();
    window.showTab(1);
    auto* account = child<QLineEdit>(window, "consultationAccount");
    account->setText("411001 CLIENT");
    QTest::keyClick(account, Qt::Key_Return);
    auto* grid = child<ui::GridView>(window, "consultationGrid");
    ASSERT_EQ(grid->rowCountShown(), 3); // the line, the folio's subtotal and balance
    EXPECT_EQ(grid->cellText(0, 4), "411001");
    EXPECT_EQ(labelText(window, "consultationTotalCredit"), "0.00 ");
    child<QComboBox>(window, "consultationState")->setCurrentIndex(2); // « lettrées »: none yet
    QTest::mouseClick(child<QPushButton>(window, "consultationShow"), Qt::LeftButton);
    EXPECT_EQ(grid->rowCountShown(), 2); // an empty subtotal pair
    EXPECT_TRUE(dialogs.messages.empty());
}

// Totals of a billion dinars and more show every digit, under the folio and under the consultation;
// the figures hold the widest amount, and a total past it takes a smaller size rather than losing digits.
TEST_F(EntriesWindowTest, LongTotalsShowEveryDigit) {
    using testing_support::shownLabel;
    addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411001", "VENTE", 270171934704LL, 0);
    addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "707000", "VENTE", 0, 270171934704LL);
    EntriesWindow window(context);
    openOnEntries(window);
    type(window, "1");
    press(window, Qt::Key_Return);
    window.tabs()->setCurrentIndex(1);
    QTest::mouseClick(child<QPushButton>(window, "consultationShow"), Qt::LeftButton);
    auto* grid = child<ui::GridView>(window, "consultationGrid");
    EXPECT_EQ(testing_support::shownCell(grid, 0, 6), "2 701 719 347.04");
    for (const std::string prefix : {"entry", "consultation"}) {
        SCOPED_TRACE(prefix);
        auto* debit = child<QLabel>(window, (prefix + "TotalDebit").c_str());
        EXPECT_EQ(shownLabel(debit), "2 701 719 347.04");
        EXPECT_EQ(shownLabel(child<QLabel>(window, (prefix + "TotalCredit").c_str())), "2 701 719 347.04");
        EXPECT_EQ(shownLabel(child<QLabel>(window, (prefix + "DebitBalance").c_str())), "0.00");
        const QFont usual = debit->font();
        ui::setFigureText(debit, "-999 999 999 999 999.99 ");
        EXPECT_EQ(shownLabel(debit), "-999 999 999 999 999.99");
        EXPECT_EQ(debit->font(), usual);
        ui::setFigureText(debit, "92 233 720 368 547 758.07 ");
        EXPECT_EQ(shownLabel(debit), "92 233 720 368 547 758.07");
    }
    // The amounts typed show whole up to the widest one, grouped or not.
    for (const char* name : {"debit", "credit"})
        for (const char* amount : {ui::kWidestAmount, "-999999999999999.99"}) {
            auto* field = child<QLineEdit>(window, name);
            field->setText(amount);
            EXPECT_EQ(testing_support::shownField(field), amount) << name;
            // The former 90 pixels showed part of it.
            const QSize wide = field->size();
            field->resize(90, wide.height());
            EXPECT_EQ(testing_support::shownField(field), "(cut)") << name;
            field->resize(wide);
        }
}

TEST_F(EntriesWindowTest, EveryTabShowsItsControlsClearOfOneAnotherAndOfTheFrameLines) {
    EntriesWindow window(context);
    window.show();
    for (int tab = 0; tab < 5; ++tab) {
        window.tabs()->setCurrentIndex(tab);
        EXPECT_EQ(testing_support::layoutFaults(window.tabs()->widget(tab)), std::vector<std::string>{})
            << tab;
    }
}

// Validated with F9, a folio refuses a deleted line; « Extourner le folio » writes and shows its
// reversal.
TEST_F(EntriesWindowTest, AValidatedFolioRefusesChangesAndIsReversed) {
    addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411001", "VENTE", 10000, 0);
    addLine(db, 1, "10/03/2020", "VTE", "F1", 2, "707000", "VENTE", 0, 10000);
    EntriesWindow window(context);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.showTab(0);
    QLineEdit* folio = line(window, "folio");
    type(window, "1");
    press(window, Qt::Key_Return);
    dialogs.answerYesNo(true);
    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_EQ(labelText(window, "folioStatus"), QString::fromUtf8("FOLIO VALIDÉ N° 1 LE 15/06/2020"));

    auto* grid = child<ui::GridView>(window, "entryGrid");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    QTest::mouseClick(child<QPushButton>(window, "deleteLine"), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.back(), (Box{"Erreur", store::kValidatedFolioText}));
    EXPECT_EQ(stored().size(), 2u);

    dialogs.answerText(std::string("20/06/2020"));
    dialogs.answerYesNo(true);
    QTest::mouseClick(child<QPushButton>(window, "reverseFolio"), Qt::LeftButton);
    EXPECT_EQ(folio->text(), "2");
    EXPECT_EQ(grid->rowCountShown(), 2);
    EXPECT_EQ(grid->cellText(0, 5), "EXTOURNE FOLIO 1 - VENTE");
    EXPECT_EQ(labelText(window, "folioStatus"), kPendingFolio);
    EXPECT_EQ(stored().size(), 4u);
}

// « Validation des folios »: every journal or one, the period up to today; « Valider les folios » asks
// once for every balanced folio listed, validates them, and the list shows their numbers.
TEST_F(EntriesWindowTest, TheValidationTabValidatesTheListedFoliosInOneQuestion) {
    for (int f = 1; f <= 3; ++f) {
        addLine(db, f, "1" + std::to_string(f) + "/03/2020", "VTE", "F", 1, "411001", "VENTE", 100, 0);
        addLine(db, f, "1" + std::to_string(f) + "/03/2020", "VTE", "F", 2, "707000", "VENTE", 0,
                f == 2 ? 99 : 100);
    }
    EntriesWindow window(context);
    window.show();
    window.showTab(4);
    auto* journal = child<QComboBox>(window, "validationJournal");
    EXPECT_EQ(journal->currentText(), "Tous");
    EXPECT_EQ(journal->count(), 3); // « Tous », ACH, VTE
    EXPECT_EQ(ui::dateText(child<ui::DateField>(window, "validationFrom")), "01/01/2020");
    EXPECT_EQ(ui::dateText(child<ui::DateField>(window, "validationTo")), "15/06/2020");
    auto* grid = child<ui::GridView>(window, "validationGrid");
    QTest::mouseClick(child<QPushButton>(window, "validationShow"), Qt::LeftButton);
    EXPECT_EQ(grid->rowCountShown(), 3);
    EXPECT_EQ(grid->cellText(1, kListState), "Déséquilibré");
    EXPECT_EQ(labelText(window, "validationCount"), "2 folios à valider, 1 déséquilibré, 0 déjà validé");

    dialogs.answerYesNo(true);
    QTest::mouseClick(child<QPushButton>(window, "validationValidate"), Qt::LeftButton);
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(grid->cellText(0, kListState), "Validé N° 1 le 15/06/2020");
    EXPECT_EQ(grid->cellText(2, kListState), "Validé N° 2 le 15/06/2020");
    EXPECT_EQ(labelText(window, "validationCount"), "0 folio à valider, 1 déséquilibré, 2 déjà validés");
    EXPECT_EQ(child<QProgressBar>(window, "validationProgress")->value(), 0);
    EXPECT_TRUE(dialogs.allAnswered());
}

// Keyboard alone on the validation tab: it waits in its first field, Return in any of its fields
// displays the folios, and Ctrl+Tab leaves it from the drop-down list as from any field.
TEST_F(EntriesWindowTest, TheValidationTabIsReachedAndDisplayedByKeys) {
    addLine(db, 1, "10/03/2020", "VTE", "F", 1, "411001", "VENTE", 100, 0);
    addLine(db, 1, "10/03/2020", "VTE", "F", 2, "707000", "VENTE", 0, 100);
    EntriesWindow window(context);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.showTab(4);
    auto* journal = child<QComboBox>(window, "validationJournal");
    EXPECT_EQ(QApplication::focusWidget(), journal);
    auto* grid = child<ui::GridView>(window, "validationGrid");
    for (const char* name : {"validationJournal", "validationFrom", "validationTo"}) {
        SCOPED_TRACE(name);
        grid->clearRows();
        child<QWidget>(window, name)->setFocus();
        press(window, Qt::Key_Return);
        EXPECT_EQ(grid->rowCountShown(), 1);
    }
    journal->setFocus();
    press(window, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window.tabs()->currentIndex(), 5);
    press(window, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window.tabs()->currentIndex(), 4);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A window on a year another window holds: the buttons that change the year and the fields a line is typed
// in are disabled and say why, so that no line is typed only to be refused; the folios are still read by
// their number, and the keys that would change one (F9, Suppr on a line) get the refusal in a box; nothing
// is written.
TEST_F(EntriesWindowTest, AYearHeldByAnotherWindowRefusesEveryChange) {
    addLine(db, 1, "10/03/2020", "VTE", "F1", 1, "411001", "VENTE", 1000, 0);
    db.closeAll();
    std::string error;
    ASSERT_TRUE(store::openExerciseDatabases(db, folder.session(), error, true)) << error;
    EntriesWindow window(context);
    openOnEntries(window);
    for (const char* name :
         {"deleteLine", "recordLine", "cancelFolio", "validateFolio", "reverseFolio", "validationValidate",
          "letteringLetter", "letteringUnletter", "letteringAutomatic", "date", "journalCode", "journalTitle",
          "piece", "account", "accountTitle", "label", "debit", "credit"}) {
        auto* control = child<QWidget>(window, name);
        EXPECT_FALSE(control->isEnabled()) << name;
        EXPECT_EQ(control->toolTip().toStdString(), store::kReadOnlyRefusal) << name;
    }
    EXPECT_TRUE(child<QPushButton>(window, "newFolio")->isEnabled()); // it only proposes a number

    // Folio 1 shown (a read): Return in the folio field goes nowhere else; F9 and Suppr on it.
    QLineEdit* folio = line(window, "folio");
    type(window, "1");
    press(window, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), folio);
    auto* grid = child<ui::GridView>(window, "entryGrid");
    EXPECT_EQ(grid->rowCountShown(), 1);
    QTest::keyClick(&window, Qt::Key_F9);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    press(window, Qt::Key_Delete);
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{store::kReadOnlyRefusal, store::kReadOnlyRefusal}));
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(db.scalar(store::kEntries, "select count(*) from fvalidation"), 0);
}
