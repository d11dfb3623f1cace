#include "statements/statement_print.h"

#include "print/print_page.h"

#include <algorithm>

namespace statements {

namespace {

constexpr double kPad = 0.15;          // text starts this far right of its boundary
constexpr double kAmountMargin = 0.12; // an amount ends this far left of its column's right boundary
constexpr double kRowFontCm = 0.18;    // small enough for six amount columns across an A4 page
constexpr double kCharWidthEm = 0.55;  // average width of a character, for fitting texts to columns
const ui::Rgb kCompanyInk{50, 50, 50};

// How many characters of a font of `sizeCm` fit in `widthCm` (em = size x 96 / 72 on paper).
std::size_t charsFitting(double widthCm, double sizeCm) {
    const double perChar = sizeCm * 96.0 / 72.0 * kCharWidthEm;
    return std::size_t(std::max(1.0, (widthCm - 2 * kPad) / perChar));
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Captions keep their leading blanks, which indent them as on screen.
std::string rightTrimmed(const std::string& s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// At most `n` characters; a longer text ends with "…".
std::string fitted(const std::string& text, std::size_t n) {
    const auto chars = printing::utf8Characters(text);
    if (chars.size() <= n) return text;
    std::string out;
    for (std::size_t i = 0; i + 1 < n; ++i)
        out += chars[i];
    return out + "\u2026";
}

// A heading on at most two lines of `n` characters, broken between words.
std::vector<std::string> headingLines(const std::string& text, std::size_t n) {
    const std::string t = trimmed(text);
    if (printing::utf8Characters(t).size() <= n) return {t};
    std::size_t cut = std::string::npos;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == ' ' && printing::utf8Characters(t.substr(0, i)).size() <= n) cut = i;
    if (cut == std::string::npos) return {fitted(t, n)};
    return {t.substr(0, cut), fitted(t.substr(cut + 1), n)};
}

// Light text shown on a dark band reads dark on paper.
ui::Rgb printedInk(const ui::GridRow& row) {
    if (!row.text) return printing::kInk;
    const ui::Rgb c = *row.text;
    return int(c.r) + c.g + c.b < 384 ? c : printing::kInk;
}

class Printer {
  public:
    Printer(printing::PrintJob& job, const StatementPrint& print) : job_(job), print_(print) {
        for (double cm : printBoundaries(print.columns))
            x_.push_back(job.pageX(cm));
        rowFont_ = job.makeFont("arial", kRowFontCm);
        const auto bounds = printBoundaries(print.columns);
        for (std::size_t c = 0; c < print.columns.size(); ++c) {
            const double width = bounds[c + 1] - bounds[c];
            fits_.push_back(charsFitting(width, kRowFontCm));
        }
    }

    void run() {
        pageHeader();
        for (const ui::GridRow& row : print_.rows) {
            if (job_.cursor.y > job_.pageY(kPrintLastRowTop)) {
                job_.ruleTable(x_, job_.cursor.y);
                job_.newPage();
                pageHeader();
            }
            drawRow(row);
        }
        job_.ruleTable(x_, job_.cursor.y);
        job_.drawFooterBar(job_.pageX(kPrintLeft), job_.pageX(kPrintRight - kPrintLeft));
        job_.endPrintJob();
    }

  private:
    void pageHeader() {
        job_.drawLetterhead();
        job_.selectFont(job_.fonts().title);
        job_.drawText(job_.pageX(kPrintLeft), job_.pageY(4.0), print_.title);
        job_.selectFont(job_.fonts().heading);
        job_.drawText(job_.pageX(kPrintLeft), job_.pageY(4.9),
                      statementDateLine(print_.exercise, print_.asOf), kCompanyInk);
        if (!job_.company().nif.empty())
            job_.drawText(job_.pageX(kPrintLeft + 7.0), job_.pageY(4.9), "NIF : " + job_.company().nif,
                          kCompanyInk);

        // The heading band, its headings on one or two lines.
        auto& cur = job_.cursor;
        cur.columns = x_; // an amount too wide for its column is drawn smaller, never cut
        cur.bandTop = job_.pageY(kPrintBandTop);
        cur.bandBottom = cur.bandTop + job_.pageY(0.8);
        job_.fillRect(x_.front(), cur.bandTop, x_.back() - x_.front(), cur.bandBottom - cur.bandTop,
                      printing::kBandFill);
        job_.selectFont(rowFont_);
        for (std::size_t c = 0; c < print_.columns.size(); ++c) {
            const auto lines = headingLines(print_.columns[c].title, fits_[c]);
            int y = cur.bandTop + job_.pageY(lines.size() == 1 ? 0.27 : 0.1);
            for (const std::string& line : lines) {
                job_.drawText(x_[c] + job_.pageX(kPad), y, line, printing::kBandText, printing::kBandFill);
                y += job_.pageY(0.32);
            }
        }
        cur.y = cur.bandBottom + job_.pageY(0.2);
    }

    void drawRow(const ui::GridRow& row) {
        auto& cur = job_.cursor;
        if (row.background)
            job_.fillRect(x_.front(), cur.y - job_.pageY(0.12), x_.back() - x_.front(),
                          job_.pageY(kPrintRowHeight), printing::kBandFill);
        const ui::Rgb ink = printedInk(row);
        for (std::size_t c = 0; c < print_.columns.size(); ++c) {
            const std::string& text = row.cell(c);
            if (text.empty()) continue;
            if (c < print_.amounts.size() && print_.amounts[c])
                job_.drawAmountRight(text, x_[c + 1], kAmountMargin, ink);
            else
                job_.drawText(x_[c] + job_.pageX(kPad), cur.y, fitted(rightTrimmed(text), fits_[c]), ink);
        }
        cur.y += job_.pageY(kPrintRowHeight);
    }

    printing::PrintJob& job_;
    const StatementPrint& print_;
    std::vector<int> x_;
    ui::PrintFont rowFont_;
    std::vector<std::size_t> fits_;
};

} // namespace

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

std::string statementDateLine(const std::string& exercise, const std::string& asOf) {
    const std::string yearEnd = "31/12/" + exercise;
    if (asOf.empty() || asOf == yearEnd) return "Exercice clos le " + yearEnd;
    return "Arrêté au " + asOf;
}

void printStatement(ui::Dialogs& dialogs, const printing::Letterhead& letterhead,
                    const StatementPrint& print) {
    printing::printPages(dialogs, print.rows.size(), letterhead,
                         [&](printing::PrintJob& job) { Printer(job, print).run(); });
}

} // namespace statements
