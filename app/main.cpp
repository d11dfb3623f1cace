// Vexcalv13: general accounting under the SCF. Starts in the program folder (the current folder).
#include "reports/reports_window.h"
#include "shell/startup.h"
#include "tables/tables_window.h"
#include "tools/tools_window.h"

int main(int argc, char** argv) {
    shell::ModuleOpeners openers;
    // Each module window registers here as it is built.
    openers[shell::ModuleWindow::Tables] = tables::openTablesWindow;
    openers[shell::ModuleWindow::Reports] = reports::openReportsWindow;
    openers[shell::ModuleWindow::Tools] = tools::openToolsWindow;
    return shell::runProgram(argc, argv, openers);
}
