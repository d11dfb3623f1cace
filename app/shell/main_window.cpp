#include "shell/main_window.h"

#include "store/year_state.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>

namespace shell {

MainWindow::MainWindow(ui::AppContext& context, ModuleOpeners openers, QWidget* parent)
    : QMainWindow(parent), context_(context), openers_(std::move(openers)) {
    setObjectName("mainWindow");
    QString title = "Vexcal13 (Logiciel de comptabilité financière Version 13 - Mars 2020)";
    // A second window on the year says so before any module is opened.
    if (context_.db.isReadOnly(store::kEntries)) title += QString(" — ") + store::kReadOnlyNotice;
    setWindowTitle(title);
    auto* central = new QWidget(this);
    central->setObjectName("mainBackground");
    central->setAutoFillBackground(true);
    QPalette p = central->palette();
    p.setColor(QPalette::Window, Qt::white);
    central->setPalette(p);
    setCentralWidget(central);

    picture_ = new QLabel(central);
    picture_->setObjectName("backgroundPicture");
    const QImage& image = context_.pictures[ui::kBackgroundPicture];
    picture_->setPixmap(QPixmap::fromImage(image));
    picture_->resize(image.size());

    buildMenus();
    // F10 opens the menu bar on its first menu; the arrows then go from menu to menu.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] {
        if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().first());
    });
    // The whole available area, maximised: the title bar and the frame stay on screen.
    if (QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    placePicture();
}

void MainWindow::buildMenus() {
    for (const MenuGroup& group : menuBarLayout()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(group.title));
        for (const MenuItem& item : group.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setObjectName(QString("command%1").arg(item.command));
            action->setData(item.command);
            const int command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        }
    }
}

void MainWindow::runCommand(int command) {
    if (command == kCloseSessionCommand) {
        emit sessionClosed(); // ends the program at once, without a question
        return;
    }
    auto target = menuTarget(command);
    if (!target) return;
    auto it = openers_.find(target->window);
    if (it != openers_.end() && it->second) it->second(context_, target->tab);
}

void MainWindow::placePicture() {
    // Centred in the area below the menu bar; on a small screen it is cut on both sides.
    const QWidget* area = centralWidget();
    picture_->move((area->width() - picture_->width()) / 2, (area->height() - picture_->height()) / 2);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placePicture();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit sessionClosed();
}

} // namespace shell
