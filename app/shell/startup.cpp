/*
 * Runs the whole program: it sets up the Qt application, opens param.db and brings its row and
 * import profiles up to date, shows the login window, signs in to the chosen dossier and exercise
 * while holding a lock on that year, then shows the main window until its session closes.
 */
#include "shell/startup.h"

#include "shell/login_window.h"
#include "store/company.h"
#include "store/exercise.h"
#include "store/import_profiles.h"
#include "ui/fonts.h"
#include "ui/qt_dialogs.h"
#include "ui/released_dialogs.h"
#include "ui/translations.h"

#include <QApplication>

#include <filesystem>

namespace shell {

int runProgram(int argc, char** argv, const ModuleOpeners& openers) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vexcalv13");
    ui::installFrenchTranslations();
    ui::applyApplicationFont();

    ui::QtDialogs boxes;
    store::Db db;
    ui::ReleasedDialogs dialogs(boxes, [&db] { db.releaseReads(); });
    db.setErrorReporter([&dialogs](const std::string& text) { dialogs.message("Erreur", text); });

    ui::AppContext context{db, dialogs, {}, {}, {}};
    context.session.programDir = std::filesystem::current_path();
    context.pictures.load();

    // If param.db cannot be opened, the user sees the failure text and the program ends with exit
    // code 0.
    if (!db.open(store::kParams, (context.session.programDir / "param.db").string())) {
        dialogs.message("Info", store::openFailureText("param.db"));
        return 0;
    }
    std::string accessCode = ensureParamRow(db);
    // A re-installation keeps param.db: the statement layouts shipped since are added to it.
    store::ensureImportProfiles(db);
    context.fonts.load();

    LoginWindow login(db, dialogs, context.pictures, accessCode, context.session.programDir);
    // A cancelled login ends the program before any exercise is signed in.
    if (login.exec() != QDialog::Accepted) return 0;
    context.session.dossier = login.dossier();
    context.session.exercise = login.exercise();

    // Held until the program ends: a second window on this year opens it for reading only.
    files::ProcessLock yearLock;
    // yearLock lives in this scope, so whatever signIn takes with it lasts until runProgram
    // returns.
    if (!signIn(db, dialogs, context.session, &yearLock)) return 0;

    MainWindow window(context, openers);
    // Queued, so quit runs from the event loop after the signal's handlers have returned, not
    // inside them.
    QObject::connect(&window, &MainWindow::sessionClosed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.showMaximized();
    app.exec();
    // Runs once app.exec has returned, while window and context still exist.
    db.closeAll();
    return 0;
}

} // namespace shell
