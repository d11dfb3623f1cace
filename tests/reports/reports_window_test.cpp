#include "reports/reports_window.h"

#include "print/print_page.h"
#include "store/company.h"
#include "store/lettering.h"
#include "ui/grid.h"
#include "ui/grid_export.h"
#include "ui/widgets.h"

#include "support/layout_check.h"
#include "support/program_folder.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"
#include "support/shown_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace reports;
using testing_support::addJournal;
using testing_support::addLine;
using testing_support::addSubAccount;
using testing_support::RecordingCanvas;
using testing_support::ScriptedDialogs;

namespace {

using Strings = std::vector<std::string>;

class ReportsWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        session = folder.openExercise(db, "3", "2020");
        context.session = session;
        context.fonts.load();
        context.pictures.load();
    }

    std::unique_ptr<ReportsWindow> open(int tab) {
        auto window = std::make_unique<ReportsWindow>(context);
        window->showTab(tab);
        window->show();
        return window;
    }

    template <class T> T* find(ReportsWindow& w, const char* name) {
        T* widget = w.findChild<T*>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    static Strings items(const QComboBox* combo) {
        Strings out;
        for (int i = 0; i < combo->count(); ++i)
            out.push_back(ui::ss(combo->itemText(i)));
        return out;
    }

    static Strings column(const ui::GridView* grid, int c) {
        Strings out;
        for (int r = 0; r < grid->rowCountShown(); ++r)
            out.push_back(ui::ss(grid->cellText(r, c)));
        return out;
    }

    static void pick(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    store::Session session;
    ScriptedDialogs dialogs;
    ui::AppContext context{db, dialogs, {}, {}, {}};
};

} // namespace

TEST_F(ReportsWindowTest, OpensOnTheMenuTabWithListsFilledAndFieldsAtTheirOpeningValues) {
    addJournal(db, "VT", "Ventes");
    addJournal(db, "AC", "Achats");
    addSubAccount(db, "512001", "Banque");
    addSubAccount(db, "401001", "Fournisseur");
    addSubAccount(db, "601001", "Achats");
    auto w = open(2);
    EXPECT_EQ(w->windowTitle(), "Comptabilité financière : Rapports et journaux...");
    QTabWidget* tabs = w->tabs();
    EXPECT_EQ(tabs->currentIndex(), 2);
    Strings titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles.push_back(ui::ss(tabs->tabText(i)));
    EXPECT_EQ(titles,
              (Strings{"Journal auxiliaire", "Journal centralisé", "Grand livre", "Balance générale",
                       "Balance par classe", "Balance âgée", "Extrait de compte", "Lettrage", " FERMER "}));
    // As wide as the desktop: the trial balance's amount columns each hold the widest amount.
    EXPECT_EQ(tabs->geometry(), QRect(10, 10, w->desktopWidth() - 20, w->desktopHeight() - 150));

    for (const char* name : {"auxCodes", "centralCodes"}) {
        auto* combo = find<QComboBox>(*w, name);
        EXPECT_EQ(items(combo), (Strings{"AC", "VT"}));
        EXPECT_EQ(combo->currentText(), "");
    }
    for (const char* name :
         {"ledgerFirstAccount", "ledgerLastAccount", "balanceFirstAccount", "balanceLastAccount"})
        EXPECT_EQ(items(find<QComboBox>(*w, name)), (Strings{"401001", "512001", "601001"}));
    EXPECT_EQ(find<QComboBox>(*w, "ledgerFirstAccount")->currentText(), "401001");
    EXPECT_EQ(find<QComboBox>(*w, "balanceLastAccount")->currentText(), "601001");
    EXPECT_TRUE(find<QCheckBox>(*w, "auxAll")->isChecked());
    EXPECT_TRUE(find<QCheckBox>(*w, "ledgerMovedOnly")->isChecked());
    // Every period opens on the whole exercise (the window is opened on 15/06/2020).
    for (const char* name : {"auxStart", "centralStart", "ledgerStart", "balanceStart", "classStart"})
        EXPECT_EQ(ui::dateText(find<ui::DateField>(*w, name)), "01/01/2020") << name;
    for (const char* name : {"auxEnd", "centralEnd", "ledgerEnd", "balanceEnd", "classEnd"})
        EXPECT_EQ(ui::dateText(find<ui::DateField>(*w, name)), "31/12/2020") << name;
    // A workbook of the tab is headed by its title and the period of its fields.
    for (const auto& [grid, title] :
         {std::pair{"auxGrid", "Journal auxiliaire"}, std::pair{"ledgerGrid", "Grand livre"},
          std::pair{"balanceGrid", "Balance générale"}, std::pair{"classGrid", "Balance par classe"}}) {
        const ui::SheetHeading heading = ui::sheetHeading(find<ui::GridView>(*w, grid));
        EXPECT_EQ(heading.title, title);
        EXPECT_EQ(heading.period, "Du 01/01/2020 au 31/12/2020") << grid;
    }
    // A journal code is typed in capitals, as the journals are stored.
    QTest::keyClicks(find<QLineEdit>(*w, "auxCode"), "vte");
    EXPECT_EQ(find<QLineEdit>(*w, "auxCode")->text(), "VTE");
    EXPECT_EQ(find<QProgressBar>(*w, "ledgerProgress")->maximum(), 200);
    EXPECT_EQ(find<QProgressBar>(*w, "balanceProgress")->maximum(), 300);
    EXPECT_EQ(find<ui::GridView>(*w, "balanceGrid")->gridModel()->columnCount(), 10);
    EXPECT_EQ(find<ui::GridView>(*w, "classGrid")->gridModel()->columnCount(), 9);
    EXPECT_EQ(find<ui::GridView>(*w, "auxGrid")->gridModel()->headerData(6, Qt::Horizontal, Qt::DisplayRole),
              "LIBELLÉ DE L'OPÉRATION");
    EXPECT_EQ(find<QLabel>(*w, "headerDossier")->text(), "3");

    tabs->setCurrentIndex(8); // " FERMER "
    EXPECT_FALSE(w->isVisible());
}

// Each figure is as wide as the widest amount in its font and ends against its frame's right side;
// its caption keeps the room left of it.
TEST_F(ReportsWindowTest, FigureFramesHoldTheirCaptionsAndFiguresWhereTheTabsPlaceThem) {
    struct Case {
        const char* page;
        std::string prefix;
        int frameX[4];
        int frameY, frameWidth;
    };
    const Case cases[] = {
        {"ledgerPage", "ledger", {10, 230, 450, 670}, 480, 200},
        {"balancePage", "balance", {10, 250, 490, 730}, 490, 230},
        {"classBalancePage", "class", {10, 250, 490, 730}, 430, 230},
    };
    const char* const figures[4] = {"Opening", "Period", "Cumulated", "Closing"};
    const auto byPosition = [](const QRect& a, const QRect& b) {
        return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y());
    };
    auto w = open(2);
    for (const Case& c : cases) {
        auto* page = find<QWidget>(*w, c.page);
        std::vector<QRect> frames, captions, expectedFrames, expectedCaptions;
        for (auto* frame : page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
            if (!frame->title().isEmpty() && frame->title() != "Période") frames.push_back(frame->geometry());
        for (auto* label : page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->text() == "DÉBIT:" || label->text() == "CRÉDIT:")
                captions.push_back(label->geometry());
        const int width = ui::figureWidth(page->font());
        EXPECT_GE(width, QFontMetrics(page->font()).horizontalAdvance("-999 999 999 999 999.99"));
        for (int i = 0; i < 4; ++i) {
            const int right = c.frameX[i] + c.frameWidth - 8;
            expectedFrames.push_back({c.frameX[i], c.frameY, c.frameWidth, 60});
            const int captionWidth = right - width - 4 - (c.frameX[i] + 10);
            expectedCaptions.push_back({c.frameX[i] + 10, c.frameY + 15, captionWidth, 20});
            expectedCaptions.push_back({c.frameX[i] + 10, c.frameY + 35, captionWidth, 20});
            const std::string figure = c.prefix + figures[i];
            EXPECT_EQ(find<QLabel>(*w, (figure + "Debit").c_str())->geometry(),
                      QRect(right - width, c.frameY + 15, width, 20));
            EXPECT_EQ(find<QLabel>(*w, (figure + "Credit").c_str())->geometry(),
                      QRect(right - width, c.frameY + 35, width, 20));
        }
        std::sort(frames.begin(), frames.end(), byPosition);
        std::sort(captions.begin(), captions.end(), byPosition);
        std::sort(expectedCaptions.begin(), expectedCaptions.end(), byPosition);
        EXPECT_EQ(frames, expectedFrames) << c.page;
        EXPECT_EQ(captions, expectedCaptions) << c.page;
    }
}

TEST_F(ReportsWindowTest, AnEmptyChartLeavesTheAccountListsEmpty) {
    auto w = open(0);
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    for (const char* name : {"ledgerFirstAccount", "ledgerLastAccount", "balanceFirstAccount",
                             "balanceLastAccount", "auxCodes"}) {
        EXPECT_EQ(find<QComboBox>(*w, name)->count(), 0) << name;
        EXPECT_EQ(find<QComboBox>(*w, name)->currentText(), "") << name;
    }
}

TEST_F(ReportsWindowTest, PickingAJournalFillsCodeAndTitleAndAllJournalsClearsThem) {
    addJournal(db, "AC", "Achats");
    addJournal(db, "BQ", "Banque");
    auto w = open(0);
    auto* all = find<QCheckBox>(*w, "auxAll");
    auto* code = find<QLineEdit>(*w, "auxCode");
    auto* codes = find<QComboBox>(*w, "auxCodes");
    auto* title = find<QLabel>(*w, "auxTitle");
    pick(codes, 1);
    EXPECT_EQ(code->text(), "BQ");
    EXPECT_EQ(title->text(), "Banque");
    EXPECT_EQ(codes->currentText(), "");
    EXPECT_FALSE(all->isChecked());
    // A code typed by hand is not looked up: the title stays.
    code->setText("ZZ");
    w->showJournalTitle(w->auxiliary);
    EXPECT_EQ(title->text(), "Banque");
    all->setChecked(true);
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(title->text(), "");
    EXPECT_EQ(codes->currentText(), "");

    auto* central = find<QComboBox>(*w, "centralCodes");
    pick(central, 0);
    EXPECT_EQ(find<QLineEdit>(*w, "centralCode")->text(), "AC");
    EXPECT_EQ(find<QLabel>(*w, "centralTitle")->text(), "Achats");
    EXPECT_EQ(central->currentText(), "");
    EXPECT_EQ(code->text(), ""); // the other tab is untouched
}

TEST_F(ReportsWindowTest, JournalButtonsDisplayAndPrintTheTabsContent) {
    addJournal(db, "AC", "Achats divers");
    addSubAccount(db, "401001", "Fournisseur");
    addSubAccount(db, "601001", "Achats");
    addLine(db, 1, "05/01/2020", "AC", "F1", 1, "601001", "Achat", 150000, 0);
    addLine(db, 1, "05/01/2020", "AC", "F1", 2, "401001", "Achat", 0, 150000);
    addLine(db, 2, "06/01/2020", "BQ", "B1", 1, "401001", "Paiement", 20000, 0);
    auto w = open(0);
    ui::setDateText(find<ui::DateField>(*w, "auxStart"), "01/01/2020");
    QTest::mouseClick(find<QPushButton>(*w, "auxShow"), Qt::LeftButton);
    auto* grid = find<ui::GridView>(*w, "auxGrid");
    EXPECT_EQ(column(grid, 4), (Strings{"1", "2", "", "3", ""}));
    EXPECT_EQ(find<QLabel>(*w, "auxTotalDebit")->text(), "1 700.00 ");
    EXPECT_EQ(find<QLabel>(*w, "auxBalanceDebit")->text(), "200.00 ");
    EXPECT_EQ(find<QLabel>(*w, "auxBalanceCredit")->text(), " ");
    EXPECT_EQ(
        grid->gridModel()->data(grid->model()->index(0, 7), Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignHorizontal_Mask,
        Qt::AlignRight);

    // The print reads the period fields as they are now, over the rows displayed before, and the
    // company's identity as the tools window last saved it.
    ui::setDateText(find<ui::DateField>(*w, "auxEnd"), "31/12/2020");
    ASSERT_TRUE(
        store::saveCompanyIdentity(db, {"SARL TIMGAD", "", "BATNA", "", "", "000105012345678", "", ""}));
    auto canvas = std::make_shared<RecordingCanvas>();
    dialogs.answerPrinter(canvas);
    QTest::mouseClick(find<QPushButton>(*w, "auxPrint"), Qt::LeftButton);
    EXPECT_TRUE(canvas->findText("SARL TIMGAD"));
    EXPECT_TRUE(canvas->findText("NIF : 000105012345678"));
    EXPECT_TRUE(canvas->findText("Période du: 01/01/2020 au 31/12/2020"));
    EXPECT_FALSE(canvas->findText("JOURNAL : ", 0)); // no journal picked, no journal line
    EXPECT_TRUE(canvas->findText("Paiement"));
    EXPECT_TRUE(canvas->ended());

    w->tabs()->setCurrentIndex(1);
    pick(find<QComboBox>(*w, "centralCodes"), 0);
    ui::setDateText(find<ui::DateField>(*w, "centralStart"), "01/01/2020");
    QTest::mouseClick(find<QPushButton>(*w, "centralShow"), Qt::LeftButton);
    auto* central = find<ui::GridView>(*w, "centralGrid");
    EXPECT_EQ(column(central, 0), (Strings{"401001", "601001"}));
    EXPECT_EQ(column(central, 3), (Strings{"1 500.00", "0.00"}));
    EXPECT_EQ(find<QLabel>(*w, "centralBalanceDebit")->text(), "0.00 ");
    auto centralCanvas = std::make_shared<RecordingCanvas>();
    dialogs.answerPrinter(centralCanvas);
    QTest::mouseClick(find<QPushButton>(*w, "centralPrint"), Qt::LeftButton);
    EXPECT_TRUE(centralCanvas->findText("Journal  : Achats divers"));
    EXPECT_TRUE(centralCanvas->findText("JOURNAL CENTRALISÉ "));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The clients' reports: the aged balance, a client's statement picked from the list, its print under the
// letterhead with the client's identity, and the « Lettrage » report of a typed account.
TEST_F(ReportsWindowTest, ThirdPartyTabsShowAndPrintTheirReports) {
    addJournal(db, "VT", "Ventes");
    addSubAccount(db, "411001", "CLIENT A");
    addSubAccount(db, "401001", "FOURNISSEUR");
    addSubAccount(db, "700000", "VENTES");
    addLine(db, 1, "15/03/2020", "VT", "F1", 1, "411001", "Facture F1", 120000, 0);
    addLine(db, 1, "15/03/2020", "VT", "F1", 2, "700000", "Facture F1", 0, 120000);
    ASSERT_TRUE(
        store::saveThirdParty(db, {"411001", false, "SARL CLIENT A", "", "0001", "", "", "", "", "", ""}));
    ASSERT_TRUE(
        store::saveCompanyIdentity(db, {"SARL TIMGAD", "", "BATNA", "", "", "000105012345678", "", ""}));
    auto w = open(5);
    EXPECT_EQ(w->focusWidget(), find<QComboBox>(*w, "agedWho"));
    ui::setDateText(find<ui::DateField>(*w, "agedEnd"), "30/06/2020");
    QTest::mouseClick(find<QPushButton>(*w, "agedShow"), Qt::LeftButton);
    auto* aged = find<ui::GridView>(*w, "agedGrid");
    // 107 days after 15/03: more than 90 days late.
    EXPECT_EQ(aged->rows()[0].cells, (Strings{"411001", "CLIENT A", "", "", "", "", "1 200.00", "1 200.00"}));
    EXPECT_EQ(aged->rows()[1].cells.back(), "1 200.00");

    w->tabs()->setCurrentIndex(6);
    auto* account = find<QComboBox>(*w, "statementAccount");
    EXPECT_EQ(items(account), (Strings{"401001  FOURNISSEUR", "411001  CLIENT A"}));
    pick(account, 1);
    QTest::keyClick(account->lineEdit(), Qt::Key_Return);
    auto* grid = find<ui::GridView>(*w, "statementGrid");
    ASSERT_EQ(grid->rowCountShown(), 7); // the line, totals, balance, a gap, what is open: a title, F1, total
    EXPECT_EQ(grid->rows()[0].cells,
              (Strings{"15/03/2020", "VT", "F1", "Facture F1", "", "", "1 200.00", "", "1 200.00"}));
    auto canvas = std::make_shared<RecordingCanvas>();
    dialogs.answerPrinter(canvas);
    QTest::mouseClick(find<QPushButton>(*w, "statementPrint"), Qt::LeftButton);
    EXPECT_TRUE(canvas->findText("SARL TIMGAD"));
    EXPECT_TRUE(canvas->findText("EXTRAIT DE COMPTE"));
    // The client in its box, the line under the title naming the account and the period.
    EXPECT_TRUE(canvas->findText("Compte 411001 CLIENT A – du 01/01/2020 au 31/12/2020"));
    EXPECT_TRUE(canvas->findText("SARL CLIENT A"));
    EXPECT_TRUE(canvas->findText("NIF 0001"));
    EXPECT_TRUE(canvas->findText("TOTAL NON LETTRÉ"));
    EXPECT_TRUE(canvas->ended());

    w->tabs()->setCurrentIndex(7);
    find<QComboBox>(*w, "letteringAccount")->setEditText("700000");
    QTest::mouseClick(find<QPushButton>(*w, "letteringShow"), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), (Strings{store::kNotLettrableText}));
    find<QComboBox>(*w, "letteringAccount")->setEditText("411001");
    QTest::mouseClick(find<QPushButton>(*w, "letteringShow"), Qt::LeftButton);
    EXPECT_EQ(column(find<ui::GridView>(*w, "letteringGrid"), 4),
              (Strings{"Facture F1", "NON LETTRÉ", "TOTAUX"}));
}

// Return in any field of a tab runs its « Afficher », never « Imprimer »; on a button it presses it.
TEST_F(ReportsWindowTest, ReturnInATabsFieldsDisplaysItAndOnAButtonPressesIt) {
    addJournal(db, "AC", "Achats");
    addSubAccount(db, "601001", "ACHATS");
    addLine(db, 1, "15/06/2020", "AC", "F1", 1, "601001", "Achat", 100, 0);
    auto w = open(0);
    const struct {
        const char* page;
        const char* show;
        const char* print;
        const char* grid;
    } tabs[] = {{"auxiliaryPage", "auxShow", "auxPrint", "auxGrid"},
                {"centralisedPage", "centralShow", "centralPrint", "centralGrid"},
                {"ledgerPage", "ledgerShow", "ledgerPrint", "ledgerGrid"},
                {"balancePage", "balanceShow", "balancePrint", "balanceGrid"},
                {"classBalancePage", "classShow", "classPrint", "classGrid"},
                {"agedPage", "agedShow", "agedPrint", "agedGrid"},
                {"statementPage", "statementShow", "statementPrint", "statementGrid"},
                {"letteringPage", "letteringShow", "letteringPrint", "letteringGrid"}};
    for (int tab = 0; tab < 8; ++tab) {
        SCOPED_TRACE(tabs[tab].page);
        w->tabs()->setCurrentIndex(tab);
        QWidget* page = find<QWidget>(*w, tabs[tab].page);
        // The tab waits on its first field.
        EXPECT_TRUE(page->isAncestorOf(w->focusWidget()));
        QSignalSpy shown(find<QPushButton>(*w, tabs[tab].show), &QPushButton::clicked);
        QSignalSpy printed(find<QPushButton>(*w, tabs[tab].print), &QPushButton::clicked);
        int fields = 0;
        for (QWidget* field : page->findChildren<QWidget*>()) {
            QWidget* target = nullptr;
            if (auto* combo = qobject_cast<QComboBox*>(field))
                target = combo->lineEdit();
            else if (qobject_cast<QCheckBox*>(field) ||
                     (qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field->parentWidget())))
                target = field;
            if (!target) continue;
            ++fields;
            QTest::keyClick(target, Qt::Key_Return);
        }
        EXPECT_GE(fields, 2);
        EXPECT_EQ(shown.count(), fields);
        EXPECT_EQ(printed.count(), 0);
    }
    // The centralised journal wants its journal: Return in its code field shows it.
    w->tabs()->setCurrentIndex(1);
    dialogs.clear();
    QLineEdit* code = find<QLineEdit>(*w, "centralCode");
    code->setText("AC");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(find<ui::GridView>(*w, "centralGrid")->rowCountShown(), 1);
    EXPECT_TRUE(w->isVisible());

    // A focused button takes Return: « Imprimer » with nothing shown says so.
    w->tabs()->setCurrentIndex(0);
    find<ui::GridView>(*w, "auxGrid")->clearRows();
    dialogs.clear();
    auto* print = find<QPushButton>(*w, "auxPrint");
    print->setFocus();
    QTest::keyClick(print, Qt::Key_Return);
    EXPECT_EQ(dialogs.messages,
              (std::vector<testing_support::Box>{{"Erreur", "Il n'y a rien à imprimer ! "}}));
}

// Ctrl+Tab and Ctrl+Shift+Tab leave a tab from any of its drop-down lists (« Tiers » kept them).
TEST_F(ReportsWindowTest, CtrlTabLeavesEveryTabFromItsDropDownLists) {
    addSubAccount(db, "411001", "CLIENT");
    auto w = open(0);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const int working = w->tabs()->count() - 1;
    int combos = 0;
    for (int tab = 0; tab < working; ++tab)
        for (QComboBox* combo : w->tabs()->widget(tab)->findChildren<QComboBox*>()) {
            SCOPED_TRACE(combo->objectName().toStdString());
            ++combos;
            w->tabs()->setCurrentIndex(tab);
            combo->setFocus();
            ASSERT_TRUE(combo->hasFocus());
            QTest::keyClick(w->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(w->tabs()->currentIndex(), (tab + 1) % working);
            w->tabs()->setCurrentIndex(tab);
            combo->setFocus();
            QTest::keyClick(w->windowHandle(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(w->tabs()->currentIndex(), (tab + working - 1) % working);
        }
    EXPECT_EQ(combos, 9); // two journal lists, two account ranges, « Tiers », two accounts
}

TEST_F(ReportsWindowTest, EveryTabShowsItsControlsClearOfOneAnotherAndOfTheFrameLines) {
    auto w = open(0);
    for (int tab = 0; tab + 1 < w->tabs()->count(); ++tab) {
        w->tabs()->setCurrentIndex(tab);
        EXPECT_EQ(testing_support::layoutFaults(w->tabs()->widget(tab)), std::vector<std::string>{})
            << ui::ss(w->tabs()->tabText(tab));
    }
}

using testing_support::shownCell;
using testing_support::shownLabel;

// Every report refuses a day outside the exercise with its date's message, before it reads anything.
TEST_F(ReportsWindowTest, EveryReportRefusesAPeriodOutsideTheExercise) {
    addJournal(db, "VT", "Ventes");
    addSubAccount(db, "411000", "Client");
    addLine(db, 1, "10/03/2020", "VT", "F1", 1, "411000", "Vente", 10000, 0);
    auto w = open(0);
    find<QLineEdit>(*w, "centralCode")->setText("VT");
    struct Report {
        const char *start, *end, *show, *grid;
    };
    const Report reports[] = {{"auxStart", "auxEnd", "auxShow", "auxGrid"},
                              {"centralStart", "centralEnd", "centralShow", "centralGrid"},
                              {"ledgerStart", "ledgerEnd", "ledgerShow", "ledgerGrid"},
                              {"balanceStart", "balanceEnd", "balanceShow", "balanceGrid"},
                              {"classStart", "classEnd", "classShow", "classGrid"}};
    struct Period {
        const char *start, *end, *message;
    };
    // A day of another year is told as outside the exercise, a day that does not exist as no date.
    const Period periods[] = {{"01/01/2016", "31/12/2016", "Date début hors de l'exercice 2020 !"},
                              {"31/12/2019", "31/03/2020", "Date début hors de l'exercice 2020 !"},
                              {"01/03/2020", "01/01/2021", "Date fin hors de l'exercice 2020 !"},
                              {"01/03/2020", "31/12/2019", "Date fin hors de l'exercice 2020 !"},
                              {"31/02/2020", "31/03/2020", "Date début incorrecte ! "}};
    for (const Report& r : reports)
        for (const Period& p : periods) {
            SCOPED_TRACE(std::string(r.show) + " " + p.start + " " + p.end);
            dialogs.clear();
            ui::setDateText(find<ui::DateField>(*w, r.start), p.start);
            ui::setDateText(find<ui::DateField>(*w, r.end), p.end);
            QTest::mouseClick(find<QPushButton>(*w, r.show), Qt::LeftButton);
            EXPECT_EQ(dialogs.messages, (std::vector<testing_support::Box>{{"Erreur", p.message}}));
            EXPECT_EQ(find<ui::GridView>(*w, r.grid)->rowCountShown(), 0);
        }
    // Inside the exercise each shows its rows.
    for (const Report& r : reports) {
        dialogs.clear();
        ui::setDateText(find<ui::DateField>(*w, r.start), "01/01/2020");
        ui::setDateText(find<ui::DateField>(*w, r.end), "31/12/2020");
        QTest::mouseClick(find<QPushButton>(*w, r.show), Qt::LeftButton);
        EXPECT_TRUE(dialogs.messages.empty()) << r.show;
        EXPECT_GT(find<ui::GridView>(*w, r.grid)->rowCountShown(), 0) << r.show;
    }
}

// Totals of billions and negative amounts of every length are read whole, in the grid and the labels,
// whatever face stands for the window's fonts; the print of the journal draws each amount whole
// inside its column.
TEST_F(ReportsWindowTest, LongAndNegativeAmountsShowEveryDigit) {
    addJournal(db, "VT", "Ventes");
    addSubAccount(db, "411000", "Client");
    addSubAccount(db, "707000", "Ventes");
    addLine(db, 1, "10/03/2020", "VT", "F1", 1, "411000", "Vente", 270171934704LL, 0);
    addLine(db, 1, "10/03/2020", "VT", "F1", 2, "707000", "Vente", 0, 270171934704LL);
    // Negative amounts of 3, 6, 9 and 12 integer digits: the sign stands against the first digit.
    const std::pair<long long, std::string> negatives[] = {{-12345LL, "-123.45"},
                                                           {-65432100LL, "-654 321.00"},
                                                           {-99999999900LL, "-999 999 999.00"},
                                                           {-99999999999900LL, "-999 999 999 999.00"}};
    int line = 3;
    for (const auto& [centimes, shown] : negatives)
        addLine(db, 2, "11/03/2020", "VT", "F2", line++, "411000", "Avoir", centimes, 0);
    auto w = open(0);
    QTest::mouseClick(find<QPushButton>(*w, "auxShow"), Qt::LeftButton);
    auto* grid = find<ui::GridView>(*w, "auxGrid");
    ASSERT_EQ(grid->rowCountShown(), 6);
    EXPECT_EQ(shownCell(grid, 0, 7), "2 701 719 347.04");
    EXPECT_EQ(shownCell(grid, 1, 8), "2 701 719 347.04");
    for (int r = 2; r < 6; ++r)
        EXPECT_EQ(shownCell(grid, r, 7), negatives[r - 2].second);
    // The widest amount a column can hold is shown whole too.
    grid->gridModel()->setRows({ui::GridRow({"", "", "", "", "", "", "", "-999 999 999 999 999.99", ""})});
    EXPECT_EQ(shownCell(grid, 0, 7), "-999 999 999 999 999.99");
    EXPECT_EQ(shownLabel(find<QLabel>(*w, "auxTotalCredit")), "2 701 719 347.04");
    // A label holds the widest amount of 15 digits whole.
    auto* total = find<QLabel>(*w, "auxTotalDebit");
    ui::setFigureText(total, "-999 999 999 999 999.99 ");
    EXPECT_EQ(shownLabel(total), "-999 999 999 999 999.99");
    EXPECT_EQ(total->font(), find<QLabel>(*w, "auxTotalCredit")->font());
    // A total past 15 digits takes a smaller size rather than losing digits.
    ui::setFigureText(total, "92 233 720 368 547 758.07 ");
    EXPECT_EQ(shownLabel(total), "92 233 720 368 547 758.07");

    QTest::mouseClick(find<QPushButton>(*w, "auxShow"), Qt::LeftButton);
    auto canvas = std::make_shared<RecordingCanvas>();
    dialogs.answerPrinter(canvas);
    QTest::mouseClick(find<QPushButton>(*w, "auxPrint"), Qt::LeftButton);
    // The print proposes its own name for a file.
    EXPECT_EQ(dialogs.questions.back(), (testing_support::Box{"Imprimer", "Journal auxiliaire 2020"}));
    const int debitLeft = canvas->width() * 14 / 21, debitRight = canvas->width() * 17 / 21;
    for (const std::string& amount : {std::string("2 701 719 347.04"), negatives[3].second}) {
        const testing_support::CanvasCall* drawn = canvas->findText(amount);
        ASSERT_TRUE(drawn) << amount;
        EXPECT_GT(drawn->x, debitLeft) << amount;
        EXPECT_LE(drawn->x + canvas->textWidth(amount, drawn->font), debitRight) << amount;
    }
}
