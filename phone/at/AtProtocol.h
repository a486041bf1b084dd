#pragma once
#include <string>

#include "phone/PhoneState.h"
#include "phone/PhoneLimits.h"
#include "phone/PhoneProtocol.h"
#include "platform/Event.h"

// A phone driven by AT commands in PDU mode. Every operation is a short dialogue run on the
// calling thread; ExchangeLock lets one exchange at a time use the port.
class TAtProtocol : public TPhoneProtocol {
public:
    TAtProtocol(TCustomGSMPhone& Phone, const TAtLimits& Limits);

    // One exchange: writes "AT" + Command + CR (a submit "+CMGS=n" CR hex: the first line,
    // then the unit after the ">" prompt, ended by Ctrl-Z CR) and reads the reply.
    // 0 reply text, 1 bare OK, 2 error reply (its text or number), 3 no answer or reply too
    // long, 4 port failure, terminating worker, or ExchangeLock not obtained (then nothing is sent).
    int AtCommand(const std::string& Command, std::string& Reply);

    void RunWorker() override;
    int ConnectPhone() override;
    int ReadNetworkState() override;
    int ReadPhoneStatus() override;
    int ReadMemoryStatus() override;
    int ReadSmsStatus() override;
    int ReadMessage(int32_t& Location, TSmsMessage& Message) override;
    int DeleteMessage(int32_t Location) override;
    int SubmitMessage(TSmsMessage& Message) override;

private:
    int Exchange(const std::string& Command, std::string& Reply);
    bool Write(const std::string& Line);
    std::string AwaitPrompt();
    std::string TakePromptBlank();
    int ReadReply(const std::string& Prefix, const std::string& Early, std::string& Reply);

    TCustomGSMPhone& Phone;
    const TAtLimits Limits;
    TEvent ExchangeLock; // signalled while no exchange runs
};
