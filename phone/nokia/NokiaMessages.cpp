/*
 * Builds the requests sent to the phone and decodes its replies into plain records.
 * RequestMessage, StartupSteps and BuildSubmitMessage fill the outgoing octets, while the decoders
 * first copy the message into a zero-filled buffer through Padded, which lets them read fixed
 * offsets without length checks. IdentityReply depends on DecodeIdentity, since its authentication
 * answer is computed from the identity and challenge octets found there. DecodeStoredMessage picks
 * an offset shift from the message kind and leaves the wording of delivery reports to
 * StatusReportText.
 */
#include "phone/nokia/NokiaMessages.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "sms/Gsm0340.h"
#include "phone/nokia/NokiaAuth.h"
#include "sms/SmsPdu.h"
#include "text/Cp1251.h"

using namespace NokiaWire;

namespace {

// Every fixed offset the decoders read lies below this: the user data of a stored message
// ends at most at o[5 + 39 + 256 + 255].
constexpr size_t DecodeReach = 560;

// The message with zeros behind it, so fixed offsets past a short message read 0.
TOctets Padded(std::span<const uint8_t> Message)
{
    TOctets octets(Message.begin(), Message.end());
    if (octets.size() < DecodeReach)
        octets.resize(DecodeReach, 0);
    return octets;
}

std::string Decimal(int Value)
{
    return std::to_string(Value);
}

// A zero-terminated text at octet At; the padding guarantees a terminator.
std::string TextAt(const TOctets& O, size_t At)
{
    std::string text;
    for (size_t i = At; i < O.size() && O[i] != 0; ++i)
        text += static_cast<char>(O[i]);
    return text;
}

uint8_t Lo(uint8_t Octet)
{
    return Octet & 0x0F;
}

uint8_t Hi(uint8_t Octet)
{
    return Octet >> 4;
}

// Type octet and up to 10 digit octets of Number at Out[At...]; returns the digit count
// (capped at the 20 digits the fixed field holds).
int PutNumber(std::string_view Number, TOctets& Out, size_t At)
{
    TOctets encoded;
    // The two caps keep the field at 11 octets: a centre number put at 7 ends by o[17], before the
    // first octet at o[18], and a destination put at 24 ends by o[34], before the validity at
    // o[35].
    const int digits = std::min(EncodeNumber(Number, encoded), 20);
    const size_t octets = std::min<size_t>(encoded.size(), 1 + 10);
    std::copy_n(encoded.begin(), octets, Out.begin() + static_cast<std::ptrdiff_t>(At));
    return digits;
}

TUdhKind UdhKindOf(uint8_t FirstElement)
{
    switch (FirstElement) {
    case Gsm0340::IeiConcatenation:
        return TUdhKind::Concatenation;
    case Gsm0340::IeiPortAddressing:
        return TUdhKind::PortAddressing;
    default:
        return TUdhKind::Other;
    }
}

// Needs At + 6 octets in O, which the 560 octets of Padded give for the offsets used here.
std::span<const uint8_t, 6> SixAt(const TOctets& O, size_t At)
{
    return std::span<const uint8_t, 6>(O.data() + At, 6);
}

} // namespace

const char* NokiaRequestName(TNokiaRequest Request)
{
    switch (Request) {
    case TNokiaRequest::MemoryStatus:
        return "memory status";
    case TNokiaRequest::Delete:
        return "delete";
    case TNokiaRequest::Read:
        return "read";
    case TNokiaRequest::Submit:
        return "submit";
    case TNokiaRequest::Network:
        return "network";
    case TNokiaRequest::PhoneStatus:
        return "phone status";
    case TNokiaRequest::SmsStatus:
        return "SMS status";
    case TNokiaRequest::Identity:
        return "identity";
    }
    return "?";
}

TNokiaMessage RequestMessage(TNokiaRequest Request, uint8_t Location)
{
    switch (Request) {
    case TNokiaRequest::MemoryStatus:
        return {TypeMemory, {0x00, 0x01, 0x00, SubMemoryRequest, 0x01}};
    case TNokiaRequest::Delete:
        return {TypeSmsFolder, {0x00, 0x01, 0x00, SubDeleteRequest, 0x02, Location}};
    case TNokiaRequest::Read:
        return {TypeSms, {0x00, 0x01, 0x00, SubReadRequest, 0x02, Location, 0x01, 0x64}};
    case TNokiaRequest::Submit:
        break; // built by BuildSubmitMessage
    case TNokiaRequest::Network:
        return {TypeNetwork, {0x00, 0x01, 0x00, SubNetworkRequest}};
    case TNokiaRequest::PhoneStatus:
        return {TypePhoneStatus, {0x00, 0x01, 0x00, SubStatusRequest}};
    case TNokiaRequest::SmsStatus:
        return {TypeSmsFolder, {0x00, 0x01, 0x00, SubSmsStatusRequest, 0x64}};
    case TNokiaRequest::Identity:
        return {TypeIdentity, {0x00, 0x01, 0x00, SubIdentityRequest}};
    }
    assert(false && "the submit message has its own builder");
    return {};
}

// ConnectPhone sends these in list order without registering a waiter; HandleFrame takes the
// replies like any others.
std::vector<TStartupStep> StartupSteps()
{
    return {
        {RequestMessage(TNokiaRequest::PhoneStatus), false},
        {{TypeSms, {0x00, 0x01, 0x00, 0x0D, 0x00, 0x00, 0x02}}, false},
        {{TypeSms, {0x00, 0x01, 0x00, 0x20, 0x02}}, false},
        {{TypeSms, {0x00, 0x01, 0x00, 0x0D, 0x01, 0x00, 0x02}}, false},
        {RequestMessage(TNokiaRequest::Identity), true},
    };
}

// 00 01 00 01 02 00 | smsc len, type, 10 digit octets | first octet, ref, pid, dcs, udl |
// dest digits, type, 10 digit octets | validity | 6 x 00 | user data from octet 42.
std::optional<TOctets> BuildSubmitMessage(const TSmsMessage& Message, std::string_view Smsc)
{
    const bool header = Message.UdhKind != TUdhKind::None;
    if (!header && Message.Text.size() > 160)
        return std::nullopt;
    const TUserData userData = EncodeUserData(Message);
    // The header's first octet counts those after it, so the header takes one more: 05 00 03 2A 02
    // 01 gives 6.
    const size_t headerOctets = header ? Message.Udh[0] + 1u : 0u;
    const size_t textUnits = Message.Septets ? Message.Septets->size() : Message.Text.size();
    const size_t textOctets = Message.Coding == TSmsCoding::Ucs2 ? 2 * textUnits : textUnits;
    // One octet is counted for every unit that is not UCS2, even where septets are packed: 160
    // characters pack into 140 octets, yet the message is 202 octets long, with zeros behind the
    // text.
    const size_t length = 42 + headerOctets + textOctets;

    // Sized by the larger of the two so the copy of the user data cannot overrun; the resize at
    // the end sets the length computed above.
    TOctets o(std::max(length, 42 + userData.Octets.size()), 0);
    o[0] = 0x00;
    o[1] = 0x01;
    o[2] = 0x00;
    o[3] = SubSubmitRequest;
    o[4] = 0x02;
    o[5] = 0x00;
    const int smscDigits = PutNumber(Smsc, o, 7);
    // The centre's length is given in octets, 1 when it has no digits, while the destination's at
    // o[23] is given in digits.
    o[6] = static_cast<uint8_t>(smscDigits == 0 ? 1 : AddressOctets(smscDigits));
    // Relative validity matches the single octet at o[35]. Kind StatusReport on an outgoing
    // message asks the centre for a delivery report.
    o[18] = Gsm0340::MtiSubmit | Gsm0340::VpfRelative | (header ? Gsm0340::UdhiPresent : 0) |
            (Message.Kind == TSmsKind::StatusReport ? Gsm0340::SrrRequested : 0);
    o[19] = Gsm0340::MrByPhone;
    o[20] = Gsm0340::PidDefault;
    o[21] = DataCodingScheme(Message) | (Message.Compressed ? Gsm0340::DcsCompressed : 0);
    o[22] = static_cast<uint8_t>(userData.Length);
    o[23] = static_cast<uint8_t>(PutNumber(Message.Destination, o, 24));
    o[35] = ValidityCode(Message.Validity);
    std::copy(userData.Octets.begin(), userData.Octets.end(), o.begin() + 42);
    o.resize(length);
    return o;
}

// Codes outside the lists, and the 0 read from a short message, become "unknown"; the levels are
// plain decimal text.
TNokiaPhoneStatus DecodePhoneStatus(std::span<const uint8_t> Message)
{
    const TOctets o = Padded(Message);
    TNokiaPhoneStatus status;
    switch (o[4]) {
    case 1:
        status.PhoneState = "registered within the network";
        break;
    case 2:
        status.PhoneState = "call in progress";
        break;
    case 3:
        status.PhoneState = "waiting for security code";
        break;
    case 4:
        status.PhoneState = "powered off";
        break;
    default:
        status.PhoneState = "unknown";
    }
    switch (o[7]) {
    case 1:
        status.PowerSource = "AC/DC";
        break;
    case 2:
        status.PowerSource = "battery";
        break;
    default:
        status.PowerSource = "unknown";
    }
    status.RfLevel = Decimal(o[5]);
    status.BatteryLevel = Decimal(o[8]);
    return status;
}

TNokiaNetwork DecodeNetwork(std::span<const uint8_t> Message)
{
    const TOctets o = Padded(Message);
    TNokiaNetwork network;
    char text[16];
    // Digits are stored low nibble first: 52 F0 10 gives 2 5 0 and 0 1. The high nibble of o[15]
    // is left out, so the network part has two digits.
    std::snprintf(text, sizeof text, "%x%x%x %x%x", Lo(o[14]), Hi(o[14]), Lo(o[15]), Lo(o[16]), Hi(o[16]));
    network.NetworkCode = text;
    std::snprintf(text, sizeof text, "%02x%02x", o[10], o[11]);
    network.CellId = text;
    std::snprintf(text, sizeof text, "%02x%02x", o[12], o[13]);
    network.Lac = text;
    switch (o[8]) {
    case 1:
        network.NetworkStatus = "home network selected";
        break;
    case 2:
        network.NetworkStatus = "roaming network";
        break;
    case 3:
        network.NetworkStatus = "requesting network";
        break;
    case 4:
        network.NetworkStatus = "not registered in the network";
        break;
    default:
        network.NetworkStatus = "unknown";
    }
    // Any value but 1, a missing octet included, reads as automatic.
    network.NetworkStatus += o[9] == 1 ? " (manual)" : " (automatic)";
    return network;
}

TNokiaIdentity DecodeIdentity(std::span<const uint8_t> Message)
{
    const TOctets o = Padded(Message);
    TNokiaIdentity identity;
    // The identity octets o[9..29] run over the start of the model text at o[25], so the two
    // fields share octets.
    std::copy_n(o.begin() + IdentityAt, IdentitySize, identity.IdentityBytes.begin());
    std::copy_n(o.begin() + ChallengeAt, ChallengeSize, identity.Challenge.begin());
    identity.Model = TextAt(o, ModelAt);
    identity.ProductionCode = TextAt(o, ProductionCodeAt);
    identity.HardwareVersion = TextAt(o, HardwareAt);
    identity.FirmwareVersion = TextAt(o, FirmwareAt);
    return identity;
}

TOctets IdentityReply(const TNokiaIdentity& Identity)
{
    // Converted once, on the first call. The text has 20 characters and so 20 octets in CP1251,
    // which fill o[20..39]; as UTF-8 it would take 36.
    static const std::string accessory = Utf8ToCp1251("Проверка телефона :)");
    TOctets reply(IdentityReplySize, 0);
    reply[1] = 0x01;
    reply[3] = SubIdentityAnswer;
    const TAuthAnswer answer = MakeAuthAnswer(Identity.IdentityBytes, Identity.Challenge);
    std::copy(answer.begin(), answer.end(), reply.begin() + 4);
    std::copy_n(accessory.begin(), std::min<size_t>(accessory.size(), 20), reply.begin() + 20);
    return reply;
}

// o[4] status bits, o[5] o[6] kept, o[7] folder kind; the transfer-unit fields follow at
// offsets shifted by e (4 received, 3 status report, 5 submitted). A status report: first
// octet o[20], message reference o[21], status o[22], recipient o[23], centre time o[35..41],
// discharge time o[42..48].
void DecodeStoredMessage(std::span<const uint8_t> Message, TSmsMessage& Record)
{
    const TOctets o = Padded(Message);
    Record.Unread = (o[4] & 0x02) == 0 ? 1 : 0;
    Record.ReplyByte5 = o[5];
    Record.ReplyByte6 = o[6];
    // The shift moves the text fields as well: user data starts at e + 39, so at o[43] for a
    // received message and o[44] for a submitted one. An unlisted kind is read with the received
    // layout.
    size_t e = 4;
    switch (o[7]) {
    case 0:
        Record.Kind = TSmsKind::Received;
        break;
    case StoredKindReport:
        Record.Kind = TSmsKind::StatusReport;
        e = 3;
        break;
    case 2:
        Record.Kind = TSmsKind::Submitted;
        e = 5;
        break;
    default:
        Record.Kind = TSmsKind::Other;
    }
    size_t h = 0;
    if (o[20] & Gsm0340::UdhiPresent) {
        // Adds the length octet itself, so h can reach 256 and Record.Udh must have room for that
        // many octets.
        h = o[e + 39] + 1u;
        Record.Udh.fill(0);
        std::copy_n(o.begin() + static_cast<std::ptrdiff_t>(e + 39), h, Record.Udh.begin());
        Record.UdhKind = UdhKindOf(o[e + 40]);
    } else {
        Record.UdhKind = TUdhKind::None;
    }
    // A submitted message leaves Time, TimeZone, Sender and SmscNumber as they were in Record.
    if (Record.Kind != TSmsKind::Submitted) {
        Record.Time = DecodeTimeStamp(SixAt(o, e + 32));
        Record.TimeZone = DecodeTimeZone(o[e + 38]);
        Record.Sender = DecodeAddress(std::span(o).subspan(e + 20));
        Record.SmscNumber = DecodeNumber(std::span(o).subspan(8));
    }
    // Record may hold an earlier message's report, which must not stay attached to this one.
    Record.Report.reset();
    Record.ReadsAsDelivery = true;
    // Reports end here: the discharge time stands where other kinds have user data, so there is no
    // text to decode and Coding keeps its old value.
    if (Record.Kind == TSmsKind::StatusReport) {
        Record.DischargeTime = DecodeTimeStamp(SixAt(o, e + 39));
        Record.DischargeTimeZone = DecodeTimeZone(o[e + 45]);
        Record.Text = Cp1251ToWide(StatusReportText(o[ReportStatusAt]));
        Record.Report = TStatusReport{o[ReportReferenceAt], Record.Sender, Record.Time, Record.TimeZone,
                                      Record.DischargeTime, Record.DischargeTimeZone, o[ReportStatusAt]};
        return;
    }
    const uint8_t dcs = o[e + 18];
    // The length counts septets for the 7-bit alphabet and octets otherwise, header included.
    const int u = o[e + 19];
    const int hi = static_cast<int>(h);
    // Starts at o[300] at the latest, which leaves at least 260 octets for the 255 that u can ask
    // for.
    const auto text = std::span(o).subspan(e + 39 + h);
    Record.Coding = CodingFromDcs(dcs);
    switch (Record.Coding) {
    case TSmsCoding::Data8Bit:
        Record.DataLength = u;
        Record.Text.clear();
        for (int i = 0; i < u - hi; ++i)
            Record.Text += static_cast<char16_t>(text[static_cast<size_t>(i)]);
        break;
    case TSmsCoding::Ucs2:
        Record.Text = DecodeUcs2(text.first(static_cast<size_t>(std::max(u - hi, 0))));
        break;
    case TSmsCoding::Default7Bit: {
        // The header takes whole septets: 6 octets are 48 bits, 1 fill bit makes 49, or 7 septets,
        // so u = 160 leaves 153 characters.
        const int fill = SeptetFillBits(hi);
        const int count = std::max(u - (hi * 8 + fill) / 7, 0);
        Record.Text = Cp1251ToWide(Unpack7Bit(text, fill, count));
        break;
    }
    }
}

std::string StatusReportText(uint8_t Status)
{
    static const char* const delivered[] = {
        ", SM received by the SME",
        ", SM forwarded by the SC to the SME but the SC is unable to confirm delivery",
        ", SM replaced by the SC",
    };
    // Serves both the pending codes from 0x20 and the failed codes from 0x60.
    static const char* const temporary[] = {
        "Congestion", "SME busy", "No response from SME", "Service rejected",
        "Quality of service not aviable", "Error in SME",
    };
    static const char* const permanent[] = {
        ", Remote procedure error", ", Incompatibile destination", ", Connection rejected by SME",
        ", Not obtainable", ", Quality of service not aviable", ", No internetworking available",
        ", SM Validity Period Expired", ", SM deleted by originating SME",
        ", SM Deleted by SC Administration", ", SM does not exist",
    };
    const std::string reserved = "Reserved/Specific to SC: " + Decimal(Status);
    // The listed ranges are tested before the bit tests, which would otherwise catch them as
    // reserved. 0x30 gives "Pending, Reserved/Specific to SC: 48", and 0x10, with neither bit set,
    // gives "Unknown, Reserved/Specific to SC: 16".
    if (Status < 3)
        return std::string("Delivered") + delivered[Status];
    if (Status >= 0x20 && Status <= 0x25)
        return std::string("Pending, ") + temporary[Status - 0x20];
    if ((Status & 0x20) && !(Status & 0x40))
        return "Pending, " + reserved;
    if (Status >= 0x40 && Status <= 0x49)
        return std::string("Failed") + permanent[Status - 0x40];
    if (Status >= 0x60 && Status <= 0x65)
        return std::string("Failed, ") + temporary[Status - 0x60];
    if (Status & 0x40)
        return "Failed, " + reserved;
    return "Unknown, " + reserved;
}
