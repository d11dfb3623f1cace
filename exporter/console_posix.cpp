#include "exporter/console.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace exporter {

bool inputIsTerminal() {
    return isatty(STDIN_FILENO);
}

void prepareConsole() {
    // A reader that stops early (« | head ») would end the export silently with SIGPIPE: the write
    // fails instead, and the export says so with its status.
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

const char* drawingPlatform() {
    return "offscreen";
}

std::string readWithoutEcho(const std::function<std::string()>& read) {
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line = read();
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return line;
}

} // namespace exporter
