#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Moments in the API are RFC 3339 texts in UTC with milliseconds: "2026-12-25T18:00:00.250Z".

std::string ApiTimeText(int64_t EpochMs);

// "2026-12-25T18:00:00Z" or with a fraction of one to three digits; none for any other text.
std::optional<int64_t> ParseApiTime(std::string_view Text);
