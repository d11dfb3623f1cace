// Draws the program's pictures (our own artwork) at their fixed sizes and formats:
// make_artwork OUTDIR -> banner.jpg 637x261, background.bmp 1171x538, tools.jpg 32x32,
// letterhead.bmp 997x194, icon.png 256x256, icon.ico (twelve sizes from 16x16 to 64x64, for Windows).
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Palette shared by every picture; gold also marks the tallest bar of the mark.
const QColor kNavy(18, 52, 86);
const QColor kTeal(0, 121, 140);
const QColor kGold(232, 170, 66);

// Sizes are set in pixels, not points, so the text keeps the same size in the fixed-size images
// whatever the screen resolution; the sans-serif hint steers the fallback when the face is
// missing.
QFont font(const char* face, int pixelSize, int weight = QFont::Normal) {
    QFont f(face);
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// The product mark: three rising bars in a rounded square, a ledger rule under them.
void drawMark(QPainter& p, const QRectF& r, const QColor& tile, const QColor& bars) {
    // Every measure is a fraction of r, so one mark scales to any tile. For the 96x96 tile at
    // (36,58): base = 58 + 74.88 = 132.88, bars are 15.36 wide at x = 53.28, 75.36 and 97.44, with
    // heights 26.88, 42.24 and 57.6. save/restore hand the caller back its pen and brush.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(r, r.width() * 0.18, r.height() * 0.18);
    const double w = r.width();
    const double base = r.top() + r.height() * 0.78;
    const double barW = w * 0.16;
    const double heights[] = {0.28, 0.44, 0.60};
    for (int i = 0; i < 3; ++i) {
        QRectF bar(r.left() + w * (0.18 + i * 0.23), base - r.height() * heights[i], barW,
                   r.height() * heights[i]);
        p.setBrush(i == 2 ? kGold : bars);
        p.drawRoundedRect(bar, barW * 0.2, barW * 0.2);
    }
    p.setBrush(bars);
    // The rule spans 0.14 to 0.86 of the width, just past the bars, which run from 0.18 to 0.80.
    p.drawRect(QRectF(r.left() + w * 0.14, base + r.height() * 0.05, w * 0.72, r.height() * 0.04));
    p.restore();
}

// Horizontal lines only, every step pixels from the top and stopping before bottom(). The banner's
// area 0..260 with step 18 gives y = 0, 18, ..., 252, which is 15 lines.
void drawGridLines(QPainter& p, const QRect& area, const QColor& colour, int step) {
    p.save();
    p.setPen(QPen(colour, 1));
    for (int y = area.top(); y < area.bottom(); y += step)
        p.drawLine(area.left(), y, area.right(), y);
    p.restore();
}

QImage banner() {
    QImage img(637, 261, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top-left corner (navy) to the bottom-right corner
    // (teal); it fills the whole opaque image.
    QLinearGradient bg(0, 0, 637, 261);
    bg.setColorAt(0, kNavy);
    bg.setColorAt(1, kTeal);
    p.fillRect(img.rect(), bg);
    // Only the right part, x 330 to 636, gets the faint grid, leaving the mark and the title on
    // plain gradient.
    drawGridLines(p, QRect(330, 0, 307, 261), QColor(255, 255, 255, 22), 18);
    // A soft rising curve, like a year's results.
    QPainterPath curve;
    curve.moveTo(300, 230);
    curve.cubicTo(400, 220, 470, 150, 637, 60);
    p.setPen(QPen(QColor(255, 255, 255, 90), 3));
    p.drawPath(curve);
    p.setPen(QPen(QColor(232, 170, 66, 160), 2));
    // The second, gold copy of the curve is drawn 18 pixels lower. resetTransform comes before the
    // mark so that the mark is placed in plain image coordinates.
    p.translate(0, 18);
    p.drawPath(curve);
    p.resetTransform();
    drawMark(p, QRectF(36, 58, 96, 96), QColor(255, 255, 255), kNavy);
    p.setPen(Qt::white);
    p.setFont(font("DejaVu Sans", 46, QFont::Bold));
    // drawText with a point places the text baseline there, not its top.
    p.drawText(QPointF(152, 112), "Vexcal 13");
    p.setFont(font("DejaVu Sans", 17));
    p.setPen(QColor(220, 236, 240));
    p.drawText(QPointF(155, 142), "Logiciel de gestion comptable");
    p.setPen(kGold);
    p.setFont(font("DejaVu Sans", 13, QFont::Bold));
    p.drawText(QPointF(155, 166), "Système comptable financier (SCF)");
    p.setPen(QColor(255, 255, 255, 170));
    p.setFont(font("DejaVu Sans", 11));
    p.drawText(QPointF(36, 236), "Journaux  ·  Grand livre  ·  Balances  ·  États financiers");
    return img;
}

QImage background() {
    QImage img(1171, 538, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred on the image with radius 700. The corners lie about 644 pixels from the centre, so
    // they reach roughly 92% of the way to the pale blue edge colour.
    QRadialGradient bg(585, 269, 700);
    bg.setColorAt(0, QColor(255, 255, 255));
    bg.setColorAt(1, QColor(226, 236, 242));
    p.fillRect(img.rect(), bg);
    drawGridLines(p, img.rect(), QColor(18, 52, 86, 14), 24);
    // Faint columns of a ledger in the background.
    p.setPen(QPen(QColor(0, 121, 140, 30), 2));
    for (int x : {160, 1010})
        p.drawLine(x, 40, x, 498);
    drawMark(p, QRectF(470, 96, 230, 230), kNavy, QColor(255, 255, 255));
    p.setPen(kNavy);
    p.setFont(font("DejaVu Sans", 54, QFont::Bold));
    // Each text line is centred in a band as wide as the image.
    p.drawText(QRect(0, 340, 1171, 70), Qt::AlignCenter, "Vexcal 13");
    p.setPen(kTeal);
    p.setFont(font("DejaVu Sans", 22));
    p.drawText(QRect(0, 410, 1171, 40), Qt::AlignCenter, "Comptabilité financière — normes SCF");
    p.setPen(QColor(90, 110, 125));
    p.setFont(font("DejaVu Sans", 14));
    p.drawText(QRect(0, 452, 1171, 30), Qt::AlignCenter,
               "Tables  ·  Imputations  ·  Rapports et journaux  ·  Tableaux du bilan  ·  Paramètres");
    return img;
}

QImage toolsIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    // A transparent fill leaves everything outside the teal disc see-through in the PNG and ICO
    // images.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing uses a 32-unit design grid, scaled to the requested size; size 256 gives a factor of
    // 8.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kTeal);
    p.drawEllipse(QRectF(1, 1, 30, 30));
    // A gear: a toothed ring around a hub.
    p.translate(16, 16);
    p.setBrush(Qt::white);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.rotate(i * 45);
        p.drawRect(QRectF(-2, -12, 4, 5));
        p.restore();
    }
    p.drawEllipse(QPointF(0, 0), 8.5, 8.5);
    p.setBrush(kTeal);
    p.drawEllipse(QPointF(0, 0), 3.5, 3.5);
    return img;
}

// Decoration only: the company's identity is drawn over it at print time, right of the accent bar
// and above the rule.
QImage letterhead() {
    // The bars stop at x 977, leaving the same 20-pixel margin on the right as on the left. The
    // navy bar (20 to 27) and the gold bar (29 to 31) are separated by a 2-pixel gap.
    QImage img(997, 194, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawRect(QRectF(20, 18, 7, 140));
    p.setBrush(kGold);
    p.drawRect(QRectF(29, 18, 2, 140));
    p.setBrush(kNavy);
    p.drawRect(QRectF(20, 168, 957, 5));
    p.setBrush(kGold);
    p.drawRect(QRectF(20, 175, 957, 2));
    return img;
}

bool save(const QImage& img, const QString& path, const char* format) {
    // The BMP and JPEG pictures are opaque 24-bit images.
    QImage out = QString(format) == "PNG" ? img : img.convertToFormat(QImage::Format_RGB888);
    if (!out.save(path, format, QString(format) == "JPG" ? 92 : -1)) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// An icon file of PNG images, one per size: what Windows shows for the program and its shortcut.
bool saveIcon(const QString& path) {
    // Every size fits in the single width and height byte of an icon directory entry.
    const int sizes[] = {16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 60, 64};
    QList<QByteArray> images;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!toolsIcon(size).save(&buffer, "PNG")) return false;
        images.append(png);
    }
    QByteArray out;
    // ICO fields are little-endian: u16 writes the low byte first, and u32 writes the low half
    // first.
    auto u16 = [&out](int v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](qint64 v) {
        u16(int(v & 0xffff));
        u16(int((v >> 16) & 0xffff));
    };
    u16(0); // reserved
    u16(1); // an icon
    u16(int(images.size()));
    // The header is 6 bytes and each directory entry is 16, so with twelve images the first PNG
    // starts at 6 + 16 * 12 = 198.
    qint64 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        out.append(char(sizes[i])).append(char(sizes[i])); // width, height
        out.append(char(0)).append(char(0));               // no palette, reserved
        u16(1);                                            // planes
        u16(32);                                           // bits per pixel
        u32(images[i].size());
        u32(offset);
        // Each image begins where the previous one ended, and the images are appended in the same
        // order as their entries.
        offset += images[i].size();
    }
    for (const QByteArray& png : images)
        out.append(png);
    QFile file(path);
    // A short write counts as a failure, like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so painting and font loading run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_artwork OUTDIR\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(".");
    // tools.jpg is opaque, because JPEG stores no alpha. The icon is therefore drawn over a
    // near-white fill instead of keeping its transparent corners.
    QImage tools(32, 32, QImage::Format_RGB32);
    tools.fill(QColor(250, 250, 250));
    // The temporary painter ends with the statement, so drawing is finished before tools is saved.
    QPainter(&tools).drawImage(0, 0, toolsIcon(32));
    // && stops at the first file that fails to save; later files are not written, and main returns
    // 1.
    bool ok = save(banner(), out.filePath("banner.jpg"), "JPG") &&
              save(background(), out.filePath("background.bmp"), "BMP") &&
              save(tools, out.filePath("tools.jpg"), "JPG") &&
              save(letterhead(), out.filePath("letterhead.bmp"), "BMP") &&
              save(toolsIcon(256).copy(), out.filePath("icon.png"), "PNG") &&
              saveIcon(out.filePath("icon.ico"));
    return ok ? 0 : 1;
}
