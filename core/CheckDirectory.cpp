/*
 * Settles on a working directory, the given path or else a fallback, and proves it by creating,
 * filling and deleting a small probe file there.
 */
#include "core/CheckDirectory.h"

#include <cstdio>
#include <stdexcept>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace {

bool Usable(const std::string& Path) { return DirectoryExists(Path) || CreateDirectory(Path); }

bool WriteTest(const std::string& FileName)
{
    TFile file;
    bool written = file.Open(FileName, TOpenMode::Create) && file.Write("\0", 1);
    // Close is called first so that it runs even after a failed write.
    written = file.Close() && written;
    DeleteFile(FileName);
    return written;
}

} // namespace

std::string WithTrailingSlash(const std::string& Path)
{
    return !Path.empty() && Path.back() == '/' ? Path : Path + "/";
}

std::string ProcessTestId()
{
    char id[16];
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(ProcessId()));
    return id;
}

void CheckDirectory(std::string& Path, const std::string& Fallback, const std::string& TestId)
{
    if (!Path.empty())
        Path = WithTrailingSlash(Path);
    // Fallback is taken as it stands, neither created nor given a slash, so it must already end in
    // one.
    if (Path.empty() || !Usable(Path))
        Path = Fallback;
    if (!WriteTest(Path + "test" + TestId + ".tst"))
        throw std::runtime_error("cannot read/write access to directory '" + Path + "',");
}
