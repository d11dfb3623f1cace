/*
 * Tests PrintJob, the drawing layer that beginPrintJob returns, mostly on a RecordingCanvas that
 * records every call for inspection. Positions come from pageX and pageY, which scale centimetres
 * on a 21 × 29.7 sheet to the canvas's pixels, and font ems scale with the screen dpi. Other tests
 * cover right-aligned amounts, heading bands, table rules, the footer bar, the conditions under
 * which a job starts and ends, the letterhead identity, the page foot, and real PDF output through
 * QPainterCanvas, including a disk that fills up and files cut short.
 */
#include "print/grid_page.h"
#include "print/print_page.h"

#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"

#include <QFile>
#include <gtest/gtest.h>

#include "files/output_file.h"
#include "files/system.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

using namespace printing;
using testing_support::CanvasCall;
using testing_support::RecordingCanvas;
using testing_support::ScriptedDialogs;
using Kind = CanvasCall::Kind;

namespace {

// A job begun on a recording canvas, as beginPrintJob leaves it.
std::unique_ptr<PrintJob> jobOn(const std::shared_ptr<RecordingCanvas>& canvas) {
    // One row is enough to pass the nothing-to-print check; with 0 rows beginPrintJob refuses, as
    // the job-start test shows.
    ScriptedDialogs dialogs;
    dialogs.answerPrinter(canvas);
    return beginPrintJob(dialogs, 1, QImage(997, 194, QImage::Format_RGB888));
}

} // namespace

TEST(PrintPage, CentimetresScaleWithThePrintableAreaAndFontsWithTheScreenDpi) {
    struct Case {
        int width, height, dpi;
        double cmX, cmY;
        int x, y, titleEm, rowEm;
    };
    // title 0.4 cm and row 0.22 cm: em = pageY(size) x dpi / 72, 96 dpi when the screen does not say.
    const Case cases[] = {
        {4800, 6800, 96, 1.2, 4.0, 274, 916, 123, 67}, // 92 x 96/72; 50 x 96/72
        {2400, 3400, 96, 1.2, 4.0, 137, 458, 61, 33},  // 46 x 96/72; 25 x 96/72
        {4800, 6800, 120, 21.0, 29.7, 4800, 6800, 153, 83},
        {4800, 6800, 0, 0.0, 0.0, 0, 0, 123, 67},
    };
    // Worked example on 4800 × 6800: pageX(1.2) = 1.2 × 4800 / 21 = 274.3, which rounds to 274,
    // and pageY(4) = 4 × 6800 / 29.7 = 915.8, which rounds to 916. Dpi 0 falls back to 96, so the
    // last case shares the first one's ems.
    for (const Case& c : cases) {
        // The recording canvas is built with the printable width, the height and the screen dpi of
        // the case.
        auto canvas = std::make_shared<RecordingCanvas>(c.width, c.height, c.dpi);
        auto job = jobOn(canvas);
        ASSERT_TRUE(job);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " dpi " << c.dpi);
        EXPECT_EQ(job->pageX(c.cmX), c.x);
        EXPECT_EQ(job->pageY(c.cmY), c.y);
        EXPECT_EQ(job->fonts().title, (PrintFont{"verdana", c.titleEm}));
        EXPECT_EQ(job->fonts().row, (PrintFont{"arial", c.rowEm}));
    }
    // A default canvas is used for the font faces of the other roles.
    auto canvas = std::make_shared<RecordingCanvas>();
    const PrintFonts f = jobOn(canvas)->fonts();
    EXPECT_EQ((std::vector<std::string>{f.heading.face, f.account.face, f.balancePeriod.face,
                                        f.balanceHeading.face, f.balanceRow.face}),
              (std::vector<std::string>{"arial", "verdana", "verdana", "verdana", "arial"}));
}

// Worked example: pageX(17) = 3886 and the margin pageX(0.2) = 46, so "1 234.50" (8 characters ×
// 33 px = 264) starts at 3886 − 46 − 264 = 3576.
TEST(PrintPage, AnAmountIsOneTextEndingAtItsMarginLeftOfTheBoundary) {
    auto canvas = std::make_shared<RecordingCanvas>();
    auto job = jobOn(canvas);
    job->cursor.y = 2000;
    job->selectFont(job->fonts().row); // em 67 pixels: the recording canvas counts 33 a character
    struct Case {
        std::string text;
        double marginCm;
        std::string drawn; // "" when nothing is drawn
        int x;
    };
    // pageX(17) = 3886; a margin of 0.2 cm is 46 pixels, of 0.1 cm 23.
    const Case cases[] = {
        {"1 234.50", 0.2, "1 234.50", 3886 - 46 - 8 * 33},
        {"74 070.00 ", 0.2, "74 070.00", 3886 - 46 - 9 * 33}, // a total label's trailing space
        {"-3 800 000.00", 0.1, "-3 800 000.00", 3886 - 23 - 13 * 33},
        {" ", 0.2, "", 0},
        {"", 0.2, "", 0},
    };
    // The trailing space of a total is trimmed before measuring, and a blank or empty text draws
    // nothing at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        canvas->calls.clear();
        job->drawAmountRight(c.text, job->pageX(17), c.marginCm);
        if (c.drawn.empty()) {
            EXPECT_TRUE(canvas->calls.empty());
            continue;
        }
        ASSERT_EQ(canvas->calls.size(), 1u);
        const CanvasCall& drawn = canvas->calls[0];
        EXPECT_EQ(drawn.text, c.drawn);
        EXPECT_EQ(std::pair(drawn.x, drawn.y), std::pair(c.x, 2000));
        // The right edge of the text is the boundary minus the margin, whatever its length.
        EXPECT_EQ(drawn.x + canvas->textWidth(drawn.text, drawn.font),
                  job->pageX(17) - job->pageX(c.marginCm));
        EXPECT_EQ(drawn.colour, kInk);
        EXPECT_FALSE(drawn.background);
        // The job remembers where the amount started, in cursor.amountX.
        EXPECT_EQ(job->cursor.amountX, c.x);
    }
    canvas->calls.clear();
    // The optional ink and background are passed through to the canvas call unchanged.
    job->drawAmountRight("7.50", 1000, 0.1, ui::Rgb{50, 50, 50}, kBandFill);
    ASSERT_EQ(canvas->calls.size(), 1u);
    EXPECT_EQ(canvas->calls[0].colour, (ui::Rgb{50, 50, 50}));
    EXPECT_EQ(canvas->calls[0].background, kBandFill);
}

// top = pageY(5.9) = 1351, the band height is pageY(0.8) = 183 and the gap below it is pageY(0.4)
// = 92.
TEST(PrintPage, HeadingBandRuledTableAndFooterBar) {
    auto canvas = std::make_shared<RecordingCanvas>();
    auto job = jobOn(canvas);
    const int top = job->pageY(5.9);
    job->cursor.y = top;
    canvas->calls.clear();
    // Each heading is a pair of an x position and a text, drawn at that x.
    job->drawHeadingBand(274, 4571, job->fonts().heading, {{320, "Folio"}, {3429, "Débit"}});
    const int bottom = top + job->pageY(0.8);
    EXPECT_EQ(job->cursor.bandTop, top);
    EXPECT_EQ(job->cursor.bandBottom, bottom);
    EXPECT_EQ(job->cursor.y, bottom + job->pageY(0.4));
    EXPECT_EQ(job->selectedFont(), job->fonts().heading);
    // One fill for the band, then one text per heading.
    ASSERT_EQ(canvas->calls.size(), 3u);
    const CanvasCall& band = canvas->calls[0];
    EXPECT_EQ(band.kind, Kind::Fill);
    EXPECT_EQ((std::vector<int>{band.x, band.y, band.w, band.h}),
              (std::vector<int>{274, top, 4571 - 274, 183}));
    EXPECT_EQ(band.colour, kBandFill);
    for (const CanvasCall* heading : {&canvas->calls[1], &canvas->calls[2]}) {
        EXPECT_EQ(heading->y, top + job->pageY(0.3));
        EXPECT_EQ(heading->colour, kBandText);
        EXPECT_EQ(heading->background, kBandFill);
        EXPECT_EQ(heading->font, job->fonts().heading);
    }
    EXPECT_EQ(canvas->calls[2].text, "Débit");
    EXPECT_EQ(canvas->calls[2].x, 3429);

    canvas->calls.clear();
    // The rules span the band top to the table bottom: three horizontal lines (band top, band
    // bottom, table bottom), then one vertical line per boundary given.
    job->ruleTable({274, 571, 4571}, 5000);
    EXPECT_EQ(job->cursor.tableBottom, 5000);
    std::vector<std::vector<int>> lines;
    for (const CanvasCall& l : canvas->ofKind(Kind::Line)) {
        EXPECT_EQ(l.colour, kRuleColour);
        lines.push_back({l.x, l.y, l.x2, l.y2});
    }
    EXPECT_EQ(lines, (std::vector<std::vector<int>>{{274, top, 4571, top},
                                                    {274, bottom, 4571, bottom},
                                                    {274, 5000, 4571, 5000},
                                                    {274, top, 274, 5000},
                                                    {571, top, 571, 5000},
                                                    {4571, top, 4571, 5000}}));

    canvas->calls.clear();
    job->cursor.y = 100; // the bar goes at 28 cm whatever the cursor
    // The second argument is used as a width: w equals pageX(18.8) = 4297. y is pageY(28) = 6411
    // and the height is pageY(0.2) = 46.
    job->drawFooterBar(274, job->pageX(18.8));
    ASSERT_EQ(canvas->calls.size(), 1u);
    EXPECT_EQ(
        (std::vector<int>{canvas->calls[0].x, canvas->calls[0].y, canvas->calls[0].w, canvas->calls[0].h}),
        (std::vector<int>{274, 6411, 4297, 46}));
    EXPECT_EQ(canvas->calls[0].colour, kFooterBarColour);
}

TEST(PrintPage, JobStartsOnlyWithRowsAndAChosenPrinterAndEndsOnce) {
    {
        ScriptedDialogs dialogs; // no printer answer: asking for one would fail the test
        // With 0 rows the job is refused with an Erreur box before any printer is asked for.
        EXPECT_FALSE(beginPrintJob(dialogs, 0, QImage()));
        EXPECT_EQ(dialogs.messages,
                  (std::vector<testing_support::Box>{{"Erreur", "Il n'y a rien à imprimer ! "}}));
        EXPECT_TRUE(dialogs.questions.empty());
    }
    {
        ScriptedDialogs dialogs;
        // A null printer answer stands for a cancelled printer dialog: one question is asked, and
        // no message follows.
        dialogs.answerPrinter(nullptr); // cancelled
        EXPECT_FALSE(beginPrintJob(dialogs, 3, QImage()));
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(dialogs.questions.size(), 1u);
    }
    {
        ScriptedDialogs dialogs;
        auto canvas = std::make_shared<RecordingCanvas>();
        // The canvas refuses begin; the job name is still passed to it, and nothing is drawn.
        canvas->refuseBegin = true;
        dialogs.answerPrinter(canvas);
        EXPECT_FALSE(beginPrintJob(dialogs, 3, QImage()));
        EXPECT_EQ(canvas->jobName(), "Print-Doc");
        EXPECT_TRUE(canvas->calls.empty());
    }
    // The job is ended explicitly inside the block and then destroyed when the block closes.
    auto canvas = std::make_shared<RecordingCanvas>();
    {
        auto job = jobOn(canvas);
        ASSERT_TRUE(job);
        job->drawLetterhead();
        job->newPage();
        job->drawText(10, 20, "x");
        job->endPrintJob();
    } // the destructor does not end it twice
    EXPECT_EQ(canvas->jobName(), "Print-Doc");
    EXPECT_EQ(canvas->pages(), 2);
    // Among the five calls, calls[1] is the letterhead image, calls[3] is the text on the second
    // page and calls[4] is the single End.
    ASSERT_EQ(canvas->calls.size(), 5u);
    const CanvasCall& letterhead = canvas->calls[1];
    EXPECT_EQ(letterhead.kind, Kind::Image);
    EXPECT_EQ((std::vector<int>{letterhead.x, letterhead.y, letterhead.w, letterhead.h}),
              (std::vector<int>{229, 46, 4434, 687}));
    EXPECT_EQ(canvas->calls[3].page, 1);
    EXPECT_EQ(canvas->calls[3].colour, kInk); // plain text ink once drawing has begun
    EXPECT_EQ(canvas->calls[4].kind, Kind::End);
}

TEST(PrintPage, PainterCanvasWritesAnA4PdfOfOnePagePerPageBreak) {
    const std::string path = testing::TempDir() + "/canvas.pdf";
    // An earlier file is removed so that it cannot pass for this run's output.
    std::remove(path.c_str());
    {
        auto canvas = std::shared_ptr<PrintCanvas>(QPainterCanvas::toPdf(path, true));
        // A4 portrait: the printable area keeps the sheet's proportions within the margins.
        EXPECT_GT(canvas->width(), 0);
        // The tolerance allows for page margins that do not keep the sheet's exact proportions.
        EXPECT_NEAR(double(canvas->height()) / canvas->width(), 29.7 / 21.0, 0.12);
        ScriptedDialogs dialogs;
        dialogs.answerPrinter(canvas);
        auto job = beginPrintJob(dialogs, 1, QImage(997, 194, QImage::Format_RGB888));
        ASSERT_TRUE(job);
        job->selectFont(job->fonts().title);
        job->drawText(job->pageX(1.2), job->pageY(4), "JOURNAL AUXILIAIRE ");
        job->newPage();
        job->drawFooterBar(job->pageX(1.2), job->pageX(18.8));
        // The job and canvas belong to this block and are released when it closes, before the file
        // is read.
        job->endPrintJob();
    }
    QFile pdf(QString::fromStdString(path));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The match must be followed by a newline, a carriage return or a space, so that "/Type
    // /Pages" is not counted; two page objects mean two pages.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
}

TEST(PrintPage, TheLetterheadCarriesTheCompanyIdentityOnEveryPageAboveItsRule) {
    struct Case {
        store::CompanyIdentity company;
        std::vector<std::string> lines; // drawn over the picture, top to bottom, the name first
    };
    const Case cases[] = {
        {{"SARL TIMGAD", "TRAVAUX PUBLICS", "12 RUE DES ORANGERS, BATNA", "033 80 12 34",
          "05/00-0123456 B 10", "000105012345678", "098705010001234", "05019876543"},
         {"SARL TIMGAD", "TRAVAUX PUBLICS", "12 RUE DES ORANGERS, BATNA  -  Tél : 033 80 12 34",
          "RC : 05/00-0123456 B 10    NIF : 000105012345678    NIS : 098705010001234    Art. imp. : "
          "05019876543"}},
        // What is not given leaves no caption and no gap.
        {{"EURL NOUR", "", "ORAN", "", "", "0003100000000", "", ""},
         {"EURL NOUR", "ORAN", "NIF : 0003100000000"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company.name);
        auto canvas = std::make_shared<RecordingCanvas>();
        ScriptedDialogs dialogs;
        dialogs.answerPrinter(canvas);
        GridPage page{"BALANCE PAR CLASSE", "", {"CLASSE", "DEBIT"}, {60, 85}, {false, true}, {}};
        for (int i = 0; i < 60; ++i)
            page.rows.push_back(ui::GridRow({std::to_string(i), "1.00"}));
        // 60 rows make two pages, so the test can check that the letterhead repeats on each one.
        printGridPage(dialogs, Letterhead(QImage(997, 194, QImage::Format_RGB888), c.company), page);
        ASSERT_EQ(canvas->pages(), 2);
        for (int p = 0; p < 2; ++p) {
            std::vector<std::string> drawn;
            for (const CanvasCall& t : canvas->ofKind(Kind::Text, p)) {
                // Only texts above 2.8 cm belong to the letterhead; the table starts below the
                // picture's rule.
                if (t.y >= canvas->height() * 2.8 / 29.7) continue; // the picture's rule
                drawn.push_back(t.text);
                // 1.8 cm is 1.8 × 4800 / 21 = 411.4, which rounds to 411.
                EXPECT_EQ(t.x, 411); // 1.8 cm, right of the picture's accent bar
                const PrintFont expected =
                    t.text == c.company.name ? PrintFont{"verdana", 123} : PrintFont{"arial", 76};
                EXPECT_EQ(t.font, expected);
            }
            EXPECT_EQ(drawn, c.lines);
            EXPECT_EQ(canvas->ofKind(Kind::Image, p).size(), 1u); // the decoration under it
        }
    }
}

// Every page of a report ends with the company's name and its number out of the report's pages, the
// day and hour of the print and the audit trail's fingerprint; counting the pages draws nothing.
TEST(PrintPage, EveryPageEndsWithItsNumberOutOfAllThePrintDateAndTheFingerprint) {
    auto canvas = std::make_shared<RecordingCanvas>();
    ScriptedDialogs dialogs;
    dialogs.answerPrinter(canvas);
    GridPage page{"BALANCE PAR CLASSE", "", {"CLASSE", "DEBIT"}, {60, 85}, {false, true}, {}};
    // 120 rows give more than two pages, which exercises the page total on middle pages.
    for (int i = 0; i < 120; ++i)
        page.rows.push_back(ui::GridRow({std::to_string(i), "1.00"}));
    store::CompanyIdentity company;
    company.name = "SARL TIMGAD";
    printGridPage(dialogs, Letterhead(QImage(997, 194, QImage::Format_RGB888), company, "0123456789abcdef"),
                  page);
    const int pages = canvas->pages();
    ASSERT_GT(pages, 2);
    // A single Begin shows that counting the pages beforehand did not start a second job.
    EXPECT_EQ(canvas->ofKind(Kind::Begin).size(), 1u);
    for (int p = 0; p < pages; ++p) {
        std::vector<std::string> foot;
        for (const CanvasCall& t : canvas->ofKind(Kind::Text, p))
            if (canvas->inPageFoot(t)) {
                foot.push_back(t.text);
                EXPECT_EQ(t.x, 229); // 1.0 cm
                EXPECT_EQ(t.font, (PrintFont{"arial", 76}));
            }
        EXPECT_EQ(foot,
                  (std::vector<std::string>{
                      "SARL TIMGAD", "Imprimé le 15/06/2020 à 10:30 – page " + std::to_string(p + 1) + " / " +
                                         std::to_string(pages) + " – Empreinte : 0123456789abcdef"}))
            << p;
    }
}

// « Imprimer dans un fichier » on a disk that fills: one « Erreur » box with the reason, the earlier file
// as it was, no part file; on a disk with room the file is replaced whole.
TEST(PrintPage, PrintToAFileOnAFullDiskKeepsTheEarlierFileAndSaysSo) {
    // The folder name carries the process id, so parallel test processes do not share files.
    const fs::path folder =
        fs::path(testing::TempDir()) / ("print-to-file-" + std::to_string(files::currentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "balance.pdf").string();
    GridPage page{"BALANCE PAR CLASSE", "", {"CLASSE", "DEBIT"}, {60, 85}, {false, true}, {}};
    for (int i = 0; i < 60; ++i)
        page.rows.push_back(ui::GridRow({std::to_string(i), "1.00"}));
    // The full-disk run comes first, and the second run on the same path must replace the file.
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full);
        // Each round starts from the same earlier content.
        std::ofstream(path) << "earlier";
        ScriptedDialogs dialogs;
        dialogs.answerPrinter(std::shared_ptr<PrintCanvas>(QPainterCanvas::toPdf(path, true)));
        // The full disk is simulated only around printGridPage and switched off right after, so
        // reading the result back is not affected.
        if (full) files::simulateFullDisk(2000);
        printGridPage(dialogs, Letterhead(QImage(997, 194, QImage::Format_RGB888)), page);
        files::simulateFullDisk(std::nullopt);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (full) {
            EXPECT_EQ(dialogs.messages,
                      (std::vector<testing_support::Box>{
                          {"Erreur", "Impossible d'écrire le fichier " + path + " : Disque plein ! "}}));
            EXPECT_EQ(bytes, "earlier");
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_TRUE(bytes.starts_with("%PDF-"));
        }
        // Exactly one entry in the folder: no partly written or temporary file is left beside the
        // PDF.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
    fs::remove_all(folder);
}

// A PDF is whole only with its trailer's end-of-file mark: the same file cut anywhere short of it is not.
TEST(PrintPage, PdfWithoutItsTrailerIsNotWhole) {
    const fs::path folder =
        fs::path(testing::TempDir()) / ("trailer-" + std::to_string(files::currentProcessId()));
    fs::create_directories(folder);
    const fs::path whole = folder / "whole.pdf";
    {
        auto canvas = QPainterCanvas::toPdf(whole.string(), true);
        ASSERT_TRUE(canvas->begin("Print-Doc"));
        // The canvas is driven directly, without a job, to get a small complete PDF.
        canvas->drawText(100, 100, "BALANCE", {"arial", 80}, {2, 2, 2}, std::nullopt);
        ASSERT_TRUE(canvas->end());
    }
    std::string bytes;
    {
        // Closed before the folder goes: Windows does not remove a file that is open.
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(ui::pdfTrailerMissing(whole), std::nullopt);
    // Cuts at 0, halfway, and 8 or 3 bytes short of the end: each one loses the end-of-file mark.
    for (const std::size_t cut : {std::size_t(0), bytes.size() / 2, bytes.size() - 8, bytes.size() - 3}) {
        SCOPED_TRACE(cut);
        std::ofstream(folder / "cut.pdf", std::ios::binary) << bytes.substr(0, cut);
        EXPECT_EQ(ui::pdfTrailerMissing(folder / "cut.pdf"), "fichier PDF incomplet");
    }
    // A missing file gets the same answer as a truncated one.
    EXPECT_EQ(ui::pdfTrailerMissing(folder / "absent.pdf"), "fichier PDF incomplet");
    fs::remove_all(folder);
}
