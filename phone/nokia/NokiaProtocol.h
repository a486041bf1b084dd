#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <span>
#include <string>

#include "phone/nokia/NokiaFrame.h"
#include "phone/nokia/NokiaLimits.h"
#include "phone/nokia/NokiaMessages.h"
#include "phone/PhoneProtocol.h"
#include "phone/PhoneResult.h"
#include "sms/SmsMessage.h"

class TPhone;

// The phone's frame protocol: the receiver loop (run on the phone's worker thread), the
// request/reply operations (run on the check thread and on senders), and HandleFrame.
//
// A request registers its own waiter before the request goes out and takes only a reply that
// comes while it waits, so a reply after a time-out never answers the next request of its
// kind, and two threads waiting on one phone never see each other's result.
class TNokiaProtocol : public TPhoneProtocol {
public:
    TNokiaProtocol(TPhone& Phone, const TNokiaLimits& Limits);
    TNokiaProtocol(const TNokiaProtocol&) = delete;
    TNokiaProtocol& operator=(const TNokiaProtocol&) = delete;

    // The receiver: waits until the port is connected, starts the link, then reads, joins,
    // acknowledges and handles frames and keeps the link alive until the phone's worker
    // thread is told to terminate or the port is lost.
    void RunWorker() override;

    // The link start-up: wake-up octets, the set-up messages and the identity request.
    // Ok once the phone has sent its identity, else Timeout.
    TPhoneResult ConnectPhone() override;

    TPhoneResult ReadNetworkState() override;
    TPhoneResult ReadPhoneStatus() override;
    TPhoneResult ReadMemoryStatus() override;
    TPhoneResult ReadSmsStatus() override;
    // Fills Message from the phone's reply (when one came) and sets its Location.
    TPhoneResult ReadMessage(int32_t& Location, TSmsMessage& Message) override;
    TPhoneResult DeleteMessage(int32_t Location) override;
    // Through the phone's Smsc; ResultText is left as it is, SubmitReference set from the result.
    TPhoneResult SubmitMessage(TSmsMessage& Message) override;
    std::vector<std::string> TakeReportUnits() override { return {}; }

    // One frame written whole; false when the port refused it.
    bool WriteFrame(uint8_t Type, std::span<const uint8_t> Data);
    // One message as one or more frames, numbered by the shared frame sequence.
    void SendFrame(uint8_t Type, std::span<const uint8_t> Message);
    // Acts on one complete message from the phone.
    void HandleFrame(uint8_t Type, std::span<const uint8_t> Message);

    int FramesSent() const { return FramesSentCount.load(); }
    TPhoneResult SmscResult() const { return SmscResultCode.load(); }

private:
    struct TWaiter {
        TNokiaRequest Request;
        bool Answered = false;
        TPhoneResult Result = TPhoneResult::Ok;
        TSmsMessage Message;
    };

    TPhoneResult Ask(TNokiaRequest Request, const TNokiaMessage& Message, int LimitMs, TSmsMessage* Reply = nullptr);
    void Answer(TNokiaRequest Request, TPhoneResult Result, const TSmsMessage* Message = nullptr);
    void OnFrame();
    void HandleStored(uint8_t Subtype, std::span<const uint8_t> Message);
    void SetPhoneStatus(const TNokiaPhoneStatus& Status);
    void SetNetwork(const TNokiaNetwork& Network);
    void SetIdentity(const TNokiaIdentity& Identity);

    TPhone& Phone;
    const TNokiaLimits Limits;

    std::mutex SendLock; // one message's frames go out in sequence
    int FrameSeq = 0;    // guarded by SendLock
    std::atomic<int> FramesSentCount{0};

    std::mutex WaitLock;
    std::condition_variable Answered;
    std::list<TWaiter*> Waiters; // guarded by WaitLock, oldest first

    std::atomic<TPhoneResult> IdentityResult;
    std::atomic<TPhoneResult> SmscResultCode{TPhoneResult::Ok};

    // Owned by the receiver thread.
    TNokiaReceiver Receiver;
    TSmsMessage RxMessage;
};
