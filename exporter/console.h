#pragma once
// The terminal the exporter runs in: console_posix.cpp, console_windows.cpp.
#include <functional>
#include <string>
#include <vector>

namespace exporter {

// Standard input is a terminal (the code is then asked for).
bool inputIsTerminal();

// Standard output and error carry their bytes unchanged (no CR added before LF), the terminal shows
// the French messages' UTF-8 as such, and a write to a pipe whose reader is gone fails (it does not end
// the program).
void prepareConsole();

// The command line's arguments in UTF-8 (Windows hands a program its arguments in its code page).
std::vector<std::string> utf8Arguments(int argc, char** argv);

// The Qt platform a PDF is drawn with, no window shown: offscreen on Linux (an export may run where
// there is no display), the system's own on Windows, whose fonts the offscreen platform cannot see.
const char* drawingPlatform();

// Runs `read` with the terminal's echo off, so that the typed code is not shown.
std::string readWithoutEcho(const std::function<std::string()>& read);

} // namespace exporter
