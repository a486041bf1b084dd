#pragma once
#include <cstdint>
#include <string_view>

// Line settings of a serial port, and the mode-string syntax that sets them
// ("baud=9600 parity=n data=8 stop=1 dtr=on", or the short form "9600,n,8,1").

enum class TParity { None, Even, Odd, Mark, Space };
// 1.5 stop bits are sent as 2: the line driver has no half bit.
enum class TStopBits { One, Two };
// A modem-control line: held low, held high, used for hardware handshake, or (RTS only)
// toggled around each transmission.
enum class TLineControl { Off, On, Handshake, Toggle };

const char* ParityName(TParity Value);
const char* StopBitsName(TStopBits Value);
const char* LineControlName(TLineControl Value);

struct TSerialSettings {
    int Baud = 0;
    int DataBits = 8; // 5 to 8
    TParity Parity = TParity::None;
    TStopBits StopBits = TStopBits::One;
    TLineControl Dtr = TLineControl::On;
    TLineControl Rts = TLineControl::Off;
    bool Xon = false;            // XON/XOFF in both directions
    bool OutxCts = false;        // output waits for CTS
    bool OutxDsr = false;        // output waits for DSR
    bool DsrSensitivity = false; // input ignored while DSR is low

    bool operator==(const TSerialSettings&) const = default;
};

// True when Baud is a rate the serial driver offers (50 ... 4000000).
bool IsSupportedBaud(int Baud);

// Applies a mode string over Settings. Keywords and values are read without regard to letter
// case and separated by blanks: baud=, parity= (n e o m s), data= (5..8), stop= (1, 1.5, 2),
// dtr= (on off hs), rts= (on off hs tg), xon=, octs=, odsr=, idsr= (on off), to= (accepted, no
// effect). A leading "COM3" or "COM3:" token is skipped, and a token "9600,n,8,1" sets baud,
// parity, data and stop in that order. Anything unknown is ignored: the setting keeps its value.
TSerialSettings ApplyModeString(std::string_view Mode, TSerialSettings Settings);
