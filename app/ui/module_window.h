#pragma once
// The frame every module window shares: a dialog maximised on the desktop's available area (its title
// bar and frame on screen, clear of the desktop's panels) with its background colour, a tab panel whose
// last tab closes the window, and the company header along the bottom of the window's inside.
#include "ui/app_context.h"
#include "ui/company_header.h"
#include "ui/grid_data.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QKeyEvent;
class QShowEvent;
class QLabel;
class QResizeEvent;
class QTabWidget;

namespace ui {

// The marks of the open year, as the header shows them.
ExerciseMarks exerciseMarks(store::Db& db);

// What a control changes: the books (refused in a closed year and in a year another window holds), or
// only the year's folder (a restore: a closed year may be restored, a year another window holds may not).
enum class YearChange { Books, Folder };

class ModuleWindow : public QDialog {
    Q_OBJECT
  public:
    ModuleWindow(AppContext& context, const QString& title, const Rgb& background, QWidget* parent = nullptr);

    // The desktop's available area (without its panels), which the window's layout is made for.
    int desktopWidth() const { return desktopWidth_; }
    int desktopHeight() const { return desktopHeight_; }
    AppContext& context() const { return context_; }

    // The company header in the given colours and font, 70 pixels above the bottom of the inside.
    void addHeader(const HeaderColours& colours, const QFont& font);
    // The year's state read again (after a closing or a restore here): the header's marks, and the
    // controls of writeActions disabled or enabled again.
    void refreshYear();
    // Controls that change the year (buttons, and the fields a change is typed in): disabled, with the
    // reason as their tip, while the year may not change (closed, or held by another window), so that no
    // change is typed only to be refused; the operations refuse there too. They follow the year's state.
    void writeActions(const std::vector<QWidget*>& controls, YearChange change = YearChange::Books);
    // Whether writeActions' controls of the books are disabled now.
    bool booksRefused() const { return booksRefusal_.has_value(); }
    // The tab panel at `geometry`; its tab titles in `tabFont` when given.
    QTabWidget* createTabs(const QRect& geometry, const QFont* tabFont = nullptr);
    // A working tab; the returned page holds the controls at pixel positions.
    QWidget* addPage(const QString& title, const char* name);
    // The last tab: selecting it closes the window at once (unless the window refuses, in its
    // closeEvent; the tab shown before comes back).
    void addClosingTab(const QString& title);
    // Shows the tab the menu command asked for (0 is the first).
    void showTab(int tab);
    QTabWidget* tabs() const { return tabs_; }

  signals:
    // A working tab became the current one (also for the tab shown first).
    void tabShown(int tab);

  protected:
    // Whether the working tab `tab` may be left for another: a window whose tab holds unsaved typing
    // asks here; false keeps the tab shown.
    virtual bool mayLeaveTab(int /*tab*/) { return true; }
    // Return presses the button that has the focus. Escape never closes the window: it calls
    // escapePressed.
    void keyPressEvent(QKeyEvent* event) override;
    // Escape in the window: empties the field being typed in. Windows with a form of their own say
    // what their current input is.
    virtual void escapePressed();
    // The header follows the inside height; the tab panel gives up what it needs to stay above it.
    void resizeEvent(QResizeEvent* event) override;
    // Every field of the window selects its whole text when entered (selectWholeOnEntry).
    void showEvent(QShowEvent* event) override;
    // The arrows on the tab bar and the wheel over it go round the working tabs, as Ctrl+Tab and
    // Ctrl+Shift+Tab do (window shortcuts): none of them ever selects the closing tab.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Activated again, the window looks whether another program changed its year meanwhile.
    bool event(QEvent* event) override;

  private:
    struct WriteAction {
        QPointer<QWidget> control;
        YearChange change;
        QString tip;           // its own tip, given back when the year may change again
        bool disabled = false; // by the year's state (not by the window for a reason of its own)
    };
    // Disables or enables the controls of writeActions as the year's state now says.
    void applyYearState();
    void applyYearState(WriteAction& action);
    // When the year's imp.db was written since last seen (another program closed the year, or carried
    // new openings into it), its marks are read again, and the window follows them when they changed.
    // Never while a box of an operation is open over the window: the operation is still using the
    // connections.
    void followYear();

    // A tab shown waits in its first field (in tab order), unless the window put the focus on it.
    void focusFirstField(int tab);
    // The working tab `step` tabs away from the current one, going round past the closing tab.
    int nextWorkingTab(int step) const;

    AppContext& context_;
    int desktopWidth_;
    int desktopHeight_;
    QTabWidget* tabs_ = nullptr;
    int tabsHeight_ = 0; // as laid out for the desktop
    int closingTab_ = -1;
    int lastWorkingTab_ = 0; // shown again when the window refuses to close
    bool fieldsPrepared_ = false;
    std::vector<QLabel*> header_;
    std::vector<WriteAction> writeActions_;
    std::optional<std::string> booksRefusal_, folderRefusal_;  // why each kind is refused now
    ExerciseMarks marks_;                                      // as the header shows them
    using YearStamp = std::pair<std::int64_t, std::uintmax_t>; // imp.db's time and size
    YearStamp seenStamp_{-1, 0};
};

} // namespace ui
