#include "ui/qt_dialogs.h"

#include "ui/print_canvas.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

namespace ui {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
QWidget* owner() {
    return QApplication::activeWindow();
}

// A message box sizes itself to its text: a spacer across its grid makes it wide enough for its title.
void fitTitle(QMessageBox& box, const std::string& title) {
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// Underlined letters: Alt+O, Alt+N, Alt+A, and in a box the letter alone, answer as the button does.
void nameButtons(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, const char*> names[] = {
        {QMessageBox::Yes, "&Oui"}, {QMessageBox::No, "&Non"}, {QMessageBox::Cancel, "&Annuler"}};
    for (const auto& [which, text] : names)
        if (QAbstractButton* button = box.button(which)) button->setText(text);
}

QMessageBox::StandardButton buttonOf(Answer answer) {
    switch (answer) {
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Cancel:
        break;
    }
    return QMessageBox::Cancel;
}

} // namespace

int titleBarWidth(const std::string& title) {
    QFont face = QApplication::font();
    face.setPointSize(std::max(10, face.pointSize() + 2));
    face.setBold(true);
    return std::max(260, QFontMetrics(face).horizontalAdvance(q(title)) + 160);
}

void QtDialogs::message(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, q(title), q(text), QMessageBox::Ok, owner());
    fitTitle(box, title);
    box.exec();
}

bool QtDialogs::askYesNo(const std::string& title, const std::string& text, Answer defaultButton) {
    QMessageBox box(QMessageBox::Question, q(title), q(text), QMessageBox::Yes | QMessageBox::No, owner());
    fitTitle(box, title);
    nameButtons(box);
    box.setDefaultButton(defaultButton == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Answer QtDialogs::askYesNoCancel(const std::string& title, const std::string& text, Answer defaultButton) {
    QMessageBox box(QMessageBox::Question, q(title), q(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner());
    fitTitle(box, title);
    nameButtons(box);
    box.setDefaultButton(buttonOf(defaultButton));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<std::string> QtDialogs::askText(const std::string& title, const std::string& prompt,
                                              const std::string& defaultText) {
    QInputDialog box(owner());
    box.setWindowTitle(q(title));
    // The dialog's layout fixes its own size: its label carries the width instead.
    box.setStyleSheet(QString("QLabel { min-width: %1px; }").arg(titleBarWidth(title)));
    box.setLabelText(q(prompt));
    box.setTextValue(q(defaultText));
    box.setOkButtonText("OK");
    box.setCancelButtonText("Annuler");
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue().toStdString();
}

std::optional<std::string> QtDialogs::chooseFolder(const std::string& title, const std::string& start) {
    QString folder = QFileDialog::getExistingDirectory(owner(), q(title), q(start));
    if (folder.isEmpty()) return std::nullopt;
    // Qt's dialogs answer with "/": the installation folder, PathFile.txt and messages show the
    // system's own separator.
    return QDir::toNativeSeparators(folder).toStdString();
}

std::string proposedPrintFile(const std::string& document) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QString name = q(document);
    name.replace('/', '-'); // a name, never a path
    return QDir::toNativeSeparators(QDir(folder).filePath(name + ".pdf")).toStdString();
}

std::shared_ptr<PrintCanvas> QtDialogs::choosePrinter() {
    return choosePrinterFor("");
}

std::shared_ptr<PrintCanvas> QtDialogs::choosePrinterFor(const std::string& document) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setCopyCount(1);
    if (!document.empty()) {
        printer->setDocName(q(document));
        // The dialog shows this file for « Imprimer dans un fichier »; then the printer goes back to the
        // system's, so that a real printer stays the one proposed.
        printer->setOutputFileName(q(proposedPrintFile(document)));
    }
    QPrintDialog dialog(printer.get(), owner());
    if (!document.empty()) printer->setOutputFileName(QString());
    dialog.setMinMax(1, 9999);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    // « Imprimer dans un fichier »: the file takes its place only when whole, like an export.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return QPainterCanvas::toPdfLike(*printer, printer->outputFileName().toStdString());
    return std::make_shared<QPainterCanvas>(std::move(printer));
}

std::optional<std::string> QtDialogs::chooseSaveFile(const std::string& title, const std::string& suggested,
                                                     const std::string& filter) {
    QString file = QFileDialog::getSaveFileName(owner(), q(title), q(suggested), q(filter));
    if (file.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(file).toStdString();
}

std::optional<std::string> QtDialogs::chooseOpenFile(const std::string& title, const std::string& start,
                                                     const std::string& filter) {
    QString file = QFileDialog::getOpenFileName(owner(), q(title), q(start), q(filter));
    if (file.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(file).toStdString();
}

} // namespace ui
