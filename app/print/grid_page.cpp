#include "print/grid_page.h"

#include "print/print_page.h"
#include "store/amounts.h"
#include "ui/grid.h"
#include "ui/grid_csv.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace printing {

namespace {

constexpr double kLeftCm = 1.0;
constexpr double kWidthCm = 19.0;
constexpr double kRowCm = 0.6;
constexpr double kMarginCm = 0.12;  // an amount ends this far left of its boundary
constexpr double kBreakCm = 26.5;   // a page ends once a row reaches this
constexpr double kCharWidth = 0.55; // average character width in ems, for the title's size

// An amount of an amount column; any other text (a caption in that column) is written as a text.
bool isAmount(const GridPage& page, std::size_t column, const std::string& text) {
    return column < page.amounts.size() && page.amounts[column] && ui::spreadsheetAmount(text).has_value();
}

bool hasBackground(const ui::GridRow& row) {
    if (row.background) return true;
    return std::any_of(row.cellColours.begin(), row.cellColours.end(),
                       [](const ui::CellColour& c) { return c.background.has_value(); });
}

constexpr double kLineCm = 0.4; // a further line of a text in its row
constexpr double kRecipientLeftCm = 12.0;
constexpr double kRecipientLineCm = 0.45;

// The first characters of `text` that fit in `pixels` as `canvas` draws them in `font`.
std::string fitted(PrintCanvas& canvas, const std::string& text, int pixels, const PrintFont& font) {
    std::string out;
    for (const std::string& character : utf8Characters(text)) {
        if (canvas.textWidth(out + character, font) > pixels) break;
        out += character;
    }
    return out;
}

class GridPrinter {
  public:
    GridPrinter(PrintJob& job, const GridPage& page) : job_(job), page_(page) {
        const std::size_t n = page.titles.size();
        std::vector<double> widths(n, 1.0);
        for (std::size_t i = 0; i < n && i < page.widths.size(); ++i)
            widths[i] = std::max(1, page.widths[i]);
        const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
        double at = 0;
        columns_.push_back(job.pageX(kLeftCm));
        for (double w : widths) {
            at += kWidthCm * w / total;
            columns_.push_back(job.pageX(kLeftCm + at));
        }
        // An amount column too narrow for its widest amount gets a smaller size (drawAmountRight).
        rowFont_ = job.makeFont("arial", 0.22);
        headingFont_ = job.fonts().heading;
        titleFont_ = job.fonts().title;
        const int titleWidth = int(utf8Characters(page.title).size() * kCharWidth * titleFont_.pixelHeight);
        const int room = job.pageX(kWidthCm);
        if (titleWidth > room) titleFont_ = job.makeFont("verdana", 0.4 * double(room) / titleWidth);
    }

    void print() {
        header();
        drawRows(
            job_, page_.rows.size(), kRowCm, [this](std::size_t i) { drawRow(page_.rows[i]); },
            [this] { return job_.cursor.y >= job_.pageY(kBreakCm); }, [this] { header(); });
        job_.ruleTable(columns_, job_.cursor.y);
        job_.drawFooterBar(columns_.front(), columns_.back() - columns_.front());
        job_.endPrintJob();
    }

  private:
    void header() {
        job_.drawLetterhead();
        const bool recipient = !page_.recipient.empty() && job_.page() == 0;
        // Beside the recipient's box, the title and the period line keep to its left.
        const int across =
            job_.pageX(recipient ? kRecipientLeftCm - 0.3 : kLeftCm + kWidthCm) - job_.pageX(kLeftCm);
        PrintFont title = titleFont_;
        while (title.pixelHeight > 1 && job_.canvas().textWidth(page_.title, title) > across)
            title.pixelHeight = title.pixelHeight * 9 / 10;
        job_.selectFont(title);
        job_.drawText(job_.pageX(kLeftCm), job_.pageY(4.0), page_.title);
        job_.selectFont(headingFont_);
        int y = job_.pageY(4.9);
        if (!page_.period.empty())
            for (const std::string& line : job_.wrapText(page_.period, across)) {
                job_.drawText(job_.pageX(kLeftCm), y, line);
                y += job_.pageY(kRecipientLineCm);
            }
        int top = std::max(job_.pageY(5.8), y + job_.pageY(0.4));
        if (recipient) top = std::max(top, drawRecipient());
        job_.cursor.columns = columns_;
        job_.cursor.y = top;
        // Headings too wide for their columns make the band's font smaller, down to the amounts' least
        // size; past it, they are cut.
        PrintFont band = headingFont_;
        const auto tooWide = [&](const PrintFont& font) {
            for (std::size_t c = 0; c < page_.titles.size(); ++c)
                if (job_.canvas().textWidth(store::trim(page_.titles[c]), font) >
                    columns_[c + 1] - columns_[c] - job_.pageX(0.15))
                    return true;
            return false;
        };
        const int least = int(headingFont_.pixelHeight * kSmallestAmountScale);
        while (tooWide(band) && band.pixelHeight * 9 / 10 >= least)
            band.pixelHeight = band.pixelHeight * 9 / 10;
        std::vector<Heading> headings;
        for (std::size_t c = 0; c < page_.titles.size(); ++c) {
            const int x = columns_[c] + job_.pageX(0.1);
            headings.push_back({x, fitted(job_.canvas(), store::trim(page_.titles[c]),
                                          columns_[c + 1] - x - job_.pageX(0.05), band)});
        }
        job_.drawHeadingBand(columns_.front(), columns_.back(), band, headings);
        job_.selectFont(rowFont_);
    }

    // The recipient's box on the right, from the title's line down; returns where the table may start.
    int drawRecipient() {
        const int left = job_.pageX(kRecipientLeftCm), right = job_.pageX(kLeftCm + kWidthCm);
        const int pad = job_.pageX(0.2);
        std::vector<std::string> lines;
        for (const std::string& text : page_.recipient)
            for (const std::string& line : job_.wrapText(text, right - left - 2 * pad))
                lines.push_back(line);
        const int top = job_.pageY(3.7);
        const int bottom = top + job_.pageY(0.25 + kRecipientLineCm * double(lines.size()));
        const std::array<std::array<int, 4>, 4> frame{{{left, top, right, top},
                                                       {left, bottom, right, bottom},
                                                       {left, top, left, bottom},
                                                       {right, top, right, bottom}}};
        for (const auto& [x1, y1, x2, y2] : frame)
            job_.drawLine(x1, y1, x2, y2, kRuleColour);
        int y = top + job_.pageY(0.12);
        for (const std::string& line : lines) {
            job_.drawText(left + pad, y, line);
            y += job_.pageY(kRecipientLineCm);
        }
        return bottom + job_.pageY(0.4);
    }

    void drawRow(const ui::GridRow& row) {
        // The texts first, on the lines their columns need: the row is as high as its longest.
        std::vector<std::vector<std::string>> texts(page_.titles.size());
        std::size_t lines = 1;
        for (std::size_t c = 0; c < page_.titles.size(); ++c) {
            const std::string text = store::trim(row.cell(c));
            if (text.empty() || isAmount(page_, c, text)) continue;
            const int x = columns_[c] + job_.pageX(0.1);
            texts[c] = job_.wrapText(text, columns_[c + 1] - job_.pageX(0.05) - x);
            lines = std::max(lines, texts[c].size());
        }
        const int extra = job_.pageY(kLineCm * double(lines - 1));
        std::optional<ui::Rgb> background;
        if (hasBackground(row)) {
            background = kBandFill;
            job_.fillRect(columns_.front(), job_.cursor.y - job_.pageY(0.2),
                          columns_.back() - columns_.front(), job_.pageY(kRowCm) + extra, kBandFill);
        }
        for (std::size_t c = 0; c < page_.titles.size(); ++c) {
            const std::string text = store::trim(row.cell(c));
            if (text.empty()) continue;
            // A row the grid shows in red (a warning) is printed in red.
            const std::optional<ui::Rgb> ink = row.textColour(int(c));
            if (isAmount(page_, c, text)) {
                job_.drawAmountRight(text, columns_[c + 1], kMarginCm, ink, background);
                continue;
            }
            int y = job_.cursor.y;
            for (const std::string& line : texts[c]) {
                job_.drawText(columns_[c] + job_.pageX(0.1), y, line, ink, background);
                y += job_.pageY(kLineCm);
            }
        }
        job_.cursor.y += extra;
    }

    PrintJob& job_;
    const GridPage& page_;
    std::vector<int> columns_;
    PrintFont rowFont_, headingFont_, titleFont_;
};

} // namespace

GridPage gridPageOf(const ui::GridView* grid, std::string title, std::string period) {
    GridPage page{std::move(title), std::move(period), {}, {}, {}, grid->rows()};
    for (const ui::GridColumn& c : grid->gridModel()->columns()) {
        page.titles.push_back(c.title.toStdString());
        page.widths.push_back(c.width);
        page.amounts.push_back(c.amount);
    }
    return page;
}

std::string periodLine(const std::string& start, const std::string& end) {
    return "Période du: " + start + " au " + end;
}

void printGridPage(ui::Dialogs& dialogs, const Letterhead& letterhead, const GridPage& page) {
    printPages(dialogs, page.rows.size(), letterhead, [&](PrintJob& job) {
        if (!page.titles.empty()) GridPrinter(job, page).print();
    });
}

} // namespace printing
