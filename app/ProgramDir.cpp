/*
 * Works out the directory prefix for file names; without Home it cuts ExecutablePath just after
 * its last slash.
 */
#include "app/ProgramDir.h"

#include "platform/FileSystem.h"

std::string ProgramDirOf(const std::string& Home, const std::string& ExecutablePath, const std::string& CurrentDir)
{
    if (Home.empty())
        return ExecutablePath.substr(0, ExecutablePath.rfind('/') + 1);
    if (Home.front() == '/')
        return WithTrailingSlash(Home);
    return WithTrailingSlash(CurrentDir) + WithTrailingSlash(Home);
}
