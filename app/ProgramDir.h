#pragma once
#include <string>

// The program directory, ending with "/": Home when given (a relative one taken from
// CurrentDir), otherwise the directory of ExecutablePath.
//   ("", "/opt/qarn/bin/qarn", "/root")  -> "/opt/qarn/bin/"
//   ("demo", "/x/qarn", "/srv")          -> "/srv/demo/"
//   ("/var/qarn/", "/x/qarn", "/srv")    -> "/var/qarn/"
std::string ProgramDirOf(const std::string& Home, const std::string& ExecutablePath, const std::string& CurrentDir);
