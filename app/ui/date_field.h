#pragma once
// The dd/mm/yyyy field of every window: a masked text field with a calendar pop-up. What is typed is
// what it holds; a date picker would correct it (31 typed into a field whose month shows 06 becomes 30)
// and hand back a date the user never typed. An impossible date stays as typed for the checks to refuse.
#include <QLineEdit>

#include <string>

class QCalendarWidget;
class QToolButton;

namespace ui {

class DateField : public QLineEdit {
    Q_OBJECT
  public:
    explicit DateField(QWidget* parent = nullptr);

    // The text as typed, dd/mm/yyyy; positions not typed yet are left out ("31//" when only the day is).
    std::string date() const;
    void setDate(const std::string& ddmmyyyy);

    // The calendar under the field, on the field's date (today when it holds none); a click there
    // writes the date into the field. Also opened by Alt+Down and F4.
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The first position of the section (dd, mm or yyyy) under a cursor position.
    static int sectionStart(int position);

    QToolButton* button_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    // The user entered the field (Tab, a click or a key): until then a click selects the whole text.
    bool entered_ = false;
};

} // namespace ui
