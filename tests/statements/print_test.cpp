// "Imprimer" on a statement tab: the page as the recording canvas sees it.
#include "statements/statement_ops.h"
#include "statements/statement_print.h"
#include "statements/statements_window.h"

#include "print/print_page.h"
#include "store/company.h"
#include "support/program_folder.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"
#include "ui/grid.h"
#include "worked_year.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace statements;
using testing_support::CanvasCall;
using testing_support::RecordingCanvas;

namespace {

class StatementPrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context.session = folder.openExercise(db, "3", "2020");
        context.fonts.load();
        context.pictures.load();
        statements_testing::writeWorkedYear(db);
    }

    // Prints the tab after "Afficher", on a 4800 x 6800 pixel page.
    std::shared_ptr<RecordingCanvas> printTab(StatementsWindow& window, int tab) {
        auto canvas = std::make_shared<RecordingCanvas>();
        dialogs.answerPrinter(canvas);
        QTest::mouseClick(window.findChild<QPushButton*>(QString("display%1").arg(tab)), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QPushButton*>(QString("print%1").arg(tab)), Qt::LeftButton);
        return canvas;
    }

    testing_support::ProgramFolder folder;
    store::Db db;
    testing_support::ScriptedDialogs dialogs;
    ui::AppContext context{db, dialogs, {}, {}, {}};
};

int px(double cm) {
    return int(std::lround(cm * 4800 / 21.0));
}
int py(double cm) {
    return int(std::lround(cm * 6800 / 29.7));
}

// The characters drawn on one line (same y), from left to right, joined.
std::string lineAt(const RecordingCanvas& canvas, int y, int fromX, int toX) {
    std::vector<const CanvasCall*> calls;
    for (const CanvasCall& c : canvas.calls)
        if (c.kind == CanvasCall::Kind::Text && c.y == y && c.x >= fromX && c.x < toX) calls.push_back(&c);
    std::sort(calls.begin(), calls.end(), [](auto* a, auto* b) { return a->x < b->x; });
    std::string s;
    for (auto* c : calls)
        s += c->text;
    return s;
}

} // namespace

TEST_F(StatementPrintTest, AssetsPrintAsShownWithLetterheadTitleHeaderAndGreyBands) {
    ASSERT_TRUE(store::saveCompanyIdentity(db, {"SARL TIMGAD", "", "", "", "", "000105012345678", "", ""}));
    StatementsWindow window(context);
    auto canvas = printTab(window, 0);
    ASSERT_TRUE(canvas->begun());
    EXPECT_TRUE(canvas->ended());
    EXPECT_EQ(canvas->jobName(), "Print-Doc");
    EXPECT_EQ(canvas->pages(), 1);

    const auto images = canvas->ofKind(CanvasCall::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(std::tie(images[0].x, images[0].y, images[0].w, images[0].h),
              std::make_tuple(px(1.0), py(0.2), px(19.4), py(3.0)));
    const CanvasCall* title = canvas->findText("BILAN ACTIF");
    ASSERT_TRUE(title);
    EXPECT_EQ(std::tie(title->x, title->y), std::make_tuple(px(1.0), py(4.0)));
    // As an official statement: its date and the company's fiscal number under the title.
    const CanvasCall* date = canvas->findText("Exercice clos le 31/12/2020");
    ASSERT_TRUE(date);
    EXPECT_EQ(std::tie(date->x, date->y), std::make_tuple(px(1.0), py(4.9)));
    ASSERT_TRUE(canvas->findText("NIF : 000105012345678"));
    ASSERT_TRUE(canvas->findText("SARL TIMGAD")); // the letterhead
    ASSERT_TRUE(canvas->findText("A C T I F"));
    ASSERT_TRUE(canvas->findText("AMORT. PROV."));

    // The grey fills: the heading band, then rows 15, 26 and 27, the coloured rows of the grid.
    std::vector<int> bands;
    for (const CanvasCall& f : canvas->ofKind(CanvasCall::Kind::Fill))
        if (f.colour == printing::kBandFill) bands.push_back(f.y);
    const int firstRow = py(kPrintBandTop) + py(0.8) + py(0.2);
    const int step = py(kPrintRowHeight);
    EXPECT_EQ(bands, (std::vector<int>{py(kPrintBandTop), firstRow + 15 * step - py(0.12),
                                       firstRow + 26 * step - py(0.12), firstRow + 27 * step - py(0.12)}));

    // Row 27 as the grid shows it; its amounts end at their column's right boundary; NOTE is empty.
    const std::vector<double> x = printBoundaries(statementTabs()[0].columns);
    const int y27 = firstRow + 27 * step;
    EXPECT_EQ(lineAt(*canvas, y27, 0, px(x[1])), "             TOTAL GÉNÉRAL ACTIF");
    EXPECT_EQ(lineAt(*canvas, y27, px(x[1]), px(x[2])), "");
    EXPECT_EQ(lineAt(*canvas, y27, px(x[2]), px(x[3])), "49 889 000.00");
    EXPECT_EQ(lineAt(*canvas, y27, px(x[3]), px(x[4])), "3 750 000.00");
    EXPECT_EQ(lineAt(*canvas, y27, px(x[4]), px(x[5])), "46 139 000.00");
    EXPECT_EQ(lineAt(*canvas, y27, px(x[5]), px(x[6])), "41 700 000.00");
    const CanvasCall* previous = canvas->findText("41 700 000.00"); // the net of year N - 1
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->x + canvas->textWidth(previous->text, previous->font),
              px(x[6]) - px(0.12)); // one text, to the right
    // A heading row has no amount.
    EXPECT_EQ(lineAt(*canvas, firstRow, px(x[1]), px(x[6])), "");

    // The table is ruled under the last row and the closing bar ends the page.
    const auto lines = canvas->ofKind(CanvasCall::Kind::Line);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const CanvasCall& l) { return l.y == firstRow + 28 * step && l.y2 == l.y; }));
    const auto fills = canvas->ofKind(CanvasCall::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.back().colour, printing::kFooterBarColour);
    EXPECT_EQ(fills.back().y, py(28.0));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(StatementDate, TheEndOfTheExerciseClosesItAnyOtherDateIsAnArrete) {
    EXPECT_EQ(statementDateLine("2020", ""), "Exercice clos le 31/12/2020");
    EXPECT_EQ(statementDateLine("2020", "31/12/2020"), "Exercice clos le 31/12/2020");
    EXPECT_EQ(statementDateLine("2020", "30/06/2020"), "Arrêté au 30/06/2020");
}

// Every statement and schedule on one page with its title; no caption and no heading is cut: a text
// longer than its column goes on further lines, each within the column as the canvas measures it,
// and every word of the caption is printed.
TEST_F(StatementPrintTest, EveryStatementPrintsOnOnePageWithItsTitleAndNoTextCut) {
    StatementsWindow window(context);
    for (int tab = 0; tab < kStatementTabs; ++tab) {
        SCOPED_TRACE(tab);
        auto canvas = printTab(window, tab);
        ASSERT_TRUE(canvas->ended());
        EXPECT_EQ(canvas->pages(), 1);
        const CanvasCall* title = canvas->findText(statementTabs()[std::size_t(tab)].title);
        ASSERT_TRUE(title);
        EXPECT_LE(title->x + canvas->textWidth(title->text, title->font),
                  px(kPrintRight)); // a long one smaller
        const std::vector<double> x = printBoundaries(statementTabs()[std::size_t(tab)].columns);
        std::string printed;
        for (const CanvasCall& c : canvas->ofKind(CanvasCall::Kind::Text)) {
            if (c.y <= py(kPrintBandTop) || canvas->inPageFoot(c)) continue;
            EXPECT_EQ(c.text.find("\u2026"), std::string::npos) << c.text;
            // Within its column: the boundary at its left and the next one.
            auto right = std::upper_bound(x.begin(), x.end(), double(c.x) * 21.0 / 4800);
            ASSERT_NE(right, x.end()) << c.text;
            EXPECT_LE(c.x + canvas->textWidth(c.text, c.font), px(*right)) << c.text;
            printed += c.text + " ";
        }
        // Every amount and count whole on one line, drawn from its column's right (the window's print and
        // the exporter's are the same pages).
        for (const ui::GridRow& row : window.grid(tab)->rows())
            for (int c : amountColumnsOf(tab)) {
                const std::string a = row.cell(std::size_t(c));
                if (a.empty()) continue;
                const int end = px(x[std::size_t(c) + 1] - 0.12);
                const auto calls = canvas->ofKind(CanvasCall::Kind::Text);
                EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                                        [&](const CanvasCall& t) {
                                            return t.text == a &&
                                                   std::abs(t.x + canvas->textWidth(a, t.font) - end) <= 2;
                                        }))
                    << a << " in column " << c;
            }
        // The last word of each caption is there: nothing was left out at the end.
        for (const ui::GridRow& row : window.grid(tab)->rows()) {
            const std::string caption = row.cell(0);
            const std::size_t end = caption.find_last_not_of(' ');
            if (end == std::string::npos) continue;
            const std::string last = caption.substr(caption.find_last_of(' ', end) + 1, end);
            EXPECT_NE(printed.find(last), std::string::npos) << caption;
        }
    }
}

TEST_F(StatementPrintTest, NothingShownNothingPrinted) {
    StatementsWindow window(context);
    for (const char* button : {"print2", "print9"})
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 2u); // an unexpected printer question would fail the test
    EXPECT_EQ(dialogs.messages[1], (testing_support::Box{"Erreur", "Il n'y a rien à imprimer ! "}));

    dialogs.answerPrinter(nullptr); // cancelled
    QTest::mouseClick(window.findChild<QPushButton*>("display1"), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>("print1"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(window.grid(1)->rows().size(), 24u);
}
