/*
 * Checks how a port string turns into serial line settings, and how a port number or a device path
 * is cut out of such a string. A mode case applies its string to one family's defaults and
 * compares the result with the same defaults changed by hand, so a row states just what its string
 * alters. Both sides are compared as text built by Describe. In these cases a part that is not
 * understood leaves its setting alone and does not stop the parts after it.
 */
#include <gtest/gtest.h>

#include "phone/PortString.h"
#include "platform/SerialSettings.h"

namespace {

struct TModeCase {
    const char* Name;
    const char* Mode;
    TSerialSettings Expected;
};

// The starting point of the mode cases; DefaultsByPhoneType below pins its values.
TSerialSettings Siemens()
{
    return DefaultLineSettings(TPhoneFamily::SiemensAt);
}

// Change gets a fresh copy by reference, so a row cannot leak its edits into another one.
template <class F>
TSerialSettings With(F Change)
{
    TSerialSettings s = Siemens();
    Change(s);
    return s;
}

// The mode cases see just the fields written here: a field added to the settings needs a place in
// this text, or a wrong value in it goes unnoticed.
std::string Describe(const TSerialSettings& s)
{
    return std::to_string(s.Baud) + " data " + std::to_string(s.DataBits) + " parity " + ParityName(s.Parity) + " stop " +
           StopBitsName(s.StopBits) + " dtr " + LineControlName(s.Dtr) + " rts " + LineControlName(s.Rts) +
           " xon " + std::to_string(s.Xon) + " octs " + std::to_string(s.OutxCts) + " odsr " + std::to_string(s.OutxDsr) +
           " idsr " + std::to_string(s.DsrSensitivity);
}

TEST(ModeString, KeywordsValuesAndForms)
{
    // A later keyword overrides an earlier one: "parity=o parity=n" ends with no parity. The short
    // form goes by position (baud, parity, data, stop), and a gap keeps the default: "2400,,7"
    // sets 2400 baud and 7 data bits and leaves parity alone. A value outside the accepted set is
    // dropped, not rounded, so "data=9" stays at 8; "stop=1.5" is the exception and becomes two
    // stop bits.
    const TModeCase cases[] = {
        {"empty keeps defaults", "", Siemens()},
        {"route default", "COM1 baud=19200", Siemens()},
        {"full string", "COM3 baud=9600 data=8 stop=1 dtr=on", With([](auto& s) { s.Baud = 9600; })},
        {"letter case", "com3 BAUD=57600 Parity=E DATA=7", With([](auto& s) { s.Baud = 57600; s.Parity = TParity::Even; s.DataBits = 7; })},
        {"port with colon", "COM12: baud=4800", With([](auto& s) { s.Baud = 4800; })},
        {"tabs and blanks", "  baud=2400\t\tstop=2  ", With([](auto& s) { s.Baud = 2400; s.StopBits = TStopBits::Two; })},
        {"odd parity", "parity=o", With([](auto& s) { s.Parity = TParity::Odd; })},
        {"mark parity", "parity=m", With([](auto& s) { s.Parity = TParity::Mark; })},
        {"space parity", "parity=s", With([](auto& s) { s.Parity = TParity::Space; })},
        {"no parity over odd", "parity=o parity=n", Siemens()},
        {"data 5", "data=5", With([](auto& s) { s.DataBits = 5; })},
        {"data 4 ignored", "data=4", Siemens()},
        {"data 9 ignored", "data=9", Siemens()},
        {"stop 1.5 as 2", "stop=1.5", With([](auto& s) { s.StopBits = TStopBits::Two; })},
        {"stop 3 ignored", "stop=3", Siemens()},
        {"dtr off", "dtr=off", With([](auto& s) { s.Dtr = TLineControl::Off; })},
        {"dtr hs", "dtr=hs", With([](auto& s) { s.Dtr = TLineControl::Handshake; })},
        {"dtr tg ignored", "dtr=tg", Siemens()},
        {"rts on", "rts=on", With([](auto& s) { s.Rts = TLineControl::On; })},
        {"rts hs", "rts=hs", With([](auto& s) { s.Rts = TLineControl::Handshake; })},
        {"rts tg", "rts=tg", With([](auto& s) { s.Rts = TLineControl::Toggle; })},
        {"switches on", "xon=on octs=on odsr=on idsr=on",
         With([](auto& s) { s.Xon = s.OutxCts = s.OutxDsr = s.DsrSensitivity = true; })},
        {"switch bad value", "xon=yes", Siemens()},
        {"to accepted", "to=on baud=1200", With([](auto& s) { s.Baud = 1200; })},
        {"baud not offered", "baud=12345", Siemens()},
        {"baud abbreviated not offered", "baud=96", Siemens()},
        {"baud high", "baud=921600", With([](auto& s) { s.Baud = 921600; })},
        {"baud with junk", "baud=9600x", Siemens()},
        {"empty value", "baud=", Siemens()},
        {"unknown keyword", "speed=9600 baud=38400", With([](auto& s) { s.Baud = 38400; })},
        {"short form", "9600,n,8,1", With([](auto& s) { s.Baud = 9600; })},
        {"short form after port", "COM2: 4800,e,7,2",
         With([](auto& s) { s.Baud = 4800; s.Parity = TParity::Even; s.DataBits = 7; s.StopBits = TStopBits::Two; })},
        {"short form glued to port", "COM2:1200,o", With([](auto& s) { s.Baud = 1200; s.Parity = TParity::Odd; })},
        {"short form gaps", "2400,,7", With([](auto& s) { s.Baud = 2400; s.DataBits = 7; })},
        {"unreadable", "%%garbage== ,,, ===", Siemens()},
        {"words only", "port 2 baud=19200", Siemens()},
    };
    for (const TModeCase& c : cases)
        EXPECT_EQ(Describe(ApplyModeString(c.Mode, Siemens())), Describe(c.Expected)) << c.Name << ": " << c.Mode;
}

TEST(ModeString, DefaultsByPhoneType)
{
    EXPECT_EQ(DefaultLineSettings(TPhoneFamily::NokiaFrames).Baud, 115200);
    EXPECT_EQ(DefaultLineSettings(TPhoneFamily::SiemensAt).Baud, 19200);
    // Without a known family there is no speed to assume, and the baud stays 0.
    EXPECT_EQ(DefaultLineSettings(std::nullopt).Baud, 0);
    const TSerialSettings s = DefaultLineSettings(TPhoneFamily::SiemensAt);
    // Spelled out as literal text because the mode table takes its defaults from the same function
    // on both sides and would not notice a changed default.
    EXPECT_EQ(Describe(s), "19200 data 8 parity none stop 1 dtr on rts off xon 0 octs 0 odsr 0 idsr 0");
}

TEST(PortString, NumberIsTheFirstDigitRun)
{
    // The number stays text, so leading zeros survive: "COM007x1" gives "007", and the later "1"
    // is not reached. A string without digits comes back whole.
    const struct {
        const char* PortString;
        const char* Number;
    } cases[] = {
        {"COM12 baud=9600", "12"},
        {"port 2 baud=19200", "2"},
        {"COM3", "3"},
        {"9", "9"},
        {"COMX baud=x", "COMX baud=x"},
        {"", ""},
        {"COM007x1", "007"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortNumberOf(c.PortString), c.Number) << c.PortString;
    EXPECT_EQ(FramePortSettings("COM3"), "COM3 baud=115200 data=8 stop=1 dtr=on");
}

TEST(PortString, DevicePathIsALeadingWordFromTheRoot)
{
    // The path must be the first word and begin with a slash; leading blanks are skipped. A blank
    // ends it, while commas and equals signs belong to it, as the by-id name shows. Otherwise the
    // answer is empty, even when a path follows a port name.
    const struct {
        const char* PortString;
        const char* Path;
    } cases[] = {
        {"/dev/ttyUSB0 baud=115200", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-Maker_Modem_12,3=x-if00-port0 baud=9600", "/dev/serial/by-id/usb-Maker_Modem_12,3=x-if00-port0"},
        {"  /dev/ttyACM1", "/dev/ttyACM1"},
        {"COM2 baud=19200", ""},
        {"COM2 /dev/ttyUSB0", ""},
        {"dev/ttyUSB0 baud=9600", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevicePathOf(c.PortString), c.Path) << c.PortString;
}

} // namespace
