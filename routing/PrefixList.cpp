#include "routing/PrefixList.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool CoveredBy(std::string_view Prefix, std::string_view Number)
{
    return Number.starts_with(Prefix) || (Number.starts_with('+') && Number.substr(1).starts_with(Prefix));
}

} // namespace

bool PrefixListCovers(std::string_view List, std::string_view Number)
{
    size_t start = 0;
    while (start < List.size()) {
        if (!IsDigit(List[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < List.size() && IsDigit(List[end]))
            ++end;
        if (CoveredBy(List.substr(start, end - start), Number))
            return true;
        start = end;
    }
    return false;
}
