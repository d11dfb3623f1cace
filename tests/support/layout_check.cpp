#include "support/layout_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QTabBar>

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

std::vector<std::string> cutCaptions(const QWidget* page) {
    std::vector<std::string> faults;
    const auto cut = [&faults](const QWidget* owner, const QString& title, int needed, int room) {
        faults.push_back(
            QString("%1 « %2 » %3 px in %4").arg(nameOf(owner), title).arg(needed).arg(room).toStdString());
    };
    for (const QHeaderView* header : page->findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(page)) continue;
        const QAbstractItemModel* model = header->model();
        const QWidget* grid = header->parentWidget();
        const QFontMetrics metrics(header->font());
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // A grid lower than its header shows only its top: the group captions over the balances.
        const int shownHeight = std::min(header->height(), grid->contentsRect().height());
        for (int section = 0; model && section < header->count(); ++section) {
            if (header->isSectionHidden(section)) continue;
            const QString title = model->headerData(section, Qt::Horizontal).toString().trimmed();
            if (title.isEmpty()) continue;
            // The header wraps a title on spaces: each word must fit, and the lines the header's height.
            const QRect room(0, 0, header->sectionSize(section) - 2 * margin, 1000);
            const QRect used = metrics.boundingRect(room, Qt::TextWordWrap, title);
            if (used.width() > room.width())
                cut(grid, title, used.width(), room.width());
            else if ((header->height() + used.height()) / 2 > shownHeight - 1) // centred in the header
                cut(grid, title, (header->height() + used.height()) / 2, shownHeight - 1);
        }
    }
    for (const QTabBar* bar : page->findChildren<QTabBar*>()) {
        if (!bar->isVisibleTo(page)) continue;
        const QFontMetrics metrics(bar->font());
        for (int tab = 0; tab < bar->count(); ++tab) {
            const QString title = bar->tabText(tab).remove('&');
            // The style's own padding is part of the tab: the text alone must fit in the rest.
            const int room = bar->tabRect(tab).width() - 8;
            const int needed = metrics.horizontalAdvance(title.trimmed());
            if (needed > room) cut(bar, title, needed, room);
        }
    }
    return faults;
}

} // namespace testing_support
