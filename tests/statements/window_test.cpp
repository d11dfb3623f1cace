// The statements window: its tabs and controls where the layout puts them, "Afficher" filling the
// grid, and " FERMER " closing the window.
#include "statements/statement_ops.h"
#include "statements/statements_window.h"

#include "statements/statement_ops.h"
#include "statements/typed_schedules.h"
#include "store/annexes.h"
#include "store/year_state.h"

#include "support/layout_check.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "ui/grid.h"
#include "ui/widgets.h"
#include "worked_year.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace statements;

namespace {

class StatementsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context.session = folder.openExercise(db, "3", "2020");
        context.fonts.load();
        statements_testing::writeWorkedYear(db);
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    ui::AppContext context{db, dialogs, {}, {}, {}};
};

template <typename T> T* child(QWidget& w, const QString& name) {
    T* found = w.findChild<T*>(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

} // namespace

TEST_F(StatementsWindowTest, TabsAndControlsFollowTheLayout) {
    StatementsWindow window(context);
    EXPECT_EQ(window.windowTitle(), "Tableaux du bilan fiscal...");
    EXPECT_EQ(window.tabs()->geometry(),
              QRect(10, 10, window.desktopWidth() - 100, window.desktopHeight() - 100));
    ASSERT_EQ(window.tabs()->count(), 16);
    const auto& layouts = statementTabs();
    for (int t = 0; t < kStatementTabs; ++t) {
        const TabLayout& layout = layouts[std::size_t(t)];
        EXPECT_EQ(window.tabs()->tabText(t).toStdString(), layout.caption);
        auto* title = child<QLabel>(window, QString("title%1").arg(t));
        EXPECT_EQ(title->text().toStdString(), layout.title);
        EXPECT_EQ(title->geometry(), QRect(20, 50, layout.titleWidth, 30));
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), layout.titleWidth) << layout.title;
        ui::GridView* grid = window.grid(t);
        // As wide as its columns where the page has the room, never narrower than its layout.
        const int gridWidth =
            std::max(layout.gridWidth, std::min(grid->fullWidth(), window.tabs()->width() - 24));
        EXPECT_EQ(grid->geometry(), QRect(10, 110, gridWidth, 400));
        ASSERT_EQ(grid->model()->columnCount(), int(layout.columns.size()));
        const std::vector<int> amounts = statements::amountColumnsOf(t);
        for (int c = 0; c < int(layout.columns.size()); ++c) {
            EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString(),
                      layout.columns[std::size_t(c)].title);
            // An amount column holds the widest amount; the captions' column widens to its longest
            // caption where the page has room, another text column gives up room when it has too little.
            const int width = layout.columns[std::size_t(c)].width;
            if (std::find(amounts.begin(), amounts.end(), c) != amounts.end()) {
                EXPECT_EQ(grid->columnWidth(c), std::max(width, grid->amountColumnWidth())) << t << " " << c;
            } else if (c > 0) {
                EXPECT_LE(grid->columnWidth(c), width) << t << " " << c;
            }
        }
        // Each caption fits, unless the columns already fill the tab (the test screen is small).
        for (const std::string& caption : rowCaptionsOf(t))
            if (grid->fullWidth() < window.tabs()->width() - 40) {
                EXPECT_LE(grid->fontMetrics().horizontalAdvance(QString::fromStdString(caption)),
                          grid->columnWidth(0))
                    << caption;
            }
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_EQ(child<QPushButton>(window, QString("display%1").arg(t))->geometry(),
                  QRect(gridWidth - 100, 530, 110, 30));
        auto* bar = child<QProgressBar>(window, QString("progress%1").arg(t));
        // A typed schedule has « Enregistrer » between the bar and « Afficher ».
        const int saveWidth = isTypedTab(t) ? 120 : 0;
        EXPECT_EQ(bar->geometry(), QRect(130, 535, gridWidth - 240 - saveWidth, 16));
        if (isTypedTab(t)) {
            EXPECT_EQ(child<QPushButton>(window, QString("save%1").arg(t))->geometry(),
                      QRect(gridWidth - 220, 530, 110, 30));
        }
        EXPECT_EQ(bar->maximum(), 22);
        EXPECT_EQ(child<QPushButton>(window, QString("print%1").arg(t))->geometry(), QRect(10, 530, 110, 30));
    }
    EXPECT_EQ(window.tabs()->tabText(15), " FERMER ");

    // Known positions: the closing date of the balance sheet, the period of the evolution schedule.
    EXPECT_EQ(child<QLabel>(window, "dateCaption0")->text(), "ARRÊTÉ AU:");
    EXPECT_EQ(child<ui::DateField>(window, "closingDate0")->geometry(), QRect(670, 50, 90, 20));
    // The balance sheet opens on the last day of the exercise, the other tabs on the whole exercise.
    EXPECT_EQ(ui::dateText(child<ui::DateField>(window, "closingDate0")), "31/12/2020");
    EXPECT_EQ(ui::dateText(child<ui::DateField>(window, "closingDate1")), "31/12/2020");
    for (int t = 2; t < kStatementTabs; ++t) {
        EXPECT_EQ(ui::dateText(child<ui::DateField>(window, QString("dateFrom%1").arg(t))), "01/01/2020")
            << t;
        EXPECT_EQ(ui::dateText(child<ui::DateField>(window, QString("dateTo%1").arg(t))), "31/12/2020") << t;
    }
    EXPECT_EQ(child<QLabel>(window, "dateCaption5")->geometry(), QRect(200, 82, 90, 20));
    EXPECT_EQ(child<ui::DateField>(window, "dateTo3")->geometry(), QRect(780, 50, 90, 20));
    EXPECT_GE(window.grid(3)->geometry().width(), 850);
    EXPECT_GE(window.grid(0)->geometry().width(), 920); // room for NOTE and NET (N-1)
    EXPECT_EQ(window.grid(0)->model()->headerData(0, Qt::Horizontal).toString(),
              QString(50, ' ') + "A C T I F");
}

TEST_F(StatementsWindowTest, DisplayFillsTheGridWithColoursAndRightAlignedAmounts) {
    StatementsWindow window(context);
    window.show();
    window.showTab(0);
    QTest::mouseClick(child<QPushButton>(window, "display0"), Qt::LeftButton);
    QAbstractItemModel* m = window.grid(0)->model();
    ASSERT_EQ(m->rowCount(), 28);
    EXPECT_EQ(window.grid(0)->cellText(27, 0), "             TOTAL GÉNÉRAL ACTIF");
    EXPECT_EQ(window.grid(0)->cellText(27, 4), "46 139 000.00");
    EXPECT_EQ(window.grid(0)->cellText(27, 5), "41 700 000.00");
    EXPECT_EQ(window.grid(0)->cellText(0, 2), ""); // a heading shows no amount
    EXPECT_EQ(m->data(m->index(15, 2), Qt::BackgroundRole).value<QColor>(), QColor(69, 69, 69));
    EXPECT_EQ(m->data(m->index(27, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 250, 250));
    EXPECT_FALSE(m->data(m->index(5, 1), Qt::BackgroundRole).isValid());
    auto align = [&](int c) {
        return m->data(m->index(5, c), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(0), Qt::AlignLeft);
    for (int c = 2; c <= 5; ++c)
        EXPECT_EQ(align(c), Qt::AlignRight) << c;
    EXPECT_EQ(child<QProgressBar>(window, "progress0")->value(), 22);

    // Another tab's grid keeps its rows; every tab shows its rows, none typed in but in a typed
    // schedule's own cells.
    QTest::mouseClick(child<QPushButton>(window, "display4"), Qt::LeftButton);
    EXPECT_EQ(window.grid(4)->cellText(16, 6), "39 280 000.00");
    EXPECT_EQ(m->rowCount(), 28);
    EXPECT_FALSE(m->flags(m->index(5, 2)) & Qt::ItemIsEditable);
    for (int t = 5; t < kStatementTabs; ++t) {
        QTest::mouseClick(child<QPushButton>(window, QString("display%1").arg(t)), Qt::LeftButton);
        EXPECT_GT(window.grid(t)->model()->rowCount(), 0) << t;
    }
    QAbstractItemModel* shares = window.grid(kSharesTab)->model();
    EXPECT_TRUE(shares->flags(shares->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(shares->flags(shares->index(6, 1)) & Qt::ItemIsEditable); // the result, from the books
    EXPECT_FALSE(shares->flags(shares->index(0, 2)) & Qt::ItemIsEditable); // year N - 1
    EXPECT_TRUE(dialogs.messages.empty());
}

// "Afficher" reads the tab's dates; a date outside the exercise is refused with the reports' boxes
// and nothing is shown.
TEST_F(StatementsWindowTest, DisplayReadsTheDatesAndRefusesThoseOutsideTheExercise) {
    StatementsWindow window(context);
    ui::setDateText(child<ui::DateField>(window, "closingDate1"), "14/03/2020");
    window.display(1);
    EXPECT_EQ(window.grid(1)->cellText(6, 2), "0.00"); // before every entry: no result yet
    EXPECT_EQ(window.grid(1)->cellText(7, 2), "1 500 000.00");

    struct Case {
        const char* field;
        const char* date;
        int tab;
        const char* box;
    };
    const Case cases[] = {
        {"closingDate0", "31/12/2019", 0, "Date fin hors de l'exercice 2020 !"},
        {"dateFrom2", "31/12/2019", 2, "Date début hors de l'exercice 2020 !"},
        {"dateTo3", "01/01/2021", 3, "Date fin hors de l'exercice 2020 !"},
        {"dateFrom4", "01/07/2020", 4, nullptr},
        {"dateTo4", "30/06/2020", 4, "Date fin incorrecte ! "}, // the start is now after the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        window.display(c.tab);
        ASSERT_GT(window.grid(c.tab)->model()->rowCount(), 0);
        dialogs.clear();
        ui::setDateText(child<ui::DateField>(window, c.field), c.date);
        window.display(c.tab);
        if (c.box) {
            EXPECT_EQ(dialogs.messages, (std::vector<testing_support::Box>{{"Erreur", c.box}}));
            EXPECT_EQ(window.grid(c.tab)->model()->rowCount(), 0);
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
        }
    }
}

// What no statement can take is said once, in a box "Attention"; the statement is still shown.
TEST_F(StatementsWindowTest, AccountsOutsideTheStatementsAreSaidOnce) {
    testing_support::addSubAccount(db, "800000", "Compte hors bilan", 0, 5000);
    testing_support::addLine(db, 20, "16/03/2020", "OD", "X", 1, "999999", "Sans sous-compte", 700, 0);
    testing_support::addLine(db, 20, "16/03/2020", "OD", "X", 2, "512000", "Sans sous-compte", 0, 700);
    StatementsWindow window(context);
    window.display(1);
    using Boxes = std::vector<testing_support::Box>;
    EXPECT_EQ(dialogs.messages,
              (Boxes{{"Attention",
                      "Des écritures portent sur des comptes absents de la table des sous-comptes : 999999\n"
                      "Comptes non classés dans le bilan : 800000"}}));
    EXPECT_EQ(window.grid(1)->model()->rowCount(), 24);
    dialogs.clear();
    window.display(3);
    EXPECT_EQ(
        dialogs.messages,
        (Boxes{{"Attention",
                "Des écritures portent sur des comptes absents de la table des sous-comptes : 999999"}}));
}

TEST_F(StatementsWindowTest, OpensOnTheMenuTabAndFermerClosesAtOnce) {
    QString shownFirst;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<StatementsWindow*>(w); window && window->isVisible()) {
                shownFirst = window->tabs()->tabText(window->tabs()->currentIndex());
                window->tabs()->setCurrentIndex(15);
                closed = !window->isVisible();
            }
    });
    openStatementsWindow(context, 6); // menu command 36
    EXPECT_EQ(shownFirst, "Amortissements");
    EXPECT_TRUE(closed);
}

// Keyboard alone: each tab waits in its first date, and Return in any of its dates displays it.
TEST_F(StatementsWindowTest, ReturnInEachDateDisplaysTheTab) {
    StatementsWindow window(context);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int displayed = 0;
    for (int t = 0; t < kStatementTabs; ++t) {
        SCOPED_TRACE(t);
        window.showTab(t);
        const QString first =
            QString(statementTabs()[std::size_t(t)].closingDate ? "closingDate%1" : "dateFrom%1").arg(t);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), first);
        for (const QString& name : {first, QString("dateTo%1").arg(t)}) {
            auto* field = window.findChild<ui::DateField*>(name);
            if (!field) continue;
            window.grid(t)->clearRows();
            field->setFocus();
            QTest::keyClick(window.windowHandle(), Qt::Key_Return);
            EXPECT_GT(window.grid(t)->model()->rowCount(), 0) << name.toStdString();
            ++displayed;
        }
    }
    EXPECT_EQ(displayed, 2 * kStatementTabs - 2); // the balance sheet has one date a side
    for (const testing_support::Box& box : dialogs.messages)
        EXPECT_NE(box.title, "Erreur") << box.text;
}

// A caption longer than the room its column has goes on two lines (the print wraps it too).
TEST_F(StatementsWindowTest, ALongCaptionWrapsRatherThanBeingCut) {
    StatementsWindow window(context);
    window.resize(1366, 768);
    window.show();
    window.display(4);
    ui::GridView* grid = window.grid(4);
    ASSERT_EQ(grid->cellText(4, 0).trimmed(),
              "Profits ou pertes non comptabilisés dans le compte de résultat");
    const int room = grid->columnWidth(0);
    ASSERT_GT(grid->fontMetrics().horizontalAdvance(grid->cellText(4, 0)),
              room); // it does not fit on one line
    EXPECT_GE(grid->rowHeight(4), 2 * grid->fontMetrics().lineSpacing());
    EXPECT_LT(grid->rowHeight(1), 2 * grid->fontMetrics().lineSpacing()); // a short one keeps one line
}

TEST_F(StatementsWindowTest, EveryTabShowsItsControlsClearOfOneAnotherAndOfTheFrameLines) {
    StatementsWindow window(context);
    window.show();
    for (int tab = 0; tab < kStatementTabs; ++tab) {
        window.tabs()->setCurrentIndex(tab);
        EXPECT_EQ(testing_support::layoutFaults(window.tabs()->widget(tab)), std::vector<std::string>{})
            << tab;
    }
}

// The header says when the year is closed, and when its openings are provisional (the year before it
// still open); both are read when the window opens.
TEST_F(StatementsWindowTest, HeaderMarksAClosedYearAndProvisionalOpenings) {
    const struct {
        bool previousYear, previousClosed, closed;
        const char* exercise;
        bool provisional;
    } cases[] = {
        {false, false, false, "2020", false},
        {true, false, false, "2020", true},
        {true, true, false, "2020", false},
        {false, false, true, "2020 (clôturé)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exercise + std::to_string(c.provisional));
        std::filesystem::remove_all(folder.path() / "Dossier 3" / "2019");
        if (c.previousYear) {
            store::Db previous;
            folder.openExercise(previous, "3", "2019");
            if (c.previousClosed) {
                ASSERT_TRUE(previous.update(store::kEntries, "begin"));
                ASSERT_TRUE(store::recordYearClosed(previous, {}, 2019, "04/01/2020", "S|0|x"));
                ASSERT_TRUE(previous.update(store::kEntries, "commit"));
            }
        }
        if (c.closed) {
            ASSERT_TRUE(db.update(store::kEntries, "begin"));
            ASSERT_TRUE(store::recordYearClosed(db, {}, 2020, "04/01/2021", "S|0|x"));
            ASSERT_TRUE(db.update(store::kEntries, "commit"));
        }
        StatementsWindow window(context);
        window.show();
        EXPECT_EQ(child<QLabel>(window, "headerExercise")->text(), QString::fromUtf8(c.exercise));
        auto* notice = child<QLabel>(window, "headerProvisional");
        EXPECT_EQ(notice->isVisible(), c.provisional);
        if (c.provisional) {
            EXPECT_EQ(notice->text(),
                      QString::fromUtf8("Soldes d'ouverture provisoires (exercice 2019 non clôturé)"));
        }
        const QRect year = child<QLabel>(window, "headerExercise")->geometry();
        EXPECT_GE(year.width(), QFontMetrics(child<QLabel>(window, "headerExercise")->font())
                                    .horizontalAdvance(QString::fromUtf8(c.exercise)));
        EXPECT_GT(notice->x(), year.right());
    }
}

// A typed schedule is typed in its grid and saved by « Enregistrer »; the participations give a new
// empty row for the next one; once the year is closed nothing takes typing and the save is refused.
TEST_F(StatementsWindowTest, TypedSchedulesAreTypedInPlaceUntilTheYearIsClosed) {
    StatementsWindow window(context);
    window.show();
    window.display(kSharesTab);
    ui::GridModel* shares = window.grid(kSharesTab)->gridModel();
    ASSERT_TRUE(shares->setData(shares->index(0, 1), "10 000"));
    ASSERT_TRUE(shares->setData(shares->index(1, 1), "2000"));
    EXPECT_FALSE(shares->setData(shares->index(6, 1), "1")); // the result comes from the books
    QTest::mouseClick(child<QPushButton>(window, QString("save%1").arg(kSharesTab)), Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window.grid(kSharesTab)->cellText(3, 1), "12000"); // shown again with what it computes
    EXPECT_EQ(window.grid(kSharesTab)->cellText(7, 1), "23.33");

    window.display(kParticipationsTab);
    ui::GridModel* participations = window.grid(kParticipationsTab)->gridModel();
    ASSERT_EQ(participations->rowCount(), 2);
    ASSERT_TRUE(participations->setData(participations->index(0, 0), "SARL TASSILI LOGISTIQUE"));
    EXPECT_EQ(participations->rowCount(), 3);
    EXPECT_EQ(window.grid(kParticipationsTab)->cellText(2, 0), " Total");

    ASSERT_TRUE(db.update(store::kEntries, "begin"));
    ASSERT_TRUE(store::recordYearClosed(db, {}, 2020, "04/01/2021", "S|0|x"));
    ASSERT_TRUE(db.update(store::kEntries, "commit"));
    window.display(kSharesTab);
    EXPECT_EQ(window.grid(kSharesTab)->cellText(0, 1), "10000");
    EXPECT_FALSE(shares->flags(shares->index(0, 1)) & Qt::ItemIsEditable);
    QTest::mouseClick(child<QPushButton>(window, QString("save%1").arg(kSharesTab)), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages,
              (std::vector<testing_support::Box>{
                  {"Erreur", "L'exercice 2020 est clôturé : il ne peut plus être modifié."}}));
}

// A typed schedule changed since it was shown asks « Enregistrer les modifications ? » however it is
// left: « Oui » saves (a refused number keeps it), « Non » drops the typing, « Annuler » stays.
TEST_F(StatementsWindowTest, AChangedScheduleAsksBeforeItIsLeftByAnyWay) {
    enum class Way { OtherTab, Afficher, CloseBox, Fermer };
    struct Case {
        const char* name;
        Way way;
        const char* typed; // in « Cadre (N) » of the average headcount; nullptr: nothing typed
        std::optional<ui::Answer> answer;
        bool left;          // the tab, or the window, was left
        const char* stored; // what the year keeps afterwards
        const char* shown;  // the cell afterwards
    };
    const Case cases[] = {
        {"another tab, Annuler", Way::OtherTab, "4", ui::Answer::Cancel, false, "", "4"},
        {"another tab, Non", Way::OtherTab, "4", ui::Answer::No, true, "", ""},
        {"another tab, Oui", Way::OtherTab, "4", ui::Answer::Yes, true, "4", "4"},
        {"a number refused, Oui", Way::OtherTab, "quatre", ui::Answer::Yes, false, "", "quatre"},
        {"Afficher again, Non", Way::Afficher, "4", ui::Answer::No, true, "", ""},
        {"the close box, Oui", Way::CloseBox, "4", ui::Answer::Yes, true, "4", "4"},
        {"the close box, Annuler", Way::CloseBox, "4", ui::Answer::Cancel, false, "", "4"},
        {" FERMER , Annuler", Way::Fermer, "4", ui::Answer::Cancel, false, "", "4"},
        {" FERMER , Non", Way::Fermer, "4", ui::Answer::No, true, "", ""},
        {"nothing typed: no question", Way::CloseBox, nullptr, std::nullopt, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.update(store::kSheet, "delete from fannexe"));
        dialogs.clear();
        StatementsWindow window(context);
        window.show();
        window.showTab(kStaffTab);
        window.display(kStaffTab);
        ui::GridView* grid = window.grid(kStaffTab);
        if (c.typed) {
            ASSERT_TRUE(grid->gridModel()->setData(grid->gridModel()->index(0, 1), c.typed));
        }
        if (c.answer) dialogs.answerYesNoCancel(*c.answer);
        switch (c.way) {
        case Way::OtherTab:
            window.tabs()->setCurrentIndex(kSharesTab);
            EXPECT_EQ(window.tabs()->currentIndex() != kStaffTab, c.left);
            break;
        case Way::Afficher:
            window.display(kStaffTab);
            break;
        case Way::CloseBox:
            window.close();
            EXPECT_EQ(!window.isVisible(), c.left);
            break;
        case Way::Fermer:
            window.tabs()->setCurrentIndex(window.tabs()->count() - 1);
            EXPECT_EQ(!window.isVisible(), c.left);
            if (!c.left) {
                EXPECT_EQ(window.tabs()->currentIndex(), kStaffTab);
            }
            break;
        }
        const std::vector<testing_support::Box> asked{
            {"Effectifs et salaires", "Enregistrer les modifications ?"}};
        EXPECT_EQ(dialogs.questions, c.answer ? asked : std::vector<testing_support::Box>());
        const auto cells = store::annexCells(db, 2020, "effectifs");
        EXPECT_EQ(cells.empty() ? std::string() : cells.front().value, c.stored);
        EXPECT_EQ(grid->cellText(0, 1), c.shown);
    }
}

// Where the amounts want more room than the page has, the captions keep theirs on one line each and
// the grid scrolls sideways.
TEST_F(StatementsWindowTest, CaptionsKeepTheirRoomWhenTheAmountsWantMore) {
    StatementsWindow window(context);
    window.show();
    window.showTab(kStaffTab);
    window.display(kStaffTab);
    ui::GridView* grid = window.grid(kStaffTab);
    ASSERT_GT(grid->fullWidth(), grid->width());
    ASSERT_EQ(grid->rowCountShown(), 2);
    for (int row = 0; row < grid->rowCountShown(); ++row) {
        SCOPED_TRACE(grid->cellText(row, 0).toStdString());
        EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(grid->cellText(row, 0)));
        EXPECT_LT(grid->rowHeight(row), 2 * grid->fontMetrics().lineSpacing());
    }
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
}

// What the window puts in a schedule is not typing: the proposals shown, and the grid a refused
// display empties, are left without a question; a proposal typed over still asks.
TEST_F(StatementsWindowTest, OnlyWhatIsTypedAsksToBeSaved) {
    StatementsWindow window(context);
    window.show();
    window.showTab(kMaturitiesTab);
    ui::GridView* grid = window.grid(kMaturitiesTab);
    window.display(kMaturitiesTab);
    ASSERT_TRUE(typedCellsChanged(kMaturitiesTab, {}, grid->rows())) << "the worked year proposes figures";
    window.display(kMaturitiesTab);
    auto* to = window.findChild<ui::DateField*>(QString("dateTo%1").arg(kMaturitiesTab));
    ui::setDateText(to, "31/12/2019");
    window.display(kMaturitiesTab);
    EXPECT_EQ(grid->rowCountShown(), 0);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().title, "Erreur");
    ui::setDateText(to, "31/12/2020");
    window.display(kMaturitiesTab);
    EXPECT_GT(grid->rowCountShown(), 0);
    window.tabs()->setCurrentIndex(kSharesTab);
    EXPECT_EQ(window.tabs()->currentIndex(), kSharesTab);
    EXPECT_EQ(dialogs.questions, std::vector<testing_support::Box>());

    window.tabs()->setCurrentIndex(kMaturitiesTab);
    int row = 0, column = 0;
    for (; row < int(grid->rows().size()) && !column; ++row)
        for (int c = 0; c < grid->model()->columnCount() && !column; ++c)
            if (isTypedCell(kMaturitiesTab, grid->rows(), row, c) &&
                !grid->cellText(row, c).trimmed().isEmpty())
                column = c;
    ASSERT_TRUE(column) << "a proposed figure";
    ASSERT_TRUE(grid->gridModel()->setData(grid->gridModel()->index(row - 1, column), "1"));
    dialogs.answerYesNoCancel(ui::Answer::No);
    window.tabs()->setCurrentIndex(kSharesTab);
    const std::vector<testing_support::Box> asked{
        {"Échéances des créances et dettes", "Enregistrer les modifications ?"}};
    EXPECT_EQ(dialogs.questions, asked);
}
