#include "ui/print_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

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

} // namespace

QPainterCanvas::QPainterCanvas(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

QPainterCanvas::~QPainterCanvas() {
    end();
}

std::unique_ptr<QPainterCanvas> QPainterCanvas::toPdf(const std::string& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    return std::make_unique<QPainterCanvas>(std::move(printer));
}

bool QPainterCanvas::begin(const std::string& jobName) {
    printer_->setDocName(QString::fromStdString(jobName));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        return false;
    }
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    return true;
}

void QPainterCanvas::end() {
    if (painter_ && painter_->isActive()) painter_->end();
    painter_.reset();
}

void QPainterCanvas::newPage() {
    printer_->newPage();
}

int QPainterCanvas::width() const {
    return printer_->pageRect(QPrinter::DevicePixel).toRect().width();
}

int QPainterCanvas::height() const {
    return printer_->pageRect(QPrinter::DevicePixel).toRect().height();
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
    return QFontMetrics(qFontOf(font), printer_.get()).horizontalAdvance(QString::fromStdString(text));
}

void QPainterCanvas::drawLine(int x1, int y1, int x2, int y2, const Rgb& colour) {
    if (!painter_) return;
    // About 0.17 mm whatever the resolution: a one-pixel line vanishes on a 1200-dpi page.
    QPen pen(colourOf(colour));
    pen.setWidth(std::max(1, printer_->resolution() / 150));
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
