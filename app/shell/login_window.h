#pragma once
// The sign-in window: access code, company-file number and year.
#include "shell/login_ops.h"

#include <QDialog>

#include <filesystem>

class QLineEdit;
class QPushButton;

namespace ui {
class Pictures;
}

namespace shell {

class LoginWindow : public QDialog {
    Q_OBJECT
  public:
    // `programDir` holds the company folders: a number without one is created only after a « Oui ».
    LoginWindow(store::Db& db, ui::Dialogs& dialogs, const ui::Pictures& pictures, std::string accessCode,
                std::filesystem::path programDir, QWidget* parent = nullptr);

    std::string dossier() const;
    std::string exercise() const;
    const std::string& accessCode() const { return accessCode_; }

    // Return moves from field to field, checking the one it leaves; in a valid year it signs in.
    void onReturn();
    void onValidate();
    void onChangeCode();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLineEdit* field(LoginField f) const;
    void refuse(LoginField f, bool refocus);

    store::Db& db_;
    ui::Dialogs& dialogs_;
    std::string accessCode_;
    std::filesystem::path programDir_;
    QLineEdit* code_;
    QLineEdit* dossier_;
    QLineEdit* exercise_;
};

} // namespace shell
