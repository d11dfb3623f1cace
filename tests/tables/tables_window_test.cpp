/*
 * Drives the tables window through real Qt widgets, with simulated keys and mouse clicks. The
 * fixture opens exercise "3" of year 2020 in a program folder and seeds two journals, two
 * sub-accounts and one general account. Each test then builds a TablesWindow on a chosen tab.
 * Helpers find children by object name, type into the focused field and press Return, click grid
 * rows and buttons, and read back the shown grid cells and the stored table rows. Message boxes go
 * to scripted dialogs, whose recorded messages the tests compare.
 */
#include "tables/tables_window.h"

#include "store/exercise.h"
#include "store/year_state.h"
#include "support/layout_check.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "support/shown_text.h"
#include "ui/fonts.h"
#include "ui/grid.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tables;
using testing_support::Box;
using Cells = std::vector<std::vector<std::string>>;

namespace {

// Members are built in declaration order, so folder, db and dialogs exist before context takes
// them. They are destroyed in reverse order, so the window goes before the context and database it
// uses.
struct TablesWindowTest : ::testing::Test {
    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    // The three empty braces leave the remaining context parts default-built. SetUp fills the
    // session and loads the fonts.
    ui::AppContext context{db, dialogs, {}, {}, {}};
    // Replaced by each call to open, which destroys any earlier window first.
    std::unique_ptr<TablesWindow> window;

    void SetUp() override {
        // The session must be set before anything reads the exercise tables, so the seeding below
        // comes after it.
        context.session = folder.openExercise(db, "3", "2020");
        context.fonts.load();
        testing_support::addJournal(db, "ACH", "ACHATS");
        testing_support::addJournal(db, "BQ", "BANQUE");
        // Sub-account balances are stored in centimes. 123456789 later shows as "1 234 567.89",
        // and the 5 credit on 401000 shows as "0.05".
        testing_support::addSubAccount(db, "512000", "BANQUE", 123456789, 0);
        testing_support::addSubAccount(db, "401000", "FOURNISSEUR", 0, 5);
        // The general account is inserted with raw SQL. Its 125000000 centimes show in the account
        // grid as "1250000.00".
        EXPECT_TRUE(db.update(store::kTables, "insert into fpcg values ('10','CAPITAL',125000000,0)"));
    }
    // The window is made active after showing, so that QApplication::focusWidget reports its
    // fields; focusName and typeReturn depend on that.
    void open(int tab) {
        window = std::make_unique<TablesWindow>(context, tab);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    // A missing widget records a non-fatal failure that names it, and the call returns null. The
    // default type suits the many line-edit lookups.
    template <class T = QLineEdit> T* child(const char* name) {
        T* widget = window->findChild<T*>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    // Types into a field that has the focus, then presses Return.
    void typeReturn(const char* name, const QString& text) {
        QLineEdit* field = child(name);
        // ASSERT_EQ inside a void helper leaves only this helper, so no keys are sent when the
        // focus is elsewhere. Callers therefore set the focus first whenever Return has not
        // already moved it.
        ASSERT_EQ(QApplication::focusWidget(), field) << name;
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Gives an empty name when no widget has the focus, so comparisons never dereference null.
    QString focusName() {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
    }
    void clickRow(const char* gridName, int row) {
        auto* grid = child<ui::GridView>(gridName);
        // visualRect is relative to the viewport, so the click goes to the viewport at the centre
        // of the row's column-1 cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 1)).center());
    }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // Reads the cells as the grid shows them, formatted amounts included, not as stored.
    Cells gridCells(const char* gridName) {
        Cells out;
        for (const auto& row : child<ui::GridView>(gridName)->rows())
            out.push_back(row.cells);
        return out;
    }
    std::vector<QString> texts(std::initializer_list<const char*> names) {
        std::vector<QString> out;
        for (const char* n : names)
            out.push_back(child(n)->text());
        return out;
    }
    // Collects the first four columns of each row as text, so every query must return at least
    // four columns. The journal queries pad with '' to reach four.
    Cells stored(const std::string& sql) {
        Cells rows;
        db.query(store::kTables, sql);
        while (db.next(store::kTables))
            rows.push_back({db.text(store::kTables, 0), db.text(store::kTables, 1),
                            db.text(store::kTables, 2), db.text(store::kTables, 3)});
        return rows;
    }
};

} // namespace

TEST_F(TablesWindowTest, WindowTabsAndControlsAtTheirPlaces) {
    open(0);
    EXPECT_EQ(window->windowTitle(), "Logiciel de comptabilité (normes IAS-IFRS) - Mise à jour des tables");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(184, 135, 166));
    // Window-level geometry is checked against the desktop size, so these expectations hold on any
    // screen.
    const int w = window->desktopWidth(), h = window->desktopHeight();

    auto* tabs = child<QTabWidget>("tabs");
    // For example, on a 1920 by 1080 desktop the tabs take 1470 by 930 at (10,10).
    EXPECT_EQ(tabs->geometry(), QRect(10, 10, w - 450, h - 150));
    const QString titles[] = {" Table des journaux", "Plan comptable général", "Table des sous-comptes",
                              " FERMER"};
    ASSERT_EQ(tabs->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tabs->tabText(i), titles[i]);

    // Company header: captions in white, values in yellow, all on the window colour, font 16.
    const std::tuple<const char*, QString, QRect, QColor> header[] = {
        {"headerDossierCaption", "DOSSIER N°: ", {20, h - 70, 100, 30}, QColor(255, 255, 255)},
        {"headerDossier", "3", {110, h - 70, 100, 30}, QColor(237, 237, 128)},
        {"headerExerciseCaption", "EXERCICE : ", {230, h - 70, 100, 30}, QColor(255, 255, 255)},
        {"headerExercise", "2020", {320, h - 70, 100, 30}, QColor(237, 237, 128)},
    };
    // Header labels sit on the bottom strip, 70 pixels above the desktop height, in the shared
    // font 16.
    for (const auto& [name, text, rect, colour] : header) {
        auto* label = child<QLabel>(name);
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->geometry(), rect) << name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), colour) << name;
        EXPECT_EQ(label->palette().color(QPalette::Window), QColor(184, 135, 166)) << name;
        EXPECT_EQ(label->font(), context.fonts[16]) << name;
    }

    const std::pair<const char*, QRect> places[] = {
        {"journalCode", {150, 108, 100, 20}},     {"journalTitle", {480, 108, 250, 20}},
        {"journalDebit", {150, 133, 100, 20}},    {"journalCredit", {480, 133, 100, 20}},
        {"journalSave", {660, 193, 100, 30}},     {"journalDelete", {10, 193, 100, 30}},
        {"journalGrid", {10, 243, 750, 250}},     {"journalsTitle", {20, 30, 244, 30}},
        {"accountNumber", {160, 108, 80, 20}},    {"accountTitle", {470, 108, 350, 20}},
        {"accountSave", {740, 193, 100, 30}},     {"accountDelete", {10, 193, 100, 30}},
        {"accountGrid", {10, 243, 830, 300}},     {"accountsTitle", {20, 30, 600, 30}},
        {"subAccountNumber", {160, 108, 80, 20}}, {"subAccountTitle", {470, 108, 350, 20}},
        {"subAccountSave", {740, 265, 100, 30}},  {"subAccountDelete", {10, 265, 100, 30}},
        {"subAccountGrid", {10, 305, 830, 240}},  {"subAccountsTitle", {20, 30, 350, 30}},
        {"partyName", {240, 183, 330, 20}},       {"partyEmail", {710, 233, 110, 20}},
    };
    // ASSERT_TRUE stops the test here, so geometry() is never called on a missing widget.
    for (const auto& [name, rect] : places) {
        auto* widget = child<QWidget>(name);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->geometry(), rect) << name;
    }
    // Opening balances are as wide as the widest amount needs in the face at hand, never narrower than
    // their place: the widest one shows whole.
    const std::pair<const char*, QRect> balances[] = {{"accountDebit", {160, 133, 80, 20}},
                                                      {"accountCredit", {470, 133, 100, 20}},
                                                      {"subAccountDebit", {160, 133, 80, 20}},
                                                      {"subAccountCredit", {470, 133, 100, 20}}};
    // Each balance field keeps its place's top-left corner and height. Its width is the larger of
    // the place and the font's figure width, so the widest amount shows without clipping. The
    // field is cleared afterwards, so later tests start from empty fields.
    for (const auto& [name, rect] : balances) {
        auto* field = child<QLineEdit>(name);
        EXPECT_EQ(field->geometry().topLeft(), rect.topLeft()) << name;
        EXPECT_EQ(field->height(), rect.height()) << name;
        EXPECT_EQ(field->width(), std::max(rect.width(), ui::figureFieldWidth(field))) << name;
        field->setText(QString::fromUtf8(ui::kWidestAmount));
        EXPECT_EQ(testing_support::shownField(field), ui::kWidestAmount) << name;
        field->clear();
    }
    // The check box may be wider than its place when the face needs it, never narrower.
    const QRect sort = child<QWidget>("sortByTitle")->geometry();
    EXPECT_EQ(sort.topLeft(), QPoint(250, 265));
    EXPECT_EQ(sort.height(), 20);
    EXPECT_GE(sort.width(), 150);
    EXPECT_GE(sort.width(), child<QWidget>("sortByTitle")->sizeHint().width());
    // Only the window is coloured: fields and grids keep their usual white.
    for (const char* name : {"journalCode", "subAccountTitle", "accountGrid"})
        EXPECT_EQ(child<QWidget>(name)->palette().color(QPalette::Base),
                  QApplication::palette().color(QPalette::Base))
            << name;
    EXPECT_EQ(child<QLabel>("subAccountsTitle")->text(), "TABLE DES SOUS-COMPTES");
    EXPECT_EQ(child<QLabel>("accountsTitle")->font(), context.fonts[13]);
    EXPECT_EQ(child<QCheckBox>("sortByTitle")->text(), "Trier sur le libellé du compte");
    EXPECT_FALSE(child<QCheckBox>("sortByTitle")->isChecked());

    // Grid columns: titles, widths, alignments.
    struct Column {
        const char* grid;
        int column;
        const char* title;
        int width;
        Qt::Alignment align;
    };
    const Column columns[] = {
        {"journalGrid", 0, "Code", 80, Qt::AlignHCenter},
        {"journalGrid", 1, "LIBELLÉ DU JOURNAL", 260, Qt::AlignHCenter},
        {"journalGrid", 3, "SOLDE OUV. CRÉDIT", 120, Qt::AlignLeft},
        {"accountGrid", 1, "I N T I T U L É   D U   C O M P T E", 500, Qt::AlignLeft},
        {"accountGrid", 2, "SOLDE OUV. DÉBIT", 120, Qt::AlignLeft},
        {"subAccountGrid", 0, "N° COMPTE", 80, Qt::AlignHCenter},
        {"subAccountGrid", 2, "SOLDE OUV. DÉBIT", 120, Qt::AlignRight},
        {"subAccountGrid", 3, "SOLDE OUV. CRÉDIT", 120, Qt::AlignRight},
    };
    // Only a sample of columns is listed; the others are not checked.
    for (const Column& c : columns) {
        auto* grid = child<ui::GridView>(c.grid);
        auto* model = grid->model();
        EXPECT_EQ(model->headerData(c.column, Qt::Horizontal).toString(), c.title);
        // Accounts' balances are amount columns, at least the widest amount's width; the title gives up
        // the room they take, so that the grid needs no horizontal scroll bar.
        const bool accounts = std::string(c.grid) != "journalGrid";
        // The title column is only bounded above, because it shrinks when the amount columns
        // widen. The header's total length must fit in the viewport.
        if (accounts && c.column == 1) {
            EXPECT_LE(grid->columnWidth(c.column), c.width);
            EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width()) << c.grid;
        } else {
            // For example, subAccountGrid column 2 expects the larger of 120 and the grid's
            // amountColumnWidth.
            const bool amount = accounts && c.column >= 2;
            EXPECT_EQ(grid->columnWidth(c.column),
                      amount ? std::max(c.width, grid->amountColumnWidth()) : c.width)
                << c.grid << c.column;
        }
        // Masking with AlignHorizontal_Mask drops any vertical flag, so only the horizontal
        // alignment is compared.
        EXPECT_EQ(model->headerData(c.column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                      Qt::AlignHorizontal_Mask,
                  c.align)
            << c.grid << c.column;
    }

    // The three grids are filled at opening.
    EXPECT_EQ(gridCells("journalGrid"), (Cells{{"ACH", "ACHATS", "", ""}, {"BQ", "BANQUE", "", ""}}));
    // General account amounts show with no grouping, while sub-accounts group thousands with
    // spaces. Sub-accounts come ordered by number, 401000 before 512000.
    EXPECT_EQ(gridCells("accountGrid"), (Cells{{"10", "CAPITAL", "1250000.00", "0.00"}}));
    EXPECT_EQ(gridCells("subAccountGrid"), (Cells{{"401000", "FOURNISSEUR", "0.00", "0.05"},
                                                  {"512000", "BANQUE", "1 234 567.89", "0.00"}}));
}

// Each pass replaces the window. Choosing tab 3, FERMER, hides the window without a click on
// anything else.
TEST_F(TablesWindowTest, OpensOnTheMenuTabAndFermerCloses) {
    const std::pair<int, const char*> cases[] = {
        {0, "journalCode"}, {1, "accountNumber"}, {2, "subAccountNumber"}};
    for (const auto& [tab, field] : cases) {
        open(tab);
        auto* tabs = child<QTabWidget>("tabs");
        EXPECT_EQ(tabs->currentIndex(), tab);
        EXPECT_EQ(focusName(), field);
        tabs->setCurrentIndex(3);
        EXPECT_FALSE(window->isVisible()) << tab;
    }
}

TEST_F(TablesWindowTest, ReturnRoutesThroughTheJournalForm) {
    open(0);
    child("journalTitle")->setText("KEPT");
    // Return upper-cases the code ("vte" becomes "VTE") and moves to the title. An unknown code
    // leaves the title's text alone.
    typeReturn("journalCode", "vte"); // unknown: the title keeps its text
    EXPECT_EQ(texts({"journalCode", "journalTitle"}), (std::vector<QString>{"VTE", "KEPT"}));
    EXPECT_EQ(focusName(), "journalTitle");
    child("journalTitle")->clear();
    // The title is cleared first, so the journal is saved as "ventes", not "KEPTventes".
    typeReturn("journalTitle", "ventes");
    EXPECT_EQ(stored("select codejl, lib, '', '' from fjl where codejl='VTE'"),
              (Cells{{"VTE", "ventes", "", ""}})); // the code in capitals, the title as typed
    // The new journal appears as the last grid row.
    EXPECT_EQ(gridCells("journalGrid").back(), (std::vector<std::string>{"VTE", "ventes", "", ""}));

    // A known code brings its title; Return there saves the changed title.
    child("journalCode")->clear();
    // The focus is already on the title after the save, so it is set back to the code before
    // typeReturn checks it.
    child("journalCode")->setFocus();
    typeReturn("journalCode", "ach");
    EXPECT_EQ(child("journalTitle")->text(), "ACHATS");
    // Reached by Return, the title is selected: typing would replace it; End, then typing, adds to it.
    EXPECT_EQ(child("journalTitle")->selectedText(), "ACHATS");
    QTest::keyClick(child("journalTitle"), Qt::Key_End);
    typeReturn("journalTitle", " generaux");
    EXPECT_EQ(stored("select codejl, lib, '', '' from fjl where codejl='ACH'"),
              (Cells{{"ACH", "ACHATS generaux", "", ""}}));
    // No message box has come up at any point in this sequence.
    EXPECT_TRUE(dialogs.messages.empty());

    // Return in a field without routing does nothing.
    child("journalDebit")->setFocus();
    QTest::keyClick(child("journalDebit"), Qt::Key_Return);
    EXPECT_EQ(focusName(), "journalDebit");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TablesWindowTest, JournalRowsCopyIntoTheFormAndDelete) {
    open(0);
    // Reaching the grid with Tab copies nothing; a key that selects a row copies it.
    child("journalCode")->setText("TYPED");
    auto* grid = child<ui::GridView>("journalGrid");
    // TabFocusReason makes the grid's focus look like it came from tabbing, which must leave
    // "TYPED" in the code field.
    grid->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(child("journalCode")->text(), "TYPED");
    // Down moves onto BQ, the second row, and that row is copied into the form.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(texts({"journalCode", "journalTitle"}), (std::vector<QString>{"BQ", "BANQUE"}));
    clickRow("journalGrid", 0);
    EXPECT_EQ(texts({"journalCode", "journalTitle"}), (std::vector<QString>{"ACH", "ACHATS"}));
    clickRow("journalGrid", 1);
    EXPECT_EQ(texts({"journalCode", "journalTitle", "journalDebit", "journalCredit"}),
              (std::vector<QString>{"BQ", "BANQUE", "", ""}));
    // A successful delete clears the form and removes the row from the grid.
    click("journalDelete");
    EXPECT_EQ(texts({"journalCode", "journalTitle"}), (std::vector<QString>{"", ""}));
    EXPECT_EQ(gridCells("journalGrid"), (Cells{{"ACH", "ACHATS", "", ""}}));

    // BQ was just deleted, so this delete is refused with a box and the form keeps its text.
    child("journalCode")->setText("BQ");
    child("journalTitle")->setText("BANQUE");
    click("journalDelete");
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Code journal introuvable dans la table !"}}));
    EXPECT_EQ(texts({"journalCode", "journalTitle"}), (std::vector<QString>{"BQ", "BANQUE"}));

    // With the title empty, saving is refused. The message is compared exactly as the window shows
    // it.
    child("journalTitle")->clear();
    click("journalSave");
    EXPECT_EQ(dialogs.messages.back(), (Box{"Erreur", "Libellé du joiurnal incorrect ! "}));
}

TEST_F(TablesWindowTest, ReturnRoutesThroughTheSubAccountForm) {
    open(2);
    // Each Return moves the focus one field on: number, title, debit, credit.
    typeReturn("subAccountNumber", "411001");
    EXPECT_EQ(focusName(), "subAccountTitle");
    typeReturn("subAccountTitle", "client a");
    EXPECT_EQ(focusName(), "subAccountDebit");
    // The typed "1 250,5", with a space and a decimal comma, is stored as 125050 centimes and
    // shown as "1 250.50".
    typeReturn("subAccountDebit", "1 250,5");
    EXPECT_EQ(focusName(), "subAccountCredit");
    // Nothing is written before the Return in the credit field.
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcd where numcpte='411001'"), 0);
    typeReturn("subAccountCredit", "");
    EXPECT_EQ(stored("select * from fpcd where numcpte='411001'"),
              (Cells{{"411001", "client a", "125050", "0"}}));
    // Row 1 because the grid orders by number: 401000, 411001, 512000.
    EXPECT_EQ(gridCells("subAccountGrid")[1],
              (std::vector<std::string>{"411001", "client a", "1 250.50", "0.00"}));

    // A known number fills the form with the shown amounts.
    for (const char* name : {"subAccountNumber", "subAccountTitle", "subAccountDebit", "subAccountCredit"})
        child(name)->clear();
    child("subAccountNumber")->setFocus();
    typeReturn("subAccountNumber", "512000");
    EXPECT_EQ(texts({"subAccountTitle", "subAccountDebit", "subAccountCredit"}),
              (std::vector<QString>{"BANQUE", "1 234 567.89", "0.00"}));
    EXPECT_TRUE(dialogs.messages.empty());

    // A wrongly sized number is refused at the last Return.
    child("subAccountNumber")->setText("41100");
    child("subAccountCredit")->setFocus();
    QTest::keyClick(child("subAccountCredit"), Qt::Key_Return);
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "N° de compte incorrect! (6 chiffres obligatoires)"}}));
}

TEST_F(TablesWindowTest, SubAccountRowSavedAgainKeepsItsCentimesAndSortFollowsTheCheckBox) {
    open(2);
    // Row 1 is 512000 in the number order.
    clickRow("subAccountGrid", 1);
    EXPECT_EQ(texts({"subAccountNumber", "subAccountTitle", "subAccountDebit", "subAccountCredit"}),
              (std::vector<QString>{"512000", "BANQUE", "1 234 567.89", "0.00"}));
    // Saving the shown "1 234 567.89" back gives 123456789 again, so the round trip through the
    // shown text keeps the centimes.
    click("subAccountSave");
    EXPECT_EQ(stored("select * from fpcd order by numcpte"),
              (Cells{{"401000", "FOURNISSEUR", "0", "5"}, {"512000", "BANQUE", "123456789", "0"}}));

    // Sorted by title, BANQUE comes before FOURNISSEUR, so 512000 leads. Unchecking restores the
    // number order.
    child<QCheckBox>("sortByTitle")->click();
    EXPECT_EQ(gridCells("subAccountGrid")[0][0], "512000");
    child<QCheckBox>("sortByTitle")->click();
    EXPECT_EQ(gridCells("subAccountGrid")[0][0], "401000");

    // An account with an opening balance stays, and so does the form.
    clickRow("subAccountGrid", 0);
    click("subAccountDelete");
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "Ce compte est mouvementé : suppression impossible !"}}));
    EXPECT_EQ(texts({"subAccountNumber", "subAccountCredit"}), (std::vector<QString>{"401000", "0.05"}));
    EXPECT_EQ(gridCells("subAccountGrid").size(), 2u);

    // Saving with an empty credit zeroes the balance, so the next delete succeeds. No further box
    // is raised, which the count of 1 confirms.
    child("subAccountCredit")->setText("");
    click("subAccountSave");
    click("subAccountDelete");
    EXPECT_EQ(texts({"subAccountNumber", "subAccountTitle", "subAccountDebit", "subAccountCredit"}),
              (std::vector<QString>{"", "", "", ""}));
    EXPECT_EQ(gridCells("subAccountGrid"), (Cells{{"512000", "BANQUE", "1 234 567.89", "0.00"}}));
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(TablesWindowTest, ThirdPartyIdentityAndLettrableFlagAreTypedWithTheSubAccount) {
    open(2);
    const char* identity[] = {"partyName", "partyDelay", "partyAddress", "partyPhone", "partyNif",
                              "partyNis",  "partyRc",    "partyArticle", "partyEmail"};
    // A client: identity fields open, the flag shown set and not to be changed.
    typeReturn("subAccountNumber", "411002");
    EXPECT_TRUE(child<QCheckBox>("subAccountLettrable")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("subAccountLettrable")->isEnabled());
    typeReturn("subAccountTitle", "client b");
    typeReturn("subAccountDebit", "");
    // The focus is set on partyName directly after the debit's Return. From there, each Return
    // steps through the identity fields in the order of the identity array.
    child("partyName")->setFocus();
    const QString typed[] = {"SARL B", "45", "12 rue X, Oran", "041 00 00", "0001", "0002",
                             "03B",    "31", "b@b.dz"};
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(focusName(), identity[i]);
        typeReturn(identity[i], typed[i]);
    }
    // ThirdParty's fields come in a different order from the typing order: the phone follows the
    // article, and the delay comes last.
    const store::ThirdParty client = lookUpThirdParty(db, "411002");
    EXPECT_EQ(client, (store::ThirdParty{"411002", false, "SARL B", "12 rue X, Oran", "0001", "0002", "03B",
                                         "31", "041 00 00", "b@b.dz", "45"}));
    EXPECT_EQ(*store::isLettrable(db, "411002"), true);
    // With the 45-day delay, 01/03/2020 plus 45 days falls on 15/04/2020: 30 days to 31/03, then
    // 15 more.
    EXPECT_EQ(store::defaultDueDate(db, "411002", "01/03/2020"), "15/04/2020");

    // Another account: only the flag; its row brings back what was kept, a client's row its identity.
    child("subAccountNumber")->setText("467000");
    for (const char* name : identity)
        EXPECT_FALSE(child(name)->isEnabled()) << name;
    child("subAccountTitle")->setText("DEBITEURS DIVERS");
    child<QCheckBox>("subAccountLettrable")->setChecked(true);
    click("subAccountSave");
    EXPECT_EQ(*store::isLettrable(db, "467000"), true);
    EXPECT_EQ(lookUpThirdParty(db, "467000").name, "");
    // The grid now holds 401000, 411002, 467000 and 512000, so row 1 is the client and row 2 is
    // 467000.
    clickRow("subAccountGrid", 1);
    EXPECT_EQ(child("partyName")->text(), "SARL B");
    EXPECT_TRUE(child("partyName")->isEnabled());
    clickRow("subAccountGrid", 2);
    EXPECT_EQ(child("partyName")->text(), "");
    EXPECT_TRUE(child<QCheckBox>("subAccountLettrable")->isChecked());

    // Refusals leave everything as it was.
    clickRow("subAccountGrid", 1);
    // "30 j" is not a plain number of days. The save is refused, and the stored delay stays "45".
    child("partyDelay")->setText("30 j");
    click("subAccountSave");
    EXPECT_EQ(dialogs.messages.back(), (Box{"Erreur", "Délai de paiement incorrect (un nombre de jours) !"}));
    EXPECT_EQ(lookUpThirdParty(db, "411002").delay, "45");
}

// A bank account shows its bank, agency and RIB where a client shows its identity; Return moves through
// them and saves from the RIB.
TEST_F(TablesWindowTest, ABankAccountsDetailsAreTypedInPlaceOfTheIdentity) {
    open(2);
    const char* details[] = {"bankName", "bankAgency", "bankRib"};
    auto shown = [&](const char* name) { return child<QWidget>(name)->isVisible(); };
    for (const char* name : details)
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_TRUE(shown("partyName"));

    // Only 401000 and 512000 exist here, so row 1 is the bank account.
    clickRow("subAccountGrid", 1); // 512000
    for (const char* name : details) {
        EXPECT_TRUE(shown(name)) << name;
        EXPECT_TRUE(child(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(shown("partyName"));
    EXPECT_TRUE(shown("subAccountLettrable"));
    // The shown bank fields must not overlap other controls or the frame lines on the sub-accounts
    // tab.
    EXPECT_EQ(testing_support::layoutFaults(window->tabs()->widget(2)), std::vector<std::string>{});
    child("bankName")->setFocus();
    typeReturn("bankName", "bna");
    typeReturn("bankAgency", "177 Alger");
    // The Return in the RIB field saves. The spaces are dropped, leaving the 20 digits that the
    // field then shows.
    typeReturn("bankRib", "001 00177 0300001234 56");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(child("bankRib")->text(), "00100177030000123456"); // as kept
    EXPECT_EQ(store::bankDetails(db, "512000"),
              (store::BankDetails{"bna", "177 Alger", "00100177030000123456"}));

    // The supplier's row shows the identity; the bank's row brings its details back.
    clickRow("subAccountGrid", 0);
    EXPECT_FALSE(shown("bankName"));
    EXPECT_TRUE(child("partyName")->isEnabled());
    clickRow("subAccountGrid", 1);
    EXPECT_EQ(texts({"bankName", "bankAgency", "bankRib"}),
              (std::vector<QString>{"bna", "177 Alger", "00100177030000123456"}));

    // A wrong RIB: a box, and neither the title nor the details change.
    child("subAccountTitle")->setText("BANQUE BNA");
    // Ten digits are refused, and the changed title is not saved with them.
    child("bankRib")->setText("0010017703");
    click("subAccountSave");
    EXPECT_EQ(dialogs.messages, (std::vector<Box>{{"Erreur", "Le RIB doit compter 20 chiffres."}}));
    EXPECT_EQ(lookUpSubAccount(db, "512000")->title, "BANQUE");
    EXPECT_EQ(store::bankDetails(db, "512000").rib, "00100177030000123456");

    // A client's number hides them, and what they still hold is not kept for it.
    child("subAccountNumber")->setText("411009");
    EXPECT_FALSE(shown("bankName"));
    child("subAccountTitle")->setText("CLIENT");
    click("subAccountSave");
    EXPECT_EQ(lookUpSubAccount(db, "411009")->title, "CLIENT");
    EXPECT_TRUE(store::bankDetails(db, "411009").empty());
}

// A year another window holds: the frame's fields stay closed whatever the number, and say why.
TEST_F(TablesWindowTest, AYearHeldByAnotherWindowOpensNoDetailField) {
    // Reopens the exercise databases with the final flag set, the state this test treats as a year
    // held by another window.
    db.closeAll();
    std::string error;
    ASSERT_TRUE(store::openExerciseDatabases(db, context.session, error, true)) << error;
    open(2);
    // Row 0 is the supplier and row 1 is the bank. Both kinds of detail field stay disabled, with
    // the refusal text as their tooltip.
    for (int row : {0, 1}) {
        clickRow("subAccountGrid", row);
        for (const char* name : {"partyName", "partyEmail", "bankName", "bankRib", "subAccountLettrable"}) {
            EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name << row;
            EXPECT_EQ(child<QWidget>(name)->toolTip().toStdString(), store::kReadOnlyRefusal) << name;
        }
    }
    // Saving is disabled as well, so nothing can be written from this tab.
    EXPECT_FALSE(child<QPushButton>("subAccountSave")->isEnabled());
}

TEST_F(TablesWindowTest, GeneralAccountTabRoutesReturnAsTheSubAccountsAndCorrectsItsGrid) {
    open(1);
    // Return goes number, title, debit, credit, and saves from the credit.
    typeReturn("accountNumber", "101");
    EXPECT_EQ(focusName(), "accountTitle");
    // Unlike journal codes, general account titles keep the case they were typed in.
    typeReturn("accountTitle", "capital social"); // no capitals on this tab
    EXPECT_EQ(focusName(), "accountDebit");
    typeReturn("accountDebit", "");
    EXPECT_EQ(focusName(), "accountCredit");
    // Only the seeded account 10 exists until the credit's Return saves the new one.
    EXPECT_EQ(db.scalar(store::kTables, "select count(*) from fpcg"), 1);
    typeReturn("accountCredit", "");
    // 101 comes after 10, and empty amounts show as "0.00".
    EXPECT_EQ(gridCells("accountGrid"),
              (Cells{{"10", "CAPITAL", "1250000.00", "0.00"}, {"101", "capital social", "0.00", "0.00"}}));
    // A known number fills the form as its grid line shows it.
    for (const char* name : {"accountNumber", "accountTitle", "accountDebit", "accountCredit"})
        child(name)->clear();
    child("accountNumber")->setFocus();
    typeReturn("accountNumber", "10");
    EXPECT_EQ(texts({"accountTitle", "accountDebit", "accountCredit"}),
              (std::vector<QString>{"CAPITAL", "1250000.00", "0.00"}));
    // A known number moves the focus to the title, as an unknown one does.
    EXPECT_EQ(focusName(), "accountTitle");

    clickRow("accountGrid", 0);
    EXPECT_EQ(texts({"accountNumber", "accountTitle", "accountDebit", "accountCredit"}),
              (std::vector<QString>{"10", "CAPITAL", "1250000.00", "0.00"}));
    // The number "2" is unknown, so the delete is refused and the form keeps the title copied from
    // the row.
    child("accountNumber")->setText("2");
    click("accountDelete");
    EXPECT_EQ(dialogs.messages,
              (std::vector<Box>{{"Erreur", "N° de compte introuvable dans le plan comptable !"}}));
    EXPECT_EQ(child("accountTitle")->text(), "CAPITAL");
    child("accountNumber")->setText("10");
    click("accountDelete");
    EXPECT_EQ(texts({"accountNumber", "accountTitle", "accountDebit", "accountCredit"}),
              (std::vector<QString>{"", "", "", ""}));
    EXPECT_EQ(gridCells("accountGrid"), (Cells{{"101", "capital social", "0.00", "0.00"}}));
}

TEST_F(TablesWindowTest, MenuOpenerRunsTheWindowMaximisedUntilFermer) {
    int shownTab = -1;
    bool maximised = false, closedByFermer = false;
    // The timer is queued before openTablesWindow and fires once that call runs its event loop. It
    // checks the shown tab and the maximised state, then selects FERMER.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* opened = qobject_cast<TablesWindow*>(top); opened && opened->isVisible()) {
                auto* tabs = opened->findChild<QTabWidget*>("tabs");
                shownTab = tabs->currentIndex();
                maximised = opened->windowState() & Qt::WindowMaximized;
                tabs->setCurrentIndex(3);
                closedByFermer = !opened->isVisible();
                // Closing here lets openTablesWindow return even if selecting FERMER did not hide
                // the window.
                opened->close(); // never leave the loop running
            }
    });
    openTablesWindow(context, 2);
    EXPECT_EQ(shownTab, 2);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(closedByFermer);
}

TEST_F(TablesWindowTest, EveryTabShowsItsControlsClearOfOneAnotherAndOfTheFrameLines) {
    open(0);
    // Each of the three data tabs is made current before its layout is checked; tab 3, FERMER,
    // would close the window.
    for (int tab = 0; tab < 3; ++tab) {
        window->tabs()->setCurrentIndex(tab);
        EXPECT_EQ(testing_support::layoutFaults(window->tabs()->widget(tab)), std::vector<std::string>{})
            << tab;
    }
}
