#pragma once
#include <cstdint>
#include <optional>

// Optional columns between the widths the records and the databases keep them in.

inline std::optional<int64_t> OptionalInt64(const std::optional<int>& Value)
{
    if (!Value)
        return std::nullopt;
    return *Value;
}

inline std::optional<int> OptionalInt(const std::optional<int64_t>& Value)
{
    if (!Value)
        return std::nullopt;
    return static_cast<int>(*Value);
}
