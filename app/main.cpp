// Vexcalv13: general accounting under the SCF. Starts in the program folder (the current folder).
#include "bank/bank_window.h"
#include "declarations/declarations_window.h"
#include "declarations/liasse_window.h"
#include "entries/entries_window.h"
#include "reports/reports_window.h"
#include "shell/startup.h"
#include "statements/statements_window.h"
#include "tables/tables_window.h"
#include "tools/tools_window.h"

int main(int argc, char** argv) {
    shell::ModuleOpeners openers;
    openers[shell::ModuleWindow::Tables] = tables::openTablesWindow;
    openers[shell::ModuleWindow::Entries] = entries::openEntriesWindow;
    openers[shell::ModuleWindow::Reports] = reports::openReportsWindow;
    openers[shell::ModuleWindow::Statements] = statements::openStatementsWindow;
    openers[shell::ModuleWindow::Bank] = bank::openBankWindow;
    openers[shell::ModuleWindow::Tools] = tools::openToolsWindow;
    openers[shell::ModuleWindow::Liasse] = declarations::openLiasseWindow;
    openers[shell::ModuleWindow::Declarations] = declarations::openDeclarationsWindow;
    return shell::runProgram(argc, argv, openers);
}
