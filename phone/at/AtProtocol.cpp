#include "phone/at/AtProtocol.h"

#include <algorithm>

#include "phone/at/AtReply.h"
#include "phone/at/AtUnsolicited.h"
#include "phone/at/AtWire.h"
#include "phone/Phone.h"
#include "sms/SmsPdu.h"
#include "sms/SmsMessage.h"
#include "sms/StoredUnit.h"
#include "platform/Clock.h"

namespace {

constexpr int IdentityCommands = 5; // the echo switched off twice, maker, model and revision

// One read takes what the port holds up to this: a reply comes whole, a listing in pieces.
constexpr size_t ReadAheadBytes = 512;

// An unanswered command, or one whose exchange failed on the port.
bool Unanswered(TAtExchange Result)
{
    return Result == TAtExchange::NoLink || Result == TAtExchange::Timeout;
}

// All unanswered: no link; all answered: done; some of each: a phone error.
TPhoneResult Tally(int Failures, int Commands)
{
    return Failures == Commands ? TPhoneResult::NoLink : Failures == 0 ? TPhoneResult::Ok : TPhoneResult::PhoneError;
}

} // namespace

TAtProtocol::TAtProtocol(TPhone& OwnerPhone, const TAtLimits& AtLimits)
    : Phone(OwnerPhone), Limits(AtLimits)
{
    ExchangeLock.SetEvent();
}

TAtExchange TAtProtocol::AtCommand(const std::string& Command, std::string& Reply)
{
    Reply.clear();
    // Not obtained: another exchange still has the port, so this one sends nothing.
    if (!ExchangeLock.WaitFor(Limits.LockWaitMs))
        return TAtExchange::Timeout;
    const TAtExchange result = Exchange(Command, Reply);
    CountSilence(result);
    ExchangeLock.SetEvent();
    return result;
}

// Only silence counts: a failed port is the worker's, and any answer ends the run.
void TAtProtocol::CountSilence(TAtExchange Result)
{
    if (Result == TAtExchange::Timeout)
        return;
    if (Result != TAtExchange::NoLink) {
        SilentInRow = 0;
        return;
    }
    if (Limits.HangLimit > 0 && ++SilentInRow >= Limits.HangLimit) {
        SilentInRow = 0;
        Phone.ReopenAfterHang();
    }
}

TAtExchange TAtProtocol::Exchange(const std::string& Command, std::string& Reply)
{
    std::string line = AtWire::Prefix + Command + AtWire::Cr;
    std::string early; // reply bytes read while looking for the prompt
    const size_t firstCr = Command.find(AtWire::Cr);
    if (Command.find(AtWire::Submit) != std::string::npos && firstCr != std::string::npos) {
        // "AT+CMGS=23" CR, the phone answers "> ", then the unit in hex and Ctrl-Z CR.
        if (!Write(AtWire::Prefix + Command.substr(0, firstCr + 1)))
            return TAtExchange::Timeout;
        TUnsolicitedFilter beforePrompt;
        early = AwaitPrompt(beforePrompt);
        KeepReportUnits(beforePrompt);
        line = Command.substr(firstCr + 1) + AtWire::CtrlZ + AtWire::Cr;
    }
    if (!Write(line))
        return TAtExchange::Timeout;
    TUnsolicitedFilter filter;
    const TAtExchange result = ReadReply(filter, EchoPrefix(Command), early, Reply);
    KeepReportUnits(filter);
    return result;
}

void TAtProtocol::KeepReportUnits(TUnsolicitedFilter& Filter)
{
    std::vector<std::string> units = Filter.TakeReportUnits();
    if (units.empty())
        return;
    std::lock_guard hold(ReportsLock);
    ReportUnits.insert(ReportUnits.end(), std::make_move_iterator(units.begin()), std::make_move_iterator(units.end()));
}

std::vector<std::string> TAtProtocol::TakeReportUnits()
{
    std::lock_guard hold(ReportsLock);
    return std::exchange(ReportUnits, {});
}

bool TAtProtocol::Write(const std::string& Line)
{
    return Phone.WritePort(Line.data(), Line.size());
}

// A byte of the port (1), none yet (0), or a failed port (-1), as ReadPort would give one,
// but read with the bytes that came with it: one system call for a reply rather than one per
// byte. Bytes after a reply wait for the next exchange, as they would have waited in the
// port, unless the port was opened again meanwhile.
long TAtProtocol::ReadByte(char& Byte)
{
    if (AheadAt == Ahead.size() || AheadOpening != Phone.Link.Now().Opening) {
        char buffer[ReadAheadBytes];
        const long got = Phone.ReadPort(buffer, sizeof buffer);
        Ahead.assign(buffer, static_cast<size_t>(std::max(got, 0L)));
        AheadAt = 0;
        AheadOpening = Phone.Link.Now().Opening;
        if (got <= 0)
            return got;
    }
    Byte = Ahead[AheadAt++];
    return 1;
}

// Waits up to TimeoutMs for the port when no byte read ahead is left, and says whether it
// waited: right after a command is written its answer is not there yet, and a read first
// would only find nothing.
bool TAtProtocol::WaitUnlessAhead(int TimeoutMs)
{
    if (Phone.Terminated() || (AheadAt < Ahead.size() && AheadOpening == Phone.Link.Now().Opening))
        return false;
    Phone.WaitPortReadable(TimeoutMs);
    return true;
}

// Drops bytes up to the "> " prompt, its blank included, so that a bare OK after the unit
// reads as a reply without text. Without a prompt the unit still goes out after about 2 s.
// Returns a byte read after ">" that is not the blank: it belongs to the reply. The bytes
// before the prompt go through Filter, for the status reports among them.
std::string TAtProtocol::AwaitPrompt(TUnsolicitedFilter& Filter)
{
    int empty = WaitUnlessAhead(Limits.PromptWaitMs) ? 1 : 0; // as if a read had found nothing
    while (!Phone.Terminated()) {
        char byte = 0;
        const long got = ReadByte(byte);
        if (got < 0)
            return {};
        if (got == 1) {
            if (byte == AtWire::Prompt)
                return TakePromptBlank();
            Filter.Feed(static_cast<uint8_t>(byte));
            empty = 0;
            continue;
        }
        if (++empty >= Limits.PromptMaxReads)
            return {};
        Phone.WaitPortReadable(Limits.PromptWaitMs);
    }
    return {};
}

std::string TAtProtocol::TakePromptBlank()
{
    char byte = 0;
    long got = ReadByte(byte);
    if (got == 0 && Phone.WaitPortReadable(Limits.PromptWaitMs))
        got = ReadByte(byte);
    if (got != 1 || byte == AtWire::PromptBlank)
        return {};
    return std::string(1, byte);
}

TAtExchange TAtProtocol::ReadReply(TUnsolicitedFilter& Filter, const std::string& Prefix, const std::string& Early,
                                   std::string& Reply)
{
    TAtReplyReader reader(Prefix);
    const auto complete = [&](uint8_t Byte) {
        for (char kept : Filter.Feed(Byte))
            if (reader.Feed(static_cast<uint8_t>(kept)))
                return true;
        return false;
    };
    for (char byte : Early)
        if (complete(static_cast<uint8_t>(byte))) {
            Reply = reader.Reply();
            return reader.Result();
        }
    int idle = WaitUnlessAhead(Limits.ReplyWaitMs) ? 1 : 0; // as if a read had found nothing
    while (!Phone.Terminated()) {
        char byte = 0;
        const long got = ReadByte(byte);
        if (got < 0)
            return TAtExchange::Timeout;
        if (got == 0) {
            if (++idle > Limits.ReplyMaxWaits)
                return TAtExchange::NoLink;
            Phone.WaitPortReadable(Limits.ReplyWaitMs);
            continue;
        }
        idle = 0;
        if (complete(static_cast<uint8_t>(byte))) {
            Reply = reader.Reply();
            return reader.Result();
        }
    }
    return TAtExchange::Timeout;
}

void TAtProtocol::RunWorker()
{
    while (!Phone.Terminated() && !Phone.PortLost())
        SleepMs(Limits.IdleStepMs);
}

TPhoneResult TAtProtocol::ConnectPhone()
{
    const TLinkSnapshot link = Phone.Link.Now();
    if (link.Sending)
        return TPhoneResult::Busy;
    const uint32_t opening = link.Opening;
    int failures = 0;
    std::string reply;
    for (int i = 0; i < 2; ++i)
        failures += Unanswered(AtCommand(AtWire::EchoOff, reply));

    TAtExchange result = AtCommand(AtWire::Manufacturer, reply);
    if (result == TAtExchange::Reply) {
        Phone.Model.Set(reply);
        Phone.OtherMaker.store(reply.find(AtWire::OldFamilyMaker) == std::string::npos);
    }
    failures += Unanswered(result);

    result = AtCommand(AtWire::ModelName, reply);
    if (result == TAtExchange::Reply)
        Phone.Model.Set(Phone.Model.Get() + " " + reply);
    failures += Unanswered(result);

    result = AtCommand(AtWire::Revision, reply);
    if (result == TAtExchange::Reply)
        Phone.FirmwareVersion.Set(reply);
    failures += Unanswered(result);

    // The SIM and the modem's modes only once the phone answered some of the five.
    if (failures < IdentityCommands) {
        if (!UnlockSim())
            return TPhoneResult::NoLink;
        if (Phone.OtherMaker.load())
            SelectPduMode();
        AskForReportLines();
    }
    failures += ReadNetworkState() == TPhoneResult::NoLink;
    failures += ReadPhoneStatus() == TPhoneResult::NoLink;
    const TPhoneResult connected = Tally(failures, 7);
    if (connected != TPhoneResult::NoLink)
        Phone.Link.Apply({TLinkChange::ConnectAnswered, opening});
    return connected;
}

// True when the SIM is ready, asks for nothing this phone knows, or the phone does not know
// "+CPIN?". Asked for a PIN, enters the stored one once and waits for the SIM. A SIM that
// stopped the route is never asked again.
bool TAtProtocol::UnlockSim()
{
    if (Phone.Link.Now().SimStop != TSimStop::None)
        return false;
    std::string reply;
    if (AtCommand(AtWire::SimState, reply) != TAtExchange::Reply)
        return true;
    switch (ParseSimState(reply)) {
    case TSimState::Ready:
    case TSimState::Other:
        return true;
    case TSimState::Puk:
        return StopForSim(TSimStop::PukNeeded);
    case TSimState::Pin:
        break;
    }
    if (Phone.SimPin.empty())
        return StopForSim(TSimStop::PinMissing);
    const TAtExchange entered = AtCommand(AtWire::EnterPin + ('"' + Phone.SimPin + '"'), reply);
    if (entered == TAtExchange::ErrorReply)
        return StopForSim(TSimStop::PinRefused);
    return (entered == TAtExchange::Reply || entered == TAtExchange::EmptyReply) && AwaitSimReady();
}

// A SIM takes seconds after its PIN: asked every SimPollMs until it is ready, for SimReadyMs.
bool TAtProtocol::AwaitSimReady()
{
    const int64_t until = NowMs() + Limits.SimReadyMs;
    std::string reply;
    while (!Phone.Terminated()) {
        const TAtExchange result = AtCommand(AtWire::SimState, reply);
        if (result == TAtExchange::Reply && ParseSimState(reply) == TSimState::Ready)
            return true;
        if (result == TAtExchange::Reply && ParseSimState(reply) == TSimState::Puk)
            return StopForSim(TSimStop::PukNeeded);
        if (NowMs() >= until)
            return false;
        SleepMs(Limits.SimPollMs);
    }
    return false;
}

bool TAtProtocol::StopForSim(TSimStop Stop)
{
    Phone.Link.Apply({TLinkChange::SimStopped, 0, Stop});
    return false;
}

// A modem of another maker may start in text mode, and may list from another storage than the
// one it receives into: PDU mode, and the receiving storage for all three when they differ.
void TAtProtocol::SelectPduMode()
{
    std::string reply;
    AtCommand(AtWire::PduMode, reply);
    if (AtCommand(AtWire::Storages, reply) != TAtExchange::Reply)
        return;
    const std::vector<std::string> storages = ParseStorages(reply);
    if (storages.size() < 3 || storages[0] == storages[2])
        return;
    const std::string receiving = '"' + storages[2] + '"';
    AtCommand(AtWire::SelectStorage + receiving + "," + receiving + "," + receiving, reply);
}

// Status reports as "+CDS:" lines as soon as they come. A phone that refuses keeps them among
// its stored messages, and they are read from the list.
void TAtProtocol::AskForReportLines()
{
    std::string reply;
    AtCommand(AtWire::ReportLines, reply);
}

TPhoneResult TAtProtocol::ReadNetworkState()
{
    if (Phone.Link.Now().Sending)
        return TPhoneResult::Busy;
    int failures = 0;
    std::string reply;

    TAtExchange result = AtCommand(AtWire::Registration, reply);
    if (result == TAtExchange::Reply) {
        const TRegistration registration = ParseRegistration(reply);
        if (registration.Status)
            Phone.NetworkStatus.Set(*registration.Status);
        if (registration.Lac)
            Phone.Lac.Set(*registration.Lac);
        if (registration.CellId)
            Phone.CellId.Set(*registration.CellId);
    }
    failures += Unanswered(result);

    result = AtCommand(AtWire::Operator, reply);
    if (result == TAtExchange::Reply)
        Phone.NetworkCode.Set(ParseOperator(reply));
    failures += Unanswered(result);

    result = AtCommand(AtWire::Signal, reply);
    if (result == TAtExchange::Reply)
        if (const std::optional<std::string> level = ParseSignalDbm(reply))
            Phone.RfLevel.Set(*level);
    failures += Unanswered(result);
    return Tally(failures, 3);
}

TPhoneResult TAtProtocol::ReadPhoneStatus()
{
    if (Phone.Link.Now().Sending)
        return TPhoneResult::Busy;
    int failures = 0;
    std::string reply;

    TAtExchange result = AtCommand(AtWire::Battery, reply);
    if (result == TAtExchange::Reply)
        if (const std::optional<TBattery> battery = ParseBattery(reply)) {
            Phone.PowerSource.Set(battery->PowerSource);
            Phone.BatteryLevel.Set(battery->Level);
        }
    failures += Unanswered(result);

    result = AtCommand(AtWire::Signal, reply);
    if (result == TAtExchange::Reply)
        if (const std::optional<std::string> level = ParseSignalRaw(reply))
            Phone.RfLevel.Set(*level);
    failures += Unanswered(result);
    return Tally(failures, 2);
}

TPhoneResult TAtProtocol::ReadMemoryStatus()
{
    return TPhoneResult::NotSupported;
}

TPhoneResult TAtProtocol::ReadSmsStatus()
{
    return TPhoneResult::NotSupported;
}

TPhoneResult TAtProtocol::ReadMessage(int32_t& Location, TSmsMessage& Message)
{
    if (Phone.Link.Now().Sending)
        return TPhoneResult::Busy;
    std::string reply;
    const TAtExchange result = AtCommand(AtWire::ListAll, reply);
    if (result == TAtExchange::EmptyReply)
        return TPhoneResult::EmptyLocation;
    if (Unanswered(result))
        return TPhoneResult::NoLink;
    if (result != TAtExchange::Reply)
        return TPhoneResult::PhoneError;
    std::vector<TListedUnit> units;
    const TPhoneResult listed = ParseListed(reply, units);
    const TListedUnit* unit = FirstUnread(units);
    if (!unit)
        return units.empty() || listed != TPhoneResult::Ok ? listed : TPhoneResult::EmptyLocation;
    Location = unit->Location;
    Message.Location = Location;
    switch (ReadStoredUnit(unit->Hex, Message)) {
    case TStoredUnit::Delivery:
    case TStoredUnit::Report:
        return TPhoneResult::Ok;
    case TStoredUnit::MalformedReport:
        // Handed up once to be logged, never deleted unread.
        LeftInPhone.emplace(Location, unit->Hex);
        return TPhoneResult::Ok;
    case TStoredUnit::Malformed:
        return TPhoneResult::BadReply;
    }
    return TPhoneResult::BadReply;
}

// The first of Units not left in the phone; forgets those left that are no longer listed.
const TListedUnit* TAtProtocol::FirstUnread(const std::vector<TListedUnit>& Units)
{
    std::set<std::pair<int32_t, std::string>> stillListed;
    const TListedUnit* first = nullptr;
    for (const TListedUnit& unit : Units) {
        std::pair<int32_t, std::string> key{unit.Location, std::string(unit.Hex)};
        if (!LeftInPhone.contains(key)) {
            first = first ? first : &unit;
            continue;
        }
        stillListed.insert(std::move(key));
    }
    LeftInPhone.swap(stillListed);
    return first;
}

TPhoneResult TAtProtocol::DeleteMessage(int32_t Location)
{
    if (Phone.Link.Now().Sending)
        return TPhoneResult::Busy;
    std::string reply;
    const TAtExchange result = AtCommand(AtWire::Delete + std::to_string(Location), reply);
    if (result == TAtExchange::Reply || result == TAtExchange::EmptyReply)
        return TPhoneResult::Ok;
    return Unanswered(result) ? TPhoneResult::NoLink : TPhoneResult::PhoneError;
}

TPhoneResult TAtProtocol::SubmitMessage(TSmsMessage& Message)
{
    const TSubmitPdu pdu =
        BuildSubmitPdu(Message, Phone.Smsc, Phone.OtherMaker.load() ? TEmptySmsc::ZeroLength : TEmptySmsc::TypeOctet);
    const std::string command = AtWire::Submit + std::to_string(pdu.Octets.size() - static_cast<size_t>(pdu.SmscOctets)) +
                                AtWire::Cr + OctetsToHex(pdu.Octets);
    std::string reply;
    switch (AtCommand(command, reply)) {
    case TAtExchange::Reply:
        Message.ResultText = reply;
        Message.SubmitReference = ParseSubmitReference(reply).value_or(-1);
        return TPhoneResult::Ok;
    case TAtExchange::ErrorReply:
        Message.ResultText = reply;
        return TPhoneResult::SubmitFailed;
    case TAtExchange::NoLink:
    case TAtExchange::Timeout:
        Message.ResultText = "No link";
        return TPhoneResult::NoLink;
    case TAtExchange::EmptyReply:
        // A bare OK carries no message reference.
        return TPhoneResult::PhoneError;
    }
    return TPhoneResult::PhoneError;
}
