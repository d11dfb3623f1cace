// The bank window driven as a person would: its pages laid out without overlaps, a statement read,
// imported and matched from its buttons.
#include "bank/bank_window.h"
#include "bank/statement_ops.h"
#include "bank_fixture.h"
#include "support/layout_check.h"
#include "tables/tables_ops.h"
#include "ui/grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

struct BankWindowTest : bank_testing::BankTest {
    // The context shares the fixture's db and dialogs; the session is filled in SetUp.
    ui::AppContext context{db, dialogs, {}, {}, {}};
    void SetUp() override {
        BankTest::SetUp();
        // The session is copied only after BankTest::SetUp has run, and fonts are loaded before
        // any window is built.
        context.session = session;
        context.fonts.load();
    }
};

TEST_F(BankWindowTest, AStatementIsReadImportedAndMatchedFromTheButtons) {
    // A 500.00 book line that autoMatch pairs later with the statement's 500,00 credit.
    const int folio = book("01/01/2020", 50000, "REGLEMENT ATLAS");
    bank::BankWindow window(context);
    // Layout is checked at 1366×768; each named page must report no layout fault at that size.
    window.resize(1366, 768);
    for (const char* page : {"statementsTab", "matchingTab", "reportTab", "profilesTab", "rulesTab"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(testing_support::layoutFaults(window.findChild<QWidget*>(page)),
                  std::vector<std::string>{});
    }

    auto* profile = window.findChild<QComboBox*>("profile");
    // The signed profile is selected by its displayed text.
    profile->setCurrentIndex(profile->findText(QString::fromStdString(signedProfile())));
    window.findChild<QLineEdit*>("file")->setText(QString::fromStdString(
        file("jan.csv",
             "Date;Libellé;Montant;Réf\n02/01/2020;VIR RECU ATLAS;500,00;\n10/01/2020;FRAIS;-5,00;\n")));
    // Reading fills the preview and proposes the balances: 1 000.00 + 500.00 − 5.00 = 1 495.00.
    QTest::mouseClick(window.findChild<QPushButton*>("readFile"), Qt::LeftButton);
    EXPECT_EQ(window.findChild<ui::GridView*>("preview")->rowCountShown(), 2);
    EXPECT_EQ(window.findChild<QLineEdit*>("opening")->text(), "1 000.00");
    EXPECT_EQ(window.findChild<QLineEdit*>("closing")->text(), "1 495.00");
    // The typed period replaces the proposed 02/01–10/01.
    window.findChild<QLineEdit*>("start")->setText("01/01/2020");
    window.findChild<QLineEdit*>("end")->setText("31/01/2020");
    QTest::mouseClick(window.findChild<QPushButton*>("import"), Qt::LeftButton);
    // The only dialog text is the import's report of two operations.
    ASSERT_EQ(dialogs.texts(), (std::vector<std::string>{"Relevé n° 1 importé : 2 opération(s)."}));
    EXPECT_EQ(window.findChild<ui::GridView*>("statements")->rowCountShown(), 1);

    // Tab index 1 is the matching page, which holds the autoMatch button.
    window.tabs()->setCurrentIndex(1);
    QTest::mouseClick(window.findChild<QPushButton*>("autoMatch"), Qt::LeftButton);
    const auto* bankLines = window.findChild<ui::GridView*>("bankLines");
    ASSERT_EQ(bankLines->rowCountShown(), 2);
    // Column 6 of the bank lines shows the match: the credit got match 1 and the fee line stayed
    // open.
    EXPECT_EQ(bankLines->cellText(0, 6), "1");
    EXPECT_EQ(bankLines->cellText(1, 6), "");
    // The matched book line left the list of open ones; its counterpart was never on the bank account.
    EXPECT_EQ(window.findChild<ui::GridView*>("bookLines")->rowCountShown(), 0);
    (void)folio;
}

// After an action the matching page stays on its statement, the undo question names that statement and its
// lines, and the counts of « Relevés du compte » follow at once.
TEST_F(BankWindowTest, TheMatchingPageKeepsItsStatementAndItsCountsFollow) {
    // One book line for each statement; the 70.00 of 03/02 is the counterpart of February's 70,00
    // credit of 04/02.
    book("02/01/2020", 50000, "REGLEMENT ATLAS");
    book("03/02/2020", 7000, "REMISE CHEQUE");
    auto import = [&](const std::string& name, const std::string& bytes, const std::string& number,
                      const std::string& start, const std::string& end, const std::string& opening,
                      const std::string& closing) {
        ASSERT_TRUE(bank::importStatement(
            db, dialogs,
            {"512100", signedProfile(), file(name, bytes), number, start, end, opening, closing}));
    };
    import("jan.csv", "D;L;M\n02/01/2020;VIR ATLAS;500,00\n", "1", "01/01/2020", "31/01/2020", "1000",
           "1500");
    import("fev.csv", "D;L;M\n04/02/2020;REMISE CHQ;70,00\n", "2", "01/02/2020", "29/02/2020", "1500",
           "1570");
    bank::BankWindow window(context);
    auto* statement = window.findChild<QComboBox*>("statement");
    auto* list = window.findChild<ui::GridView*>("statements");
    const auto* bankLines = window.findChild<ui::GridView*>("bankLines");
    window.tabs()->setCurrentIndex(1);
    // Index 1 shows February's statement, as the REMISE CHQ line checked below shows.
    statement->setCurrentIndex(1);
    QTest::mouseClick(window.findChild<QPushButton*>("autoMatch"), Qt::LeftButton);
    // After autoMatch, the combo is still on February and row 1 of the statement list counts one
    // matched line.
    EXPECT_EQ(statement->currentIndex(), 1);
    EXPECT_EQ(list->cellText(1, 6), "1");
    EXPECT_EQ(bankLines->cellText(0, 2), "REMISE CHQ");

    dialogs.clear();
    dialogs.answerYesNo(true);
    // bankLines was taken as const, so the cast is needed to select the row whose match the undo
    // button cancels.
    const_cast<ui::GridView*>(bankLines)->selectRow(0);
    QTest::mouseClick(window.findChild<QPushButton*>("undoMatch"), Qt::LeftButton);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    // The question names the match, its statement and account, then the statement line and the
    // book line with their amounts.
    EXPECT_EQ(dialogs.questions[0].text,
              "Annuler le rapprochement n° 1 (Relevé n° 2 du 01/02/2020 au 29/02/2020 du compte 512100) ?\n"
              "Relevé, ligne 1 : 04/02/2020 REMISE CHQ, crédit 70.00\n"
              "L'écriture du folio 2, ligne 1 : 03/02/2020 REMISE CHEQUE, débit 70.00");
    // After the undo, the page stays on February, the line shows no match, and the list's count
    // drops to 0 at once.
    EXPECT_EQ(statement->currentIndex(), 1);
    EXPECT_EQ(bankLines->cellText(0, 6), "");
    EXPECT_EQ(list->cellText(1, 6), "0");
}

// The account's details are typed with the sub-account; here they are shown, and say where they are typed.
TEST_F(BankWindowTest, TheAccountsDetailsAreShownNotTyped) {
    const auto account = tables::lookUpSubAccount(db, "512100");
    ASSERT_TRUE(account);
    ui::GridRows grid;
    ASSERT_TRUE(tables::saveSubAccount(db, dialogs, *account, false, grid, std::nullopt,
                                       store::BankDetails{"BNA", "177 Alger", "00100177030000123456"}));
    bank::BankWindow window(context);
    const std::pair<const char*, QString> shown[] = {
        {"bankName", "BNA"}, {"agency", "177 Alger"}, {"rib", "00100177030000123456"}};
    for (const auto& [name, text] : shown) {
        auto* field = window.findChild<QLineEdit*>(name);
        ASSERT_TRUE(field) << name;
        EXPECT_EQ(field->text(), text) << name;
        // Each detail field shows the saved text and is read-only.
        EXPECT_TRUE(field->isReadOnly()) << name;
    }
    // There is no save button, and the hint points to where the details are typed.
    EXPECT_EQ(window.findChild<QPushButton*>("saveDetails"), nullptr);
    EXPECT_EQ(window.findChild<QLabel*>("detailsHint")->text(),
              QString::fromUtf8("Coordonnées saisies dans\nTables › Table des sous-comptes"));
}

} // namespace
