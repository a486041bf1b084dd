/*
 * Handles the command line: configuration commands first, then the version and help options.
 */
#include <csignal>
#include <cstdio>
#include <cstring>

#include "Version.h"
#include "core/ConfigTool.h"

int main(int argc, char** argv)
{
    // With SIGPIPE ignored, writing to a closed pipe or socket returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    // A value means the arguments were a configuration command, and it becomes the exit status.
    if (const std::optional<int> status = RunConfigCommandLine(argc, argv))
        return *status;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", QARN_VERSION_TEXT);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: qarn [--home DIR] [--headless] [/restart]\n"
                        "       qarn [--home DIR] config list | get NAME | set [--] NAME VALUE\n"
                        "       qarn --version | --help\n");
            return 0;
        }
    }
    std::fprintf(stderr, "qarn: the gateway is not built yet\n");
    return 1;
}
