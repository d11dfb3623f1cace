#pragma once
// A print canvas for tests: it records every call with the page it fell on, so that positions, texts,
// colours and page breaks can be asserted exactly.
#include "ui/print_canvas.h"

#include <ostream>
#include <string>
#include <vector>

namespace ui {
// Readable failure messages.
inline void PrintTo(const PrintFont& f, std::ostream* os) {
    *os << "{" << f.face << ", " << f.pixelHeight << "}";
}
inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "RGB(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
} // namespace ui

namespace testing_support {

struct CanvasCall {
    enum class Kind { Begin, End, NewPage, Text, Line, Fill, Image };
    Kind kind = Kind::Text;
    int page = 0; // 0-based page the call drew on
    // Text and image: top-left corner; line: (x, y) to (x2, y2); rectangle and image: size in w, h.
    int x = 0, y = 0, x2 = 0, y2 = 0, w = 0, h = 0;
    std::string text;   // drawn text, or the job name for Begin
    ui::PrintFont font; // text only
    ui::Rgb colour;     // ink, line or fill colour
    std::optional<ui::Rgb> background;
};

class RecordingCanvas : public ui::PrintCanvas {
  public:
    // The printable area and screen dpi the framework will read.
    explicit RecordingCanvas(int width = 4800, int height = 6800, int dpi = 96)
        : width_(width), height_(height), dpi_(dpi) {}

    bool refuseBegin = false; // begin() fails, as a printer that cannot start would

    bool begin(const std::string& jobName) override;
    bool end() override;
    void newPage() override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    int screenDpi() const override { return dpi_; }
    void drawText(int x, int y, const std::string& text, const ui::PrintFont& font, const ui::Rgb& ink,
                  const std::optional<ui::Rgb>& background) override;
    // Half an em per character: a plain rule that tests can count on.
    int textWidth(const std::string& text, const ui::PrintFont& font) const override;
    void drawLine(int x1, int y1, int x2, int y2, const ui::Rgb& colour) override;
    void fillRect(int x, int y, int width, int height, const ui::Rgb& colour) override;
    void drawImage(int x, int y, int width, int height, const QImage& image) override;

    std::vector<CanvasCall> calls;

    // Pages drawn so far (1 once begun).
    int pages() const { return page_ + (begun_ ? 1 : 0); }
    bool begun() const { return begun_; }
    bool ended() const { return ended_; }
    std::string jobName() const { return jobName_; }
    std::vector<CanvasCall> ofKind(CanvasCall::Kind kind, int page = -1) const;
    // The texts drawn, in order (on one page when page >= 0).
    std::vector<std::string> texts(int page = -1) const;
    // The n-th text call whose text is `text`; nullptr when there is none.
    const CanvasCall* findText(const std::string& text, int nth = 0) const;
    // Whether a call lies in the foot every report's page ends with (from 28.3 cm down).
    bool inPageFoot(const CanvasCall& call) const { return call.y >= height_ * 28.3 / 29.7; }

  private:
    CanvasCall& add(CanvasCall::Kind kind);
    int width_, height_, dpi_;
    int page_ = 0;
    bool begun_ = false, ended_ = false;
    std::string jobName_;
};

} // namespace testing_support
