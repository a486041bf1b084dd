#pragma once
#include <cstdint>

struct TSmsMessage;

// One phone family's way of carrying out the phone operations (AT commands, or the frame
// protocol). Each operation returns a result code of gsm/PhoneResult.h and writes the phone's
// state fields; every one of them may be called from any thread.
class TPhoneProtocol {
public:
    virtual ~TPhoneProtocol() = default;

    // The body of the phone's worker thread; returns once the thread is told to terminate.
    virtual void RunWorker() = 0;

    virtual int ConnectPhone() = 0;
    virtual int ReadNetworkState() = 0;
    virtual int ReadPhoneStatus() = 0;
    virtual int ReadMemoryStatus() = 0;
    virtual int ReadSmsStatus() = 0;
    // Location: the one to read (frame protocol), or the one the phone listed first (AT).
    virtual int ReadMessage(int32_t& Location, TSmsMessage& Message) = 0;
    virtual int DeleteMessage(int32_t Location) = 0;
    // Writes Message.ResultText (AT: the message reference, the error number or "No link").
    virtual int SubmitMessage(TSmsMessage& Message) = 0;
};
