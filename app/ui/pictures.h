#pragma once
// The pictures held in the program, under their fixed numbers.
#include <QImage>

#include <map>

namespace ui {

enum PictureNumber : int {
    kBannerPicture = 0,      // login banner, 637 x 261
    kBackgroundPicture = 1,  // main window background, 1171 x 538
    kToolsPicture = 30,      // tools window icon, 32 x 32
    kLetterheadPicture = 99, // head of printed pages, 997 x 194
};

class Pictures {
  public:
    // Loads the four embedded pictures; false when one is missing from the program.
    bool load();
    const QImage& operator[](int number) const;

  private:
    std::map<int, QImage> images_;
};

} // namespace ui
