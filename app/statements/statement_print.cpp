/*
 * Turns a StatementPrint into pages: printBoundaries spreads the grid's pixel widths over the 19
 * cm between the margins, and Printer converts those to device x once, then draws a header band
 * and the rows, opening a new page with a fresh header when the cursor passes the last-row limit.
 * Text columns wrap between words, measured with the same font and canvas that draw them; amount
 * columns are right-aligned and never wrapped. tabPrint builds the print from a tab's layout, so
 * the window and the exporter produce the same pages.
 */
#include "statements/statement_print.h"

#include "print/print_page.h"
#include "statements/statement_ops.h"

#include <algorithm>

namespace statements {

namespace {

constexpr double kPad = 0.15;          // text starts this far right of its boundary
constexpr double kAmountMargin = 0.12; // an amount ends this far left of its column's right boundary
constexpr double kRowFontCm = 0.18;    // small enough for six amount columns across an A4 page
constexpr double kLineCm = 0.3;        // a further line of a caption or a heading
const ui::Rgb kCompanyInk{50, 50, 50};

// An all-blank string gives empty, because find_first_not_of then returns npos.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Captions keep their leading blanks, which indent them as on screen.
std::string rightTrimmed(const std::string& s) {
    // An all-blank cell trims to empty and wraps to no lines, so nothing is drawn for it.
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Light text shown on a dark band reads dark on paper.
ui::Rgb printedInk(const ui::GridRow& row) {
    if (!row.text) return printing::kInk;
    const ui::Rgb c = *row.text;
    // A colour whose channels sum below 384, an average under 128, is kept: 0,0,128 sums to 128
    // and stays, while 255,255,255 gives 765 and falls back to the default ink.
    return int(c.r) + c.g + c.b < 384 ? c : printing::kInk;
}

class Printer {
  public:
    // x_ gets one more entry than there are columns, so column c spans x_[c] to x_[c + 1].
    Printer(printing::PrintJob& job, const StatementPrint& print) : job_(job), print_(print) {
        for (double cm : printBoundaries(print.columns))
            x_.push_back(job.pageX(cm));
        rowFont_ = job.makeFont("arial", kRowFontCm);
    }

    // run ends the job after drawing; drawStatement calls draw alone so that several statements
    // can share one job.
    void run() {
        draw();
        job_.endPrintJob();
    }

    void draw() {
        pageHeader();
        for (const ui::GridRow& row : print_.rows) {
            // The limit is checked before a row is drawn, so a row starting above it is drawn in
            // full even if its wrapped lines go past; the table is ruled down to the cursor before
            // each break.
            if (job_.cursor.y > job_.pageY(kPrintLastRowTop)) {
                job_.ruleTable(x_, job_.cursor.y);
                job_.newPage();
                pageHeader();
            }
            drawRow(row);
        }
        job_.ruleTable(x_, job_.cursor.y);
        job_.drawFooterBar(job_.pageX(kPrintLeft), job_.pageX(kPrintRight - kPrintLeft));
    }

  private:
    // The width a text of the column may take.
    int room(std::size_t column) const { return x_[column + 1] - x_[column] - 2 * job_.pageX(kPad); }
    // Measured with the row font on the page's canvas, so the wrapping matches what is drawn.
    int width(const std::string& text) const { return job_.canvas().textWidth(text, rowFont_); }

    // The text on as many lines as its column needs, broken between words and measured as the page
    // draws it, so that no caption nor heading is cut; the leading blanks stay on the first line.
    std::vector<std::string> wrapped(const std::string& text, std::size_t column) const {
        std::vector<std::string> lines;
        std::string line;
        std::size_t at = text.find_first_not_of(' ');
        if (at == std::string::npos) return {};
        // Leading blanks become the indent: they open the first line and prefix every further
        // line, so a wrapped caption keeps its on-screen indentation.
        line = text.substr(0, at);
        const std::string indent = line;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            const std::string word = text.substr(at, end - at);
            at = text.find_first_not_of(' ', end);
            if (at == std::string::npos) at = text.size();
            if (word.empty()) continue;
            const std::string joined = trimmed(line).empty() ? line + word : line + " " + word;
            // A word is always taken onto a line holding only the indent, so a single word wider
            // than the column still gets a line of its own instead of being dropped.
            if (width(joined) <= room(column) || trimmed(line).empty()) {
                line = joined;
            } else {
                lines.push_back(line);
                line = indent + word;
            }
        }
        lines.push_back(line);
        return lines;
    }

    void pageHeader() {
        job_.drawLetterhead();
        // A long title in a smaller size, within the page's width.
        ui::PrintFont title = job_.fonts().title;
        const int across = job_.pageX(kPrintRight - kPrintLeft);
        // The title shrinks by a tenth per step until it fits the 19 cm width, stopping at one
        // pixel: 40 px goes to 36, 32, 28 and so on.
        while (title.pixelHeight > 1 && job_.canvas().textWidth(print_.title, title) > across)
            title.pixelHeight = title.pixelHeight * 9 / 10;
        job_.selectFont(title);
        job_.drawText(job_.pageX(kPrintLeft), job_.pageY(4.0), print_.title);
        job_.selectFont(job_.fonts().heading);
        job_.drawText(job_.pageX(kPrintLeft), job_.pageY(4.9),
                      statementDateLine(print_.exercise, print_.asOf), kCompanyInk);
        if (!job_.company().nif.empty())
            job_.drawText(job_.pageX(kPrintLeft + 7.0), job_.pageY(4.9), "NIF : " + job_.company().nif,
                          kCompanyInk);

        // The heading band, as high as its longest heading needs.
        job_.selectFont(rowFont_);
        std::vector<std::vector<std::string>> headings;
        std::size_t most = 1;
        for (std::size_t c = 0; c < print_.columns.size(); ++c) {
            // Headings are trimmed on both sides, unlike row captions, and most keeps the line
            // count of the tallest one, at least one.
            headings.push_back(wrapped(trimmed(print_.columns[c].title), c));
            most = std::max(most, headings.back().size());
        }
        auto& cur = job_.cursor;
        cur.columns = x_; // an amount too wide for its column is drawn smaller, never cut
        cur.bandTop = job_.pageY(kPrintBandTop);
        // Band height is 0.2 cm plus 0.3 cm per heading line, at least 0.8 cm: one or two lines
        // give 0.8 cm, three lines give 1.1 cm.
        cur.bandBottom = cur.bandTop + job_.pageY(std::max(0.8, 0.2 + kLineCm * double(most)));
        job_.fillRect(x_.front(), cur.bandTop, x_.back() - x_.front(), cur.bandBottom - cur.bandTop,
                      printing::kBandFill);
        for (std::size_t c = 0; c < headings.size(); ++c) {
            // A one-line heading starts lower in the band (0.27 cm) than a wrapped one (0.1 cm).
            int y = cur.bandTop + job_.pageY(headings[c].size() == 1 ? 0.27 : 0.1);
            for (const std::string& line : headings[c]) {
                job_.drawText(x_[c] + job_.pageX(kPad), y, line, printing::kBandText, printing::kBandFill);
                y += job_.pageY(kLineCm);
            }
        }
        cur.y = cur.bandBottom + job_.pageY(0.2);
    }

    void drawRow(const ui::GridRow& row) {
        auto& cur = job_.cursor;
        std::vector<std::vector<std::string>> texts(print_.columns.size());
        std::size_t lines = 1;
        for (std::size_t c = 0; c < print_.columns.size(); ++c)
            if (!(c < print_.amounts.size() && print_.amounts[c]) && !row.cell(c).empty()) {
                texts[c] = wrapped(rightTrimmed(row.cell(c)), c);
                lines = std::max(lines, texts[c].size());
            }
        // Each extra line adds 0.3 cm: with rowHeight 0.5, a caption on three lines takes 1.1 cm.
        const int height = job_.pageY(print_.rowHeight + kLineCm * double(lines - 1));
        // The band starts 0.12 cm above the cursor so that it lies behind text drawn at cur.y.
        if (row.background)
            job_.fillRect(x_.front(), cur.y - job_.pageY(0.12), x_.back() - x_.front(), height,
                          printing::kBandFill);
        const ui::Rgb ink = printedInk(row);
        for (std::size_t c = 0; c < print_.columns.size(); ++c) {
            const std::string& text = row.cell(c);
            if (text.empty()) continue;
            if (c < print_.amounts.size() && print_.amounts[c]) {
                job_.drawAmountRight(text, x_[c + 1], kAmountMargin, ink);
                continue;
            }
            int y = cur.y;
            for (const std::string& line : texts[c]) {
                job_.drawText(x_[c] + job_.pageX(kPad), y, line, ink);
                y += job_.pageY(kLineCm);
            }
        }
        cur.y += height;
    }

    printing::PrintJob& job_;
    const StatementPrint& print_;
    std::vector<int> x_;
    ui::PrintFont rowFont_;
};

} // namespace

// Each boundary is the running share of the total width over 19 cm: widths 300 and 100 give 1,
// 15.25 and 20 cm. With all widths zero, max(total, 1) avoids a division by zero and every
// boundary falls on the left margin.
std::vector<double> printBoundaries(const std::vector<ColumnTitle>& columns) {
    int total = 0;
    for (const ColumnTitle& c : columns)
        total += c.width;
    std::vector<double> x{kPrintLeft};
    int sum = 0;
    for (const ColumnTitle& c : columns) {
        sum += c.width;
        x.push_back(kPrintLeft + (kPrintRight - kPrintLeft) * sum / std::max(total, 1));
    }
    return x;
}

StatementPrint tabPrint(int tab, const std::string& dossier, const std::string& exercise,
                        const ui::GridRows& rows, const std::string& asOf) {
    // at() throws for a tab outside the layout list instead of reading past it.
    const TabLayout& layout = statementTabs().at(std::size_t(tab));
    std::vector<bool> amounts(layout.columns.size());
    for (int c : amountColumnsOf(tab))
        if (c >= 0 && c < int(amounts.size())) amounts[std::size_t(c)] = true;
    return {layout.title, dossier, exercise, layout.columns, amounts, rows, asOf};
}

std::string statementDateLine(const std::string& exercise, const std::string& asOf) {
    const std::string yearEnd = "31/12/" + exercise;
    // An empty asOf or 31/12 of the exercise gives the year-end wording; any other date, even a
    // later one, gives "Arrêté au".
    if (asOf.empty() || asOf == yearEnd) return "Exercice clos le " + yearEnd;
    return "Arrêté au " + asOf;
}

void drawStatement(printing::PrintJob& job, const StatementPrint& print) {
    Printer(job, print).draw();
}

void printStatement(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                    const StatementPrint& print) {
    // The row count and the letterhead go to printPages; the job is ended by run inside the
    // callback.
    printing::printPages(dialogs, print.rows.size(), letterhead,
                         [&](printing::PrintJob& job) { Printer(job, print).run(); });
}

} // namespace statements
