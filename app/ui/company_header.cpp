#include "ui/company_header.h"

#include <QLabel>

namespace ui {

std::vector<QLabel*> addCompanyHeader(QWidget* window, int windowHeight, const store::Session& session,
                                      const QFont& font, const HeaderColours& colours) {
    struct Item {
        int x;
        QString text;
        const char* name;
        bool caption;
    };
    const Item items[] = {
        {20, "DOSSIER N°: ", "headerDossierCaption", true},
        {110, QString::fromStdString(session.dossier), "headerDossier", false},
        {230, "EXERCICE : ", "headerExerciseCaption", true},
        {320, QString::fromStdString(session.exercise), "headerExercise", false},
    };
    std::vector<QLabel*> labels;
    for (const Item& item : items) {
        auto* label = new QLabel(item.text, window);
        label->setObjectName(item.name);
        label->setGeometry(item.x, windowHeight - 70, 100, 30);
        label->setFont(font);
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, colours.background);
        p.setColor(QPalette::WindowText, item.caption ? colours.caption : colours.value);
        label->setPalette(p);
        labels.push_back(label);
    }
    return labels;
}

void placeCompanyHeader(const std::vector<QLabel*>& labels, int windowHeight) {
    for (QLabel* label : labels)
        label->move(label->x(), windowHeight - 70);
}

} // namespace ui
