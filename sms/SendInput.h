#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Result.h"

// What every sender accepts as a message to send.
inline constexpr size_t MaxTextBytes = 1024;  // UTF-8 bytes of the text, before any suffix
inline constexpr size_t MaxNumberChars = 20;  // of the trimmed number

// Blanks and control characters (every byte up to 0x20) off both ends.
std::string Trimmed(const std::string& Text);

// A signed 64-bit decimal integer above 0: "+79021234567" yes; "0", "-5", "+7 902" no.
bool IsValidNumber(std::string_view Number);

// Whether the send page would take Text to Number (trimmed already); refused with its reason:
// "Empty message text", "Message text too large", "Empty phone number",
// "Phone number too large: N", "Invalid phone number: N".
TResult<void, std::string> CheckSendInput(const std::string& Number, const std::string& Text);
