#pragma once
// The page framework every printed report shares: positions in centimetres of an A4 sheet converted
// to printer pixels, the print fonts, the letterhead, the grey heading band, amounts drawn from the
// right, ruled tables, page breaks and the closing bar. A report calls, in this order:
//   auto job = beginPrintJob(dialogs, rows, letterhead);  if (!job) return;
//   its page header: beginPageHeader (letterhead, columns, title), its period lines, drawHeadingBand;
//   drawRows with its row drawing (drawText, drawAmountRight), its page-full test and its page header;
//   at the end: ruleTable, its totals, drawFooterBar, endPrintJob.
// Reports print through printPages, which closes every page with its foot: the company's name and
// « Imprimé le <date> à <hh:mm> – page <n> / <N> – Empreinte : <16 hex> ».
#include "print/letterhead.h"
#include "print/print_canvas.h"
#include "ui/dialogs.h"
#include "ui/grid_data.h"

#include "print/letterhead.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace printing {

// Colours of printed pages.
inline constexpr ui::Rgb kInk{2, 2, 2};              // plain text
inline constexpr ui::Rgb kBandFill{206, 206, 206};   // heading band and sub-total bands
inline constexpr ui::Rgb kBandText{69, 69, 69};      // heading texts in the band
inline constexpr ui::Rgb kRuleColour{0, 0, 0};       // table ruling
inline constexpr ui::Rgb kTotalsRuleColour{5, 5, 5}; // box of the totals under a journal
inline constexpr ui::Rgb kFooterBarColour{159, 159, 159};
inline constexpr ui::Rgb kCompanyNameInk{18, 52, 86}; // the navy of the letterhead's rule

// How far an amount ends left of the boundary on its right: the journals, the ledger and the entries'
// grids; the trial balances, whose columns are narrower.
inline constexpr double kAmountMargin = 0.2;
inline constexpr double kBalanceAmountMargin = 0.1;

inline constexpr const char* kPrintJobName = "Print-Doc";

// The smallest an amount column's font may shrink to, as a part of the report's size.
inline constexpr double kSmallestAmountScale = 0.6;
inline constexpr const char* kNothingToPrint = "Il n'y a rien à imprimer ! ";

// The print fonts of one job, sized for its printer.
struct PrintFonts {
    PrintFont title;          // report titles
    PrintFont heading;        // period and journal lines, column headings, total labels of the journals
    PrintFont row;            // rows of the journals and of the general ledger
    PrintFont account;        // account title line of the general ledger
    PrintFont balancePeriod;  // period line of the trial balance
    PrintFont balanceHeading; // column headings of the trial balance
    PrintFont balanceRow;     // rows and totals of the trial balance
};

// Where the report is on its page, in printer pixels. A report sets every field it reads
// (its page header first).
struct PageCursor {
    int y = 0;                // top of the next text line
    std::vector<int> columns; // x of the column boundaries of the current report
    int bandTop = 0;          // top of the heading band, also the top of the ruled table
    int bandBottom = 0;
    int tableBottom = 0;
    int amountX = 0; // x where the last amount drawn from the right starts
    int linesOnPage = 0;
};

// A column heading in the band: its x in pixels and its text.
struct Heading {
    int x = 0;
    std::string text;
};

// What closes every page of a report: when it was printed and how many pages it has.
struct PageFoot {
    std::string printedAt; // "dd/mm/yyyy à hh:mm"
    int pages = 0;
};

class PrintJob {
  public:
    // Drawing has begun on `canvas` (see beginPrintJob); the fonts are made for its size. With a foot,
    // each page is closed by it (newPage and endPrintJob draw it).
    PrintJob(std::shared_ptr<PrintCanvas> canvas, Letterhead letterhead,
             std::optional<PageFoot> foot = std::nullopt);
    ~PrintJob(); // ends the job if the report did not
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Centimetres of the A4 sheet to printer pixels: the printable width stands for 21 cm, its
    // height for 29.7 cm; rounded to the nearest pixel.
    int pageX(double cm) const;
    int pageY(double cm) const;

    const PrintFonts& fonts() const { return fonts_; }
    // A print font of `sizeCm` nominal size: em height = pageY(size) x screen dpi / 72 pixels.
    PrintFont makeFont(const std::string& face, double sizeCm) const;

    PageCursor cursor;

    // The font and ink of plain text that follows; both carry over page breaks.
    void selectFont(const PrintFont& font) { font_ = font; }
    const PrintFont& selectedFont() const { return font_; }
    void drawText(int x, int y, const std::string& text, const std::optional<ui::Rgb>& ink = std::nullopt,
                  const std::optional<ui::Rgb>& background = std::nullopt);
    void drawLine(int x1, int y1, int x2, int y2, const ui::Rgb& colour);
    void fillRect(int x, int y, int width, int height, const ui::Rgb& colour);

    // The letterhead picture at (1.0 cm, 0.2 cm), 19.4 cm wide and 3.0 cm high, and over it the
    // company's name, then its activity, its address line and its identifiers line, the empty ones left
    // out, all above the picture's rule.
    void drawLetterhead();
    const store::CompanyIdentity& company() const { return letterhead_.company; }
    // How every page header starts: the letterhead, the report's column boundaries (in cm) into the
    // cursor, and the title at (titleX, 4.0 cm) in the title font; leaves the heading font selected.
    void beginPageHeader(const std::vector<double>& columnsCm, double titleXCm, const std::string& title);
    // The grey band from `left` to `right`, 0.8 cm high from the current y, with its headings; leaves
    // the current y at the top of the first row (band bottom + 0.4 cm).
    void drawHeadingBand(int left, int right, const PrintFont& font, const std::vector<Heading>& headings);
    // Draws an amount as one text that ends at rightEdge - pageX(marginCm), at the current y (its
    // trailing blanks dropped, so that the totals' "1 234.50 " lines up with the rows); the amount x of
    // the cursor is left at its start. A blank text draws nothing.
    // An amount is never cut: when the widest amount of its column (the column of the cursor's
    // boundaries that ends at rightEdge, for the font in use) does not fit between the column's left
    // boundary and its margin, the whole column is drawn in a smaller size of that font, the same for
    // every row. The smallest size is kSmallestAmountScale of the font; an amount that would need less
    // is drawn whole at that size, running left over its column's rule. (A 17-digit total, the widest
    // that 64 bits of centimes hold, needs 77 % in the trial balance's 1.7 cm columns.)
    void drawAmountRight(const std::string& text, int rightEdge, double marginCm,
                         const std::optional<ui::Rgb>& ink = std::nullopt,
                         const std::optional<ui::Rgb>& background = std::nullopt);
    // The font an amount of the column ending at rightEdge is drawn in (see drawAmountRight).
    PrintFont amountFont(int rightEdge, double marginCm) const;

    // The widest amount drawn so far in each column and font, and its width.
    struct WidestAmount {
        std::string text;
        int width = 0;
    };
    using AmountColumns = std::map<std::tuple<int, std::string, int>, WidestAmount>;
    const AmountColumns& amountColumns() const { return amounts_; }
    // The widest amounts of a first run of the same pages, so that every row of a column, the first
    // included, is drawn at the size its widest amount needs.
    void knowAmountColumns(AmountColumns widest) { known_ = std::move(widest); }

    // `text` broken between words (within a word when one word alone is too wide) into lines of at
    // most `width` pixels in the font in use; one line when it fits.
    std::vector<std::string> wrapText(const std::string& text, int width) const;
    // Lines at band top, band bottom and tableBottom from the first to the last boundary, then a
    // vertical line at each boundary from band top to tableBottom.
    void ruleTable(const std::vector<int>& columns, int tableBottom);
    void newPage();
    // The grey bar that closes the last page: at 28 cm, 0.2 cm high.
    void drawFooterBar(int left, int width);
    // False when the pages did not all reach the printer or the file.
    bool endPrintJob();

    int page() const { return page_; } // 0-based
    PrintCanvas& canvas() { return *canvas_; }
    // The foot's text for page `page` (0-based).
    std::string footText(int page) const;

  private:
    void drawPageFoot();

    // The column an amount ending at rightEdge belongs to, as a key with the font in use.
    std::tuple<int, std::string, int> amountKey(int rightEdge) const;

    std::shared_ptr<PrintCanvas> canvas_;
    Letterhead letterhead_;
    AmountColumns amounts_;
    AmountColumns known_;
    // The font each amount column was fitted to, and for which widest amount.
    mutable std::map<std::tuple<int, std::string, int>, std::pair<int, PrintFont>> fitted_;
    std::optional<PageFoot> foot_;
    PrintFonts fonts_;
    PrintFont font_;
    int page_ = 0;
    bool ended_ = false;
    bool endedWell_ = true;
};

// Draws `count` rows, each by `drawRow(i)` at the current y, then moves down `rowHeightCm`. When
// `pageFull` says so and another row follows, the page's table is ruled down to the current y and a new
// page starts with `pageHeader`: a page never holds an empty table, the totals fit under the last row.
void drawRows(PrintJob& job, std::size_t count, double rowHeightCm,
              const std::function<void(std::size_t)>& drawRow, const std::function<bool()>& pageFull,
              const std::function<void()>& pageHeader);

// The start every "Imprimer" shares: an empty grid shows "Il n'y a rien à imprimer ! " (box "Erreur")
// and asks nothing; otherwise the printer dialog, then the job "Print-Doc" on the chosen printer.
// nullptr when there is nothing to print, the dialog was cancelled or the job could not start.
std::unique_ptr<PrintJob> beginPrintJob(ui::Dialogs& dialogs, std::size_t rowCount,
                                        const Letterhead& letterhead);

// A report's "Imprimer": the start of beginPrintJob, then `draw` runs twice, first on a canvas that
// only counts the pages, then on the chosen printer, where every page gets its foot with its number
// out of that count. Returns whether the report was drawn and reached the printer or the file (a print
// to a file that failed says why in an « Erreur » box).
bool printPages(ui::Dialogs& dialogs, std::size_t rowCount, const Letterhead& letterhead,
                const std::function<void(PrintJob& job)>& draw);

// Splits a UTF-8 text into its characters, each kept as its UTF-8 bytes.
std::vector<std::string> utf8Characters(const std::string& text);

} // namespace printing
