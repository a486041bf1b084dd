#include "phone/nokia/NokiaProtocol.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "phone/Phone.h"
#include "platform/Clock.h"

using namespace NokiaWire;

namespace {

constexpr size_t ReadChunk = 512;

uint8_t At(std::span<const uint8_t> Message, size_t I)
{
    return I < Message.size() ? Message[I] : 0;
}

} // namespace

TNokiaProtocol::TNokiaProtocol(TPhone& Phone, const TNokiaLimits& Limits)
    : Phone(Phone), Limits(Limits), IdentityResult(TPhoneResult::Timeout)
{
}

void TNokiaProtocol::RunWorker()
{
    while (!Phone.Terminated() && !Phone.PortLost() && !Phone.Link.Now().PortOpen())
        SleepMs(Limits.ConnectPollMs);
    if (Phone.Terminated() || Phone.PortLost())
        return;
    Receiver.Restart();
    ConnectPhone();
    int idle = 0;
    int retries = 0;
    std::array<uint8_t, ReadChunk> chunk;
    while (!Phone.Terminated() && !Phone.PortLost()) {
        const long count = Phone.ReadPort(chunk.data(), chunk.size());
        if (count < 0) {
            SleepMs(Limits.QuietWaitMs);
            continue;
        }
        if (count == 0) {
            if (++idle <= Limits.IdleReads) {
                Phone.WaitPortReadable(Limits.QuietWaitMs);
                continue;
            }
            const TNokiaMessage keepAlive = RequestMessage(TNokiaRequest::PhoneStatus);
            SendFrame(keepAlive.Type, keepAlive.Data);
            idle = 0;
            // Not reset here: once past the limit every keep-alive restarts the link until a
            // good frame arrives.
            if (++retries > Limits.KeepAliveRetries) {
                ConnectPhone();
                Receiver.Restart();
            }
            continue;
        }
        idle = 0;
        for (long i = 0; i < count; ++i) {
            if (Receiver.Feed(chunk[static_cast<size_t>(i)]) != TFrameStep::Accepted)
                continue;
            retries = 0;
            OnFrame();
        }
    }
}

// Each frame that wants it is acknowledged at once, even in the middle of a message. The
// acknowledgement bypasses SendFrame, so it takes no sequence number and does not wait for
// SendLock.
void TNokiaProtocol::OnFrame()
{
    if (Receiver.NeedsAck()) {
        const TOctets ack = AckData(Receiver.Type(), Receiver.AckSeq());
        WriteFrame(TypeAck, ack);
    }
    if (Receiver.MessageComplete())
        HandleFrame(Receiver.Type(), Receiver.Message());
}

// The wake-up octets go out raw, outside any frame. The pauses block the caller, and RunWorker
// reads nothing until they are over, so it handles the start-up replies after this returns.
TPhoneResult TNokiaProtocol::ConnectPhone()
{
    TOctets wakeUp(WakeUpCount, WakeUpOctet);
    wakeUp.push_back(WakeUpEnd);
    Phone.WritePort(wakeUp.data(), wakeUp.size());
    SleepMs(Limits.StartupPauseMs);
    for (const TStartupStep& step : StartupSteps()) {
        SendFrame(step.Message.Type, step.Message.Data);
        SleepMs(step.LongPause ? Limits.IdentityPauseMs : Limits.StartupPauseMs);
    }
    return IdentityResult.load();
}

bool TNokiaProtocol::WriteFrame(uint8_t Type, std::span<const uint8_t> Data)
{
    if (Type != TypeAck)
        ++FramesSentCount;
    const TOctets frame = BuildFrame(Type, Data);
    return Phone.WritePort(frame.data(), frame.size());
}

void TNokiaProtocol::SendFrame(uint8_t Type, std::span<const uint8_t> Message)
{
    // Held over the whole message so that blocks from two threads do not mix and the numbers stay
    // in order. With FrameSeq 6, three blocks take 6, 7 and 0, and the next message starts at 1.
    std::lock_guard<std::mutex> guard(SendLock);
    const std::vector<TOctets> blocks = MessageFrameData(Message, FrameSeq);
    FrameSeq = (FrameSeq + static_cast<int>(blocks.size())) % SequenceCount;
    for (const TOctets& block : blocks)
        WriteFrame(Type, block);
}

TPhoneResult TNokiaProtocol::Ask(TNokiaRequest Request, const TNokiaMessage& Message, int LimitMs, TSmsMessage* Reply)
{
    TWaiter waiter{Request, false, TPhoneResult::Ok, {}};
    {
        // Registered before sending, so even a quick reply finds the waiter. The lock is released
        // again before SendFrame, so Answer is not held up during the write.
        std::lock_guard<std::mutex> guard(WaitLock);
        Waiters.push_back(&waiter);
    }
    SendFrame(Message.Type, Message.Data);
    std::unique_lock<std::mutex> lock(WaitLock);
    // The predicate covers a reply that came before the wait began, and wake-ups meant for other
    // waiters.
    Answered.wait_for(lock, std::chrono::milliseconds(LimitMs), [&] { return waiter.Answered; });
    // The waiter lives on this stack, so its pointer must leave the list, under the lock, before
    // the return.
    Waiters.remove(&waiter);
    if (!waiter.Answered)
        return TPhoneResult::Timeout;
    if (Reply)
        *Reply = waiter.Message;
    return waiter.Result;
}

void TNokiaProtocol::Answer(TNokiaRequest Request, TPhoneResult Result, const TSmsMessage* Message)
{
    std::lock_guard<std::mutex> guard(WaitLock);
    // Matched by request kind alone, oldest first; skipping answered waiters lets two askers of
    // the same kind take one reply each.
    const auto waiter = std::find_if(Waiters.begin(), Waiters.end(),
                                     [&](const TWaiter* w) { return w->Request == Request && !w->Answered; });
    if (waiter == Waiters.end())
        return; // nobody asked, or the asker gave up: the reply is dropped
    (*waiter)->Answered = true;
    (*waiter)->Result = Result;
    if (Message)
        (*waiter)->Message = *Message;
    Answered.notify_all();
}

TPhoneResult TNokiaProtocol::ReadNetworkState()
{
    return Ask(TNokiaRequest::Network, RequestMessage(TNokiaRequest::Network), Limits.RequestLimitMs);
}

TPhoneResult TNokiaProtocol::ReadPhoneStatus()
{
    return Ask(TNokiaRequest::PhoneStatus, RequestMessage(TNokiaRequest::PhoneStatus), Limits.RequestLimitMs);
}

TPhoneResult TNokiaProtocol::ReadMemoryStatus()
{
    return Ask(TNokiaRequest::MemoryStatus, RequestMessage(TNokiaRequest::MemoryStatus), Limits.RequestLimitMs);
}

TPhoneResult TNokiaProtocol::ReadSmsStatus()
{
    return Ask(TNokiaRequest::SmsStatus, RequestMessage(TNokiaRequest::SmsStatus), Limits.RequestLimitMs);
}

TPhoneResult TNokiaProtocol::ReadMessage(int32_t& Location, TSmsMessage& Message)
{
    const uint8_t location = static_cast<uint8_t>(Location);
    const TPhoneResult result =
        Ask(TNokiaRequest::Read, RequestMessage(TNokiaRequest::Read, location), Limits.RequestLimitMs, &Message);
    // Ask replaces the whole record on a reply, so the location is written back afterwards.
    Message.Location = Location;
    return result;
}

TPhoneResult TNokiaProtocol::DeleteMessage(int32_t Location)
{
    const uint8_t location = static_cast<uint8_t>(Location);
    // HandleStored answers a delete only on SubDeleteOk; otherwise the caller waits out the limit
    // and gets Timeout.
    return Ask(TNokiaRequest::Delete, RequestMessage(TNokiaRequest::Delete, location), Limits.RequestLimitMs);
}

TPhoneResult TNokiaProtocol::SubmitMessage(TSmsMessage& Message)
{
    const std::optional<TOctets> submit = BuildSubmitMessage(Message, Phone.Smsc);
    if (!submit)
        return TPhoneResult::TooLong;
    // A separate record takes the reply, so only SubmitReference changes in the caller's message;
    // without a successful submit it gets the default value.
    TSmsMessage submitted;
    const TPhoneResult result = Ask(TNokiaRequest::Submit, {TypeSms, *submit}, Limits.SubmitLimitMs, &submitted);
    Message.SubmitReference = submitted.SubmitReference;
    return result;
}

// The phone's fields are set before Answer is called, so an asker that wakes finds the new values.
void TNokiaProtocol::HandleFrame(uint8_t Type, std::span<const uint8_t> Message)
{
    const uint8_t subtype = At(Message, 3);
    switch (Type) {
    case TypeSms:
        if (subtype == SubSubmitOk) {
            TSmsMessage submitted;
            // Tested here rather than read through At, so a short message keeps the record's
            // default reference.
            if (Message.size() > SubmitOkReferenceAt)
                submitted.SubmitReference = Message[SubmitOkReferenceAt];
            Answer(TNokiaRequest::Submit, TPhoneResult::Ok, &submitted);
        }
        else if (subtype == SubSubmitFailed)
            Answer(TNokiaRequest::Submit, TPhoneResult::SubmitFailed);
        else if (subtype == SubSmscOk1 || subtype == SubSmscOk2)
            SmscResultCode = TPhoneResult::Ok;
        else if (subtype == SubSmscFailed)
            SmscResultCode = TPhoneResult::PhoneError;
        return;
    case TypeMemory:
        if (subtype == SubMemoryOk) {
            Phone.MemoryUsed = At(Message, 6);
            Phone.MemoryFree = At(Message, 5);
            Answer(TNokiaRequest::MemoryStatus, TPhoneResult::Ok);
        } else if (subtype == SubMemoryError &&
                   std::ranges::find(MemoryErrorCodes, At(Message, 4)) != std::end(MemoryErrorCodes)) {
            Answer(TNokiaRequest::MemoryStatus, TPhoneResult::PhoneError);
        }
        return;
    case TypePhoneStatus:
        if (subtype == SubPhoneStatus) {
            SetPhoneStatus(DecodePhoneStatus(Message));
            Answer(TNokiaRequest::PhoneStatus, TPhoneResult::Ok);
        }
        return;
    case TypeNetwork:
        if (subtype == SubNetworkInfo) {
            SetNetwork(DecodeNetwork(Message));
            Answer(TNokiaRequest::Network, TPhoneResult::Ok);
        }
        return;
    case TypeSmsFolder:
        HandleStored(subtype, Message);
        return;
    case TypeIdentity: {
        const TNokiaIdentity identity = DecodeIdentity(Message);
        // No waiter is answered for the identity message: IdentityResult records it, and the reply
        // goes out each time the phone sends one.
        SetIdentity(identity);
        IdentityResult = TPhoneResult::Ok;
        SendFrame(TypeIdentity, IdentityReply(identity));
        return;
    }
    default:
        return; // acknowledgements, link frames and replies nobody asks for
    }
}

void TNokiaProtocol::HandleStored(uint8_t Subtype, std::span<const uint8_t> Message)
{
    switch (Subtype) {
    case SubReadOk:
        // RxMessage is reused by each read; Answer copies it into the waiter under WaitLock, so
        // the next message can overwrite it.
        DecodeStoredMessage(Message, RxMessage);
        Answer(TNokiaRequest::Read, TPhoneResult::Ok, &RxMessage);
        return;
    case SubReadError: {
        const uint8_t code = At(Message, 4);
        const TPhoneResult result = code == ReadErrorInvalid ? TPhoneResult::InvalidLocation
                           : code == ReadErrorEmpty ? TPhoneResult::EmptyLocation
                                                    : TPhoneResult::PhoneError;
        Answer(TNokiaRequest::Read, result, &RxMessage);
        return;
    }
    case SubDeleteOk:
        Answer(TNokiaRequest::Delete, TPhoneResult::Ok);
        return;
    case SubSmsStatusOk:
        Phone.SmsUnread = At(Message, 11);
        Phone.SmsTotal = At(Message, 10);
        Answer(TNokiaRequest::SmsStatus, TPhoneResult::Ok);
        return;
    case SubSmsStatusError:
        Answer(TNokiaRequest::SmsStatus, TPhoneResult::PhoneError);
        return;
    default:
        return;
    }
}

void TNokiaProtocol::SetPhoneStatus(const TNokiaPhoneStatus& Status)
{
    Phone.PhoneState.Set(Status.PhoneState);
    Phone.PowerSource.Set(Status.PowerSource);
    Phone.RfLevel.Set(Status.RfLevel);
    Phone.BatteryLevel.Set(Status.BatteryLevel);
}

void TNokiaProtocol::SetNetwork(const TNokiaNetwork& Network)
{
    Phone.NetworkCode.Set(Network.NetworkCode);
    Phone.NetworkStatus.Set(Network.NetworkStatus);
    Phone.Lac.Set(Network.Lac);
    Phone.CellId.Set(Network.CellId);
}

void TNokiaProtocol::SetIdentity(const TNokiaIdentity& Identity)
{
    // The challenge is not stored in Phone; IdentityReply takes it from the decoded message.
    Phone.IdentityBytes = Identity.IdentityBytes;
    Phone.Model.Set(Identity.Model);
    Phone.ProductionCode.Set(Identity.ProductionCode);
    Phone.HardwareVersion.Set(Identity.HardwareVersion);
    Phone.FirmwareVersion.Set(Identity.FirmwareVersion);
}
