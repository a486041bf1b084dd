#include "api/ApiPath.h"

#include "text/PositiveDecimal.h"

namespace {

constexpr std::string_view IdSegment = "{id}";
constexpr char Separator = '/';

// The next segment of Text, which loses it and its separator.
std::string_view NextSegment(std::string_view& Text)
{
    const size_t end = Text.find(Separator);
    const std::string_view segment = Text.substr(0, end);
    // Without a separator the whole text is the segment and nothing remains. A trailing separator
    // also leaves nothing, so "inbox\" reads like "inbox".
    Text.remove_prefix(end == std::string_view::npos ? Text.size() : end + 1);
    return segment;
}

} // namespace

std::optional<int64_t> MatchApiPath(std::string_view Pattern, std::string_view Path)
{
    int64_t id = 0;
    while (!Pattern.empty() || !Path.empty()) {
        // One text ended before the other, so the segment counts differ.
        if (Pattern.empty() || Path.empty())
            return std::nullopt;
        const std::string_view want = NextSegment(Pattern);
        const std::string_view have = NextSegment(Path);
        if (want == IdSegment) {
            const std::optional<int64_t> found = PositiveDecimal(have);
            if (!found)
                return std::nullopt;
            id = *found;
        } else if (want != have) {
            return std::nullopt;
        }
    }
    return id;
}
