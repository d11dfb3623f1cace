#include "ui/module_window.h"

#include "files/system.h"
#include "store/year_state.h"
#include "ui/date_field.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

#include <filesystem>

namespace fs = std::filesystem;

namespace ui {

ModuleWindow::ModuleWindow(AppContext& context, const QString& title, const Rgb& background, QWidget* parent)
    : QDialog(parent), context_(context) {
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The available area leaves out the desktop's panels; maximised, the window manager keeps the
    // title bar and the frame on screen, where a frame-less geometry of the whole screen would not.
    const QScreen* screen = QApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 728);
    desktopWidth_ = desktop.width();
    desktopHeight_ = desktop.height();
    setGeometry(desktop);
    setWindowState(Qt::WindowMaximized);
    setBackground(this, background);
    // Another program may close the year, or carry new openings into it, while this window shows it: a
    // look every second at imp.db's time keeps the header and the controls right without a click.
    auto* follow = new QTimer(this);
    connect(follow, &QTimer::timeout, this, &ModuleWindow::followYear);
    follow->start(1000);
}

void ModuleWindow::addHeader(const HeaderColours& colours, const QFont& font) {
    marks_ = exerciseMarks(context_.db);
    header_ = addCompanyHeader(this, height(), context_.session, font, colours, marks_);
}

void ModuleWindow::refreshYear() {
    marks_ = exerciseMarks(context_.db);
    markCompanyHeader(header_, context_.session, marks_);
    applyYearState();
}

void ModuleWindow::writeActions(const std::vector<QWidget*>& controls, YearChange change) {
    if (writeActions_.empty()) applyYearState(); // the refusals, read once
    for (QWidget* control : controls) {
        writeActions_.push_back({control, change, control->toolTip()});
        applyYearState(writeActions_.back());
    }
}

void ModuleWindow::applyYearState() {
    store::Db& db = context_.db;
    folderRefusal_.reset();
    if (db.isReadOnly(store::kEntries)) folderRefusal_ = store::kReadOnlyRefusal;
    booksRefusal_ = store::closedYearRefusal(db);
    // A read that broke off (told already) refuses nothing here: the operation reads again and says why.
    if (booksRefusal_ && booksRefusal_->empty()) booksRefusal_.reset();
    for (WriteAction& action : writeActions_)
        applyYearState(action);
}

void ModuleWindow::applyYearState(WriteAction& action) {
    QWidget* control = action.control;
    if (!control) return;
    const std::optional<std::string>& refusal =
        action.change == YearChange::Books ? booksRefusal_ : folderRefusal_;
    if (refusal) {
        if (control->isEnabled() && !action.disabled) {
            control->setEnabled(false);
            action.disabled = true;
        }
        control->setToolTip(QString::fromStdString(*refusal));
    } else {
        if (action.disabled) control->setEnabled(true);
        action.disabled = false;
        control->setToolTip(action.tip);
    }
}

void ModuleWindow::followYear() {
    // A box over the window belongs to an operation that is still reading or writing.
    if (QWidget* top = QApplication::activeModalWidget(); top && top != this) return;
    store::Db& db = context_.db;
    if (!db.isOpen(store::kEntries)) return;
    // The file's time and size: no lock taken, so another program's long write is never waited on here.
    std::error_code timeError, sizeError;
    const fs::path imp = files::utf8Path(db.fileName(store::kEntries));
    const auto time = fs::last_write_time(imp, timeError);
    const std::uintmax_t size = fs::file_size(imp, sizeError);
    const YearStamp stamp{timeError ? 0 : std::int64_t(time.time_since_epoch().count()),
                          sizeError ? 0 : size};
    if (stamp == seenStamp_) return;
    // Read on connections of its own, which tell nothing when a read fails (another program still
    // writing): it is read again at the next look. The window's own connections would show a box for it.
    const store::YearState state = store::yearStateOf(store::exerciseFolderOf(db), store::exerciseYearOf(db));
    if (state == store::YearState::Unreadable) return;
    seenStamp_ = stamp;
    const ExerciseMarks now{state == store::YearState::Closed, store::provisionalOpeningsNotice(db),
                            db.isReadOnly(store::kEntries)};
    if (now != marks_) refreshYear();
}

bool ModuleWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) followYear();
    return QDialog::event(event);
}

ExerciseMarks exerciseMarks(store::Db& db) {
    return {store::yearState(db, store::exerciseYearOf(db)) == store::YearState::Closed,
            store::provisionalOpeningsNotice(db), db.isReadOnly(store::kEntries)};
}

void ModuleWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeCompanyHeader(header_, height());
    if (tabs_) {
        const int room = height() - 80 - tabs_->y(); // 10 pixels clear of the header
        tabs_->resize(tabs_->width(), std::max(100, std::min(tabsHeight_, room)));
    }
}

QTabWidget* ModuleWindow::createTabs(const QRect& geometry, const QFont* tabFont) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs");
    tabs_->setGeometry(geometry);
    tabsHeight_ = geometry.height();
    if (tabFont) tabs_->tabBar()->setFont(*tabFont);
    // Only the window takes its background colour: the tab panel, its fields and grids keep the usual
    // colours (every role is set explicitly, or the panel would inherit the window's).
    const QPalette usual = QApplication::palette();
    QPalette panel = usual;
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            panel.setColor(group, QPalette::ColorRole(role), usual.color(group, QPalette::ColorRole(role)));
    tabs_->setPalette(panel);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == closingTab_) {
            if (!close()) tabs_->setCurrentIndex(lastWorkingTab_);
            return;
        }
        if (index != lastWorkingTab_ && !mayLeaveTab(lastWorkingTab_)) {
            const QSignalBlocker blocked(tabs_);
            tabs_->setCurrentIndex(lastWorkingTab_);
            return;
        }
        lastWorkingTab_ = index;
        emit tabShown(index);
        focusFirstField(index);
    });
    tabs_->installEventFilter(this);
    tabs_->tabBar()->installEventFilter(this);
    // Window shortcuts, so that no control keeps the keys for itself: a drop-down list takes Ctrl+Tab
    // as a letter to search, a grid as a move between cells.
    const auto roundTabs = [this](const QKeySequence& keys, int step) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, step] { tabs_->setCurrentIndex(nextWorkingTab(step)); });
    };
    roundTabs(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    roundTabs(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    roundTabs(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    return tabs_;
}

QWidget* ModuleWindow::addPage(const QString& title, const char* name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    const bool blocked = tabs_->blockSignals(true); // the first page added must not count as "shown"
    tabs_->addTab(page, title);
    tabs_->blockSignals(blocked);
    return page;
}

void ModuleWindow::addClosingTab(const QString& title) {
    const bool blocked = tabs_->blockSignals(true);
    closingTab_ = tabs_->addTab(new QWidget, title);
    tabs_->blockSignals(blocked);
}

void ModuleWindow::keyPressEvent(QKeyEvent* event) {
    // A dialog rejects itself on Escape; here that would drop a line being typed with the window.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        escapePressed();
        return;
    }
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // The buttons never take Return themselves (they are no dialog defaults, so that Return in a
        // field never presses one): the focused one is pressed here, as by the space bar.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget());
            button && button->isEnabled() && !qobject_cast<QCheckBox*>(button))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ModuleWindow::escapePressed() {
    QWidget* focus = focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        combo->clearEditText();
    else if (auto* field = qobject_cast<QLineEdit*>(focus); field && !field->isReadOnly())
        field->clear();
}

void ModuleWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (fieldsPrepared_) return;
    fieldsPrepared_ = true;
    for (QLineEdit* field : findChildren<QLineEdit*>())
        if (!qobject_cast<DateField*>(field) && !qobject_cast<QComboBox*>(field->parentWidget()))
            selectWholeOnEntry(field);
    for (QComboBox* combo : findChildren<QComboBox*>())
        if (combo->isEditable()) selectWholeOnEntry(combo);
}

void ModuleWindow::focusFirstField(int tab) {
    QWidget* page = tabs_->widget(tab);
    QWidget* focus = focusWidget();
    if (!page || (focus && page->isAncestorOf(focus))) return; // the window put it somewhere already
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w)) continue;
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

int ModuleWindow::nextWorkingTab(int step) const {
    const int count = tabs_->count();
    int tab = tabs_->currentIndex();
    for (int pass = 0; pass < count; ++pass) {
        tab = ((tab + step) % count + count) % count;
        if (tab != closingTab_ && tabs_->isTabEnabled(tab)) return tab;
    }
    return tabs_->currentIndex();
}

bool ModuleWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!tabs_ || (watched != tabs_ && watched != tabs_->tabBar()))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() & Qt::ControlModifier;
        int step = 0;
        if (control && key->key() == Qt::Key_Tab)
            step = key->modifiers() & Qt::ShiftModifier ? -1 : 1;
        else if (control && key->key() == Qt::Key_Backtab)
            step = -1;
        else if (watched == tabs_->tabBar() && (key->key() == Qt::Key_Right || key->key() == Qt::Key_Left))
            step = key->key() == Qt::Key_Right ? 1 : -1;
        if (step == 0) return false;
        tabs_->setCurrentIndex(nextWorkingTab(step));
        return true;
    }
    // The wheel over the tab bar would turn onto the closing tab as well.
    if (event->type() == QEvent::Wheel && watched == tabs_->tabBar()) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0) tabs_->setCurrentIndex(nextWorkingTab(delta > 0 ? -1 : 1));
        return true;
    }
    return false;
}

void ModuleWindow::showTab(int tab) {
    if (tab < 0 || tab >= tabs_->count()) tab = 0;
    if (tabs_->currentIndex() == tab) {
        emit tabShown(tab);
        focusFirstField(tab);
    } else
        tabs_->setCurrentIndex(tab);
}

} // namespace ui
