/*
 * Runs the phone simulator as a child process and supplies scratch directories and small file
 * helpers. The process constructor spawns the program and returns only once its device link
 * exists, so a test can open that link at once. The destructor asks the child to end and waits for
 * it. A temporary directory made before the process outlives it, so the link and mailbox paths
 * stay valid while the simulator runs.
 */
#include "tests/support/PhoneSimProcess.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

TTempDir::TTempDir()
{
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    char pattern[] = "/tmp/qarn-gsm-at-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    Dir = pattern;
    Dir += '/';
}

TTempDir::~TTempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
}

TPhoneSimProcess::TPhoneSimProcess(const std::string& Link, const std::vector<std::string>& Options)
{
    std::vector<std::string> args = {QARN_PHONESIM_PATH, "--link", Link};
    args.insert(args.end(), Options.begin(), Options.end());
    // These pointers lead into the strings of args, so args must not grow or change until the
    // spawn is done.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&Pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        Pid = -1;
        throw std::runtime_error("cannot start qarn-phonesim");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(Link)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("qarn-phonesim made no link " + Link);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TPhoneSimProcess::~TPhoneSimProcess()
{
    if (Pid <= 0)
        return;
    kill(Pid, SIGTERM);
    int status = 0;
    // Reaps the child, so no zombie stays behind.
    waitpid(Pid, &status, 0);
}

std::string ReadTextFile(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& Path, const std::string& Text)
{
    // Written under a hidden name beside and renamed, so a reader never sees half a file.
    const std::filesystem::path path(Path);
    std::string hidden = ".";
    hidden += path.filename().string();
    const std::filesystem::path temporary = path.parent_path() / hidden;
    std::ofstream(temporary, std::ios::binary) << Text;
    std::filesystem::rename(temporary, path);
}

std::vector<std::string> SortedNames(const std::string& Dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
