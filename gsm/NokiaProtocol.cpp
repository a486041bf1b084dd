/*
 * Runs the Nokia frame protocol over the host's port. Receive() is the worker's loop: it feeds
 * port bytes to the receiver, acknowledges frames and hands complete messages to HandleFrame(),
 * which passes status to the host and answers the request waiting for it. Other threads go through
 * Ask(), which registers a waiter, sends the request and sleeps until Answer() fills the waiter or
 * the limit passes, so requests are answered only while the worker runs. WaitLock guards the
 * waiters, SendLock the frame sequence.
 */
#include "gsm/NokiaProtocol.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/Clock.h"
#include "platform/Thread.h"

using namespace NokiaWire;

namespace {

// Result codes of the phone operations.
constexpr int gsmOk = 0;
constexpr int gsmTimeout = 4;
constexpr int gsmInvalidLocation = 8;
constexpr int gsmEmptyLocation = 14;
constexpr int gsmSubmitFailed = 19;
constexpr int gsmTooLong = 21;
constexpr int gsmPhoneError = 24;

constexpr size_t ReadChunk = 512;

// Gives 0 past the end, so a decoder may ask for a fixed offset of a message of any length.
uint8_t At(std::span<const uint8_t> Message, size_t I)
{
    return I < Message.size() ? Message[I] : 0;
}

} // namespace

// IdentityResult starts as a timeout, so ConnectPhone() returns gsmTimeout until an identity
// message has been handled.
TNokiaProtocol::TNokiaProtocol(TNokiaHost& Host, TNokiaTimings Timings)
    : Host(Host), Timings(Timings), IdentityResult(gsmTimeout)
{
}

void TNokiaProtocol::Receive(const TThread& Worker)
{
    while (!Worker.Terminated() && !Host.Connected())
        SleepMs(Timings.ConnectPollMs);
    if (Worker.Terminated())
        return;
    ConnectPhone();
    int idle = 0;
    int retries = 0;
    std::array<uint8_t, ReadChunk> chunk;
    while (!Worker.Terminated()) {
        const long count = Host.ReadPort(chunk);
        // A failed read pauses and tries again without counting as idle, so it brings no
        // keep-alive nearer.
        if (count < 0) {
            SleepMs(Timings.QuietWaitMs);
            continue;
        }
        if (count == 0) {
            // With IdleReads at 3, three empty reads in a row only wait and the fourth sends a
            // keep-alive.
            if (++idle <= Timings.IdleReads) {
                Host.WaitReadable(Timings.QuietWaitMs);
                continue;
            }
            // Sent directly and not through Ask(), which would block the one thread that reads the
            // answer. The reply still updates the host's phone status.
            const TNokiaMessage keepAlive = RequestMessage(TNokiaRequest::PhoneStatus);
            SendFrame(keepAlive.Type, keepAlive.Data);
            idle = 0;
            // Not reset here: once past the limit every keep-alive restarts the link until a
            // good frame arrives.
            if (++retries > Timings.KeepAliveRetries) {
                ConnectPhone();
                Receiver.Restart();
            }
            continue;
        }
        idle = 0;
        // The receiver keeps its state between reads, so a frame may span chunks and a chunk may
        // hold several frames.
        for (long i = 0; i < count; ++i) {
            if (Receiver.Feed(chunk[static_cast<size_t>(i)]) != TFrameStep::Accepted)
                continue;
            retries = 0;
            OnFrame();
        }
    }
}

void TNokiaProtocol::OnFrame()
{
    // The acknowledgement goes out before the message is handled, and for blocks of an unfinished
    // message too. It uses WriteFrame() and so takes no sequence number and does not wait for
    // SendLock.
    if (Receiver.NeedsAck()) {
        const TOctets ack = AckData(Receiver.Type(), Receiver.AckSeq());
        WriteFrame(TypeAck, ack);
    }
    if (Receiver.MessageComplete())
        HandleFrame(Receiver.Type(), Receiver.Message());
}

int TNokiaProtocol::ConnectPhone()
{
    TOctets wakeUp(WakeUpCount, WakeUpOctet);
    wakeUp.push_back(WakeUpEnd);
    Host.WritePort(wakeUp);
    SleepMs(Timings.StartupPauseMs);
    for (const TStartupStep& step : StartupSteps()) {
        SendFrame(step.Message.Type, step.Message.Data);
        SleepMs(step.LongPause ? Timings.IdentityPauseMs : Timings.StartupPauseMs);
    }
    return IdentityResult.load();
}

bool TNokiaProtocol::WriteFrame(uint8_t Type, std::span<const uint8_t> Data)
{
    if (Type != TypeAck)
        ++FramesSentCount;
    return Host.WritePort(BuildFrame(Type, Data));
}

void TNokiaProtocol::SendFrame(uint8_t Type, std::span<const uint8_t> Message)
{
    // The lock covers both taking the numbers and writing the blocks, so messages from two threads
    // neither interleave nor share numbers. If SequenceCount were 8, three blocks starting from 6
    // would leave FrameSeq at 1.
    std::lock_guard<std::mutex> guard(SendLock);
    const std::vector<TOctets> blocks = MessageFrameData(Message, FrameSeq);
    FrameSeq = (FrameSeq + static_cast<int>(blocks.size())) % SequenceCount;
    for (const TOctets& block : blocks)
        WriteFrame(Type, block);
}

// Must not run on the worker thread, which has to be free to receive the reply.
int TNokiaProtocol::Ask(TNokiaRequest Request, const TNokiaMessage& Message, int LimitMs, TGSM_SMSMessage* Reply)
{
    TWaiter waiter{Request, false, 0, {}};
    {
        // Registered before the request is sent, or a quick reply would find no waiter and be
        // dropped. WaitLock is released before sending, so Answer() can run meanwhile.
        std::lock_guard<std::mutex> guard(WaitLock);
        Waiters.push_back(&waiter);
    }
    SendFrame(Message.Type, Message.Data);
    std::unique_lock<std::mutex> lock(WaitLock);
    // The predicate covers an answer that came before the wait began, and wake-ups meant for other
    // waiters.
    Answered.wait_for(lock, std::chrono::milliseconds(LimitMs), [&] { return waiter.Answered; });
    // The list points at a local variable, so the entry must go, under the lock, before this
    // method returns by either path.
    Waiters.remove(&waiter);
    if (!waiter.Answered)
        return gsmTimeout;
    if (Reply)
        *Reply = waiter.Message;
    return waiter.Result;
}

void TNokiaProtocol::Answer(TNokiaRequest Request, int Result, const TGSM_SMSMessage* Message)
{
    std::lock_guard<std::mutex> guard(WaitLock);
    // Replies are matched by request kind alone; among several askers of one kind the longest
    // waiting gets the answer.
    const auto waiter = std::find_if(Waiters.begin(), Waiters.end(),
                                     [&](const TWaiter* w) { return w->Request == Request && !w->Answered; });
    if (waiter == Waiters.end())
        return; // nobody asked, or the asker gave up: the reply is dropped
    (*waiter)->Answered = true;
    (*waiter)->Result = Result;
    if (Message)
        (*waiter)->Message = *Message;
    // All askers share one condition variable, so waking just one could pick a thread whose answer
    // has not come.
    Answered.notify_all();
}

int TNokiaProtocol::ReadNetworkState()
{
    return Ask(TNokiaRequest::Network, RequestMessage(TNokiaRequest::Network), Timings.RequestLimitMs);
}

int TNokiaProtocol::ReadPhoneStatus()
{
    return Ask(TNokiaRequest::PhoneStatus, RequestMessage(TNokiaRequest::PhoneStatus), Timings.RequestLimitMs);
}

int TNokiaProtocol::ReadMemoryStatus()
{
    return Ask(TNokiaRequest::MemoryStatus, RequestMessage(TNokiaRequest::MemoryStatus), Timings.RequestLimitMs);
}

int TNokiaProtocol::ReadSmsStatus()
{
    return Ask(TNokiaRequest::SmsStatus, RequestMessage(TNokiaRequest::SmsStatus), Timings.RequestLimitMs);
}

int TNokiaProtocol::ReadMessage(int Location, TGSM_SMSMessage& Record)
{
    const uint8_t location = static_cast<uint8_t>(Location);
    const int result = Ask(TNokiaRequest::Read, RequestMessage(TNokiaRequest::Read, location), Timings.RequestLimitMs, &Record);
    // Set after Ask(), because an answer overwrites the whole record.
    Record.Location = Location;
    return result;
}

int TNokiaProtocol::DeleteMessage(int Location)
{
    const uint8_t location = static_cast<uint8_t>(Location);
    return Ask(TNokiaRequest::Delete, RequestMessage(TNokiaRequest::Delete, location), Timings.RequestLimitMs);
}

int TNokiaProtocol::SubmitMessage(const TGSM_SMSMessage& Message, std::string_view Smsc)
{
    // A message that cannot be built is refused here, before anything is sent.
    const std::optional<TOctets> submit = BuildSubmitMessage(Message, Smsc);
    if (!submit)
        return gsmTooLong;
    return Ask(TNokiaRequest::Submit, {TypeSms, *submit}, Timings.SubmitLimitMs);
}

void TNokiaProtocol::HandleFrame(uint8_t Type, std::span<const uint8_t> Message)
{
    // A message shorter than four octets gives subtype 0.
    const uint8_t subtype = At(Message, 3);
    switch (Type) {
    case TypeSms:
        if (subtype == SubSubmitOk)
            Answer(TNokiaRequest::Submit, gsmOk);
        else if (subtype == SubSubmitFailed)
            Answer(TNokiaRequest::Submit, gsmSubmitFailed);
        else if (subtype == SubSmscOk1 || subtype == SubSmscOk2)
            SmscResultCode = gsmOk;
        else if (subtype == SubSmscFailed)
            SmscResultCode = gsmPhoneError;
        return;
    case TypeMemory:
        if (subtype == SubMemoryOk) {
            Host.SetMemoryStatus(At(Message, 6), At(Message, 5));
            Answer(TNokiaRequest::MemoryStatus, gsmOk);
        } else if (subtype == SubMemoryError &&
                   std::ranges::find(MemoryErrorCodes, At(Message, 4)) != std::end(MemoryErrorCodes)) {
            Answer(TNokiaRequest::MemoryStatus, gsmPhoneError);
        }
        return;
    case TypePhoneStatus:
        if (subtype == SubPhoneStatus) {
            Host.SetPhoneStatus(DecodePhoneStatus(Message));
            Answer(TNokiaRequest::PhoneStatus, gsmOk);
        }
        return;
    case TypeNetwork:
        if (subtype == SubNetworkInfo) {
            Host.SetNetwork(DecodeNetwork(Message));
            Answer(TNokiaRequest::Network, gsmOk);
        }
        return;
    case TypeSmsFolder:
        HandleStored(subtype, Message);
        return;
    case TypeIdentity: {
        const TNokiaIdentity identity = DecodeIdentity(Message);
        Host.SetIdentity(identity);
        IdentityResult = gsmOk;
        // Allowed on the worker, since SendFrame() writes without waiting for a reply.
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
        // Answer() copies RxMessage into the waiter under WaitLock, so the next stored message can
        // be decoded over it without touching what the asker reads.
        DecodeStoredMessage(Message, RxMessage);
        Answer(TNokiaRequest::Read, gsmOk, &RxMessage);
        return;
    case SubReadError: {
        const uint8_t code = At(Message, 4);
        const int result = code == ReadErrorInvalid ? gsmInvalidLocation
                           : code == ReadErrorEmpty ? gsmEmptyLocation
                                                    : gsmPhoneError;
        Answer(TNokiaRequest::Read, result, &RxMessage);
        return;
    }
    case SubDeleteOk:
        Answer(TNokiaRequest::Delete, gsmOk);
        return;
    case SubSmsStatusOk:
        Host.SetSmsStatus(At(Message, 11), At(Message, 10));
        Answer(TNokiaRequest::SmsStatus, gsmOk);
        return;
    case SubSmsStatusError:
        Answer(TNokiaRequest::SmsStatus, gsmPhoneError);
        return;
    default:
        return;
    }
}
