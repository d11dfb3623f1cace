/*
 * Records, in call order, every drawing call a printing routine makes on this canvas, each tagged
 * with the page it fell on, so that tests read what was drawn instead of rendering it. Every call
 * goes through add, which stamps the current page. Nothing is recorded before a successful begin,
 * and newPage moves the page on. ofKind, texts and findText filter the recorded list.
 */
#include "support/recording_canvas.h"

namespace testing_support {

// The reference points into the vector and is valid only until the next call is added, so callers
// fill its fields at once.
CanvasCall& RecordingCanvas::add(CanvasCall::Kind kind) {
    CanvasCall call;
    call.kind = kind;
    call.page = page_;
    calls.push_back(std::move(call));
    return calls.back();
}

bool RecordingCanvas::begin(const std::string& jobName) {
    // The job name is kept even when refuseBegin makes begin fail.
    jobName_ = jobName;
    if (refuseBegin) return false;
    begun_ = true;
    add(CanvasCall::Kind::Begin).text = jobName;
    return true;
}

bool RecordingCanvas::end() {
    // An end without a successful begin, or a second end, records nothing and still returns true.
    if (!begun_ || ended_) return true;
    ended_ = true;
    add(CanvasCall::Kind::End);
    return true;
}

void RecordingCanvas::newPage() {
    // The page is counted first, so the NewPage call carries the number of the page it opens.
    ++page_;
    add(CanvasCall::Kind::NewPage);
}

void RecordingCanvas::drawText(int x, int y, const std::string& text, const ui::PrintFont& font,
                               const ui::Rgb& ink, const std::optional<ui::Rgb>& background) {
    CanvasCall& c = add(CanvasCall::Kind::Text);
    c.x = x;
    c.y = y;
    c.text = text;
    c.font = font;
    c.colour = ink;
    c.background = background;
}

int RecordingCanvas::textWidth(const std::string& text, const ui::PrintFont& font) const {
    int characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters; // UTF-8 continuation bytes belong to their character
    // Half the font's pixel height for each character: "Été" is 5 bytes but 3 characters, so at a
    // pixelHeight of 12 its width is 3 × 6 = 18.
    return characters * (font.pixelHeight / 2);
}

void RecordingCanvas::drawLine(int x1, int y1, int x2, int y2, const ui::Rgb& colour) {
    CanvasCall& c = add(CanvasCall::Kind::Line);
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.colour = colour;
}

void RecordingCanvas::fillRect(int x, int y, int width, int height, const ui::Rgb& colour) {
    CanvasCall& c = add(CanvasCall::Kind::Fill);
    c.x = x;
    c.y = y;
    c.w = width;
    c.h = height;
    c.colour = colour;
}

void RecordingCanvas::drawImage(int x, int y, int width, int height, const QImage&) {
    CanvasCall& c = add(CanvasCall::Kind::Image);
    c.x = x;
    c.y = y;
    c.w = width;
    c.h = height;
}

// A negative page takes calls from every page.
std::vector<CanvasCall> RecordingCanvas::ofKind(CanvasCall::Kind kind, int page) const {
    std::vector<CanvasCall> out;
    for (const CanvasCall& c : calls)
        if (c.kind == kind && (page < 0 || c.page == page)) out.push_back(c);
    return out;
}

std::vector<std::string> RecordingCanvas::texts(int page) const {
    std::vector<std::string> out;
    for (const CanvasCall& c : ofKind(CanvasCall::Kind::Text, page))
        out.push_back(c.text);
    return out;
}

// nth counts matches from 0 and goes down only on a matching text: nth 1 returns the second
// "Total" drawn, and nullptr if there are fewer.
const CanvasCall* RecordingCanvas::findText(const std::string& text, int nth) const {
    for (const CanvasCall& c : calls)
        if (c.kind == CanvasCall::Kind::Text && c.text == text && nth-- == 0) return &c;
    return nullptr;
}

} // namespace testing_support
