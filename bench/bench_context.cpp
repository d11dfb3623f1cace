#include "bench_context.h"

#include "ui/grid.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <memory>

namespace bench {

void Context::showInGrid(ui::GridRows rows) {
    // Each operation runs in a process of its own, so the application lives until that process ends.
    static int argc = 1;
    static char name[] = "vx_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            // Qt wants a private runtime folder; without one it warns on every run.
            const QString runtime = QDir::tempPath() + "/vx_bench-runtime-" + QString::number(::getuid());
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        }
        app = std::make_unique<QApplication>(argc, argv);
    }
    ui::GridView grid;
    std::vector<ui::GridColumn> titles(rows.empty() ? 1 : rows.front().cells.size(),
                                       ui::GridColumn{"", 100, 0});
    grid.setColumns(std::move(titles));
    grid.setRows(std::move(rows));
    grid.resize(1200, 600);
    grid.show();
    QApplication::processEvents();
}

} // namespace bench
