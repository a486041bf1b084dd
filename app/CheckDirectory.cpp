/*
 * Settles on a working directory and proves it with a test file, or throws.
 */
#include "app/CheckDirectory.h"

#include <stdexcept>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "text/HexDigits.h"
#include "platform/Process.h"

namespace {

bool Usable(const std::string& Path) { return DirectoryExists(Path) || CreateDirectory(Path); }

bool WriteTest(const std::string& FileName)
{
    TFile file;
    bool written = file.Open(FileName, TOpenMode::Create) && file.Write("\0", 1);
    // Close stands first so that && cannot skip it after a failed write; a failed close also fails
    // the test.
    written = file.Close() && written;
    (void)DeleteFile(FileName);
    return written;
}

} // namespace

std::string ProcessTestId()
{
    std::string id;
    AppendHex(id, static_cast<uint32_t>(ProcessId()), 8);
    return id;
}

void CheckDirectory(std::string& Path, const std::string& Fallback, const std::string& TestId)
{
    if (!Path.empty())
        Path = WithTrailingSlash(Path);
    // Fallback gets no slash added, so it must already end with one for the file name below.
    if (Path.empty() || !Usable(Path))
        Path = Fallback;
    if (!WriteTest(Path + "test" + TestId + ".tst"))
        throw std::runtime_error("cannot read/write access to directory '" + Path + "',");
}
