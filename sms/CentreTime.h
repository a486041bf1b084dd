#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The SMS centre's time stamp of a received message, "23.02.2005 11:18:45" in the zone of
// ZoneHours ("2", "-3"), as milliseconds since the Unix epoch; nothing when it does not read.
std::optional<int64_t> CentreTimeMs(const std::string& Time, const std::string& ZoneHours);
