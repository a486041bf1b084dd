#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "gsm/NokiaFrame.h"
#include "gsm/NokiaMessages.h"
#include "gsm/SmsTypes.h"

class TThread;

// What the protocol needs from the phone it drives: the port and the phone's state fields.
// The receiver thread calls the setters; the port calls come from every thread that sends.
class TNokiaHost {
public:
    virtual ~TNokiaHost() = default;

    // Writes the block whole; false when the system refused it (the host records the error).
    virtual bool WritePort(std::span<const uint8_t> Data) = 0;
    // Bytes read without waiting (0 when none), or -1 on failure (the host records the error).
    virtual long ReadPort(std::span<uint8_t> Buffer) = 0;
    // Waits up to TimeoutMs for a byte to read; a hang-up sleeps the rest of the interval.
    virtual void WaitReadable(int TimeoutMs) = 0;
    virtual bool Connected() const = 0;

    virtual void SetPhoneStatus(const TNokiaPhoneStatus& Status) = 0;
    virtual void SetNetwork(const TNokiaNetwork& Network) = 0;
    virtual void SetMemoryStatus(int Used, int Free) = 0;
    virtual void SetSmsStatus(int Unread, int Total) = 0;
    virtual void SetIdentity(const TNokiaIdentity& Identity) = 0;
};

// Every time limit of the protocol; the defaults are the program's values.
struct TNokiaTimings {
    int ConnectPollMs = 100;   // waiting for the port to be connected
    int QuietWaitMs = 50;      // one quiet read: wait for a byte up to this long
    int IdleReads = 40;        // quiet reads (about 2 s) before a keep-alive goes out
    int KeepAliveRetries = 10; // unanswered keep-alives before every further one restarts the link
    int StartupPauseMs = 50;   // after each start-up message
    int IdentityPauseMs = 500; // after the identity request
    int RequestLimitMs = 20000;
    int SubmitLimitMs = 40000;
};

// The phone's frame protocol: the receiver loop (run on the phone's worker thread), the
// request/reply operations (run on the check thread and on senders), and HandleFrame.
//
// A request registers its own waiter before the request goes out and takes only a reply that
// comes while it waits, so a reply after a time-out never answers the next request of its
// kind, and two threads waiting on one phone never see each other's result.
class TNokiaProtocol {
public:
    explicit TNokiaProtocol(TNokiaHost& Host, TNokiaTimings Timings = {});
    TNokiaProtocol(const TNokiaProtocol&) = delete;
    TNokiaProtocol& operator=(const TNokiaProtocol&) = delete;

    // The receiver: waits until the port is connected, starts the link, then reads, joins,
    // acknowledges and handles frames and keeps the link alive until Worker is terminated.
    void Receive(const TThread& Worker);

    // The link start-up: wake-up octets, the set-up messages and the identity request.
    // 0 once the phone has sent its identity, else 4.
    int ConnectPhone();

    int ReadNetworkState();
    int ReadPhoneStatus();
    int ReadMemoryStatus();
    int ReadSmsStatus();
    // Fills Record from the phone's reply (when one came) and sets its Location.
    int ReadMessage(int Location, TGSM_SMSMessage& Record);
    int DeleteMessage(int Location);
    int SubmitMessage(const TGSM_SMSMessage& Message, std::string_view Smsc);

    // One frame written whole; false when the port refused it.
    bool WriteFrame(uint8_t Type, std::span<const uint8_t> Data);
    // One message as one or more frames, numbered by the shared frame sequence.
    void SendFrame(uint8_t Type, std::span<const uint8_t> Message);
    // Acts on one complete message from the phone.
    void HandleFrame(uint8_t Type, std::span<const uint8_t> Message);

    int FramesSent() const { return FramesSentCount.load(); }
    int SmscResult() const { return SmscResultCode.load(); }

private:
    struct TWaiter {
        TNokiaRequest Request;
        bool Answered = false;
        int Result = 0;
        TGSM_SMSMessage Message;
    };

    int Ask(TNokiaRequest Request, const TNokiaMessage& Message, int LimitMs, TGSM_SMSMessage* Reply = nullptr);
    void Answer(TNokiaRequest Request, int Result, const TGSM_SMSMessage* Message = nullptr);
    void OnFrame();
    void HandleStored(uint8_t Subtype, std::span<const uint8_t> Message);

    TNokiaHost& Host;
    const TNokiaTimings Timings;

    std::mutex SendLock; // one message's frames go out in sequence
    int FrameSeq = 0;    // guarded by SendLock
    std::atomic<int> FramesSentCount{0};

    std::mutex WaitLock;
    std::condition_variable Answered;
    std::list<TWaiter*> Waiters; // guarded by WaitLock, oldest first

    std::atomic<int> IdentityResult;
    std::atomic<int> SmscResultCode{0};

    // Owned by the receiver thread.
    TNokiaReceiver Receiver;
    TGSM_SMSMessage RxMessage;
};
