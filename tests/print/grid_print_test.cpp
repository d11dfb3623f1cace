#include "print/grid_print.h"
#include "print/print_page.h"

#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace printing;
using testing_support::CanvasCall;
using testing_support::RecordingCanvas;
using testing_support::ScriptedDialogs;
using Kind = CanvasCall::Kind;

TEST(GridPrint, FolioAndConsultationPrintEveryCellWithHeaderPagesAndTotals) {
    struct Case {
        bool folio;
        std::string title, line; // the line under or beside the title
        std::pair<int, int> lineAt;
        std::vector<int> perPage; // 60 rows
    };
    // 4800 x 6800: pageX(1.2)=274, pageX(13.5)=3086, pageY(4)=916, pageY(5.4)=1236; like the auxiliary
    // journal, 29 rows a page under a title alone and 27 under a second line.
    const Case cases[] = {
        {true, "SAISIE DES ÉCRITURES ", "FOLIO N° : 12", {274, 1236}, {27, 27, 6}},
        {false,
         "CONSULTATION DES ÉCRITURES ",
         "Période du: 01/01/2020 au 31/01/2020",
         {3086, 916},
         {29, 29, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ui::GridRows rows;
        for (int i = 0; i < 60; ++i)
            rows.push_back(ui::GridRow({"c0-" + std::to_string(i), "c1", "c2", "c3", "c4",
                                        "label " + std::to_string(i), "1 234.50", "0.00"}));
        ScriptedDialogs dialogs;
        auto canvas = std::make_shared<RecordingCanvas>();
        dialogs.answerPrinter(canvas);
        const JournalTotals totals{"74 070.00 ", "0.00 ", "74 070.00 ", " "};
        if (c.folio)
            printFolio(dialogs, QImage(), "12", rows, totals);
        else
            printConsultation(dialogs, QImage(), "01/01/2020", "31/01/2020", ui::HeldRows(rows), totals);

        const CanvasCall* title = canvas->findText(c.title);
        const CanvasCall* line = canvas->findText(c.line);
        ASSERT_TRUE(title && line);
        EXPECT_EQ(std::make_pair(title->x, title->y), std::make_pair(274, 916));
        EXPECT_EQ(std::make_pair(line->x, line->y), c.lineAt);
        // Every text cell of a row, left-aligned 0.2 cm right of its boundary, on one line.
        const CanvasCall* first = canvas->findText("c0-0");
        const CanvasCall* label = canvas->findText("label 0");
        ASSERT_TRUE(first && label);
        EXPECT_EQ(first->x, 274 + 46);
        EXPECT_EQ(label->y, first->y);
        EXPECT_EQ(label->x, 1874 + 46); // boundary at 8.2 cm
        EXPECT_TRUE(canvas->findText("c4", 59));
        // Amounts end 0.2 cm left of the boundary at 17 cm (debit) and 20 cm (credit), each one text.
        for (const auto& [text, boundary] : {std::pair<std::string, int>{"1 234.50", 3886}, {"0.00", 4571}}) {
            const CanvasCall* amount = canvas->findText(text);
            ASSERT_TRUE(amount) << text;
            EXPECT_EQ(amount->y, first->y);
            EXPECT_EQ(amount->x + canvas->textWidth(text, amount->font), boundary - 46) << text;
        }

        std::vector<int> perPage(std::size_t(canvas->pages()), 0);
        for (const CanvasCall& t : canvas->ofKind(Kind::Text))
            if (t.x == 274 + 46 && t.text.rfind("c0-", 0) == 0) ++perPage[std::size_t(t.page)];
        EXPECT_EQ(perPage, c.perPage);
        const int last = canvas->pages() - 1;
        ASSERT_TRUE(canvas->findText("T O T A U X: "));
        EXPECT_EQ(canvas->findText("T O T A U X: ")->page, last);
        EXPECT_EQ(canvas->findText(c.title, last)->page, last); // the header on every page
        int bars = 0;
        for (const CanvasCall& f : canvas->ofKind(Kind::Fill))
            if (f.colour == kFooterBarColour) bars += f.page == last ? 1 : 100;
        EXPECT_EQ(bars, 1);
        EXPECT_TRUE(canvas->ended());
    }
    ScriptedDialogs dialogs; // an empty folio is not printed and asks nothing
    printFolio(dialogs, QImage(), "1", {}, {});
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Il n'y a rien à imprimer ! "}));
}
