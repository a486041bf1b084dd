#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Whether Path ("api/v1/messages/17/cancel") fits Pattern ("api/v1/messages/{id}/cancel"),
// segment by segment, "{id}" standing for a decimal id from 1; the id, 0 when the pattern
// has none.
std::optional<int64_t> MatchApiPath(std::string_view Pattern, std::string_view Path);
