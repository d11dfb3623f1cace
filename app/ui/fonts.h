#pragma once
// The numbered screen fonts 0 to 24 that module windows use; some windows re-create 1 to 3 and
// the new faces stay for the rest of the run.
#include <QFont>

#include <array>

namespace ui {

class ScreenFonts {
  public:
    static constexpr int kCount = 25;

    // Creates fonts 0 to 24 with their start-up faces, sizes and weights.
    void load();
    void set(int number, const QString& face, int pointSize, bool bold);
    const QFont& operator[](int number) const { return fonts_.at(std::size_t(number)); }

  private:
    std::array<QFont, kCount> fonts_;
};

// The small dialog face of the desktop the windows were laid out for; pixel geometries assume it.
void applyApplicationFont();

// Makes a font from a face, a size in points and a weight; a missing face falls back on the default.
QFont makeFont(const QString& face, int pointSize, bool bold);

// The widest amount a figure field or an amount column can hold: 15 integer digits and a sign.
inline constexpr const char* kWidestAmount = "-999 999 999 999 999.99";
// Its width in `font` as the machine renders it: every figure field and amount column is sized from
// it, so that a substituted face never cuts a figure.
int widestAmountWidth(const QFont& font);

} // namespace ui
