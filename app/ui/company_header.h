#pragma once
// The four labels along the bottom of every module window: "DOSSIER N°: " n  "EXERCICE : " yyyy.
#include "store/session.h"

#include <QColor>
#include <QFont>

#include <vector>

class QLabel;
class QWidget;

namespace ui {

struct HeaderColours {
    QColor background;
    QColor caption;
    QColor value;
};

// Creates the labels on `window` at y = window height - 70 (x 20, 110, 230, 320; each 100 x 30).
std::vector<QLabel*> addCompanyHeader(QWidget* window, int windowHeight, const store::Session& session,
                                      const QFont& font, const HeaderColours& colours);
// Moves the labels to y = `windowHeight` - 70: the window's own inside height, whatever its frame and
// the desktop's panels take.
void placeCompanyHeader(const std::vector<QLabel*>& labels, int windowHeight);

} // namespace ui
