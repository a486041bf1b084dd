#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A temporary directory, removed with everything in it.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Path() const { return Dir; } // ends with "/"

private:
    std::string Dir;
};

// qarn-phonesim running with Link as its device link, stopped (SIGTERM) on destruction.
class TPhoneSimProcess {
public:
    // Starts the simulator and waits until the link exists.
    TPhoneSimProcess(const std::string& Link, const std::vector<std::string>& Options);
    ~TPhoneSimProcess();
    TPhoneSimProcess(const TPhoneSimProcess&) = delete;
    TPhoneSimProcess& operator=(const TPhoneSimProcess&) = delete;

    bool Running() const { return Pid > 0; }

private:
    pid_t Pid = -1;
};

// The whole content of a file, or empty.
std::string ReadTextFile(const std::string& Path);
void WriteWholeFile(const std::string& Path, const std::string& Text);
// The names in directory Dir, sorted.
std::vector<std::string> SortedNames(const std::string& Dir);
