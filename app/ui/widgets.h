#pragma once
// Small makers for the controls of the module windows, placed at pixel geometries, and the
// behaviours several windows share (capitals while typing, Return routed per field, dd/mm/yyyy dates).
#include "ui/date_field.h"
#include "ui/grid_data.h"

#include <QRect>
#include <QString>

#include <functional>
#include <string>

class QComboBox;
class QFont;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace ui {

QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& geometry, const QFont* font = nullptr,
                  const char* name = nullptr);
QLineEdit* makeLineEdit(QWidget* parent, const char* name, const QRect& geometry);
// A button that never reacts to Return: windows route Return between their fields.
QPushButton* makeButton(QWidget* parent, const QString& text, const char* name, const QRect& geometry);
QFrame* makeFrame(QWidget* parent, const QRect& geometry, const char* name = nullptr);
// A frame with its caption on its top line, a few pixels below `geometry`'s top, so that the controls
// laid out inside it (from about 15 pixels down) stay clear of its lines. Behind them.
QGroupBox* makeCaptionedFrame(QWidget* parent, const QString& caption, const QRect& geometry);
// A flat line a few pixels high under a title.
QFrame* makeSeparator(QWidget* parent, const QRect& geometry);
QComboBox* makeComboBox(QWidget* parent, const char* name, const QRect& geometry, bool editable);
// A dd/mm/yyyy field with a calendar pop-up (DateField); starts on today (the program clock).
DateField* makeDateField(QWidget* parent, const char* name, const QRect& geometry);
QProgressBar* makeProgressBar(QWidget* parent, const char* name, const QRect& geometry, int maximum);

// The width of a figure label in `font`: the widest amount (kWidestAmount) and a little room.
int figureWidth(const QFont& font);
// A right-aligned label for an amount, as wide as figureWidth of its font, ending at `right`.
QLabel* makeFigureLabel(QWidget* parent, const char* name, int right, int y, int height,
                        const QFont* font = nullptr);
// The width of a text field in which the widest amount (kWidestAmount) shows whole, frame included.
int figureFieldWidth(const QLineEdit* field);
// Shows an amount in a figure label. A text wider than the label (a total of more than 15 digits) is
// drawn in a smaller size until it fits: a figure is never cut.
void setFigureText(QLabel* label, const QString& text);

// Turns every typed letter into a capital as it is typed.
void setCapitals(QLineEdit* field);
void setCapitals(QComboBox* combo);
// The text of a date field as typed (dd/mm/yyyy), and setting it from that text.
std::string dateText(const DateField* field);
void setDateText(DateField* field, const std::string& ddmmyyyy);

// Calls `action` when Return (or Enter) is pressed in `widget` (an editable combo box's line too);
// the key goes no further.
void onReturn(QWidget* widget, std::function<void()> action);
// Calls `action` when `key` (without Control or Alt) is pressed in `widget`; the key goes no further.
void onKey(QWidget* widget, int key, std::function<void()> action);

// A field (a text field or an editable combo box) reached by Return, Tab or a click has its whole text
// selected: what is typed then replaces it, never extends it. A click into the field that has the
// focus places the cursor as usual; focus coming back with the window (after a box) selects nothing.
void selectWholeOnEntry(QWidget* field);

void setBackground(QWidget* widget, const Rgb& colour);
void setTextColour(QWidget* widget, const Rgb& colour);

QString qs(const std::string& text);
std::string ss(const QString& text);

} // namespace ui
