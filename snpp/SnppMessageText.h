#pragma once
#include <string>
#include <string_view>

// True when Bytes are well-formed UTF-8 (no overlong form, surrogate or code point above
// U+10FFFF) holding at least one multi-byte sequence. Plain ASCII is not counted: it reads
// the same either way.
bool IsMultiByteUtf8(std::string_view Bytes);

// A paging message as the phone sends it: UTF-8 when IsMultiByteUtf8 says so, otherwise the
// program's 8-bit code page, as every client that predates UTF-8 sends it.
std::u16string SnppMessageText(std::string_view Bytes);
