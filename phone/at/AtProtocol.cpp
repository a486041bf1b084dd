#include "phone/at/AtProtocol.h"

#include "phone/at/AtReply.h"
#include "phone/at/AtWire.h"
#include "phone/PhoneResult.h"
#include "sms/SmsPdu.h"
#include "sms/SmsMessage.h"
#include "platform/Clock.h"

namespace {

// An unanswered command, or one whose exchange failed on the port.
bool Unanswered(int Result)
{
    return Result == gsmNoLink || Result == gsmTimeout;
}

// All unanswered: no link; all answered: done; some of each: a phone error.
int Tally(int Failures, int Commands)
{
    return Failures == Commands ? gsmNoLink : Failures == 0 ? gsmOk : gsmPhoneError;
}

} // namespace

TAtProtocol::TAtProtocol(TCustomGSMPhone& OwnerPhone, const TAtLimits& AtLimits)
    : Phone(OwnerPhone), Limits(AtLimits)
{
    ExchangeLock.SetEvent();
}

int TAtProtocol::AtCommand(const std::string& Command, std::string& Reply)
{
    Reply.clear();
    // Not obtained: another exchange still has the port, so this one sends nothing.
    if (!ExchangeLock.WaitFor(Limits.LockWaitMs))
        return gsmTimeout;
    const int result = Exchange(Command, Reply);
    ExchangeLock.SetEvent();
    return result;
}

int TAtProtocol::Exchange(const std::string& Command, std::string& Reply)
{
    std::string line = AtWire::Prefix + Command + AtWire::Cr;
    std::string early; // reply bytes read while looking for the prompt
    const size_t firstCr = Command.find(AtWire::Cr);
    if (Command.find(AtWire::Submit) != std::string::npos && firstCr != std::string::npos) {
        // "AT+CMGS=23" CR, the phone answers "> ", then the unit in hex and Ctrl-Z CR.
        if (!Write(AtWire::Prefix + Command.substr(0, firstCr + 1)))
            return gsmTimeout;
        early = AwaitPrompt();
        line = Command.substr(firstCr + 1) + AtWire::CtrlZ + AtWire::Cr;
    }
    if (!Write(line))
        return gsmTimeout;
    return ReadReply(EchoPrefix(Command), early, Reply);
}

bool TAtProtocol::Write(const std::string& Line)
{
    return Phone.WritePort(Line.data(), Line.size());
}

// Drops bytes up to the "> " prompt, its blank included, so that a bare OK after the unit
// reads as a reply without text. Without a prompt the unit still goes out after about 2 s.
// Returns a byte read after ">" that is not the blank: it belongs to the reply.
std::string TAtProtocol::AwaitPrompt()
{
    int empty = 0;
    while (!Phone.Terminated()) {
        char byte = 0;
        const long got = Phone.ReadPort(&byte, 1);
        if (got < 0)
            return {};
        if (got == 1) {
            if (byte == AtWire::Prompt)
                return TakePromptBlank();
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
    long got = Phone.ReadPort(&byte, 1);
    if (got == 0 && Phone.WaitPortReadable(Limits.PromptWaitMs))
        got = Phone.ReadPort(&byte, 1);
    if (got != 1 || byte == AtWire::PromptBlank)
        return {};
    return std::string(1, byte);
}

int TAtProtocol::ReadReply(const std::string& Prefix, const std::string& Early, std::string& Reply)
{
    TAtReplyReader reader(Prefix);
    for (char byte : Early)
        if (reader.Feed(static_cast<uint8_t>(byte))) {
            Reply = reader.Reply();
            return reader.Result();
        }
    int idle = 0;
    while (!Phone.Terminated()) {
        uint8_t byte = 0;
        const long got = Phone.ReadPort(&byte, 1);
        if (got < 0)
            return gsmTimeout;
        if (got == 0) {
            if (++idle > Limits.ReplyMaxWaits)
                return gsmNoLink;
            Phone.WaitPortReadable(Limits.ReplyWaitMs);
            continue;
        }
        idle = 0;
        if (reader.Feed(byte)) {
            Reply = reader.Reply();
            return reader.Result();
        }
    }
    return gsmTimeout;
}

void TAtProtocol::RunWorker()
{
    while (!Phone.Terminated())
        SleepMs(Limits.IdleStepMs);
}

int TAtProtocol::ConnectPhone()
{
    if (Phone.Sending.load())
        return gsmBusy;
    int failures = 0;
    std::string reply;
    for (int i = 0; i < 2; ++i)
        failures += Unanswered(AtCommand(AtWire::EchoOff, reply));

    int result = AtCommand(AtWire::Manufacturer, reply);
    if (result == gsmOk)
        Phone.Model.Set(reply);
    failures += Unanswered(result);

    result = AtCommand(AtWire::ModelName, reply);
    if (result == gsmOk)
        Phone.Model.Set(Phone.Model.Get() + " " + reply);
    failures += Unanswered(result);

    result = AtCommand(AtWire::Revision, reply);
    if (result == gsmOk)
        Phone.FirmwareVersion.Set(reply);
    failures += Unanswered(result);

    failures += ReadNetworkState() == gsmNoLink;
    failures += ReadPhoneStatus() == gsmNoLink;
    return Tally(failures, 7);
}

int TAtProtocol::ReadNetworkState()
{
    if (Phone.Sending.load())
        return gsmBusy;
    int failures = 0;
    std::string reply;

    int result = AtCommand(AtWire::Registration, reply);
    if (result == gsmOk) {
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
    if (result == gsmOk)
        Phone.NetworkCode.Set(ParseOperator(reply));
    failures += Unanswered(result);

    result = AtCommand(AtWire::Signal, reply);
    if (result == gsmOk)
        if (const std::optional<std::string> level = ParseSignalDbm(reply))
            Phone.RfLevel.Set(*level);
    failures += Unanswered(result);
    return Tally(failures, 3);
}

int TAtProtocol::ReadPhoneStatus()
{
    if (Phone.Sending.load())
        return gsmBusy;
    int failures = 0;
    std::string reply;

    int result = AtCommand(AtWire::Battery, reply);
    if (result == gsmOk)
        if (const std::optional<TBattery> battery = ParseBattery(reply)) {
            Phone.PowerSource.Set(battery->PowerSource);
            Phone.BatteryLevel.Set(battery->Level);
        }
    failures += Unanswered(result);

    result = AtCommand(AtWire::Signal, reply);
    if (result == gsmOk)
        if (const std::optional<std::string> level = ParseSignalRaw(reply))
            Phone.RfLevel.Set(*level);
    failures += Unanswered(result);
    return Tally(failures, 2);
}

int TAtProtocol::ReadMemoryStatus()
{
    return gsmNotSupported;
}

int TAtProtocol::ReadSmsStatus()
{
    return gsmNotSupported;
}

int TAtProtocol::ReadMessage(int32_t& Location, TSmsMessage& Message)
{
    if (Phone.Sending.load())
        return gsmBusy;
    std::string reply;
    const int result = AtCommand(AtWire::ListAll, reply);
    if (result == gsmEmptyReply)
        return gsmEmptyLocation;
    if (Unanswered(result))
        return gsmNoLink;
    if (result != gsmOk)
        return gsmPhoneError;
    std::string_view unit;
    const int listed = ParseFirstListed(reply, Location, unit);
    if (listed != gsmOk)
        return listed;
    Message.Location = Location;
    return DecodeHexPdu(unit, Message) ? gsmOk : gsmBadReply;
}

int TAtProtocol::DeleteMessage(int32_t Location)
{
    if (Phone.Sending.load())
        return gsmBusy;
    std::string reply;
    const int result = AtCommand(AtWire::Delete + std::to_string(Location), reply);
    if (result == gsmOk || result == gsmEmptyReply)
        return gsmOk;
    return Unanswered(result) ? gsmNoLink : gsmPhoneError;
}

int TAtProtocol::SubmitMessage(TSmsMessage& Message)
{
    const TSubmitPdu pdu = BuildSubmitPdu(Message, Phone.Smsc);
    const std::string command = AtWire::Submit + std::to_string(pdu.Octets.size() - static_cast<size_t>(pdu.SmscOctets)) +
                                AtWire::Cr + OctetsToHex(pdu.Octets);
    std::string reply;
    const int result = AtCommand(command, reply);
    switch (result) {
    case gsmOk:
        Message.ResultText = reply;
        return gsmOk;
    case gsmErrorReply:
        Message.ResultText = reply;
        return gsmSubmitFailed;
    case gsmNoLink:
    case gsmTimeout:
        Message.ResultText = "No link";
        return gsmNoLink;
    default:
        // A bare OK carries no message reference.
        return gsmPhoneError;
    }
}
