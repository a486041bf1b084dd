#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "storage/SettingsFile.h"

// `config list --all`: each known setting as NAME=VALUE with its type, default and
// description, the stored value where there is one; then stored settings no row describes.
//   HttpPort=8080  # port, default 80: port of the web site and the API
void ListAllSettings(const std::vector<TSetting>& Stored, std::ostream& Out);

// The same table as the manual page's roff, one tagged paragraph per setting.
void WriteSettingsManual(std::ostream& Out);

// CR and LF inside a listed text are shown as \r and \n, so each setting stays on one line.
std::string OneLine(const std::string& Text);

// A SIM's PIN never reaches the console: listed and got, it shows whether one is set; a store
// URL shows without its password.
std::string ShownValue(const std::string& Name, const std::string& Value);
