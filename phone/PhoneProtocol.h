#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "phone/PhoneResult.h"

struct TSmsMessage;

// One phone family's way of carrying out the phone operations (AT commands, or the frame
// protocol). Each operation returns its result and writes the phone's state fields; every one
// of them may be called from any thread.
class TPhoneProtocol {
public:
    virtual ~TPhoneProtocol() = default;

    // The body of the phone's worker thread while its port is open; returns once the thread is
    // told to terminate or the port is lost.
    virtual void RunWorker() = 0;

    virtual TPhoneResult ConnectPhone() = 0;
    virtual TPhoneResult ReadNetworkState() = 0;
    virtual TPhoneResult ReadPhoneStatus() = 0;
    virtual TPhoneResult ReadMemoryStatus() = 0;
    virtual TPhoneResult ReadSmsStatus() = 0;
    // Location: the one to read (frame protocol), or the one the phone listed first (AT).
    virtual TPhoneResult ReadMessage(int32_t& Location, TSmsMessage& Message) = 0;
    virtual TPhoneResult DeleteMessage(int32_t Location) = 0;
    // Writes Message.ResultText (AT: the message reference, the error number or "No link").
    virtual TPhoneResult SubmitMessage(TSmsMessage& Message) = 0;
    // The status-report units in hex the phone sent by itself since the last call, in the
    // order they came (AT: "+CDS:" lines); the frame protocol's reports are stored messages.
    virtual std::vector<std::string> TakeReportUnits() = 0;
};
