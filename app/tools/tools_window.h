#pragma once
// The tools window: backup, restore, year-end closing, reinitialisation, the company's identity, the
// closed period with the integrity check, and the taking over of a trial balance, one tab each.
#include "ui/app_context.h"
#include "ui/module_window.h"

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace ui {
class DateField;
class GridView;
} // namespace ui

namespace tools {

class ToolsWindow : public ui::ModuleWindow {
    Q_OBJECT
  public:
    explicit ToolsWindow(ui::AppContext& context);

  private:
    void buildBackupTab(QWidget* page, bool restore);
    void buildClosingTab(QWidget* page);
    void buildInitialisationTab(QWidget* page);
    void buildCompanyTab(QWidget* page);
    void buildPeriodTab(QWidget* page);
    void buildImportTab(QWidget* page);
    void chooseImportFile();
    void previewImport();
    void runImport();
    void showClosedPeriod();
    void fillBackupLists();
    void backup();
    void restore();
    void closeExercise();
    void initialise();
    void saveCompany();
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
    std::vector<QLineEdit*> companyFields_; // name, activity, address, phone, RC, NIF, NIS, article
    QLabel* companyStatus_ = nullptr;
    ui::DateField* periodDate_ = nullptr;
    QLabel* periodStatus_ = nullptr;
    QLabel* fingerprint_ = nullptr;
    QLineEdit* importFile_ = nullptr;
    ui::GridView* importGrid_ = nullptr;
    QLabel* importSummary_ = nullptr;
};

// Opens the window on `tab` (menu commands 80 to 86 give 0 to 6) and returns when it is closed.
void openToolsWindow(ui::AppContext& context, int tab);

} // namespace tools
