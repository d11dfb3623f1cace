#include "bench_context.h"

#include "ui/grid.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace bench {

namespace {

// Each operation runs in a process of its own, so the application lives until that process ends.
void startApplication() {
    static int argc = 1;
    static char name[] = "vx_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app;
    if (QApplication::instance()) return;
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

template <class Rows> void show(Rows rows, std::size_t columns) {
    startApplication();
    ui::GridView grid;
    grid.setColumns(
        std::vector<ui::GridColumn>(std::max<std::size_t>(columns, 1), ui::GridColumn{"", 100, 0}));
    if constexpr (std::is_same_v<Rows, ui::GridRows>)
        grid.setRows(std::move(rows));
    else
        grid.setSource(std::move(rows));
    grid.resize(1200, 600);
    grid.show();
    // Twice: a grid over a source paints, then reads the rows it found missing and paints them.
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

void Context::showInGrid(ui::GridRows rows) {
    const std::size_t columns = rows.empty() ? 1 : rows.front().cells.size();
    show(std::move(rows), columns);
}

void Context::showInGrid(std::shared_ptr<const ui::RowSource> rows) {
    const std::size_t columns = rows && rows->size() > 0 ? rows->row(0).cells.size() : 1;
    show(std::move(rows), columns);
}

} // namespace bench
