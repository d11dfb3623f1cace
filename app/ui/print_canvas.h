#pragma once
// The drawing a printed report needs, in printer pixels of the printable area: the page framework
// draws through this interface so that tests can record every call instead of printing.
// It lives beside the Dialogs seam because the printer dialog hands out the canvas of the chosen printer.
#include "ui/grid_data.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QImage;
class QIODevice;
class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace files {
class OutputFile;
}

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
    // Ends drawing and the job, which sends the pages to the printer or the file. False when they did not
    // all get there (a full disk): failureText() then says why when the canvas owns its file's fate.
    virtual bool end() = 0;
    // The « Erreur » box's text for a failed end(), or empty when whoever made the canvas tells it.
    virtual std::string failureText() const { return {}; }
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

// Why a finished PDF file is not whole: a PDF cut short (the disk filled, the writer stopped) lacks the
// end-of-file mark of its trailer. nullopt when it is there.
std::optional<std::string> pdfTrailerMissing(const std::filesystem::path& file);

// Draws on a real printer: the one chosen in the printer dialog, or a PDF file.
class QPainterCanvas : public PrintCanvas {
  public:
    explicit QPainterCanvas(std::unique_ptr<QPrinter> printer);
    ~QPainterCanvas() override;
    // An A4 PDF of the file `path`, written whole or not at all: its bytes go to a part file, checked at
    // end() (every write, the disk, the PDF's trailer). With `putInPlaceAtEnd` end() also puts it in
    // place of `path` and failureText() says why it could not; otherwise putInPlace() does it later.
    static std::unique_ptr<QPainterCanvas> toPdf(const std::string& path, bool putInPlaceAtEnd = false);
    // The same with the page layout and resolution of a printer (a print to a file from the dialog).
    static std::unique_ptr<QPainterCanvas> toPdfLike(const QPrinter& printer, const std::string& path);

    bool begin(const std::string& jobName) override;
    bool end() override;
    std::string failureText() const override;
    // The finished PDF takes the place of its file; false when it could not (the file is as it was).
    bool putInPlace();
    // Why a PDF file could not be written (empty for a printer).
    std::string fileFailureText() const;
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

  private:
    QPainterCanvas(const std::string& path, const QPageLayout& layout, int resolution, bool putInPlaceAtEnd);

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<files::OutputFile> file_;
    std::unique_ptr<QIODevice> fileDevice_;
    std::unique_ptr<QPdfWriter> writer_;
    QPagedPaintDevice* device_ = nullptr; // the printer or the PDF writer
    std::unique_ptr<QPainter> painter_;
    bool putInPlaceAtEnd_ = false;
    bool ended_ = false;
    bool endOk_ = true;
};

} // namespace ui
