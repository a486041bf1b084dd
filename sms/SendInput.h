#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// What every sender accepts as a message to send.
inline constexpr size_t MaxTextBytes = 1024;  // UTF-8 bytes of the text, before any suffix
inline constexpr size_t MaxNumberChars = 20;  // of the trimmed number

// Blanks and control characters (every byte up to 0x20) off both ends.
std::string Trimmed(const std::string& Text);

// A signed 64-bit decimal integer above 0: "+79021234567" yes; "0", "-5", "+7 902" no.
bool IsValidNumber(std::string_view Number);

// The send page's reason to refuse sending Text to Number (trimmed already), empty when it
// would take them: "Empty message text", "Message text too large", "Empty phone number",
// "Phone number too large: N", "Invalid phone number: N".
std::string SendRefusal(const std::string& Number, const std::string& Text);
