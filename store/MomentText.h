#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Stored moments as the API and the webhooks show them: RFC 3339 in UTC with milliseconds,
// "2026-12-25T18:00:00.250Z".

std::string MomentText(int64_t EpochMs);

// "2026-12-25T18:00:00Z" or with a fraction of one to three digits; none for any other text.
std::optional<int64_t> ParseMoment(std::string_view Text);
