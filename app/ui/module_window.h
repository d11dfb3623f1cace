#pragma once
// The frame every module window shares: a dialog maximised on the desktop's available area (its title
// bar and frame on screen, clear of the desktop's panels) with its background colour, a tab panel whose
// last tab closes the window, and the company header along the bottom of the window's inside.
#include "ui/app_context.h"
#include "ui/company_header.h"
#include "ui/grid_data.h"

#include <QDialog>

#include <vector>

class QKeyEvent;
class QLabel;
class QResizeEvent;
class QTabWidget;

namespace ui {

// The marks of the open year, as the header shows them.
ExerciseMarks exerciseMarks(store::Db& db);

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
    // The header's marks read again (after the closing).
    void refreshHeader();
    // The tab panel at `geometry`; its tab titles in `tabFont` when given.
    QTabWidget* createTabs(const QRect& geometry, const QFont* tabFont = nullptr);
    // A working tab; the returned page holds the controls at pixel positions.
    QWidget* addPage(const QString& title, const char* name);
    // The last tab: selecting it closes the window at once.
    void addClosingTab(const QString& title);
    // Shows the tab the menu command asked for (0 is the first).
    void showTab(int tab);
    QTabWidget* tabs() const { return tabs_; }

  signals:
    // A working tab became the current one (also for the tab shown first).
    void tabShown(int tab);

  protected:
    // Only the closing tab and the close box end the window: Escape does not.
    void keyPressEvent(QKeyEvent* event) override;
    // The header follows the inside height; the tab panel gives up what it needs to stay above it.
    void resizeEvent(QResizeEvent* event) override;

  private:
    AppContext& context_;
    int desktopWidth_;
    int desktopHeight_;
    QTabWidget* tabs_ = nullptr;
    int tabsHeight_ = 0; // as laid out for the desktop
    int closingTab_ = -1;
    std::vector<QLabel*> header_;
};

} // namespace ui
