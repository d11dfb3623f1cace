#include "print/grid_page.h"
#include "print/print_page.h"

#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace printing;
using testing_support::CanvasCall;
using testing_support::RecordingCanvas;
using testing_support::ScriptedDialogs;
using Kind = CanvasCall::Kind;

namespace {

const QImage kLetterhead(997, 194, QImage::Format_RGB888);

int py(double cm) {
    return int(std::lround(cm * 6800 / 29.7));
}

GridPage classPage(int rows) {
    GridPage page{"BALANCE PAR CLASSE",          periodLine("01/01/2020", "31/12/2020"),
                  {"CLASSE", "DEBIT", "CREDIT"}, {60, 85, 85},
                  {false, true, true},           {}};
    for (int i = 0; i < rows; ++i)
        page.rows.push_back(ui::GridRow({std::to_string(i % 8 + 1), "1 234.50", "-5.00"}));
    ui::GridRow totals({"TOTAUX", "9 876.00", "0.00"});
    totals.background = ui::Rgb{204, 252, 252};
    page.rows.push_back(totals);
    return page;
}

std::shared_ptr<RecordingCanvas> printed(const GridPage& page) {
    auto canvas = std::make_shared<RecordingCanvas>();
    ScriptedDialogs dialogs;
    dialogs.answerPrinter(canvas);
    printGridPage(dialogs, kLetterhead, page);
    return canvas;
}

} // namespace

TEST(GridPage, HeaderBandAmountsFromTheRightAndRowsWithBackgroundOnAGreyBand) {
    auto canvas = printed(classPage(2));
    ASSERT_TRUE(canvas->ended());
    EXPECT_EQ(canvas->pages(), 1);
    // 4800 x 6800 pixels: 1 cm = 228.6 px across, 229 px down.
    const CanvasCall* title = canvas->findText("BALANCE PAR CLASSE");
    ASSERT_TRUE(title);
    EXPECT_EQ(std::pair(title->x, title->y), std::pair(229, 916));
    const CanvasCall* period = canvas->findText("Période du: 01/01/2020 au 31/12/2020");
    ASSERT_TRUE(period);
    EXPECT_EQ(period->y, 1122); // 4.9 cm
    const CanvasCall* heading = canvas->findText("CLASSE");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->background, kBandFill);
    EXPECT_EQ(heading->y, 1328 + 69); // band top 5.8 cm + 0.3 cm

    // Columns 60/85/85 over 19 cm from 1 cm: boundaries at 1, 5.96, 12.98 and 20 cm (229, 1362, 2966,
    // 4571 px). An amount is one text that ends 0.12 cm (27 px) left of the boundary on its right.
    const int firstRowY = 1328 + 183 + 92; // band bottom (5.8 + 0.8 cm) + 0.4 cm
    for (const auto& [text, boundary] : {std::pair<std::string, int>{"1 234.50", 2966}, {"-5.00", 4571}}) {
        const CanvasCall* amount = canvas->findText(text);
        ASSERT_TRUE(amount) << text;
        EXPECT_EQ(amount->y, firstRowY);
        EXPECT_EQ(amount->x + canvas->textWidth(text, amount->font), boundary - 27) << text;
    }

    // The totals row: grey band across the table, its texts on grey.
    const CanvasCall* totals = canvas->findText("TOTAUX");
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->background, kBandFill);
    bool banded = false;
    for (const CanvasCall& f : canvas->ofKind(Kind::Fill))
        banded |= f.colour == kBandFill && f.x == 229 && f.w == 4571 - 229 && f.y == totals->y - 46;
    EXPECT_TRUE(banded);
}

TEST(GridPage, LongGridsBreakPagesRepeatingTheHeaderAndCloseOnlyTheLastOne) {
    auto canvas = printed(classPage(70));
    ASSERT_EQ(canvas->pages(), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(canvas->ofKind(Kind::Image, page).size(), 1u); // letterhead
        EXPECT_EQ(canvas->texts(page).front(), "BALANCE PAR CLASSE");
        bool footer = false;
        for (const CanvasCall& f : canvas->ofKind(Kind::Fill, page))
            footer |= f.colour == kFooterBarColour;
        EXPECT_EQ(footer, page == 2);
    }
    // 33 rows a page from 7.0 cm to 26.5 cm; every row is drawn once, its class in the first column (1 cm +
    // 0.1 cm).
    int classes = 0;
    for (const CanvasCall& c : canvas->ofKind(Kind::Text))
        classes += c.x == 229 + 23 && c.text.size() == 1;
    EXPECT_EQ(classes, 70);
    EXPECT_EQ(canvas->findText("TOTAUX")->page, 2);
}

TEST(GridPage, EmptyGridAsksNoPrinter) {
    GridPage page = classPage(0);
    page.rows.clear();
    ScriptedDialogs dialogs;
    printGridPage(dialogs, kLetterhead, page);
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Il n'y a rien à imprimer ! "}));
    EXPECT_TRUE(dialogs.questions.empty());
}

// A text too long for its column goes on further lines of its row, measured as drawn: nothing crosses
// into the next column and nothing is cut; the next row starts below it. A recipient's box stands on the
// right of the first page, the table below it.
TEST(GridPage, LongTextsWrapWithinTheirColumnAndTheRecipientStandsInABox) {
    GridPage page{"EXTRAIT DE COMPTE",
                  "Compte 411000 CLIENT – du 01/01/2021 au 31/12/2021",
                  {"LIBELLE", "ECHEANCE", "DEBIT"},
                  {30, 60, 60},
                  {false, false, true},
                  {}};
    const std::string label = "ELEMENTS NON LETTRES AU 31/12/2021";
    page.rows.push_back(ui::GridRow({label, "", ""}));
    page.rows.push_back(ui::GridRow({"FACTURE 12", "31/01/2022", "1 000.00"}));
    page.recipient = {"SARL TIDJANI DISTRIBUTION", "Zone industrielle, lot 12", "NIF 0991"};
    auto canvas = printed(page);
    ASSERT_TRUE(canvas->ended());

    // Columns 30/60/60 over 19 cm from 1 cm: boundaries at 229, 1097, 2834 and 4571 px.
    const std::vector<int> boundaries{229, 1097, 2834, 4571};
    const CanvasCall* band = canvas->findText("LIBELLE");
    ASSERT_TRUE(band);
    std::vector<const CanvasCall*> lines;
    const std::vector<CanvasCall> texts = canvas->ofKind(Kind::Text);
    for (const CanvasCall& c : texts) {
        if (c.y <= band->y || canvas->inPageFoot(c)) continue;
        const auto right = std::upper_bound(boundaries.begin(), boundaries.end(), c.x);
        ASSERT_NE(right, boundaries.end()) << c.text;
        EXPECT_LE(c.x + canvas->textWidth(c.text, c.font), *right) << c.text;
        if (c.x < boundaries[1]) lines.push_back(&c);
    }
    ASSERT_GE(lines.size(), 3u); // the label on two lines at least, then the invoice's
    std::string joined;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        joined += (i ? " " : "") + lines[i]->text;
    EXPECT_EQ(joined, label);
    EXPECT_EQ(lines.back()->text, "FACTURE 12");
    EXPECT_GT(lines.back()->y - lines[lines.size() - 2]->y, py(0.5)); // the row below its last line
    EXPECT_EQ(canvas->findText("31/01/2022")->y, lines.back()->y);

    // The box: its lines from 12 cm, in order, above the table's band.
    int previous = 0;
    for (const std::string& text : page.recipient) {
        const CanvasCall* line = canvas->findText(text);
        ASSERT_TRUE(line) << text;
        EXPECT_GE(line->x, 2743) << text; // 12 cm
        EXPECT_GT(line->y, previous) << text;
        EXPECT_LT(line->y, band->y) << text;
        previous = line->y;
    }
    const CanvasCall* title = canvas->findText("EXTRAIT DE COMPTE");
    ASSERT_TRUE(title);
    EXPECT_LE(title->x + canvas->textWidth(title->text, title->font), 2743);
}
