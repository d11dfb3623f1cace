// Vexcalv13: general accounting under the SCF. Starts in the program folder (the current folder).
#include "entries/entries_window.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    shell::ModuleOpeners openers;
    // Each module window registers here as it is built.
    openers[shell::ModuleWindow::Entries] = entries::openEntriesWindow;
    return shell::runProgram(argc, argv, openers);
}
