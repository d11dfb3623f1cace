#include "installer/installer_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace installer {

namespace {

constexpr int kBannerHeight = 261;
constexpr int kHeight = 430;

QFont statusFont(const char* face, int pointSize) {
    QFont font(face, pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void setStatusLook(QLabel* label, const QFont& font, const QColor& colour) {
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

InstallerWindow::InstallerWindow(ui::Dialogs& dialogs, Bundle bundle, Places places, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dialogs_(dialogs), bundle_(std::move(bundle)), places_(std::move(places)) {
    setObjectName("installerWindow");
    setWindowTitle("Installation du logiciel Vexcalv13 - Gestion comptabilité financière V.13 (2020)");
    setWindowIcon(QIcon(":/installer/icon.png"));
    const QPixmap banner(":/installer/banner.jpg");
    const int w = banner.width();
    const int h0 = kBannerHeight;
    setFixedSize(w, kHeight);

    auto* image = new QLabel(this);
    image->setObjectName("banner");
    image->setPixmap(banner);
    image->setGeometry(2, 2, banner.width(), banner.height());

    auto* separator = new QFrame(this);
    separator->setObjectName("separator");
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setLineWidth(1);
    separator->setGeometry(5, h0 + 5, w - 10, 3);

    auto* label = new QLabel("Dossier d'installation:", this);
    label->setObjectName("folderLabel");
    label->setGeometry(20, h0 + 25, 120, 20);

    folder_ = new QLineEdit(QString::fromStdString(defaultInstallFolder(places_)), this);
    folder_->setObjectName("folderField");
    folder_->setGeometry(150, h0 + 25, 360, 20);

    install_ = new QPushButton("Installer", this);
    install_->setObjectName("installButton");
    install_->setGeometry(360, h0 + 55, 150, 30);

    choose_ = new QPushButton("Choisir un autre dossier...", this);
    choose_->setObjectName("chooseButton");
    choose_->setGeometry(150, h0 + 55, 150, 30);

    auto* frame = new QFrame(this);
    frame->setObjectName("progressFrame");
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(10, h0 + 85, w - 20, 40);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("progressBar");
    progress_->setRange(0, kProgressFull);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setGeometry(20, h0 + 101, w - 40, 15);

    status_ = new QLabel("INSTALLATION DU LOGICIEL Vexcalv13 - Gestion comptable V.13 (2020)", this);
    status_->setObjectName("statusLabel");
    status_->setGeometry(20, h0 + 130, w - 40, 20);
    setStatusLook(status_, statusFont("Calibri", 12), QColor(58, 68, 197));

    // Return presses the button that has the focus, as the space bar does.
    for (QPushButton* button : {install_, choose_})
        button->setAutoDefault(true);
    connect(choose_, &QPushButton::clicked, this, &InstallerWindow::chooseFolder);
    connect(install_, &QPushButton::clicked, this, &InstallerWindow::runInstall);
}

void InstallerWindow::showEvent(QShowEvent* event) {
    if (const QScreen* screen = this->screen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}

void InstallerWindow::closeEvent(QCloseEvent* event) {
    // The copy cannot be interrupted half-way.
    if (installing_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void InstallerWindow::chooseFolder() {
    folder_->setText(QString::fromStdString(chooseInstallFolder(dialogs_)));
}

void InstallerWindow::runInstall() {
    installing_ = true;
    lastOutcome_ = install(folder_->text().toStdString(), bundle_, places_, dialogs_, *this);
    installing_ = false;
    if (lastOutcome_ != InstallOutcome::Installed) return;
    folder_->clear();
    setButtonsEnabled(true);
    close();
}

void InstallerWindow::setButtonsEnabled(bool enabled) {
    install_->setEnabled(enabled);
    choose_->setEnabled(enabled);
}

void InstallerWindow::showStatus(const std::string& text) {
    status_->setText(QString::fromStdString(text));
    status_->repaint();
}

void InstallerWindow::useWorkingStatusStyle() {
    setStatusLook(status_, statusFont("Trebuchet MS", 9), QColor(150, 97, 160));
}

void InstallerWindow::showProgress(int value) {
    progress_->setValue(value);
    progress_->repaint();
}

} // namespace installer
