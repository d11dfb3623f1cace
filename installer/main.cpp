// installer: copies the DataFile folder beside it into the chosen folder and puts a launcher on the desktop.
#include "files/system.h"
#include "installer/installer_window.h"
#include "ui/qt_dialogs.h"
#include "ui/translations.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("installer");
    QApplication::setApplicationDisplayName("Installation");
    ui::installFrenchTranslations();
    // The face the window's pixel layout was made for, as in the program.
    QFont face("Arial", 8);
    face.setStyleHint(QFont::SansSerif);
    QApplication::setFont(face);
    ui::QtDialogs dialogs;
    // What gets installed lies beside the installer, wherever it was started from.
    installer::InstallerWindow window(dialogs,
                                      {files::utf8Path(QCoreApplication::applicationDirPath().toStdString())},
                                      installer::systemPlaces());
    window.show();
    return app.exec();
}
