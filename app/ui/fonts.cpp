#include "ui/fonts.h"

#include <QApplication>
#include <QFontMetrics>

namespace ui {

QFont makeFont(const QString& face, int pointSize, bool bold) {
    QFont font(face, pointSize, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

int widestAmountWidth(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QString::fromLatin1(kWidestAmount));
}

void applyApplicationFont() {
    QApplication::setFont(makeFont("arial", 8, false));
}

void ScreenFonts::set(int number, const QString& face, int pointSize, bool bold) {
    fonts_.at(std::size_t(number)) = makeFont(face, pointSize, bold);
}

void ScreenFonts::load() {
    for (int n = 0; n <= 6; ++n)
        set(n, "arial", n + 8, false);
    for (int n = 7; n <= 13; ++n)
        set(n, "Trebuchet ms", n + 1, false);
    for (int n = 14; n <= 20; ++n)
        set(n, "Trebuchet ms", n - 6, true);
    set(21, "Calibri", 14, true);
    set(22, "Calibri", 11, true);
    set(23, "calibri", 11, false);
    set(24, "calibri", 8, false);
}

} // namespace ui
