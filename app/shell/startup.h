#pragma once
#include "shell/main_window.h"

namespace shell {

// The whole run: param.db, the sign-in, the exercise folder and its databases, then the main window.
// Returns the program's exit code.
int runProgram(int argc, char** argv, const ModuleOpeners& openers);

} // namespace shell
