#include "ui/date_field.h"

#include "store/dates.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolButton>

namespace ui {

namespace {

// The button at the end of the field: narrow, so that dd/mm/yyyy keeps its room in 90 pixels.
constexpr int kButtonWidth = 13;

// A small calendar sheet for that button.
QIcon calendarIcon() {
    QPixmap sheet(11, 11);
    sheet.fill(Qt::transparent);
    QPainter p(&sheet);
    p.setPen(QColor(80, 80, 80));
    p.setBrush(Qt::white);
    p.drawRect(0, 1, 10, 9);
    p.fillRect(0, 1, 11, 3, QColor(180, 60, 60));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            p.fillRect(2 + 3 * column, 5 + 3 * row, 2, 2, QColor(80, 80, 80));
    return QIcon(sheet);
}

} // namespace

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    // Digits only, the separators in place; a position not typed shows "_".
    setInputMask("00/00/0000;_");
    button_ = new QToolButton(this);
    button_->setObjectName("calendarButton");
    button_->setIcon(calendarIcon());
    button_->setIconSize(QSize(11, 11));
    button_->setToolTip("Calendrier");
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setAutoRaise(true);
    setTextMargins(0, 0, kButtonWidth - 2, 0);
    connect(button_, &QToolButton::clicked, this, &DateField::showCalendar);

    calendar_ = new QCalendarWidget(this);
    calendar_->setWindowFlags(Qt::Popup);
    calendar_->setObjectName("calendar");
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(true);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& day) {
        setDate(day.toString("dd/MM/yyyy").toStdString());
        calendar_->hide();
        setFocus(Qt::PopupFocusReason);
        emit textEdited(text());
    });
    connect(calendar_, &QCalendarWidget::activated, calendar_, &QCalendarWidget::clicked);
}

std::string DateField::date() const {
    return text().toStdString();
}

void DateField::setDate(const std::string& ddmmyyyy) {
    setText(QString::fromStdString(ddmmyyyy));
}

void DateField::showCalendar() {
    QDate shown = QDate::fromString(text(), "dd/MM/yyyy");
    if (!shown.isValid()) {
        const store::Date today = store::today();
        shown = QDate(today.year, today.month, today.day);
    }
    calendar_->setSelectedDate(shown);
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    button_->setGeometry(width() - kButtonWidth - 1, 1, kButtonWidth, height() - 2);
}

int DateField::sectionStart(int position) {
    return position <= 2 ? 0 : position <= 5 ? 3 : 6;
}

void DateField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Entering the field selects it all, so that typing fills dd, mm and yyyy from the start. A masked
    // field would otherwise put the cursor on its first blank, or where the mouse was.
    if (event->reason() == Qt::PopupFocusReason) return;
    selectAll();
    // Focus given by the window (a tab shown) is not the user entering: their first click still is.
    const Qt::FocusReason reason = event->reason();
    entered_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void DateField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) entered_ = false;
}

void DateField::mousePressEvent(QMouseEvent* event) {
    if (!entered_ && event->button() == Qt::LeftButton) {
        entered_ = true;
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
    // In a field that has the focus, a click chooses the section to type over.
    if (event->button() == Qt::LeftButton && !hasSelectedText())
        setCursorPosition(sectionStart(cursorPosition()));
}

void DateField::keyPressEvent(QKeyEvent* event) {
    entered_ = true;
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
