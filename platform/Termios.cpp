/*
 * Translates serial settings to termios and back. ToTermios builds the flags from zero and
 * FromTermios reads them out through the inverse helpers, with one table serving both speed
 * directions. The way back loses some detail: Rts set to Handshake with OutxCts off returns as
 * OutxCts on, since both share CRTSCTS.
 */
#include "platform/Termios.h"

#include <array>
#include <utility>

namespace {

constexpr auto BaudTable = std::to_array<std::pair<int, speed_t>>({
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
    {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
    {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
    {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
});

speed_t SpeedOf(int Baud)
{
    for (const auto& [baud, speed] : BaudTable)
        if (baud == Baud)
            return speed;
    // B0 is not in the table, so an unlisted rate such as 12345 becomes B0, for which BaudOf gives
    // 0.
    return B0;
}

int BaudOf(speed_t Speed)
{
    for (const auto& [baud, speed] : BaudTable)
        if (speed == Speed)
            return baud;
    return 0;
}

tcflag_t DataBitsFlag(int Bits)
{
    switch (Bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// CMSPAR holds the parity bit constant, and PARODD then picks its value: 1 for mark, 0 for space.
tcflag_t ParityFlags(TParity Parity)
{
    switch (Parity) {
    case TParity::None: return 0;
    case TParity::Even: return PARENB;
    case TParity::Odd: return PARENB | PARODD;
    case TParity::Mark: return PARENB | CMSPAR | PARODD;
    case TParity::Space: return PARENB | CMSPAR;
    }
    return 0;
}

TParity ParityOf(tcflag_t Flags)
{
    // PARODD and CMSPAR have no effect without PARENB, so it is tested first.
    if (!(Flags & PARENB))
        return TParity::None;
    if (Flags & CMSPAR)
        return (Flags & PARODD) ? TParity::Mark : TParity::Space;
    return (Flags & PARODD) ? TParity::Odd : TParity::Even;
}

int DataBitsOf(tcflag_t Flags)
{
    // The size is a field, not separate bits: on Linux CS8 is CS6 and CS7 together, so the masked
    // value has to be compared whole.
    switch (Flags & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

} // namespace

termios ToTermios(const TSerialSettings& Settings)
{
    termios t{};
    t.c_cflag = CREAD | CLOCAL | DataBitsFlag(Settings.DataBits) | ParityFlags(Settings.Parity);
    if (Settings.StopBits == TStopBits::Two)
        t.c_cflag |= CSTOPB;
    // RTS handshake and CTS output flow control are one switch on this driver.
    if (Settings.OutxCts || Settings.Rts == TLineControl::Handshake)
        t.c_cflag |= CRTSCTS;
    if (Settings.Xon)
        t.c_iflag |= IXON | IXOFF;
    // DSR flow control and DSR sensitivity have no equivalent here.
    if (Settings.Parity != TParity::None)
        t.c_iflag |= INPCK;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    // Set even when Xon is off: without IXON and IXOFF both characters pass as plain data.
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    const speed_t speed = SpeedOf(Settings.Baud);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return t;
}

TSerialSettings FromTermios(const termios& Attributes)
{
    TSerialSettings s;
    s.Baud = BaudOf(cfgetospeed(&Attributes));
    s.DataBits = DataBitsOf(Attributes.c_cflag);
    s.Parity = ParityOf(Attributes.c_cflag);
    s.StopBits = (Attributes.c_cflag & CSTOPB) ? TStopBits::Two : TStopBits::One;
    s.OutxCts = (Attributes.c_cflag & CRTSCTS) != 0;
    s.Xon = (Attributes.c_iflag & IXON) != 0;
    return s;
}
