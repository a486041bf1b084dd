#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gsm/CustomGSMPhone.h"
#include "gsm/PhoneLimits.h"
#include "gsm/PhoneProtocol.h"
#include "gsm/PhoneResult.h"

struct TGSM_SMSMessage;

// One route's phone: the port and state of TCustomGSMPhone plus the protocol of its family.
// PhoneType 1 talks AT commands on the calling threads (the worker only idles); PhoneType 0
// talks the frame protocol, whose receiver is the worker thread. The operations return the
// codes of gsm/PhoneResult.h; a type without a protocol answers gsmNotSupported.
class TGSMPhone : public TCustomGSMPhone {
public:
    explicit TGSMPhone(int32_t PhoneType, const TPhoneLimits& Limits = {});
    ~TGSMPhone() override;

    // One AT exchange (type 1 only; other types give gsmTimeout): codes 0 to 4 and the reply.
    int AtCommand(const std::string& Command, std::string& Reply);

    int ConnectPhone();
    int ReadNetworkState();
    int ReadPhoneStatus();
    int ReadMemoryStatus();
    int ReadSmsStatus();
    // Location: in for the frame protocol, out (the first message listed) for AT.
    int ReadMessage(int32_t& Location, TGSM_SMSMessage& Message);
    int DeleteMessage(int32_t Location);
    // Message.ResultText gets the phone's answer (AT: reference, error number or "No link").
    int SubmitMessage(TGSM_SMSMessage& Message);

protected:
    void Execute() override;

private:
    std::unique_ptr<TPhoneProtocol> Protocol; // null for a type without one
};
