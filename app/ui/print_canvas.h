#pragma once
// The drawing a printed report needs, in printer pixels of the printable area: the page framework
// draws through this interface so that tests can record every call instead of printing.
// It lives beside the Dialogs seam because the printer dialog hands out the canvas of the chosen printer.
#include "ui/grid_data.h"

#include <memory>
#include <optional>
#include <string>

class QImage;
class QPainter;
class QPrinter;

namespace ui {

// A print font: a face and its em height in printer pixels; never bold.
struct PrintFont {
    std::string face;
    int pixelHeight = 0;
    bool operator==(const PrintFont&) const = default;
};

class PrintCanvas {
  public:
    virtual ~PrintCanvas() = default;

    // Starts the named job and drawing on its first page; false when either cannot start
    // (the job is then closed empty).
    virtual bool begin(const std::string& jobName) = 0;
    // Ends drawing and the job, which sends the pages to the printer.
    virtual void end() = 0;
    virtual void newPage() = 0;

    // The printable area in printer pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Logical pixels per inch of the screen (print font sizes are derived from it); 0 when unknown.
    virtual int screenDpi() const = 0;

    // Text with its top-left corner at (x, y); the background, when given, fills the text's box.
    virtual void drawText(int x, int y, const std::string& text, const PrintFont& font, const Rgb& ink,
                          const std::optional<Rgb>& background) = 0;
    // The width of `text` in `font`, in printer pixels: texts are placed from their right end with it.
    virtual int textWidth(const std::string& text, const PrintFont& font) const = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2, const Rgb& colour) = 0;
    virtual void fillRect(int x, int y, int width, int height, const Rgb& colour) = 0;
    virtual void drawImage(int x, int y, int width, int height, const QImage& image) = 0;
};

// Draws on a real printer: the one chosen in the printer dialog, or a PDF file.
class QPainterCanvas : public PrintCanvas {
  public:
    explicit QPainterCanvas(std::unique_ptr<QPrinter> printer);
    ~QPainterCanvas() override;
    // An A4 printer writing the PDF file `path`.
    static std::unique_ptr<QPainterCanvas> toPdf(const std::string& path);

    bool begin(const std::string& jobName) override;
    void end() override;
    void newPage() override;
    int width() const override;
    int height() const override;
    int screenDpi() const override;
    void drawText(int x, int y, const std::string& text, const PrintFont& font, const Rgb& ink,
                  const std::optional<Rgb>& background) override;
    int textWidth(const std::string& text, const PrintFont& font) const override;
    void drawLine(int x1, int y1, int x2, int y2, const Rgb& colour) override;
    void fillRect(int x, int y, int width, int height, const Rgb& colour) override;
    void drawImage(int x, int y, int width, int height, const QImage& image) override;

    QPrinter& printer() { return *printer_; }

  private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace ui
