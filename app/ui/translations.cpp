#include "ui/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

QStringList translationFolders() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath("translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString installFrenchTranslations() {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Algeria));
    // One catalogue for the whole run, owned by the application.
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : translationFolders())
        if (translator->load(QStringLiteral("qtbase_fr"), folder) &&
            QCoreApplication::installTranslator(translator))
            return folder;
    delete translator;
    return {};
}

} // namespace ui
