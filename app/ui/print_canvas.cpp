#include "ui/print_canvas.h"

#include "files/output_file.h"
#include "files/system.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <optional>

namespace ui {

namespace {

QColor colourOf(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

QFont qFontOf(const PrintFont& font) {
    QFont f(QString::fromStdString(font.face));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(font.pixelHeight > 0 ? font.pixelHeight : 1);
    return f;
}

// The PDF writer's bytes into the part file. The writer does not look at what a write returns: the file
// keeps the failure.
class OutputDevice : public QIODevice {
  public:
    explicit OutputDevice(files::OutputFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return file_.write(data, std::size_t(size)) ? size : -1;
    }

  private:
    files::OutputFile& file_;
};

QPageLayout a4Portrait(int& resolution) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    resolution = printer.resolution();
    return printer.pageLayout();
}

} // namespace

std::optional<std::string> pdfTrailerMissing(const std::filesystem::path& part) {
    std::ifstream in(part, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
    std::string tail(std::size_t(std::min<std::streamoff>(size, 64)), '\0');
    in.seekg(size - std::streamoff(tail.size()));
    in.read(tail.data(), std::streamsize(tail.size()));
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' '))
        tail.pop_back();
    if (in && size > 0 && tail.ends_with("%%EOF")) return std::nullopt;
    return "fichier PDF incomplet";
}

QPainterCanvas::QPainterCanvas(std::unique_ptr<QPrinter> printer)
    : printer_(std::move(printer)), device_(printer_.get()) {}

QPainterCanvas::QPainterCanvas(const std::string& path, const QPageLayout& layout, int resolution,
                               bool putInPlaceAtEnd)
    : file_(std::make_unique<files::OutputFile>(files::utf8Path(path))), putInPlaceAtEnd_(putInPlaceAtEnd) {
    fileDevice_ = std::make_unique<OutputDevice>(*file_);
    writer_ = std::make_unique<QPdfWriter>(fileDevice_.get());
    writer_->setResolution(resolution);
    writer_->setPageLayout(layout);
    writer_->setCreator(QStringLiteral("Vexcal"));
    device_ = writer_.get();
}

QPainterCanvas::~QPainterCanvas() {
    end();
}

std::unique_ptr<QPainterCanvas> QPainterCanvas::toPdf(const std::string& path, bool putInPlaceAtEnd) {
    int resolution = 0;
    const QPageLayout layout = a4Portrait(resolution);
    return std::unique_ptr<QPainterCanvas>(new QPainterCanvas(path, layout, resolution, putInPlaceAtEnd));
}

std::unique_ptr<QPainterCanvas> QPainterCanvas::toPdfLike(const QPrinter& printer, const std::string& path) {
    return std::unique_ptr<QPainterCanvas>(
        new QPainterCanvas(path, printer.pageLayout(), printer.resolution(), true));
}

bool QPainterCanvas::begin(const std::string& jobName) {
    if (printer_) printer_->setDocName(QString::fromStdString(jobName));
    if (writer_) writer_->setTitle(QString::fromStdString(jobName));
    if (file_ && !file_->open()) return false;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(device_)) {
        painter_.reset();
        return false;
    }
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    return true;
}

bool QPainterCanvas::end() {
    if (ended_) return endOk_;
    if (painter_ && painter_->isActive()) endOk_ = painter_->end();
    painter_.reset();
    if (!file_) return endOk_; // a printer: asked again at the next job
    ended_ = true;
    fileDevice_->close();
    endOk_ = file_->finish(pdfTrailerMissing) && endOk_;
    if (endOk_ && putInPlaceAtEnd_) endOk_ = file_->commit();
    if (!endOk_) file_->discard();
    return endOk_;
}

bool QPainterCanvas::putInPlace() {
    return file_ && end() && file_->commit();
}

std::string QPainterCanvas::fileFailureText() const {
    if (!file_) return {};
    return file_->failed() ? file_->failureText() : files::writeFailureText(file_->target().string());
}

std::string QPainterCanvas::failureText() const {
    return putInPlaceAtEnd_ ? fileFailureText() : std::string();
}

void QPainterCanvas::newPage() {
    device_->newPage();
}

int QPainterCanvas::width() const {
    if (printer_) return printer_->pageRect(QPrinter::DevicePixel).toRect().width();
    return writer_->pageLayout().paintRectPixels(writer_->resolution()).width();
}

int QPainterCanvas::height() const {
    if (printer_) return printer_->pageRect(QPrinter::DevicePixel).toRect().height();
    return writer_->pageLayout().paintRectPixels(writer_->resolution()).height();
}

int QPainterCanvas::screenDpi() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? int(screen->logicalDotsPerInchY() + 0.5) : 0;
}

void QPainterCanvas::drawText(int x, int y, const std::string& text, const PrintFont& font, const Rgb& ink,
                              const std::optional<Rgb>& background) {
    if (!painter_) return;
    painter_->setFont(qFontOf(font));
    const QString s = QString::fromStdString(text);
    const QFontMetrics metrics = painter_->fontMetrics();
    if (background)
        painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()),
                           colourOf(*background));
    painter_->setPen(colourOf(ink));
    painter_->drawText(QPoint(x, y + metrics.ascent()), s);
}

int QPainterCanvas::textWidth(const std::string& text, const PrintFont& font) const {
    // Measured as the printer lays the text out, so that right-aligned amounts end where they should.
    return QFontMetrics(qFontOf(font), device_).horizontalAdvance(QString::fromStdString(text));
}

void QPainterCanvas::drawLine(int x1, int y1, int x2, int y2, const Rgb& colour) {
    if (!painter_) return;
    // About 0.17 mm whatever the resolution: a one-pixel line vanishes on a 1200-dpi page.
    QPen pen(colourOf(colour));
    pen.setWidth(std::max(1, device_->logicalDpiY() / 150));
    pen.setCapStyle(Qt::SquareCap);
    painter_->setPen(pen);
    painter_->drawLine(x1, y1, x2, y2);
}

void QPainterCanvas::fillRect(int x, int y, int width, int height, const Rgb& colour) {
    if (painter_) painter_->fillRect(QRect(x, y, width, height), colourOf(colour));
}

void QPainterCanvas::drawImage(int x, int y, int width, int height, const QImage& image) {
    if (painter_ && !image.isNull()) painter_->drawImage(QRect(x, y, width, height), image);
}

} // namespace ui
