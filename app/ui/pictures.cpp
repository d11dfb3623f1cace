#include "ui/pictures.h"

namespace ui {

bool Pictures::load() {
    static const std::pair<int, const char*> files[] = {
        {kBannerPicture, ":/pictures/banner.jpg"},
        {kBackgroundPicture, ":/pictures/background.bmp"},
        {kToolsPicture, ":/pictures/tools.jpg"},
        {kLetterheadPicture, ":/pictures/letterhead.bmp"},
    };
    bool all = true;
    for (const auto& [number, path] : files) {
        QImage image(path);
        all = all && !image.isNull();
        images_[number] = image;
    }
    return all;
}

const QImage& Pictures::operator[](int number) const {
    static const QImage none;
    auto it = images_.find(number);
    return it == images_.end() ? none : it->second;
}

} // namespace ui
