#include "support/layout_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>

namespace testing_support {

namespace {

QString nameOf(const QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    if (auto* label = qobject_cast<const QLabel*>(w)) return "« " + label->text() + " »";
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return "« " + button->text() + " »";
    return w->metaObject()->className();
}

// The part of a control a person sees: a label's text, any other control whole. Empty labels and
// pictures show nothing that could be hidden.
QRect shownRect(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) return {};
        const QSize text = QFontMetrics(label->font()).size(0, label->text());
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, label->geometry());
    }
    return w->geometry();
}

// Where a control shows, and in which font, for the message: "(20,110 74x13, Arial 11 px)".
QString where(const QWidget* w) {
    const QRect r = shownRect(w);
    return QString("(%1,%2 %3x%4, %5 %6 px)")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(QFontInfo(w->font()).family())
        .arg(QFontInfo(w->font()).pixelSize());
}

bool isControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           w->inherits("QAbstractSpinBox");
}

} // namespace

std::vector<std::string> layoutFaults(const QWidget* page) {
    std::vector<const QWidget*> controls;
    std::vector<std::pair<const QWidget*, int>> frameLines; // a frame and the y of one of its lines
    for (const QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        if (isControl(w)) {
            if (!shownRect(w).isEmpty()) controls.push_back(w);
            continue;
        }
        auto* frame = qobject_cast<const QFrame*>(w);
        if (!frame || frame->frameShape() != QFrame::Box) {
            if (auto* group = qobject_cast<const QGroupBox*>(w)) {
                // The style draws the frame under its caption; the program's frames draw it through
                // their caption, 6 pixels down.
                const int top =
                    group->styleSheet().contains("margin-top: 6px") ? 6 : group->contentsRect().top();
                frameLines.emplace_back(group, group->y() + top);
                frameLines.emplace_back(group, group->geometry().bottom());
            }
            continue;
        }
        frameLines.emplace_back(frame, frame->geometry().top());
        frameLines.emplace_back(frame, frame->geometry().bottom());
    }
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (shownRect(controls[i]).intersects(shownRect(controls[j])))
                faults.push_back((nameOf(controls[i]) + " " + where(controls[i]) + " overlaps " +
                                  nameOf(controls[j]) + " " + where(controls[j]))
                                     .toStdString());
    for (const auto& [frame, y] : frameLines)
        for (const QWidget* c : controls) {
            const QRect r = shownRect(c);
            const QRect f = frame->geometry();
            if (y > r.top() && y < r.bottom() && r.right() >= f.left() && r.left() <= f.right())
                faults.push_back((nameOf(c) + " is crossed by the line of a frame at y " + QString::number(y))
                                     .toStdString());
        }
    return faults;
}

} // namespace testing_support
