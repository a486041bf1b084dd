/*
 * Checks the small codecs that SMS units are built from and read with: phone numbers, time stamps,
 * the 7-bit alphabet, UCS2, validity, coding scheme and hex text. Each test runs its function over
 * a table of inputs with fixed results, mostly at the edges: odd lengths, fill bits, data that
 * ends early and characters the alphabet lacks. Packing and unpacking are also tied together,
 * since a septet stream built by hand must unpack to characters that map back to their codes.
 */
#include <gtest/gtest.h>

#include "PduTestUtil.h"
#include "sms/SmsPdu.h"

// Digits go in pairs with the halves swapped, and an odd count is closed with F: "12345" becomes
// 21 43 F5. A leading plus selects type 91 instead of 81 and is not counted, so "+" alone writes
// the type octet and returns 0.
TEST(PduNumbers, EncodeNumber)
{
    struct Case {
        const char* name;
        std::string number;
        std::string octets;
        int digits;
    } cases[] = {
        {"international odd", "+12345678901", "91 21 43 65 87 09 F1", 11},
        {"national odd", "12345", "81 21 43 F5", 5},
        {"national even", "1234", "81 21 43", 4},
        {"international even", "+79001234567", "91 97 00 21 43 65 F7", 11},
        {"plus only", "+", "91", 0},
        {"empty writes nothing", "", "", 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out = {0xEE}; // octets already there stay in front
        EXPECT_EQ(EncodeNumber(c.number, out), c.digits) << c.name;
        std::vector<uint8_t> expected = {0xEE};
        const std::vector<uint8_t> tail = Octets(c.octets);
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(Spaced(out), Spaced(expected)) << c.name;
    }
}

// Two readers that differ in what the leading length counts. DecodeNumber takes octets with the
// type octet included, DecodeAddress takes digits without it: the same number starts with 07 for
// the first and 0B for the second. Both stop at the end of the data when the length claims more.
// The plus comes from the type bits 4 to 6 being 1, so 91 and 11 give it and A1 does not.
TEST(PduNumbers, DecodeNumberAndAddress)
{
    struct Case {
        const char* name;
        std::string field;
        bool lengthInDigits;
        std::string number;
    } cases[] = {
        {"international", "07 91 21 43 65 87 09 F1", false, "+12345678901"},
        {"national with filler", "04 81 21 43 F5", false, "12345"},
        {"international, no plan", "03 11 21 43", false, "+1234"},
        {"other type has no plus", "03 A1 21 43", false, "1234"},
        {"length zero", "00 91 21", false, ""},
        {"type only", "01 91", false, "+"},
        {"halves A to E skipped", "04 81 A1 B2 DC", false, "12"},
        {"length beyond the data", "09 81 21 43", false, "1234"},
        {"no type octet", "05", false, ""},
        {"address in digits, odd", "0B 91 21 43 65 87 09 F1", true, "+12345678901"},
        {"address in digits, even", "04 81 21 43", true, "1234"},
        {"address of no digits", "00 91", true, "+"},
        {"address beyond the data", "0B 81 21", true, "12"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> field = Octets(c.field);
        EXPECT_EQ(c.lengthInDigits ? DecodeAddress(field) : DecodeNumber(field), c.number) << c.name;
    }
    EXPECT_EQ(DecodeNumber({}), "");
    EXPECT_EQ(DecodeAddress({}), "");
}

// One type octet and then two digits to an octet, rounded up: 11 digits need 1 + 6 = 7, and 255
// need 1 + 128 = 129.
TEST(PduNumbers, AddressOctetsCountTheTypeOctet)
{
    EXPECT_EQ(AddressOctets(0), 1);
    EXPECT_EQ(AddressOctets(11), 7);
    EXPECT_EQ(AddressOctets(12), 7);
    EXPECT_EQ(AddressOctets(255), 129);
}

// Stamps hold year, month, day, hour, minute and second, each with its halves swapped. The halves
// are printed one after the other without a range check: the year octet A0 gives "0" and "10"
// behind the "20", hence 20010.
TEST(PduTimeStamps, DecodeTimeStampAndZone)
{
    struct Case {
        const char* name;
        std::string octets;
        std::string text;
    } stamps[] = {
        {"12 March 2003", "30 30 21 41 50 90", "12.03.2003 14:05:09"},
        {"last second of 2099", "99 21 13 32 95 95", "31.12.2099 23:59:59"},
        {"halves above 9 print as numbers", "A0 0B FF 00 00 00", "1515.110.20010 00:00:00"},
    };
    for (const Case& c : stamps) {
        const std::vector<uint8_t> o = Octets(c.octets);
        // The span has a fixed extent of 6, so a row must hold at least six octets; fewer would be
        // undefined behaviour.
        EXPECT_EQ(DecodeTimeStamp(std::span<const uint8_t, 6>(o.data(), 6)), c.text) << c.name;
    }

    // The low half without its 8 bit is the tens of quarter hours, the high half the units, and
    // the 8 bit is the sign. The result is cut to whole hours: 22 is 22 quarters, 5.5 hours, and
    // reads "5"; 0A is minus 20 quarters, so "-5".
    struct Zone {
        uint8_t octet;
        std::string text;
    } zones[] = {
        {0x00, "0"}, {0x21, "3"}, {0x29, "-3"}, {0x22, "5"}, {0x0A, "-5"}, {0x40, "1"}, {0x80, "2"},
    };
    for (const Zone& z : zones)
        EXPECT_EQ(DecodeTimeZone(z.octet), z.text) << "zone octet " << int(z.octet);
}

// A character without a code becomes 63, the question mark. That includes brackets, braces, the
// backslash and the tilde, so such text changes when it is sent as 7-bit.
TEST(PduAlphabet, GsmCharCode)
{
    struct Case {
        char character;
        int code;
    } cases[] = {
        {'@', 0},   {'$', 2},   {'_', 17},  {'?', 63},  {'\n', 10}, {'\r', 13}, {' ', 32},
        {'A', 65},  {'z', 122}, {'0', 48},  {'[', 63},  {']', 63},  {'{', 63},  {'}', 63},
        {'~', 63},  {'^', 63},  {'\\', 63}, {'`', 63},  {'|', 63},  {'\t', 63}, {'\0', 63},
        {'\xA3', 1}, {'\xE8', 4}, {'\xE0', 127}, {'\xA7', 95},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GsmCharCode(c.character), c.code) << "character " << int(static_cast<uint8_t>(c.character));
}

// Septets are laid down from the lowest bit, behind the given number of zero fill bits. One fill
// bit shifts the whole stream, so "hello" starts with D0 instead of E8. A fill bit takes up an
// octet even when no text follows.
TEST(PduAlphabet, Pack7Bit)
{
    struct Case {
        const char* name;
        std::string text;
        int fill;
        std::string octets;
    } cases[] = {
        {"hello", "hello", 0, "E8 32 9B FD 06"},
        {"eight characters in seven octets", "abcdefgh", 0, "61 F1 98 5C 36 9F D1"},
        {"one fill bit", "hello", 1, "D0 65 36 FB 0D"},
        {"at, dollar, underscore, bracket", "@$_[", 0, "00 41 E4 07"},
        {"high bytes lose their top bit first", "\xE8", 0, "68"},
        {"empty", "", 0, ""},
        {"empty after a fill bit", "", 1, "00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Spaced(Pack7Bit(c.text, c.fill)), Spaced(Octets(c.octets))) << c.name;
}

// The count is an upper limit: E8 32 has 16 bits, enough for two whole septets, so asking for five
// gives "he". The fill must be the one used for packing, or all the characters shift.
TEST(PduAlphabet, Unpack7Bit)
{
    struct Case {
        const char* name;
        std::string octets;
        int fill;
        int count;
        std::string text;
    } cases[] = {
        {"hello", "E8 32 9B FD 06", 0, 5, "hello"},
        {"one fill bit", "D0 65 36 FB 0D", 1, 5, "hello"},
        {"eighth character from the spare bits", "61 F1 98 5C 36 9F D1", 0, 8, "abcdefgh"},
        {"codes beyond the data are not read", "E8 32", 0, 5, "he"},
        {"count zero", "E8 32 9B FD 06", 0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Unpack7Bit(Octets(c.octets), c.fill, c.count), c.text) << c.name;

    // Every code of the alphabet back through its table entry.
    std::string all;
    for (int code = 0; code < 128; ++code)
        all += static_cast<char>(code);
    // 128 septets take 112 octets. They are set bit by bit because Pack7Bit takes characters, and
    // several codes have no character of their own to pass in.
    std::vector<uint8_t> packed((128 * 7) / 8, 0);
    for (int i = 0; i < 128; ++i) {
        for (int b = 0; b < 7; ++b) {
            // Bit b of code i lands at bit i * 7 + b of the stream. For code 9, bit 0 is stream
            // bit 63, the top bit of octet 7.
            if (i >> b & 1)
                packed[(i * 7 + b) / 8] |= static_cast<uint8_t>(1 << (i * 7 + b) % 8);
        }
    }
    const std::string text = Unpack7Bit(packed, 0, 128);
    // The test has to end on a wrong size, because the code below indexes all 128 places.
    ASSERT_EQ(text.size(), 128u);
    EXPECT_EQ(text.substr(0, 4), "@\xA3$\xA5");
    // Of codes 16 to 27 only 17, the underscore, has a character in the table; the others read as
    // question marks.
    EXPECT_EQ(text.substr(16, 12), "?_??????????");
    EXPECT_EQ(text.substr(28, 4), "\xC6\xE6\xDF\xC9");
    EXPECT_EQ(text.substr(32, 32), " !\"#\xA4%&'()*+,-./0123456789:;<=>?");
    // The literal is split because a hex escape takes in every hex digit after it, and "\xA1ABC"
    // would be read as one oversized escape. The lower-case row below is split for the same
    // reason.
    EXPECT_EQ(text.substr(64, 32), "\xA1"
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC4\xD6\xD1\xDC\xA7");
    EXPECT_EQ(text.substr(96, 32), "\xBF"
                                   "abcdefghijklmnopqrstuvwxyz\xE4\xF6\xF1\xFC\xE0");
    // And every character the table holds (all but the question marks) packs to its own code.
    for (int code = 0; code < 128; ++code) {
        // Bytes from 0x80 up are left out as well. A question mark may stand for a code without a
        // character, and it would pack to 63 whatever code it came from.
        if (text[code] != '?' && static_cast<uint8_t>(text[code]) < 0x80) {
            EXPECT_EQ(GsmCharCode(text[code]), code) << "code " << code;
        }
    }
}

// The text after a header must start on a septet boundary, so the fill brings the header's bits up
// to a multiple of 7. Six octets are 48 bits and need 1 more to reach 49; seven octets are 56 bits
// and need none.
TEST(PduAlphabet, SeptetFillBits)
{
    struct Case {
        int headerOctets;
        int fill;
    } cases[] = {{0, 0}, {1, 6}, {5, 2}, {6, 1}, {7, 0}, {12, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(SeptetFillBits(c.headerOctets), c.fill) << c.headerOctets << " header octets";
}

TEST(PduAlphabet, Ucs2HighOctetFirst)
{
    EXPECT_EQ(Spaced(EncodeUcs2(u"\u041F\u0440A")), "04 1F 04 40 00 41");
    EXPECT_EQ(DecodeUcs2(Octets("04 1F 04 40 00 41")), u"\u041F\u0440A");
    EXPECT_EQ(DecodeUcs2(Octets("04 1F 04")), u"\u041F") << "an odd octet is dropped";
    EXPECT_EQ(DecodeUcs2({}), u"");
    EXPECT_EQ(Spaced(EncodeUcs2(u"")), "");
}

// The code grows in steps that widen with the period, and a time between two steps is rounded
// down. Up to 12 hours it is minutes / 5 - 1, up to a day 143 plus the half hours past 12 hours,
// up to 30 days 166 plus days, then 192 plus weeks. So 750 gives 144 and 50400, five weeks, gives
// 197. Under 5 minutes the result is 0xFF, and beyond 63 weeks it is 169, the code of three days.
TEST(PduFields, ValidityCodeAtEachBoundary)
{
    struct Case {
        int32_t minutes;
        int code;
    } cases[] = {
        {0, 0xFF},       {4, 0xFF},       {5, 0},          {60, 11},        {715, 142},
        {720, 143},      {721, 143},      {750, 144},      {1439, 166},     {1440, 167},
        {1441, 167},     {2879, 167},     {2880, 168},     {43200, 196},    {43201, 196},
        {50400, 197},    {635039, 254},   {635040, 255},   {635041, 169},   {10000000, 169},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidityCode(c.minutes), c.code) << c.minutes << " minutes";
}

// Classes 1 to 3 go into the low bits of an F0 group, with 4 added for 8-bit data: 8-bit class 1
// is F5. Class 0 means none given, yet plain 8-bit data still uses that group, as F4.
TEST(PduFields, DataCodingScheme)
{
    struct Case {
        const char* name;
        TSmsCoding coding;
        int32_t messageClass;
        int dcs;
    } cases[] = {
        {"7-bit", TSmsCoding::Default7Bit, 0, 0x00},
        {"8-bit", TSmsCoding::Data8Bit, 0, 0xF4},
        {"UCS2", TSmsCoding::Ucs2, 0, 0x08},
        {"8-bit class 1", TSmsCoding::Data8Bit, 1, 0xF5},
        {"7-bit class 3", TSmsCoding::Default7Bit, 3, 0xF3},
        {"class 4 is no class", TSmsCoding::Default7Bit, 4, 0x00},
    };
    for (const Case& c : cases) {
        TSmsMessage m;
        m.Coding = c.coding;
        m.MessageClass = c.messageClass;
        m.Compressed = 1; // applied by the frame protocol only
        EXPECT_EQ(DataCodingScheme(m), c.dcs) << c.name;
    }
}

TEST(PduFields, CodingFromDcs)
{
    for (int dcs = 0; dcs < 256; ++dcs) {
        // The 8-bit ranges must be tested before the UCS2 bit: FC to FF have bit 3 set too, while
        // F8 to FB have it and do count as UCS2.
        const bool eightBit = (dcs >= 0xF4 && dcs <= 0xF7) || dcs >= 0xFC;
        const TSmsCoding expected = eightBit ? TSmsCoding::Data8Bit
                                    : (dcs & 0x08) ? TSmsCoding::Ucs2
                                                   : TSmsCoding::Default7Bit;
        EXPECT_EQ(CodingFromDcs(static_cast<uint8_t>(dcs)), expected) << "DCS " << dcs;
    }
    EXPECT_EQ(CodingFromDcs(0x04), TSmsCoding::Default7Bit);
}

TEST(PduHex, HexTextAndBack)
{
    const std::vector<uint8_t> all = [] {
        std::vector<uint8_t> v;
        for (int b = 0; b < 256; ++b)
            v.push_back(static_cast<uint8_t>(b));
        return v;
    }();
    const std::string hex = OctetsToHex(all);
    EXPECT_EQ(hex.substr(0, 8), "00010203");
    EXPECT_EQ(hex.substr(hex.size() - 4), "FEFF");
    EXPECT_EQ(HexToOctets(hex), all);
    EXPECT_EQ(HexToOctets("abCD"), (std::vector<uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(HexToOctets(""), std::vector<uint8_t>{});

    using D = TDecodeFault;
    // Length is judged before digits matter: "ABC" has good digits and is still refused as odd.
    // The bad digit is tried in both places of a pair, and "0x12" shows that a prefix is not
    // accepted.
    const std::pair<const char*, TDecodeFault> bad[] = {{"0", D::OddLength},     {"ABC", D::OddLength},
                                                         {"0G", D::BadHexDigit},  {"G0", D::BadHexDigit},
                                                         {" 0", D::BadHexDigit},  {"0x12", D::BadHexDigit},
                                                         {"\x80\x80", D::BadHexDigit}};
    for (const auto& [hex, fault] : bad)
        EXPECT_EQ(HexToOctets(hex), (TDecodeError{TPduField::HexText, fault})) << hex;
}
