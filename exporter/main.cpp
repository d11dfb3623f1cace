// vexcal-export: exports a report or a statement of a company year, from the program folder.
#include "exporter/export_command.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <iostream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Qt's own warnings (platform, fonts) are not for the person running an export.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv) {
    // Pages and fonts need an application object, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQt);
    QApplication app(argc, argv);
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
    const bool interactive = _isatty(_fileno(stdin));
#else
    const bool interactive = isatty(STDIN_FILENO);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return exporter::runExport(args, std::filesystem::current_path(),
                               {std::cin, std::cout, std::cerr, interactive});
}
