#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sms/SmsMessage.h"

// How the queue sends a text: in the default alphabet when every character is in it or its
// extension table (an extension character takes two septets), else in UCS2 (a character
// beyond U+FFFF takes its two surrogate units). One SMS holds 160 septets or 70 units; a
// longer text goes in concatenated parts of 153 septets or 67 units, a surrogate pair or an
// escape never split between two.
namespace QueueParts {
inline constexpr size_t SingleSeptets = 160;
inline constexpr size_t PartSeptets = 153;
inline constexpr size_t SingleUnits = 70;
inline constexpr size_t PartUnits = 67;
inline constexpr size_t MaxParts = 255; // the concatenation header counts parts in one octet
} // namespace QueueParts

struct TQueuePlan {
    TSmsCoding Coding = TSmsCoding::Default7Bit; // Default7Bit or Ucs2
    std::vector<std::u16string> Parts;           // one part when the text fits one SMS
};

// The plan for Text (UTF-16); nullopt when it needs more than MaxParts parts.
std::optional<TQueuePlan> PlanQueueParts(std::u16string_view Text);
