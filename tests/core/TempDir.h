#pragma once
#include <cstdlib>
#include <string>

// A directory of its own under /tmp for one test, removed afterwards.
class TTempDir {
public:
    TTempDir()
    {
        char pattern[] = "/tmp/qarn-core-XXXXXX";
        Path = ::mkdtemp(pattern);
        Path += "/";
    }
    ~TTempDir() { std::system(("rm -rf '" + Path + "'").c_str()); }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::string Path; // ends with "/"
};
