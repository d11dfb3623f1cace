// Vexcalv13: general accounting under the SCF. Starts in the program folder (the current folder).
#include "reports/reports_window.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    shell::ModuleOpeners openers;
    // Each module window registers here as it is built.
    openers[shell::ModuleWindow::Reports] = reports::openReportsWindow;
    return shell::runProgram(argc, argv, openers);
}
