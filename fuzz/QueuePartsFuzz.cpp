// The queue's part planner on arbitrary UTF-16 (lone surrogates included): a plan or a
// refusal; every part within its limit, no surrogate pair split, the parts joined give the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "sms/GsmAlphabet.h"
#include "sms/QueueParts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::u16string text;
    // Two bytes make one unit, low byte first: 41 04 gives U+0441. An odd last byte is dropped.
    for (size_t i = 0; i + 1 < Size; i += 2)
        text += static_cast<char16_t>(Data[i] | Data[i + 1] << 8);
    const std::optional<TQueuePlan> plan = PlanQueueParts(text);
    if (!plan)
        return 0;
    Require(!plan->Parts.empty() && plan->Parts.size() <= QueueParts::MaxParts, "part count");
    const bool single = plan->Parts.size() == 1;
    std::u16string joined;
    for (const std::u16string& part : plan->Parts) {
        if (plan->Coding == TSmsCoding::Ucs2) {
            Require(part.size() <= (single ? QueueParts::SingleUnits : QueueParts::PartUnits), "units per part");
        } else {
            const std::optional<std::vector<uint8_t>> septets = GsmSeptets(part);
            Require(septets.has_value(), "7-bit part outside the alphabet");
            // Septets are counted, not characters, since a character of the extension table, such
            // as the euro sign, takes two.
            Require(septets->size() <= (single ? QueueParts::SingleSeptets : QueueParts::PartSeptets), "septets per part");
            Require(GsmText(*septets) == part, "septets read back");
        }
        // Only a high surrogate at the end of the text so far, followed by a low one at the front
        // of this part, is a split pair. A lone surrogate from the input passes: D83D before 0041
        // is no pair.
        Require(joined.empty() || part.empty() || !(joined.back() >= 0xD800 && joined.back() < 0xDC00) ||
                    !(part.front() >= 0xDC00 && part.front() < 0xE000),
                "surrogate pair split");
        joined += part;
    }
    Require(joined == text, "parts reassemble to the text");
    return 0;
}
