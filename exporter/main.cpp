// vexcal-export: exports a report or a statement of a company year, from the program folder.
#include "exporter/console.h"
#include "exporter/export_command.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// Qt's own warnings (platform, fonts) are not for the person running an export.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv) {
    // Pages and fonts need an application object, never a screen. A spreadsheet export needs neither:
    // the object is made for a PDF only (its platform and its font database, made even to be torn down,
    // would take longer than a trial balance's own reading).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", exporter::drawingPlatform());
    qInstallMessageHandler(quietQt);
    std::unique_ptr<QApplication> app;
    exporter::prepareConsole();
    const bool interactive = exporter::inputIsTerminal();
    const std::vector<std::string> args = exporter::utf8Arguments(argc, argv);
    return exporter::runExport(args, std::filesystem::current_path(),
                               {std::cin, std::cout, std::cerr, interactive, [&] {
                                    if (!app) app = std::make_unique<QApplication>(argc, argv);
                                }});
}
