/*
 * Makes and updates the five labels along the bottom of a module window: dossier caption and
 * number, exercise caption and year, and a notice. addCompanyHeader creates them in that fixed
 * order, then place() sets the year text and the notice. markCompanyHeader can therefore redo the
 * marks later on the same labels. placeCompanyHeader only moves them to a new height.
 */
#include "ui/company_header.h"

#include "store/year_state.h"

#include <QLabel>
#include <QVariant>

#include <algorithm>

namespace ui {

namespace {

// Indices into the order of `items` in addCompanyHeader: the year's value label and the notice.
constexpr int kExerciseLabel = 3;
constexpr int kNoticeLabel = 4;
const QColor kReadOnlyBackground(170, 0, 0);

void place(const std::vector<QLabel*>& labels, const store::Session& session, const ExerciseMarks& marks) {
    QLabel* year = labels[kExerciseLabel];
    year->setText(QString::fromStdString(exerciseHeaderText(session.exercise, marks)));
    // A closed year needs the wider label to hold « (clôturé) ».
    year->resize(marks.closed ? 160 : 100, 30);
    QLabel* notice = labels[kNoticeLabel];
    std::string text = marks.provisional;
    if (marks.readOnly)
        text = text.empty() ? store::kReadOnlyNotice : store::kReadOnlyNotice + (" — " + text);
    notice->setText(QString::fromStdString(text));
    // Read-only stands out on every window's colours: white on red. The label keeps the palette it was
    // made with for the other notices.
    if (!notice->property("basePalette").isValid()) notice->setProperty("basePalette", notice->palette());
    QPalette p = notice->property("basePalette").value<QPalette>();
    if (marks.readOnly) {
        p.setColor(QPalette::Window, kReadOnlyBackground);
        p.setColor(QPalette::WindowText, Qt::white);
    }
    notice->setPalette(p);
    // The notice goes 20 pixels after the year's right edge: 320 + 100 + 20 = 440 while open, 500
    // once closed.
    notice->move(year->x() + year->width() + 20, notice->y());
    // Eight pixels of indent inside the red band; -1 restores Qt's default.
    notice->setIndent(marks.readOnly ? 8 : -1);
    // The red band as long as its text; the other notices keep their place of at least 480 pixels.
    const int textWidth = notice->fontMetrics().horizontalAdvance(notice->text());
    notice->resize(marks.readOnly ? textWidth + 20 : std::max(480, textWidth + 10), 30);
    // Hidden when neither notice applies.
    notice->setVisible(!text.empty());
}

} // namespace

std::string exerciseHeaderText(const std::string& exercise, const ExerciseMarks& marks) {
    return marks.closed ? exercise + " (clôturé)" : exercise;
}

std::vector<QLabel*> addCompanyHeader(QWidget* window, int windowHeight, const store::Session& session,
                                      const QFont& font, const HeaderColours& colours,
                                      const ExerciseMarks& marks) {
    struct Item {
        int x;
        int width;
        QString text;
        const char* name;
        bool caption;
    };
    const Item items[] = {
        {20, 100, "DOSSIER N°: ", "headerDossierCaption", true},
        {110, 100, QString::fromStdString(session.dossier), "headerDossier", false},
        {230, 100, "EXERCICE : ", "headerExerciseCaption", true},
        {320, 100, QString(), "headerExercise", false},
        {440, 480, QString(), "headerProvisional", true},
    };
    std::vector<QLabel*> labels;
    for (const Item& item : items) {
        auto* label = new QLabel(item.text, window);
        label->setObjectName(item.name);
        label->setGeometry(item.x, windowHeight - 70, item.width, 30);
        label->setFont(font);
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, colours.background);
        // The notice item takes the caption colour.
        p.setColor(QPalette::WindowText, item.caption ? colours.caption : colours.value);
        label->setPalette(p);
        labels.push_back(label);
    }
    place(labels, session, marks);
    return labels;
}

void placeCompanyHeader(const std::vector<QLabel*>& labels, int windowHeight) {
    for (QLabel* label : labels)
        label->move(label->x(), windowHeight - 70);
}

void markCompanyHeader(const std::vector<QLabel*>& labels, const store::Session& session,
                       const ExerciseMarks& marks) {
    // Fewer than five labels, as in an empty vector, are ignored.
    if (labels.size() > kNoticeLabel) place(labels, session, marks);
}

} // namespace ui
