#include "print/print_page.h"

#include "store/dates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace printing {

namespace {

// Draws nothing: a report runs on it once to know how many pages it will take and how wide its
// amounts are. Texts are measured as the printer measures them: a wrapped title moves a page break.
class PageCounter : public PrintCanvas {
  public:
    explicit PageCounter(const PrintCanvas& printer)
        : printer_(printer), width_(printer.width()), height_(printer.height()), dpi_(printer.screenDpi()) {}
    bool begin(const std::string&) override { return true; }
    bool end() override { return true; }
    void newPage() override { ++pages_; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    int screenDpi() const override { return dpi_; }
    void drawText(int, int, const std::string&, const PrintFont&, const ui::Rgb&,
                  const std::optional<ui::Rgb>&) override {}
    int textWidth(const std::string& text, const PrintFont& font) const override {
        return printer_.textWidth(text, font);
    }
    void drawLine(int, int, int, int, const ui::Rgb&) override {}
    void fillRect(int, int, int, int, const ui::Rgb&) override {}
    void drawImage(int, int, int, int, const QImage&) override {}
    int pages() const { return pages_; }

  private:
    const PrintCanvas& printer_;
    int width_, height_, dpi_;
    int pages_ = 1;
};

std::string printedNow() {
    const store::TimeOfDay t = store::timeOfDay();
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", t.hour, t.minute);
    return store::formatDate(store::today()) + " à " + time;
}

} // namespace

PrintJob::PrintJob(std::shared_ptr<PrintCanvas> canvas, Letterhead letterhead, std::optional<PageFoot> foot)
    : canvas_(std::move(canvas)), letterhead_(std::move(letterhead)), foot_(std::move(foot)) {
    fonts_ = {makeFont("verdana", 0.4),  makeFont("arial", 0.25),   makeFont("arial", 0.22),
              makeFont("verdana", 0.26), makeFont("verdana", 0.29), makeFont("verdana", 0.32),
              makeFont("arial", 0.32)};
    font_ = fonts_.row;
}

PrintJob::~PrintJob() {
    endPrintJob();
}

int PrintJob::pageX(double cm) const {
    return int(std::lround(cm * canvas_->width() / 21.0));
}

int PrintJob::pageY(double cm) const {
    return int(std::lround(cm * canvas_->height() / 29.7));
}

PrintFont PrintJob::makeFont(const std::string& face, double sizeCm) const {
    const int dpi = canvas_->screenDpi() > 0 ? canvas_->screenDpi() : 96;
    return {face, int(std::lround(pageY(sizeCm) * double(dpi) / 72.0))};
}

void PrintJob::drawText(int x, int y, const std::string& text, const std::optional<ui::Rgb>& ink,
                        const std::optional<ui::Rgb>& background) {
    canvas_->drawText(x, y, text, font_, ink.value_or(kInk), background);
}

void PrintJob::drawLine(int x1, int y1, int x2, int y2, const ui::Rgb& colour) {
    canvas_->drawLine(x1, y1, x2, y2, colour);
}

void PrintJob::fillRect(int x, int y, int width, int height, const ui::Rgb& colour) {
    canvas_->fillRect(x, y, width, height, colour);
}

void PrintJob::drawLetterhead() {
    canvas_->drawImage(pageX(1.0), pageY(0.2), pageX(19.4), pageY(3.0), letterhead_.picture);
    const store::CompanyIdentity& c = letterhead_.company;
    const int x = pageX(1.8); // right of the picture's accent bar
    if (!c.name.empty())
        canvas_->drawText(x, pageY(0.45), c.name, fonts_.title, kCompanyNameInk, std::nullopt);
    double y = 1.2;
    for (const std::string& line : {c.activity, addressLine(c), identifiersLine(c)}) {
        if (line.empty()) continue;
        canvas_->drawText(x, pageY(y), line, fonts_.heading, kInk, std::nullopt);
        y += 0.45;
    }
}

void PrintJob::beginPageHeader(const std::vector<double>& columnsCm, double titleXCm,
                               const std::string& title) {
    drawLetterhead();
    cursor.columns.clear();
    for (double cm : columnsCm)
        cursor.columns.push_back(pageX(cm));
    font_ = fonts_.title;
    drawText(pageX(titleXCm), pageY(4.0), title);
    font_ = fonts_.heading;
}

void PrintJob::drawHeadingBand(int left, int right, const PrintFont& font,
                               const std::vector<Heading>& headings) {
    cursor.bandTop = cursor.y;
    cursor.bandBottom = cursor.bandTop + pageY(0.8);
    canvas_->fillRect(left, cursor.bandTop, right - left, cursor.bandBottom - cursor.bandTop, kBandFill);
    cursor.y = cursor.bandTop + pageY(0.3);
    font_ = font;
    for (const Heading& h : headings)
        canvas_->drawText(h.x, cursor.y, h.text, font_, kBandText, kBandFill);
    cursor.y = cursor.bandBottom + pageY(0.4);
}

std::tuple<int, std::string, int> PrintJob::amountKey(int rightEdge) const {
    return {rightEdge, font_.face, font_.pixelHeight};
}

PrintFont PrintJob::amountFont(int rightEdge, double marginCm) const {
    // The room between the column's left boundary (the last one before rightEdge) and the margin.
    int left = -1;
    for (int x : cursor.columns)
        if (x < rightEdge) left = std::max(left, x);
    if (left < 0) return font_;
    const int room = rightEdge - pageX(marginCm) - left - pageX(0.05);
    const auto key = amountKey(rightEdge);
    WidestAmount widest;
    for (const AmountColumns* seen : {&known_, &amounts_})
        if (auto it = seen->find(key); it != seen->end() && it->second.width > widest.width)
            widest = it->second;
    if (room <= 0 || widest.width <= room) return font_;
    // Made once per column and widest amount: a journal draws hundreds of thousands of amounts.
    auto& [forWidth, fitted] = fitted_[key];
    if (forWidth == widest.width && fitted.pixelHeight > 0) return fitted;
    const int smallest = std::max(1, int(font_.pixelHeight * kSmallestAmountScale));
    PrintFont font = font_;
    font.pixelHeight = std::max(smallest, int(std::int64_t(font_.pixelHeight) * room / widest.width));
    // Widths do not scale exactly with the size: step down until the widest fits.
    while (font.pixelHeight > smallest && canvas_->textWidth(widest.text, font) > room)
        --font.pixelHeight;
    forWidth = widest.width;
    fitted = font;
    return font;
}

void PrintJob::drawAmountRight(const std::string& text, int rightEdge, double marginCm,
                               const std::optional<ui::Rgb>& ink, const std::optional<ui::Rgb>& background) {
    const std::size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos) return;
    const std::string amount = text.substr(0, end + 1);
    WidestAmount& widest = amounts_[amountKey(rightEdge)];
    const int width = canvas_->textWidth(amount, font_);
    if (width > widest.width) widest = {amount, width};
    const PrintFont font = amountFont(rightEdge, marginCm);
    cursor.amountX = rightEdge - pageX(marginCm) - (font == font_ ? width : canvas_->textWidth(amount, font));
    canvas_->drawText(cursor.amountX, cursor.y, amount, font, ink.value_or(kInk), background);
}

std::vector<std::string> PrintJob::wrapText(const std::string& text, int width) const {
    std::vector<std::string> lines;
    const auto fits = [&](const std::string& line) { return canvas_->textWidth(line, font_) <= width; };
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (word.empty()) continue;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word wider than the column alone goes on as many lines as it needs.
        for (const std::string& character : utf8Characters(word)) {
            if (!line.empty() && !fits(line + character)) {
                lines.push_back(line);
                line.clear();
            }
            line += character;
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

void PrintJob::ruleTable(const std::vector<int>& columns, int tableBottom) {
    cursor.tableBottom = tableBottom;
    if (columns.empty()) return;
    const int left = columns.front(), right = columns.back();
    for (int y : {cursor.bandTop, cursor.bandBottom, tableBottom})
        canvas_->drawLine(left, y, right, y, kRuleColour);
    for (int x : columns)
        canvas_->drawLine(x, cursor.bandTop, x, tableBottom, kRuleColour);
}

std::string PrintJob::footText(int page) const {
    return "Imprimé le " + (foot_ ? foot_->printedAt : printedNow()) + " – page " + std::to_string(page + 1) +
           " / " + std::to_string(foot_ ? foot_->pages : page + 1) +
           " – Empreinte : " + letterhead_.fingerprint;
}

// Under the closing bar's place: the company's name, then the print's date, page and fingerprint.
void PrintJob::drawPageFoot() {
    if (!foot_) return;
    const int x = pageX(1.0);
    if (!letterhead_.company.name.empty())
        canvas_->drawText(x, pageY(28.4), letterhead_.company.name, fonts_.heading, kInk, std::nullopt);
    canvas_->drawText(x, pageY(28.8), footText(page_), fonts_.heading, kInk, std::nullopt);
    if (!letterhead_.notice.empty())
        canvas_->drawText(pageX(20.0) - canvas_->textWidth(letterhead_.notice, fonts_.heading), pageY(28.4),
                          letterhead_.notice, fonts_.heading, kInk, std::nullopt);
}

void PrintJob::newPage() {
    drawPageFoot();
    canvas_->newPage();
    ++page_;
}

void PrintJob::drawFooterBar(int left, int width) {
    canvas_->fillRect(left, pageY(28.0), width, pageY(0.2), kFooterBarColour);
}

bool PrintJob::endPrintJob() {
    if (ended_) return endedWell_;
    ended_ = true;
    drawPageFoot();
    endedWell_ = canvas_->end();
    return endedWell_;
}

void drawRows(PrintJob& job, std::size_t count, double rowHeightCm,
              const std::function<void(std::size_t)>& drawRow, const std::function<bool()>& pageFull,
              const std::function<void()>& pageHeader) {
    PageCursor& at = job.cursor;
    for (std::size_t i = 0; i < count; ++i) {
        drawRow(i);
        at.y += job.pageY(rowHeightCm);
        ++at.linesOnPage;
        if (pageFull() && i + 1 < count) {
            job.ruleTable(at.columns, at.y);
            job.newPage();
            pageHeader();
            at.linesOnPage = 0;
        }
    }
}

namespace {

// The chosen printer with its job begun; nullptr when there is nothing to print (said in a box), the
// dialog was cancelled or the job could not start.
std::shared_ptr<PrintCanvas> startJob(ui::Dialogs& dialogs, std::size_t rowCount) {
    if (rowCount == 0) {
        dialogs.message("Erreur", kNothingToPrint);
        return nullptr;
    }
    std::shared_ptr<PrintCanvas> canvas = dialogs.choosePrinter();
    if (!canvas) return nullptr;
    if (!canvas->begin(kPrintJobName)) {
        if (!canvas->end() && !canvas->failureText().empty())
            dialogs.message("Erreur", canvas->failureText());
        return nullptr;
    }
    return canvas;
}

} // namespace

std::unique_ptr<PrintJob> beginPrintJob(ui::Dialogs& dialogs, std::size_t rowCount,
                                        const Letterhead& letterhead) {
    std::shared_ptr<PrintCanvas> canvas = startJob(dialogs, rowCount);
    return canvas ? std::make_unique<PrintJob>(std::move(canvas), letterhead) : nullptr;
}

bool printPages(ui::Dialogs& dialogs, std::size_t rowCount, const Letterhead& letterhead,
                const std::function<void(PrintJob& job)>& draw) {
    std::shared_ptr<PrintCanvas> canvas = startJob(dialogs, rowCount);
    if (!canvas) return false;
    PageFoot foot{printedNow(), 0};
    PrintJob::AmountColumns widest;
    {
        auto counter = std::make_shared<PageCounter>(*canvas);
        PrintJob dry(counter, letterhead);
        draw(dry);
        dry.endPrintJob();
        foot.pages = counter->pages();
        widest = dry.amountColumns();
    }
    PrintJob job(canvas, letterhead, foot);
    job.knowAmountColumns(std::move(widest));
    draw(job);
    if (job.endPrintJob()) return true;
    // A print to a file that did not get whole onto the disk: the earlier file stands.
    if (const std::string failure = canvas->failureText(); !failure.empty())
        dialogs.message("Erreur", failure);
    return false;
}

std::vector<std::string> utf8Characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace printing
