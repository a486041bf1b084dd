#include "NokiaSim.h"

#include "KnownAuthAnswers.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "sms/Gsm0340.h"
#include "phone/nokia/NokiaWire.h"
#include "sms/SmsPdu.h"
#include "sms/StatusReport.h"
#include "text/Cp1251.h"

using namespace NokiaWire;

namespace {

constexpr size_t ReceivedShift = 4; // e of a received message
constexpr size_t ReportShift = 3;   // e of a status report
constexpr size_t TimeStampOctets = 7;

void PutText(TOctets& O, size_t At, const std::string& Text, size_t Room)
{
    const size_t n = std::min(Text.size(), Room - 1); // keep the terminating zero
    std::copy_n(Text.begin(), n, O.begin() + static_cast<std::ptrdiff_t>(At));
}

uint8_t At(std::span<const uint8_t> Message, size_t I)
{
    return I < Message.size() ? Message[I] : 0;
}

// The read reply's head for an unread message of folder Kind, of Size octets, the unit's first
// Centre octets (its centre field) at o[8] and its first octet at o[20].
TOctets StoredReply(size_t Size, uint8_t Kind, std::span<const uint8_t> Pdu, size_t Centre)
{
    TOctets o(Size, 0);
    o[1] = 0x01;
    o[3] = SubReadOk;
    o[4] = 0x01; // bit 1 clear: unread
    o[7] = Kind;
    std::copy_n(Pdu.begin(), Centre, o.begin() + 8);
    o[20] = Pdu[Centre];
    return o;
}

} // namespace

// SMS-DELIVER: sca | fo | oa (digits, type, semi-octets) | pid | dcs | scts[7] | udl | ud
// Stored reply: 00 01 00 08 status 00 00 kind | sca at o[8] | fo at o[20] | pid o[21] |
// dcs o[e+18] | udl o[e+19] | oa o[e+20] | scts o[e+32..e+38] | ud from o[e+39], e = 4.
TOctets StoredFromDeliver(std::span<const uint8_t> Pdu)
{
    const size_t e = ReceivedShift;
    if (Pdu.empty())
        return {};
    const size_t sca = Pdu[0] + 1u;
    if (sca > 12 || Pdu.size() < sca + 2)
        return {};
    const size_t oa = 2 + (Pdu[sca + 1] + 1u) / 2;
    const size_t after = sca + 1 + oa; // pid
    if (oa > 12 || Pdu.size() < after + 2 + 7 + 1)
        return {};
    const auto ud = Pdu.subspan(after + 10);
    TOctets o = StoredReply(e + 39 + ud.size(), 0, Pdu, sca); // received
    o[21] = Pdu[after];
    o[e + 18] = Pdu[after + 1];
    o[e + 19] = Pdu[after + 9];
    std::copy_n(Pdu.begin() + static_cast<std::ptrdiff_t>(sca + 1), oa, o.begin() + static_cast<std::ptrdiff_t>(e + 20));
    std::copy_n(Pdu.begin() + static_cast<std::ptrdiff_t>(after + 2), 7, o.begin() + static_cast<std::ptrdiff_t>(e + 32));
    std::copy(ud.begin(), ud.end(), o.begin() + static_cast<std::ptrdiff_t>(e + 39));
    return o;
}

// SMS-STATUS-REPORT: sca | fo | mr | ra (digits, type, semi-octets) | scts[7] | dt[7] | st
// Stored reply: 00 01 00 08 status 00 00 kind 1 | sca at o[8] | fo o[20] | mr o[21] |
// st o[22] | ra o[e+20] | scts o[e+32..e+38] | dt o[e+39..e+45], e = 3.
TOctets StoredFromReport(std::span<const uint8_t> Pdu)
{
    const size_t e = ReportShift;
    if (Pdu.empty())
        return {};
    const size_t sca = Pdu[0] + 1u;
    if (sca > 12 || Pdu.size() < sca + 3)
        return {};
    const size_t ra = 2 + (Pdu[sca + 2] + 1u) / 2;
    const size_t times = sca + 2 + ra;
    if (ra > 12 || Pdu.size() < times + 2 * TimeStampOctets + 1)
        return {};
    TOctets o = StoredReply(e + 39 + TimeStampOctets, StoredKindReport, Pdu, sca);
    o[ReportReferenceAt] = Pdu[sca + 1];
    o[ReportStatusAt] = Pdu[times + 2 * TimeStampOctets];
    std::copy_n(Pdu.begin() + static_cast<std::ptrdiff_t>(sca + 2), ra, o.begin() + static_cast<std::ptrdiff_t>(e + 20));
    std::copy_n(Pdu.begin() + static_cast<std::ptrdiff_t>(times), 2 * TimeStampOctets,
                o.begin() + static_cast<std::ptrdiff_t>(e + 32));
    return o;
}

TNokiaSim::TNokiaSim(TMailbox& Mailbox, TNokiaSimConfig Config)
    : Mailbox(Mailbox), Config(std::move(Config)), Receiver(AddrPhone, AddrComputer)
{
}

void TNokiaSim::SetFaults(const TNokiaSimFaults& Value)
{
    std::lock_guard<std::mutex> guard(Lock);
    Faults = Value;
}

std::vector<std::pair<int, TOctets>> TNokiaSim::StoredMessages()
{
    std::vector<std::pair<int, TOctets>> stored;
    for (const TMailbox::TStored& entry : Mailbox.List()) {
        const TResult<TOctets, TDecodeError> pdu = HexToOctets(entry.Hex);
        if (entry.Location > Config.Locations || !pdu)
            continue;
        TOctets message = IsStatusReportPdu(pdu.Value()) ? StoredFromReport(pdu.Value()) : StoredFromDeliver(pdu.Value());
        if (message.empty())
            continue;
        if (ReadLocations.contains(entry.Location))
            message[4] |= 0x02;
        stored.emplace_back(entry.Location, std::move(message));
    }
    return stored;
}

std::vector<TNokiaSimSubmit> TNokiaSim::TakeSubmits()
{
    std::lock_guard<std::mutex> guard(Lock);
    return std::exchange(Submits, {});
}

std::vector<std::string> TNokiaSim::TakeNotes()
{
    std::lock_guard<std::mutex> guard(Lock);
    return std::exchange(Notes, {});
}

TOctets TNokiaSim::TakeOutput(int64_t NowMs)
{
    std::lock_guard<std::mutex> guard(Lock);
    TOctets out;
    for (auto it = Output.begin(); it != Output.end();) {
        if (it->first > NowMs) {
            ++it;
            continue;
        }
        out.insert(out.end(), it->second.begin(), it->second.end());
        it = Output.erase(it);
    }
    return out;
}

void TNokiaSim::StoreDueReports(int64_t NowMs)
{
    std::lock_guard<std::mutex> guard(Lock);
    for (const std::string& report : Reports.Take(NowMs))
        Mailbox.Store(report);
}

void TNokiaSim::Feed(std::span<const uint8_t> Octets, int64_t NowMs)
{
    std::lock_guard<std::mutex> guard(Lock);
    for (uint8_t octet : Octets) {
        if (Receiver.Feed(octet) != TFrameStep::Accepted)
            continue;
        if (Receiver.NeedsAck() && !Faults.NoAck)
            Queue(BuildFrame(TypeAck, AckData(Receiver.Type(), Receiver.AckSeq()), AddrComputer, AddrPhone), NowMs);
        if (Receiver.MessageComplete() && Receiver.Message().size() >= 2) {
            const auto message = Receiver.Message();
            Handle(Receiver.Type(), message.first(message.size() - 2), NowMs);
        }
    }
}

void TNokiaSim::Queue(TOctets Frame, int64_t DueMs)
{
    if (Faults.CorruptChecksums)
        Frame.back() ^= 0x01;
    Output.emplace_back(DueMs, std::move(Frame));
}

void TNokiaSim::Send(uint8_t Type, const TOctets& Message, int64_t DueMs)
{
    const std::vector<TOctets> blocks = MessageFrameData(Message, Seq);
    Seq = (Seq + static_cast<int>(blocks.size())) % SequenceCount;
    for (const TOctets& block : blocks)
        Queue(BuildFrame(Type, block, AddrComputer, AddrPhone), DueMs);
}

void TNokiaSim::Reply(uint8_t Type, const TOctets& Message, int64_t NowMs)
{
    if (!Faults.NoReply)
        Send(Type, Message, NowMs + Faults.ReplyDelayMs);
}

// Requests lose their two trailer octets (frames to come, sequence) before this.
void TNokiaSim::Handle(uint8_t Type, std::span<const uint8_t> Message, int64_t NowMs)
{
    const uint8_t subtype = At(Message, 3);
    switch (Type) {
    case TypePhoneStatus:
        if (subtype == SubStatusRequest)
            Reply(Type, {0x00, 0x01, 0x00, SubPhoneStatus, Config.PhoneState, Config.SignalLevel, 0x00,
                         Config.PowerSource, Config.BatteryLevel}, NowMs);
        return;
    case TypeNetwork:
        if (subtype == SubNetworkRequest) {
            TOctets o(17, 0);
            o[1] = 0x01;
            o[3] = SubNetworkInfo;
            o[8] = 0x01; // home network, automatic
            std::copy(Config.CellAndLac.begin(), Config.CellAndLac.end(), o.begin() + 10);
            std::copy(Config.Network.begin(), Config.Network.end(), o.begin() + 14);
            Reply(Type, o, NowMs);
        }
        return;
    case TypeMemory:
        if (subtype == SubMemoryRequest) {
            const int used = static_cast<int>(StoredMessages().size());
            Reply(Type, {0x00, 0x01, 0x00, SubMemoryOk, 0x01, static_cast<uint8_t>(Config.Locations - used),
                         static_cast<uint8_t>(used)}, NowMs);
        }
        return;
    case TypeSmsFolder:
        if (subtype == SubSmsStatusRequest) {
            const auto stored = StoredMessages();
            const int used = static_cast<int>(stored.size());
            const auto unread = std::ranges::count_if(stored, [](const auto& s) { return (s.second[4] & 0x02) == 0; });
            TOctets o(12, 0);
            o[1] = 0x01;
            o[3] = SubSmsStatusOk;
            o[10] = static_cast<uint8_t>(used);
            o[11] = static_cast<uint8_t>(unread);
            Reply(Type, o, NowMs);
        } else if (subtype == SubDeleteRequest) {
            DeleteLocation(At(Message, 5), NowMs);
        }
        return;
    case TypeSms:
        if (subtype == SubReadRequest)
            ReadLocation(At(Message, 5), NowMs);
        else if (subtype == SubSubmitRequest)
            TakeSubmit(Message, NowMs);
        return; // the link set-up messages need only their acknowledgement
    case TypeIdentity:
        if (subtype == SubIdentityRequest)
            Reply(Type, IdentityMessage(), NowMs);
        else if (subtype == SubIdentityAnswer)
            CheckAuthAnswer(Message);
        return;
    default:
        return;
    }
}

void TNokiaSim::ReadLocation(uint8_t Location, int64_t NowMs)
{
    if (Location == 0 || Location > Config.Locations) {
        Reply(TypeSmsFolder, {0x00, 0x01, 0x00, SubReadError, ReadErrorInvalid}, NowMs);
        return;
    }
    for (const auto& [location, message] : StoredMessages()) {
        if (location == Location) {
            Reply(TypeSmsFolder, message, NowMs);
            ReadLocations.insert(location);
            return;
        }
    }
    Reply(TypeSmsFolder, {0x00, 0x01, 0x00, SubReadError, ReadErrorEmpty}, NowMs);
}

void TNokiaSim::DeleteLocation(uint8_t Location, int64_t NowMs)
{
    // An empty location is refused with an error code the gateway does not take.
    ReadLocations.erase(Location);
    if (!Faults.RefuseDelete && Mailbox.Delete(Location))
        Reply(TypeSmsFolder, {0x00, 0x01, 0x00, SubDeleteOk}, NowMs);
    else
        Reply(TypeSmsFolder, {0x00, 0x01, 0x00, 0x0C, 0x02}, NowMs);
}

namespace {

// The unit a submit frame carries, laid out as GSM 03.40 has it after the centre's field:
// first octet, reference, destination, PID, DCS, validity (when the first octet says so), UDL
// and the user data.
TOctets SubmitUnit(std::span<const uint8_t> Message, const TOctets& UserData)
{
    const size_t centreOctets = std::min<size_t>(Message[6], 11);
    TOctets unit(Message.begin() + 6, Message.begin() + 7 + static_cast<std::ptrdiff_t>(centreOctets));
    unit.push_back(Message[18]);
    unit.push_back(Message[19]);
    const size_t digitOctets = std::min<size_t>((Message[23] + 1) / 2, 10);
    unit.insert(unit.end(), Message.begin() + 23, Message.begin() + 25 + static_cast<std::ptrdiff_t>(digitOctets));
    unit.push_back(Message[20]);
    unit.push_back(Message[21]);
    if ((Message[18] & Gsm0340::VpfMask) == Gsm0340::VpfRelative)
        unit.push_back(Message[35]);
    unit.push_back(Message[22]);
    unit.insert(unit.end(), UserData.begin(), UserData.end());
    return unit;
}

} // namespace

// Submit: o[6] centre octets, o[7..17] centre, o[18] first octet, o[19] reference, o[20] pid,
// o[21] dcs, o[22] udl, o[23] destination digits, o[24] type, o[25..34] digits, o[35]
// validity, user data from o[42].
void TNokiaSim::TakeSubmit(std::span<const uint8_t> Message, int64_t NowMs)
{
    TNokiaSimSubmit submit;
    if (Message.size() >= 42) {
        submit.Destination = DecodeAddress(Message.subspan(23, 12));
        // The message runs one octet per character past packed 7-bit text: cut to the data.
        const size_t udl = Message[22];
        const size_t octets = CodingFromDcs(Message[21]) == TSmsCoding::Default7Bit ? (udl * 7 + 7) / 8 : udl;
        submit.UserData.assign(Message.begin() + 42, Message.begin() + 42 + std::min(octets, Message.size() - 42));
        submit.Message.Destination = submit.Destination;
        submit.Message.Coding = CodingFromDcs(Message[21]);
        const bool header = (Message[18] & Gsm0340::UdhiPresent) != 0;
        if (TResult<TSmsMessage, TDecodeError> read =
                DecodeUserData(Message.subspan(42), Message[22], submit.Message.Coding, header, submit.Message)) {
            submit.Message = std::move(read).Value();
            // Outbox line: destination, user data in hex, the text in UTF-8; or the unit.
            const std::string unit = OctetsToHex(SubmitUnit(Message, submit.UserData));
            Mailbox.Submit(Config.OutboxUnits ? unit
                                              : submit.Destination + " " + OctetsToHex(submit.UserData) + " " +
                                                    WideToUtf8(submit.Message.Text));
            Submits.push_back(std::move(submit));
            Reply(TypeSms, {0x00, 0x01, 0x00, SubSubmitOk, ++LastReference}, NowMs);
            if (Config.ReportStatus >= 0)
                if (std::string report = StatusReportUnit(unit, LastReference, static_cast<uint8_t>(Config.ReportStatus),
                                                          std::time(nullptr));
                    !report.empty())
                    Reports.Add(NowMs + Config.ReportDelayMs, std::move(report));
            return;
        }
    }
    Notes.push_back("malformed submit refused");
    Reply(TypeSms, {0x00, 0x01, 0x00, SubSubmitFailed}, NowMs);
}

// 00 01 00 sub | ... | identity o[9..29] (IMEI from o[9]) | model o[25] | production code
// o[31] | hardware o[39] | firmware o[44] | challenge o[50..53]
TOctets TNokiaSim::IdentityMessage() const
{
    TOctets o(54, 0);
    o[1] = 0x01;
    o[3] = 0x11;
    PutText(o, IdentityAt, Config.Imei, 16);
    PutText(o, ModelAt, Config.Model, ProductionCodeAt - ModelAt);
    PutText(o, ProductionCodeAt, Config.ProductionCode, HardwareAt - ProductionCodeAt);
    PutText(o, HardwareAt, Config.HardwareVersion, FirmwareAt - HardwareAt);
    PutText(o, FirmwareAt, Config.FirmwareVersion, ChallengeAt - FirmwareAt);
    std::copy(Config.Challenge.begin(), Config.Challenge.end(), o.begin() + ChallengeAt);
    return o;
}

void TNokiaSim::CheckAuthAnswer(std::span<const uint8_t> Message)
{
    const std::optional<TKnownAnswer> expected = KnownAuthAnswer(Config.Imei, Config.Challenge);
    if (!expected) {
        Notes.push_back("no known authentication answer for this identity");
        return;
    }
    const bool right = Message.size() >= 4 + expected->size() && std::equal(expected->begin(), expected->end(), Message.begin() + 4);
    Notes.push_back(right ? "authentication answer accepted" : "wrong authentication answer");
}
