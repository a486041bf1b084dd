#pragma once
#include <string>
#include <string_view>

// UTF-8 decoded leniently, one 16-bit character per completed sequence: overlong forms are
// taken, a new lead byte drops an unfinished sequence, an ASCII byte inside one is emitted and
// the sequence goes on, a stray continuation byte gives nothing, and code points above U+FFFF
// keep their low 16 bits. "\xD0\x9F" -> u"\u041F".
std::u16string DecodeFormUtf8(std::string_view Bytes);
