/*
 * Builds the sign-in dialog in code at fixed positions and routes its keys and buttons to the
 * rules of login_ops. Fields are checked one at a time as Return leaves them, and all together on
 * Valider. refuse() shows the message and moves the focus back, and onValidate asks before a
 * company or year with no folder is created. The dialog is accepted only after every check and
 * question passes, leaving dossier(), exercise() and accessCode() to be read.
 */
#include "shell/login_window.h"

#include "ui/pictures.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace shell {

namespace {

// The three helpers create children of parent at absolute geometry; Qt's parent ownership deletes
// them with the dialog.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    return l;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, h);
    return e;
}

QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w, int h) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    b->setAutoDefault(false); // Return is routed between the fields, never to a button
    return b;
}

} // namespace

LoginWindow::LoginWindow(store::Db& db, ui::Dialogs& dialogs, const ui::Pictures& pictures,
                         std::string accessCode, std::filesystem::path programDir, QWidget* parent)
    : QDialog(parent), db_(db), dialogs_(dialogs), accessCode_(std::move(accessCode)),
      programDir_(std::move(programDir)) {
    setObjectName("loginWindow");
    setWindowTitle("Vexcal v.13 (Logiciel de gestion comptable - Mars 2020)");
    resize(640, 380);

    const QImage& banner = pictures[ui::kBannerPicture];
    auto* image = new QLabel(this);
    image->setObjectName("banner");
    image->setPixmap(QPixmap::fromImage(banner));
    image->setGeometry(0, 0, banner.width(), banner.height());
    // Everything below the banner is placed from y0: a banner 261 pixels high puts the fields at y
    // 281 and the buttons at 331; a missing picture uses 261 as well.
    const int y0 = banner.isNull() ? 261 : banner.height();

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setGeometry(2, y0, 630, 60);

    // One digits-only validator, owned by the dialog, serves both number fields; the code field
    // has none and is masked.
    auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    label(this, "Code d'accès :", 20, y0 + 20, 100, 20);
    code_ = lineEdit(this, "accessCode", 110, y0 + 20, 100, 20);
    code_->setEchoMode(QLineEdit::Password);
    label(this, "N° dossier :", 250, y0 + 20, 100, 20);
    dossier_ = lineEdit(this, "dossier", 330, y0 + 20, 50, 20);
    dossier_->setValidator(digits);
    label(this, "Exercice :", 490, y0 + 20, 100, 20);
    exercise_ = lineEdit(this, "exercise", 560, y0 + 20, 50, 20);
    exercise_->setValidator(digits);

    connect(button(this, "Annuler", "cancel", 5, y0 + 70, 100, 30), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(button(this, "Modifier le mot de passe", "changeCode", 240, y0 + 70, 140, 30),
            &QPushButton::clicked, this, &LoginWindow::onChangeCode);
    QPushButton* validate = button(this, "Valider", "validate", 530, y0 + 70, 100, 30);
    connect(validate, &QPushButton::clicked, this, &LoginWindow::onValidate);
    // Tab goes from field to field and then to "Valider", as the fields are filled in.
    setTabOrder(code_, dossier_);
    setTabOrder(dossier_, exercise_);
    setTabOrder(exercise_, validate);

    // Moves the dialog so its centre falls on the centre of the screen's available area.
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    code_->setFocus();
}

std::string LoginWindow::dossier() const {
    return dossier_->text().toStdString();
}
std::string LoginWindow::exercise() const {
    return exercise_->text().toStdString();
}

QLineEdit* LoginWindow::field(LoginField f) const {
    switch (f) {
    case LoginField::AccessCode:
        return code_;
    case LoginField::Dossier:
        return dossier_;
    case LoginField::Exercise:
        return exercise_;
    }
    // Reached only for a value outside the three enumerators; the code field is the fallback.
    return code_;
}

// refocus is false from onValidate, so a wrong number or year keeps the focus where it was, while
// a wrong code always returns to its cleared field.
void LoginWindow::refuse(LoginField f, bool refocus) {
    dialogs_.message(kLoginErrorTitle, loginFailureText(f));
    // A wrong code is typed again from nothing: what stays in a hidden field would be appended to.
    if (f == LoginField::AccessCode) {
        code_->clear();
        refocus = true;
    }
    if (refocus) field(f)->setFocus();
}

void LoginWindow::keyPressEvent(QKeyEvent* event) {
    // Both Return keys are taken here, so they never reach QDialog's own key handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        onReturn();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginWindow::onReturn() {
    QWidget* focus = focusWidget();
    // A button reached with Tab is pressed by Return, as by the space bar.
    if (auto* pressed = qobject_cast<QPushButton*>(focus)) {
        pressed->click();
        return;
    }
    // Only the field holding the focus is checked; when the focus is on none of the three fields
    // and not on a button, Return does nothing.
    for (LoginField f : {LoginField::AccessCode, LoginField::Dossier, LoginField::Exercise}) {
        if (focus != field(f)) continue;
        if (!isLoginFieldValid(f, field(f)->text().toStdString(), accessCode_)) {
            refuse(f, true);
        } else if (f == LoginField::AccessCode) {
            dossier_->setFocus();
        } else if (f == LoginField::Dossier) {
            exercise_->setFocus();
        } else {
            onValidate(); // the year is the last field: Return signs in
        }
        return;
    }
}

void LoginWindow::onValidate() {
    // All three fields are checked again in order, since Valider can be clicked with any of them
    // untouched.
    if (auto failed = firstLoginFailure(code_->text().toStdString(), dossier(), exercise(), accessCode_)) {
        refuse(*failed, false);
        return;
    }
    // A mistyped number would silently start an empty company.
    if (!dossierExists(programDir_, dossier())) {
        if (!dialogs_.askYesNo(kNewDossierTitle, newDossierQuestion(dossier()), ui::Answer::No)) {
            dossier_->setFocus();
            dossier_->selectAll();
            return;
        }
    } else if (auto missing = missingYear(programDir_, dossier(), exercise())) {
        // Nor does a mistyped year make an empty one.
        const bool made =
            !missing->refused && dialogs_.askYesNo(kNewYearTitle, missing->text, ui::Answer::No);
        // A refused year is never asked about: made stays false, the reason is shown, and, as
        // after a No, the year field is focused with its text selected for retyping.
        if (missing->refused) dialogs_.message(kLoginErrorTitle, missing->text);
        if (!made) {
            exercise_->setFocus();
            exercise_->selectAll();
            return;
        }
    }
    accept();
}

void LoginWindow::onChangeCode() {
    // When the code changes, the field shows the new one, so Valider then passes its check.
    if (auto code = changeAccessCode(db_, dialogs_, code_->text().toStdString(), accessCode_))
        code_->setText(QString::fromStdString(*code));
}

} // namespace shell
