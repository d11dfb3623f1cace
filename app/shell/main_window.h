#pragma once
// The full-screen main window: the background picture and the menu bar that opens module windows.
#include "shell/menu.h"
#include "ui/app_context.h"

#include <QMainWindow>

#include <functional>
#include <map>

class QLabel;

namespace shell {

// Opens a module window on a tab and returns when it is closed.
using ModuleOpener = std::function<void(ui::AppContext& context, int tab)>;
using ModuleOpeners = std::map<ModuleWindow, ModuleOpener>;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(ui::AppContext& context, ModuleOpeners openers, QWidget* parent = nullptr);

    // What a menu command does: opens its module window on its tab, or ends the session (99).
    void runCommand(int command);

  signals:
    void sessionClosed();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void placePicture();

    ui::AppContext& context_;
    ModuleOpeners openers_;
    QLabel* picture_;
};

} // namespace shell
