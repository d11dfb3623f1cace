#include "ui/widgets.h"

#include "store/dates.h"
#include "ui/fonts.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ui {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
std::string ss(const QString& text) {
    return text.toStdString();
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& geometry, const QFont* font,
                  const char* name) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    if (font) label->setFont(*font);
    if (name) label->setObjectName(name);
    return label;
}

QLineEdit* makeLineEdit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setGeometry(geometry);
    return field;
}

QPushButton* makeButton(QWidget* parent, const QString& text, const char* name, const QRect& geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QFrame* makeFrame(QWidget* parent, const QRect& geometry, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(geometry);
    if (name) frame->setObjectName(name);
    frame->lower(); // a frame surrounds controls, it never covers them
    return frame;
}

QGroupBox* makeCaptionedFrame(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setGeometry(geometry);
    // The style's own group box puts its line under the caption, across the first row of controls.
    frame->setStyleSheet("QGroupBox { border: 1px solid gray; margin-top: 6px; }"
                         "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }");
    frame->lower();
    return frame;
}

QFrame* makeSeparator(QWidget* parent, const QRect& geometry) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setGeometry(geometry);
    return line;
}

QComboBox* makeComboBox(QWidget* parent, const char* name, const QRect& geometry, bool editable) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setGeometry(geometry);
    combo->setEditable(editable);
    if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

DateField* makeDateField(QWidget* parent, const char* name, const QRect& geometry) {
    auto* field = new DateField(parent);
    field->setObjectName(name);
    field->setGeometry(geometry);
    field->setDate(store::formatDate(store::today()));
    return field;
}

QProgressBar* makeProgressBar(QWidget* parent, const char* name, const QRect& geometry, int maximum) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setGeometry(geometry);
    bar->setRange(0, maximum);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

void setCapitals(QLineEdit* field) {
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int cursor = field->cursorPosition();
        field->setText(upper);
        field->setCursorPosition(cursor);
    });
}

void setCapitals(QComboBox* combo) {
    if (combo->lineEdit()) setCapitals(combo->lineEdit());
}

std::string dateText(const DateField* field) {
    return field->date();
}

void setDateText(DateField* field, const std::string& ddmmyyyy) {
    field->setDate(ddmmyyyy);
}

namespace {

class ReturnFilter : public QObject {
  public:
    ReturnFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        action_();
        return true;
    }

  private:
    std::function<void()> action_;
};

class KeyFilter : public QObject {
  public:
    KeyFilter(QObject* parent, int key, std::function<void()> action)
        : QObject(parent), key_(key), action_(std::move(action)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != key_ || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        action_();
        return true;
    }

  private:
    int key_;
    std::function<void()> action_;
};

// Selects the whole text of a field entered by the keyboard or by the program (Return moving along a
// form), and of a field entered by a click on the press of that click.
class SelectOnEntry : public QObject {
  public:
    SelectOnEntry(QWidget* field, QLineEdit* line) : QObject(field), field_(field), line_(line) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn: {
            if (watched != field_) return false;
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::MouseFocusReason) {
                armed_ = true;
                return false;
            }
            if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
                reason != Qt::ShortcutFocusReason && reason != Qt::OtherFocusReason)
                return false;
            // The field's own handling first (a line edit places its cursor), then the selection.
            static_cast<QObject*>(field_)->event(event);
            line_->selectAll();
            return true;
        }
        case QEvent::FocusOut:
            if (watched == field_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                armed_ = false;
            return false;
        case QEvent::MouseButtonPress:
            if (watched != line_ || !armed_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            armed_ = false;
            line_->selectAll();
            return true;
        default:
            return false;
        }
    }

  private:
    QWidget* field_;
    QLineEdit* line_;
    bool armed_ = false; // focus came with a click whose press has not arrived yet
};

} // namespace

void onReturn(QWidget* widget, std::function<void()> action) {
    auto* filter = new ReturnFilter(widget, std::move(action));
    widget->installEventFilter(filter);
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

void onKey(QWidget* widget, int key, std::function<void()> action) {
    auto* filter = new KeyFilter(widget, key, std::move(action));
    widget->installEventFilter(filter);
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

void selectWholeOnEntry(QWidget* field) {
    QLineEdit* line = qobject_cast<QLineEdit*>(field);
    if (auto* combo = qobject_cast<QComboBox*>(field)) line = combo->lineEdit();
    if (!line || field->property("selectsOnEntry").toBool()) return;
    field->setProperty("selectsOnEntry", true);
    auto* filter = new SelectOnEntry(field, line);
    field->installEventFilter(filter);
    if (line != field) line->installEventFilter(filter);
}

void setBackground(QWidget* widget, const Rgb& colour) {
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, QColor(colour.r, colour.g, colour.b));
    p.setColor(QPalette::Base, QColor(colour.r, colour.g, colour.b));
    widget->setPalette(p);
}

void setTextColour(QWidget* widget, const Rgb& colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, QColor(colour.r, colour.g, colour.b));
    p.setColor(QPalette::Text, QColor(colour.r, colour.g, colour.b));
    widget->setPalette(p);
}

int figureWidth(const QFont& font) {
    return widestAmountWidth(font) + 6;
}

QLabel* makeFigureLabel(QWidget* parent, const char* name, int right, int y, int height, const QFont* font) {
    const int width = figureWidth(font ? *font : parent->font());
    QLabel* label = makeLabel(parent, "", {right - width, y, width, height}, font, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

int figureFieldWidth(const QLineEdit* field) {
    // As the field lays its text out: its margins, 2 pixels a side and the cursor, then the style's frame.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QMargins text = field->textMargins(), contents = field->contentsMargins();
    const int inner = widestAmountWidth(field->font()) + 2 * 2 + 1 + text.left() + text.right() +
                      contents.left() + contents.right();
    return field->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, field->height()), field)
        .width();
}

void setFigureText(QLabel* label, const QString& text) {
    // The label's own size is kept as a property: a shrunk size must not become the next one's start.
    if (!label->property("figureFont").isValid()) label->setProperty("figureFont", label->font());
    QFont font = label->property("figureFont").value<QFont>();
    const int room = label->contentsRect().width();
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > 4)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
    label->setText(text);
}

} // namespace ui
