#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Text that is a decimal integer from 1 to INT64_MAX, digits only: "17" yes; "0", "-1",
// "+1", "1x", "" no.
std::optional<int64_t> PositiveDecimal(std::string_view Text);
