#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "phone/PhoneState.h"
#include "phone/PhoneLimits.h"
#include "phone/PhoneProtocol.h"
#include "phone/PhoneResult.h"

struct TSmsMessage;
struct TOutgoingText;

// One route's phone: the port and state of TCustomGSMPhone plus the protocol of its family.
// PhoneType 1 talks AT commands on the calling threads (the worker only idles); PhoneType 0
// talks the frame protocol, whose receiver is the worker thread. The operations return the
// codes of gsm/PhoneResult.h; a type without a protocol answers gsmNotSupported.
class TPhone : public TCustomGSMPhone {
public:
    explicit TPhone(int32_t PhoneType, const TPhoneLimits& Limits = {});
    ~TPhone() override;

    // One AT exchange (type 1 only; other types give gsmTimeout): codes 0 to 4 and the reply.
    int AtCommand(const std::string& Command, std::string& Reply);

    int ConnectPhone();
    int ReadNetworkState();
    int ReadPhoneStatus();
    int ReadMemoryStatus();
    int ReadSmsStatus();
    // Location: in for the frame protocol, out (the first message listed) for AT.
    int ReadMessage(int32_t& Location, TSmsMessage& Message);
    int DeleteMessage(int32_t Location);
    // Message.ResultText gets the phone's answer (AT: reference, error number or "No link").
    int SubmitMessage(TSmsMessage& Message);

    // Puts Sms.Text on the air to Sms.Number: 7-bit, or UCS2 when any character is 128 or
    // above; a text longer than one part (140 / 65 characters) goes in concatenated parts
    // that share one reference, with a pause after each. Sets Sms.Parts, appends to
    // Sms.Result ("17" for one part, "1:17,2:18," for two) and returns the code of the last
    // submit. Sending is set for the whole call. The caller holds the route's lock.
    int SendSms(TOutgoingText& Sms);

    // The low byte is the reference of the next concatenated text; one step per SendSms.
    std::atomic<uint32_t> RefCounter{0};

protected:
    void Execute() override;

private:
    std::unique_ptr<TPhoneProtocol> Protocol; // null for a type without one
    const TSendLimits SendLimits;
};
