// The send page's text path on arbitrary bytes: the lenient UTF-8 reader and the turn into
// the 8-bit code page. Never more characters than bytes, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/Cp1251.h"
#include "http/FormUtf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    const std::u16string wide = DecodeFormUtf8(bytes);
    if (wide.size() > Size)
        std::abort();
    if (WideToCp1251(wide).size() != wide.size())
        std::abort();
    return 0;
}
