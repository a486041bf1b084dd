/*
 * Tests a number against a free-form prefix list by cutting the list into digit runs and trying
 * them in turn. Any other character separates, and a list without digits covers nothing.
 */
#include "routing/PrefixList.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool CoveredBy(std::string_view Prefix, std::string_view Number)
{
    return Number.starts_with(Prefix) || (Number.starts_with('+') && Number.substr(1).starts_with(Prefix));
}

} // namespace

std::vector<std::string> PrefixRuns(std::string_view List)
{
    std::vector<std::string> runs;
    size_t start = 0;
    while (start < List.size()) {
        if (!IsDigit(List[start])) {
            ++start;
            continue;
        }
        // List[start] is a digit here, so a run is never empty; an empty prefix would cover every
        // number.
        size_t end = start;
        while (end < List.size() && IsDigit(List[end]))
            ++end;
        runs.emplace_back(List.substr(start, end - start));
        start = end;
    }
    return runs;
}

bool PrefixListCovers(std::string_view List, std::string_view Number)
{
    for (const std::string& prefix : PrefixRuns(List)) {
        if (CoveredBy(prefix, Number))
            return true;
    }
    return false;
}
