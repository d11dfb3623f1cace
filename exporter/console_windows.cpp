/*
 * Windows side of the console functions: the streams are put in binary mode with a UTF-8 code
 * page, and the arguments come from the wide command line, each converted to UTF-8.
 */
#include "exporter/console.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

namespace exporter {

bool inputIsTerminal() {
    return _isatty(_fileno(stdin));
}

void prepareConsole() {
    _setmode(_fileno(stdout), _O_BINARY);
    // Messages too: a script that captures them gets the same bytes as on Linux.
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> utf8Arguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return args;
    // Starts at 1 to skip the program's own name, as the POSIX side skips argv[0].
    for (int i = 1; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // The size counts the terminating null, so the string holds size - 1 bytes; a failed
        // conversion (0) gives an empty argument.
        std::string arg(std::size_t(size > 0 ? size - 1 : 0), '\0');
        if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
}

const char* drawingPlatform() {
    return "windows";
}

std::string readWithoutEcho(const std::function<std::string()>& read) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    // Fails when input is a pipe or file, and then the mode is neither changed nor restored.
    const bool console = GetConsoleMode(input, &saved);
    if (console) SetConsoleMode(input, saved & ~DWORD(ENABLE_ECHO_INPUT));
    std::string line = read();
    if (console) SetConsoleMode(input, saved);
    return line;
}

} // namespace exporter
