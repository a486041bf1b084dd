#include "sms/SmsPdu.h"

#include <algorithm>
#include <array>

#include "sms/Gsm0340.h"
#include "sms/OctetReader.h"
#include "text/Cp1251.h"
#include "text/HexDigits.h"

namespace {

// The default alphabet as 8-bit bytes, indexed by code: ISO 8859-1 values, except the Greek
// capitals (16, 18..26) and the escape code (27), which read as "?".
constexpr std::array<uint8_t, 128> GsmAlphabet = {
    0x40, 0xA3, 0x24, 0xA5, 0xE8, 0xE9, 0xF9, 0xEC, 0xF2, 0xC7, 0x0A, 0xD8, 0xF8, 0x0D, 0xC5, 0xE5,
    0x3F, 0x5F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xC6, 0xE6, 0xDF, 0xC9,
    ' ',  '!',  '"',  '#',  0xA4, '%',  '&',  '\'', '(',  ')',  '*',  '+',  ',',  '-',  '.',  '/',
    '0',  '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  ':',  ';',  '<',  '=',  '>',  '?',
    0xA1, 'A',  'B',  'C',  'D',  'E',  'F',  'G',  'H',  'I',  'J',  'K',  'L',  'M',  'N',  'O',
    'P',  'Q',  'R',  'S',  'T',  'U',  'V',  'W',  'X',  'Y',  'Z',  0xC4, 0xD6, 0xD1, 0xDC, 0xA7,
    0xBF, 'a',  'b',  'c',  'd',  'e',  'f',  'g',  'h',  'i',  'j',  'k',  'l',  'm',  'n',  'o',
    'p',  'q',  'r',  's',  't',  'u',  'v',  'w',  'x',  'y',  'z',  0xE4, 0xF6, 0xF1, 0xFC, 0xE0,
};

constexpr uint8_t QuestionCode = 63;

// Both halves of a swapped-semi-octet pair, low half first, each in decimal: 0x21 gives "12",
// and a half above 9 prints as its two-digit number (0x0B gives "110").
void AppendSwapped(std::string& Out, uint8_t Octet)
{
    Out += std::to_string(Octet & 0x0F);
    Out += std::to_string(Octet >> 4);
}

// Digits of a number field: type octet first, then digit octets; halves of 10 and more skipped.
std::string DecodeDigits(uint8_t Type, std::span<const uint8_t> Digits)
{
    std::string number;
    if (Type == Gsm0340::TonInternational || Type == Gsm0340::TonInternationalNoPlan)
        number += '+';
    for (uint8_t octet : Digits) {
        // The low half is the earlier digit, and the filler F of an odd count drops out: 21 F3
        // gives "123".
        for (int half : {octet & 0x0F, octet >> 4}) {
            if (half < 10)
                number += static_cast<char>('0' + half);
        }
    }
    return number;
}

// The type and digit octets after a field's length octet; FieldOctets counts the type octet.
std::string DecodeField(std::span<const uint8_t> Field, int FieldOctets)
{
    if (FieldOctets == 0 || Field.size() < 2)
        return {};
    // The length comes from the unit and may exceed what is there, so the digits are limited to
    // the octets after length and type.
    const size_t digitOctets = std::min<size_t>(FieldOctets - 1, Field.size() - 2);
    return DecodeDigits(Field[1], Field.subspan(2, digitOctets));
}

int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

// The header's first element identifier names its kind.
TUdhKind UdhKindOf(uint8_t FirstIei)
{
    if (FirstIei == Gsm0340::IeiConcatenation)
        return TUdhKind::Concatenation;
    if (FirstIei == Gsm0340::IeiPortAddressing)
        return TUdhKind::PortAddressing;
    return TUdhKind::Other;
}

// Type octet and digits of an address field; an empty number still takes its type octet (00).
int AppendAddress(std::string_view Number, std::vector<uint8_t>& Out)
{
    // EncodeNumber writes nothing for an empty number, but the field still needs its type octet;
    // an empty centre number thus becomes 01 00.
    if (Number.empty()) {
        Out.push_back(Gsm0340::TonNone);
        return 0;
    }
    return EncodeNumber(Number, Out);
}

} // namespace

// Gives the number of digits without the "+", from which the length octet is made. "+12345"
// appends 91 21 43 F5 and gives 5, the F filling the unused half.
int EncodeNumber(std::string_view Number, std::vector<uint8_t>& Out)
{
    if (Number.empty())
        return 0;
    const bool international = Number.front() == '+';
    const std::string_view digits = international ? Number.substr(1) : Number;
    Out.push_back(international ? Gsm0340::TonInternational : Gsm0340::TonUnknown);
    // A character other than a digit keeps the low half of its distance from "0".
    for (size_t i = 0; i < digits.size(); i += 2) {
        const uint8_t low = static_cast<uint8_t>(digits[i] - '0') & 0x0F;
        const uint8_t high = i + 1 < digits.size() ? static_cast<uint8_t>(digits[i + 1] - '0') & 0x0F : 0x0F;
        Out.push_back(static_cast<uint8_t>(low | high << 4));
    }
    return static_cast<int>(digits.size());
}

// Two digits to an octet, rounded up, and one more for the type: 5 digits take 4 octets.
int AddressOctets(int Digits)
{
    return (Digits + 1) / 2 + 1;
}

// For the SMS-centre field, whose length octet counts octets and includes the type octet.
std::string DecodeNumber(std::span<const uint8_t> Field)
{
    return Field.empty() ? std::string() : DecodeField(Field, Field[0]);
}

// For a sender field, whose length octet counts digits and is turned into octets first.
std::string DecodeAddress(std::span<const uint8_t> Field)
{
    return Field.empty() ? std::string() : DecodeField(Field, AddressOctets(Field[0]));
}

// The octets run year, month, day, hour, minute, second, and the century is fixed at 20: 30 30 21
// 41 50 90 gives "12.03.2003 14:05:09".
std::string DecodeTimeStamp(std::span<const uint8_t, 6> O)
{
    std::string text;
    AppendSwapped(text, O[2]);
    text += '.';
    AppendSwapped(text, O[1]);
    text += ".20";
    AppendSwapped(text, O[0]);
    text += ' ';
    AppendSwapped(text, O[3]);
    text += ':';
    AppendSwapped(text, O[4]);
    text += ':';
    AppendSwapped(text, O[5]);
    return text;
}

std::string DecodeTimeZone(uint8_t Octet)
{
    // The zone counts quarter hours, tens in the low three bits and units in the high half. 0x21
    // is 12 quarters, "3"; 0x29 has the sign bit too, "-3". A remainder below one hour is dropped.
    const int quarters = (Octet & 7) * 10 + (Octet >> 4);
    const std::string hours = std::to_string(quarters / 4);
    return (Octet & Gsm0340::TzNegative) ? "-" + hours : hours;
}

uint8_t GsmCharCode(char Character)
{
    const auto byte = static_cast<uint8_t>(Character);
    // Must come before the search: the bytes standing in for Greek capitals are "?" as well, and
    // the first of them would give code 16.
    if (byte == '?')
        return QuestionCode;
    const auto found = std::find(GsmAlphabet.begin(), GsmAlphabet.end(), byte);
    return found == GsmAlphabet.end() ? QuestionCode : static_cast<uint8_t>(found - GsmAlphabet.begin());
}

std::string AsciiInDefaultAlphabet()
{
    std::string carried;
    for (int code = 0; code < 0x80; ++code) {
        const char c = static_cast<char>(code);
        // QuestionCode means either "?" itself or a missing character, so "?" is let through by
        // name, while "[" is left out.
        if (c == '?' || GsmCharCode(c) != QuestionCode)
            carried += c;
    }
    return carried;
}

int SeptetFillBits(int HeaderOctets)
{
    // Bits from the end of the header to the next septet boundary: 6 octets are 48 bits, so 1 bit
    // leads to 49. The outer % 7 turns 7 into 0 when the header already ends on a boundary, as 7
    // octets do.
    return (7 - (HeaderOctets * 8) % 7) % 7;
}

std::vector<uint8_t> Pack7Bit(std::string_view Text, int Fill)
{
    std::vector<uint8_t> codes;
    codes.reserve(Text.size());
    for (char c : Text)
        codes.push_back(GsmCharCode(static_cast<char>(c & 0x7F)));
    return PackSeptets(codes, Fill);
}

std::vector<uint8_t> PackSeptets(std::span<const uint8_t> Codes, int Fill)
{
    std::vector<uint8_t> out((7 * Codes.size() + Fill + 7) / 8, 0);
    size_t bit = static_cast<size_t>(Fill);
    for (uint8_t c : Codes) {
        const unsigned code = c & 0x7F;
        // The lowest bit goes first: codes 68 69 with no fill give E8 34.
        out[bit / 8] |= static_cast<uint8_t>(code << bit % 8);
        // From bit 0 or 1 the seven bits fit one octet; touching the next one then could reach
        // past the end.
        if (bit % 8 > 1)
            out[bit / 8 + 1] |= static_cast<uint8_t>(code >> (8 - bit % 8));
        bit += 7;
    }
    return out;
}

std::string Unpack7Bit(std::span<const uint8_t> Octets, int Fill, int Count)
{
    const size_t bits = Octets.size() * 8;
    std::string text;
    // A Count of 0 or less gives an empty text, and one that is too large only what the octets
    // hold. The bound on bit also makes sure that the next octet exists whenever a code runs into
    // it.
    for (size_t bit = static_cast<size_t>(Fill); Count > 0 && bit + 7 <= bits; bit += 7, --Count) {
        unsigned code = Octets[bit / 8] >> bit % 8;
        if (bit % 8 > 1)
            code |= static_cast<unsigned>(Octets[bit / 8 + 1]) << (8 - bit % 8);
        text += static_cast<char>(GsmAlphabet[code & 0x7F]);
    }
    return text;
}

std::vector<uint8_t> EncodeUcs2(std::u16string_view Text)
{
    std::vector<uint8_t> out;
    out.reserve(Text.size() * 2);
    for (char16_t c : Text) {
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c & 0xFF));
    }
    return out;
}

std::u16string DecodeUcs2(std::span<const uint8_t> Octets)
{
    std::u16string text;
    text.reserve(Octets.size() / 2);
    for (size_t i = 0; i + 1 < Octets.size(); i += 2)
        text += static_cast<char16_t>(Octets[i] << 8 | Octets[i + 1]);
    return text;
}

uint8_t ValidityCode(int32_t Minutes)
{
    using namespace Gsm0340;
    int code = 0;
    // Each range has its own step, and the division rounds down: 60 minutes give 11, 750 give 144,
    // 2880 (two days) give 168. The tests rely on their rising order.
    if (Minutes <= VpFiveMinutesMax)
        code = Minutes / 5 - 1;
    else if (Minutes <= VpHalfHoursMax)
        code = (Minutes - VpFiveMinutesMax) / 30 + 143;
    else if (Minutes <= VpDaysMax)
        code = Minutes / 1440 + 166;
    else if (Minutes <= VpWeeksMax)
        code = Minutes / 10080 + 192;
    else
        code = VpBeyondWeeks;
    return static_cast<uint8_t>(code);
}

uint8_t DataCodingScheme(const TSmsMessage& Message)
{
    uint8_t dcs = 0;
    switch (Message.Coding) {
    case TSmsCoding::Data8Bit: dcs = Gsm0340::Dcs8BitClassGroup; break;
    case TSmsCoding::Default7Bit: dcs = Gsm0340::Dcs7Bit; break;
    case TSmsCoding::Ucs2: dcs = Gsm0340::DcsUcs2; break;
    }
    // A class adds the whole class group by OR: class 1 makes 7-bit F1 and 8-bit F5. Any value
    // outside 1 to 3 leaves the scheme as it is.
    if (Message.MessageClass >= 1 && Message.MessageClass <= 3)
        dcs |= static_cast<uint8_t>(Gsm0340::DcsClassGroup + Message.MessageClass);
    return dcs;
}

TSmsCoding CodingFromDcs(uint8_t Dcs)
{
    // Asks for all five bits of F4 and comes first, since such a scheme may have the UCS2 bit set
    // too.
    if ((Dcs & Gsm0340::Dcs8BitClassGroup) == Gsm0340::Dcs8BitClassGroup)
        return TSmsCoding::Data8Bit;
    if (Dcs & Gsm0340::DcsUcs2Bit)
        return TSmsCoding::Ucs2;
    return TSmsCoding::Default7Bit;
}

TUserData EncodeUserData(const TSmsMessage& Message)
{
    TUserData data;
    const int headerOctets = Message.UdhKind == TUdhKind::None ? 0 : Message.Udh[0] + 1;
    data.Octets.assign(Message.Udh.begin(), Message.Udh.begin() + headerOctets);
    switch (Message.Coding) {
    case TSmsCoding::Data8Bit:
        for (char16_t c : Message.Text)
            data.Octets.push_back(static_cast<uint8_t>(c & 0xFF));
        data.Length = static_cast<int>(data.Octets.size());
        break;
    case TSmsCoding::Default7Bit: {
        const int fill = SeptetFillBits(headerOctets);
        std::vector<uint8_t> septets;
        size_t count = 0;
        // Codes prepared by the caller win over Text, and an escape and the code after it count as
        // two.
        if (Message.Septets) {
            septets = PackSeptets(*Message.Septets, fill);
            count = Message.Septets->size();
        } else {
            const std::string text = WideToCp1251(Message.Text);
            septets = Pack7Bit(text, fill);
            count = text.size();
        }
        data.Octets.insert(data.Octets.end(), septets.begin(), septets.end());
        // A 6-octet header with 1 fill bit takes 7 septets, so 153 codes give a length of 160.
        data.Length = (headerOctets * 8 + fill) / 7 + static_cast<int>(count);
        break;
    }
    case TSmsCoding::Ucs2: {
        const std::vector<uint8_t> octets = EncodeUcs2(Message.Text);
        data.Octets.insert(data.Octets.end(), octets.begin(), octets.end());
        data.Length = static_cast<int>(data.Octets.size());
        break;
    }
    }
    return data;
}

TResult<TSmsMessage, TDecodeError> DecodeUserData(std::span<const uint8_t> Data, int Udl, TSmsCoding Coding,
                                                  bool HasHeader, TSmsMessage Message)
{
    const size_t dataOctets = Coding == TSmsCoding::Default7Bit ? (static_cast<size_t>(Udl) * 7 + 7) / 8
                                                                : static_cast<size_t>(Udl);
    int headerOctets = 0;
    if (HasHeader) {
        if (Data.empty())
            return TDecodeError{TPduField::UserDataHeader, TDecodeFault::TooShort};
        headerOctets = Data[0] + 1;
    }
    if (Data.size() < static_cast<size_t>(headerOctets))
        return TDecodeError{TPduField::UserDataHeader, TDecodeFault::TooShort};
    if (Data.size() < dataOctets)
        return TDecodeError{TPduField::UserData, TDecodeFault::TooShort};
    if (HasHeader) {
        Message.Udh.fill(0);
        std::copy_n(Data.begin(), headerOctets, Message.Udh.begin());
        Message.UdhKind = headerOctets > 1 ? UdhKindOf(Data[1]) : TUdhKind::Other;
    } else {
        Message.UdhKind = TUdhKind::None;
    }
    const std::span<const uint8_t> text = Data.subspan(headerOctets);
    const size_t textOctets = Udl > headerOctets ? static_cast<size_t>(Udl - headerOctets) : 0;
    switch (Coding) {
    case TSmsCoding::Data8Bit:
        Message.Text.assign(text.begin(), text.begin() + std::min(textOctets, text.size()));
        break;
    case TSmsCoding::Ucs2:
        Message.Text = DecodeUcs2(text.first(std::min(textOctets, text.size())));
        break;
    case TSmsCoding::Default7Bit: {
        const int fill = HasHeader ? SeptetFillBits(headerOctets) : 0;
        const int count = Udl - (headerOctets * 8 + fill) / 7;
        Message.Text = Cp1251ToWide(Unpack7Bit(text, fill, count));
        break;
    }
    }
    return Message;
}

const char* EmptySmscName(TEmptySmsc Form)
{
    switch (Form) {
    case TEmptySmsc::TypeOctet: return "type octet";
    case TEmptySmsc::ZeroLength: return "zero length";
    }
    return "?";
}

TSubmitPdu BuildSubmitPdu(const TSmsMessage& Message, std::string_view Smsc, TEmptySmsc Empty)
{
    TSubmitPdu pdu;
    std::vector<uint8_t>& out = pdu.Octets;

    out.push_back(0); // SMS-centre field length, known once the digits are written
    if (!Smsc.empty() || Empty == TEmptySmsc::TypeOctet)
        out[0] = static_cast<uint8_t>(AddressOctets(AppendAddress(Smsc, out)));
    pdu.SmscOctets = static_cast<int>(out.size());

    uint8_t first = Gsm0340::MtiSubmit | Gsm0340::VpfRelative;
    if (Message.UdhKind != TUdhKind::None)
        first |= Gsm0340::UdhiPresent;
    if (Message.Kind == TSmsKind::StatusReport)
        first |= Gsm0340::SrrRequested;
    out.push_back(first);
    out.push_back(Gsm0340::MrByPhone);

    const size_t destinationLength = out.size();
    out.push_back(0);
    out[destinationLength] = static_cast<uint8_t>(AppendAddress(Message.Destination, out));

    out.push_back(Gsm0340::PidDefault);
    out.push_back(DataCodingScheme(Message));
    out.push_back(ValidityCode(Message.Validity));

    const TUserData data = EncodeUserData(Message);
    out.push_back(static_cast<uint8_t>(data.Length));
    out.insert(out.end(), data.Octets.begin(), data.Octets.end());
    return pdu;
}

TResult<TSmsMessage, TDecodeError> ParseDeliverPdu(std::span<const uint8_t> Pdu, TSmsMessage Message)
{
    using F = TPduField;
    TOctetReader reader(Pdu);

    const uint8_t smscOctets = reader.Octet(F::SmscAddress);
    Message.SmscNumber = DecodeNumber(Pdu.first(std::min(Pdu.size(), size_t{1} + smscOctets)));
    reader.Take(smscOctets, F::SmscAddress);

    const uint8_t first = reader.Octet(F::FirstOctet);
    const size_t senderAt = reader.Position();
    const uint8_t senderDigits = reader.Octet(F::OriginatorAddress);
    reader.Take(static_cast<size_t>(AddressOctets(senderDigits)), F::OriginatorAddress);
    QARN_TRY(reader.Result());
    Message.Sender = DecodeAddress(Pdu.subspan(senderAt));

    reader.Octet(F::ProtocolId);
    Message.Coding = CodingFromDcs(reader.Octet(F::CodingScheme));
    const std::span<const uint8_t> stamp = reader.Take(Gsm0340::TimeStampOctets, F::CentreTime);
    const int udl = reader.Octet(F::UserDataLength);
    QARN_TRY(reader.Result());
    Message.Time = DecodeTimeStamp(stamp.first<6>());
    Message.TimeZone = DecodeTimeZone(stamp[6]);

    const bool hasHeader = (first & Gsm0340::UdhiPresent) != 0;
    return DecodeUserData(reader.Rest(), udl, Message.Coding, hasHeader, std::move(Message));
}

std::string OctetsToHex(std::span<const uint8_t> Octets)
{
    std::string hex;
    hex.reserve(Octets.size() * 2);
    for (uint8_t octet : Octets)
        AppendHex(hex, octet, 2);
    return hex;
}

TResult<std::vector<uint8_t>, TDecodeError> HexToOctets(std::string_view Hex)
{
    if (Hex.size() % 2 != 0)
        return TDecodeError{TPduField::HexText, TDecodeFault::OddLength};
    std::vector<uint8_t> octets;
    octets.reserve(Hex.size() / 2);
    for (size_t i = 0; i < Hex.size(); i += 2) {
        const int high = HexDigit(Hex[i]);
        const int low = HexDigit(Hex[i + 1]);
        if (high < 0 || low < 0)
            return TDecodeError{TPduField::HexText, TDecodeFault::BadHexDigit};
        octets.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return octets;
}

TResult<TSmsMessage, TDecodeError> DecodeHexPdu(std::string_view Hex)
{
    const TResult<std::vector<uint8_t>, TDecodeError> octets = HexToOctets(Hex);
    if (!octets)
        return octets.Error();
    return ParseDeliverPdu(octets.Value(), TSmsMessage{});
}
