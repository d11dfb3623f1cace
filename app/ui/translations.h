#pragma once
// French for Qt's own texts (standard buttons, print and file dialogs, the calendar) and French month
// and day names, for the program and the installer alike.
#include <QString>
#include <QStringList>

namespace ui {

// Where Qt's French catalogue is looked for: the "translations" folder beside the program (the bundle
// ships it there), then Qt's own translations folder.
QStringList translationFolders();

// Sets the default locale to French (Algeria) and installs Qt's French catalogue on the running
// application. Returns the folder the catalogue was loaded from, empty when none was found (Qt's
// texts then stay in English; the program still works).
QString installFrenchTranslations();

} // namespace ui
