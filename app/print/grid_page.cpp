#include "print/grid_page.h"

#include "print/print_page.h"
#include "store/amounts.h"
#include "ui/grid.h"
#include "ui/grid_csv.h"

#include <algorithm>
#include <numeric>

namespace printing {

namespace {

constexpr double kLeftCm = 1.0;
constexpr double kWidthCm = 19.0;
constexpr double kRowCm = 0.6;
constexpr double kMarginCm = 0.12;  // an amount ends this far left of its boundary
constexpr double kBreakCm = 26.5;   // a page ends once a row reaches this
constexpr double kCharWidth = 0.55; // average character width in ems, to cut texts that would overflow

// An amount of an amount column; any other text (a caption in that column) is written as a text.
bool isAmount(const GridPage& page, std::size_t column, const std::string& text) {
    return column < page.amounts.size() && page.amounts[column] && ui::spreadsheetAmount(text).has_value();
}

bool hasBackground(const ui::GridRow& row) {
    if (row.background) return true;
    return std::any_of(row.cellColours.begin(), row.cellColours.end(),
                       [](const ui::CellColour& c) { return c.background.has_value(); });
}

// The first characters of `text` that fit in `pixels` at the font's em height.
std::string fitted(const std::string& text, int pixels, int emPixels) {
    const int most = std::max(0, int(pixels / (kCharWidth * std::max(1, emPixels))));
    std::vector<std::string> characters = utf8Characters(text);
    if (int(characters.size()) <= most) return text;
    std::string out;
    for (int i = 0; i < most; ++i)
        out += characters[std::size_t(i)];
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
        job_.selectFont(titleFont_);
        job_.drawText(job_.pageX(kLeftCm), job_.pageY(4.0), page_.title);
        job_.selectFont(headingFont_);
        if (!page_.period.empty()) job_.drawText(job_.pageX(kLeftCm), job_.pageY(4.9), page_.period);
        job_.cursor.columns = columns_;
        job_.cursor.y = job_.pageY(5.8);
        std::vector<Heading> headings;
        for (std::size_t c = 0; c < page_.titles.size(); ++c) {
            const int x = columns_[c] + job_.pageX(0.1);
            headings.push_back(
                {x, fitted(store::trim(page_.titles[c]), columns_[c + 1] - x, headingFont_.pixelHeight)});
        }
        job_.drawHeadingBand(columns_.front(), columns_.back(), headingFont_, headings);
        job_.selectFont(rowFont_);
    }

    void drawRow(const ui::GridRow& row) {
        std::optional<ui::Rgb> background;
        if (hasBackground(row)) {
            background = kBandFill;
            job_.fillRect(columns_.front(), job_.cursor.y - job_.pageY(0.2),
                          columns_.back() - columns_.front(), job_.pageY(kRowCm), kBandFill);
        }
        for (std::size_t c = 0; c < page_.titles.size(); ++c) {
            const std::string text = store::trim(row.cell(c));
            if (text.empty()) continue;
            if (isAmount(page_, c, text)) {
                job_.drawAmountRight(text, columns_[c + 1], kMarginCm, std::nullopt, background);
            } else {
                const int x = columns_[c] + job_.pageX(0.1);
                job_.drawText(x, job_.cursor.y, fitted(text, columns_[c + 1] - x, rowFont_.pixelHeight),
                              std::nullopt, background);
            }
        }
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
