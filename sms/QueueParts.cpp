/*
 * Picks the coding for a text and cuts it greedily into parts. Both the fit test and the cutting
 * loop step by whole characters with CharUnits and measure them with Weight, so their totals agree
 * and no surrogate pair or escape sequence is broken.
 */
#include "sms/QueueParts.h"

#include "sms/GsmAlphabet.h"

namespace {

bool IsHighSurrogate(char16_t Unit)
{
    return Unit >= 0xD800 && Unit < 0xDC00;
}

bool IsLowSurrogate(char16_t Unit)
{
    return Unit >= 0xDC00 && Unit < 0xE000;
}

// Units of the character that starts at Text[At]: 2 for a surrogate pair, else 1.
size_t CharUnits(std::u16string_view Text, size_t At)
{
    return IsHighSurrogate(Text[At]) && At + 1 < Text.size() && IsLowSurrogate(Text[At + 1]) ? 2 : 1;
}

// What a character weighs against a part's limit: septets or UTF-16 units.
size_t Weight(std::u16string_view Text, size_t At, TSmsCoding Coding)
{
    // With the 7-bit coding GsmSeptets has already accepted every unit, so the weight here is 1 or
    // 2, never 0.
    return Coding == TSmsCoding::Ucs2 ? CharUnits(Text, At) : static_cast<size_t>(GsmSeptetsOf(Text[At]));
}

size_t TotalWeight(std::u16string_view Text, TSmsCoding Coding)
{
    size_t total = 0;
    for (size_t i = 0; i < Text.size(); i += CharUnits(Text, i))
        total += Weight(Text, i, Coding);
    return total;
}

} // namespace

std::optional<TQueuePlan> PlanQueueParts(std::u16string_view Text)
{
    using namespace QueueParts;
    TQueuePlan plan;
    plan.Coding = GsmSeptets(Text) ? TSmsCoding::Default7Bit : TSmsCoding::Ucs2;
    const bool septets = plan.Coding == TSmsCoding::Default7Bit;
    if (TotalWeight(Text, plan.Coding) <= (septets ? SingleSeptets : SingleUnits)) {
        plan.Parts.emplace_back(Text);
        return plan;
    }
    const size_t limit = septets ? PartSeptets : PartUnits;
    size_t start = 0;
    size_t weight = 0;
    for (size_t i = 0; i < Text.size(); i += CharUnits(Text, i)) {
        const size_t w = Weight(Text, i, plan.Coding);
        // The part closes before the character that would overflow it: 152 septets followed by a
        // two-septet "[" end the part at 152.
        if (weight + w > limit) {
            plan.Parts.emplace_back(Text.substr(start, i - start));
            start = i;
            weight = 0;
        }
        weight += w;
    }
    // The rest is never empty, since start is 0 or the position of a character; 161 plain letters
    // give parts of 153 and 8.
    plan.Parts.emplace_back(Text.substr(start));
    if (plan.Parts.size() > MaxParts)
        return std::nullopt;
    return plan;
}
