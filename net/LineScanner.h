#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Collects bytes, one at a time, until they end with a terminator or reach a maximum length.
// With CR LF and 4000: 3998 bytes plus CR LF are found at the 4000th byte; a 4000th byte that
// does not complete CR LF overflows.
class TLineScanner {
public:
    enum class TStep {
        More,     // keep feeding bytes
        Found,    // Text() ends with the terminator
        Overflow, // the maximum arrived without the terminator
    };

    // Terminator must not be empty; MaxLength must be at least 1.
    TLineScanner(std::string_view Terminator, size_t MaxLength);

    TStep Add(char Byte);
    // Everything added, the terminator included.
    const std::string& Text() const { return Collected; }

private:
    std::string Terminator;
    size_t MaxLength;
    std::string Collected;
};

const char* LineScannerStepName(TLineScanner::TStep Step);
