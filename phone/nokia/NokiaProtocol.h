#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <span>
#include <string>

#include "phone/PhoneState.h"
#include "phone/nokia/NokiaFrame.h"
#include "phone/nokia/NokiaLimits.h"
#include "phone/nokia/NokiaMessages.h"
#include "phone/PhoneProtocol.h"
#include "sms/SmsMessage.h"

// The phone's frame protocol: the receiver loop (run on the phone's worker thread), the
// request/reply operations (run on the check thread and on senders), and HandleFrame.
//
// A request registers its own waiter before the request goes out and takes only a reply that
// comes while it waits, so a reply after a time-out never answers the next request of its
// kind, and two threads waiting on one phone never see each other's result.
class TNokiaProtocol : public TPhoneProtocol {
public:
    TNokiaProtocol(TCustomGSMPhone& Phone, const TNokiaLimits& Limits);
    TNokiaProtocol(const TNokiaProtocol&) = delete;
    TNokiaProtocol& operator=(const TNokiaProtocol&) = delete;

    // The receiver: waits until the port is connected, starts the link, then reads, joins,
    // acknowledges and handles frames and keeps the link alive until the phone's worker
    // thread is told to terminate.
    void RunWorker() override;

    // The link start-up: wake-up octets, the set-up messages and the identity request.
    // 0 once the phone has sent its identity, else 4.
    int ConnectPhone() override;

    int ReadNetworkState() override;
    int ReadPhoneStatus() override;
    int ReadMemoryStatus() override;
    int ReadSmsStatus() override;
    // Fills Message from the phone's reply (when one came) and sets its Location.
    int ReadMessage(int32_t& Location, TSmsMessage& Message) override;
    int DeleteMessage(int32_t Location) override;
    // Through the phone's Smsc; ResultText is left as it is.
    int SubmitMessage(TSmsMessage& Message) override;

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
        TSmsMessage Message;
    };

    int Ask(TNokiaRequest Request, const TNokiaMessage& Message, int LimitMs, TSmsMessage* Reply = nullptr);
    void Answer(TNokiaRequest Request, int Result, const TSmsMessage* Message = nullptr);
    void OnFrame();
    void HandleStored(uint8_t Subtype, std::span<const uint8_t> Message);
    void SetPhoneStatus(const TNokiaPhoneStatus& Status);
    void SetNetwork(const TNokiaNetwork& Network);
    void SetIdentity(const TNokiaIdentity& Identity);

    TCustomGSMPhone& Phone;
    const TNokiaLimits Limits;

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
    TSmsMessage RxMessage;
};
