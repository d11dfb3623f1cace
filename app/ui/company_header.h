#pragma once
// The labels along the bottom of every module window: "DOSSIER N°: " n  "EXERCICE : " yyyy, the year
// marked « (clôturé) » once closed, and, while the previous year is open, that the openings are
// provisional.
#include "store/session.h"

#include <QColor>
#include <QFont>

#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace ui {

struct HeaderColours {
    QColor background;
    QColor caption;
    QColor value;
};

// What the header says of the year besides its number.
struct ExerciseMarks {
    bool closed = false;
    std::string provisional; // « Soldes d'ouverture provisoires (exercice 2025 non clôturé) », or empty
    bool readOnly = false;   // another window holds the year
    bool operator==(const ExerciseMarks&) const = default;
};
// « 2025 » or « 2025 (clôturé) ».
std::string exerciseHeaderText(const std::string& exercise, const ExerciseMarks& marks);

// Creates the labels on `window` at y = window height - 70 (x 20, 110, 230, 320; each 100 x 30, the
// year's wider when it is marked closed; the provisional notice after it).
std::vector<QLabel*> addCompanyHeader(QWidget* window, int windowHeight, const store::Session& session,
                                      const QFont& font, const HeaderColours& colours,
                                      const ExerciseMarks& marks = {});
// Moves the labels to y = `windowHeight` - 70: the window's own inside height, whatever its frame and
// the desktop's panels take.
void placeCompanyHeader(const std::vector<QLabel*>& labels, int windowHeight);
// Shows new marks in labels made by addCompanyHeader.
void markCompanyHeader(const std::vector<QLabel*>& labels, const store::Session& session,
                       const ExerciseMarks& marks);

} // namespace ui
