#pragma once
#include <string_view>

// The API's paths, error codes and the words of its replies, in one place. Paths are as the
// HTTP parser gives them: lower case, no leading "/".
namespace ApiTexts {

inline constexpr std::string_view PathPrefix = "api/";      // every call but the two below
inline constexpr std::string_view HealthPath = "healthz";
inline constexpr std::string_view MetricsPath = "metrics";

inline constexpr std::string_view BearerChallenge = "WWW-Authenticate: Bearer\r\n";
inline constexpr std::string_view RetryAfterField = "Retry-After: ";
inline constexpr std::string_view MetricsType = "text/plain; version=0.0.4; charset=utf-8";
inline constexpr std::string_view BearerScheme = "bearer "; // matched on the lower-cased header

// The "code" of an error reply, one per status.
inline constexpr std::string_view Malformed = "malformed";
inline constexpr std::string_view Unauthorized = "unauthorized";
inline constexpr std::string_view NotFound = "not_found";
inline constexpr std::string_view Conflict = "conflict";
inline constexpr std::string_view TooLarge = "too_large";
inline constexpr std::string_view InvalidField = "invalid_field";
inline constexpr std::string_view RateLimited = "rate_limited";
inline constexpr std::string_view StoreUnavailable = "store_unavailable";

// The event of a refused token: "127.0.0.1 - API token refused".
inline constexpr std::string_view TokenRefusedEvent = " - API token refused";

} // namespace ApiTexts
