// Vexcalv13: general accounting under the SCF. Starts in the program folder (the current folder).
#include "shell/startup.h"
#include "statements/statements_window.h"

int main(int argc, char** argv) {
    shell::ModuleOpeners openers;
    // Each module window registers here as it is built.
    openers[shell::ModuleWindow::Statements] = statements::openStatementsWindow;
    return shell::runProgram(argc, argv, openers);
}
