#pragma once
// The tools window: backup, restore, year-end closing, reinitialisation and the closed period with
// the integrity check, one tab each.
#include "ui/app_context.h"
#include "ui/module_window.h"

#include <string>

class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;

namespace ui {
class GridView;
}

namespace tools {

class ToolsWindow : public ui::ModuleWindow {
    Q_OBJECT
  public:
    explicit ToolsWindow(ui::AppContext& context);

  private:
    void buildBackupTab(QWidget* page, bool restore);
    void buildClosingTab(QWidget* page);
    void buildInitialisationTab(QWidget* page);
    void buildPeriodTab(QWidget* page);
    void showClosedPeriod();
    void fillBackupLists();
    void backup();
    void restore();
    void closeExercise();
    void initialise();
    void closePeriod();

    std::string backupName_; // fixed when the window opens
    QLabel* backupFolder_ = nullptr;
    QLabel* backupStatus_ = nullptr;
    QLabel* restoreFolder_ = nullptr;
    QLabel* restoreStatus_ = nullptr;
    ui::GridView* backupList_ = nullptr;
    ui::GridView* restoreList_ = nullptr;
    QLabel* closingStatus_ = nullptr;
    QProgressBar* closingProgress_ = nullptr;
    QCheckBox* entries_ = nullptr;
    QCheckBox* subAccounts_ = nullptr;
    QProgressBar* initialisationProgress_ = nullptr;
    QDateEdit* periodDate_ = nullptr;
    QLabel* periodStatus_ = nullptr;
    QLabel* fingerprint_ = nullptr;
};

// Opens the window on `tab` (menu commands 80 to 83 give 0 to 3) and returns when it is closed.
void openToolsWindow(ui::AppContext& context, int tab);

} // namespace tools
