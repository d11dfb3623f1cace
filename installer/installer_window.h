#pragma once
// The installer's one window: banner, folder field, the two buttons, the progress bar and the status line.
#include "installer/install_ops.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace installer {

class InstallerWindow : public QWidget, private InstallScreen {
    Q_OBJECT
  public:
    InstallerWindow(ui::Dialogs& dialogs, Bundle bundle, Places places, QWidget* parent = nullptr);

    InstallOutcome lastOutcome() const { return lastOutcome_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void chooseFolder();
    void runInstall();

    void setButtonsEnabled(bool enabled) override;
    void showStatus(const std::string& text) override;
    void useWorkingStatusStyle() override;
    void showProgress(int value) override;

    ui::Dialogs& dialogs_;
    Bundle bundle_;
    Places places_;
    bool installing_ = false;
    InstallOutcome lastOutcome_ = InstallOutcome::Declined;

    QLineEdit* folder_ = nullptr;
    QPushButton* install_ = nullptr;
    QPushButton* choose_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace installer
