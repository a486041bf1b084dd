/*
 * Picks the coding for the whole text, then cuts the text into views no longer than that coding's
 * part.
 */
#include "sms/TextParts.h"

#include <algorithm>

namespace {

bool NeedsUcs2(std::u16string_view Text)
{
    return std::any_of(Text.begin(), Text.end(), [](char16_t c) { return c >= FirstUcs2Unit; });
}

bool IsHighSurrogate(char16_t Unit)
{
    return Unit >= 0xD800 && Unit < 0xDC00;
}

} // namespace

TTextParts PlanTextParts(std::u16string_view Text)
{
    TTextParts plan;
    if (NeedsUcs2(Text))
        plan.Coding = TSmsCoding::Ucs2;
    const size_t partLength = plan.Coding == TSmsCoding::Ucs2 ? PartUcs2 : Part7Bit;
    // An empty text also ends here, as one empty part.
    if (Text.size() <= partLength) {
        plan.Parts.push_back(Text);
        return plan;
    }
    while (!Text.empty()) {
        size_t length = std::min(partLength, Text.size());
        // Leaves a high surrogate to the next part, so a 65-unit cut becomes 64.
        if (length < Text.size() && IsHighSurrogate(Text[length - 1]))
            --length;
        plan.Parts.push_back(Text.substr(0, length));
        Text.remove_prefix(length);
    }
    return plan;
}
