#pragma once
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "phone/PhoneLimits.h"
#include "phone/PhoneProtocol.h"
#include "phone/SimStop.h"
#include "phone/at/AtReply.h"
#include "phone/at/AtUnsolicited.h"
#include "platform/Event.h"

class TPhone;

// A phone driven by AT commands in PDU mode: the old phone family, or any GSM 07.05 modem.
// Every operation is a short dialogue run on the calling thread; ExchangeLock lets one
// exchange at a time use the port. Unsolicited lines are dropped from every reply, the units
// of "+CDS:" status reports kept for TakeReportUnits; HangLimit silent exchanges in a row
// make the phone's port open again.
class TAtProtocol : public TPhoneProtocol {
public:
    TAtProtocol(TPhone& Phone, const TAtLimits& Limits);

    // One exchange: writes "AT" + Command + CR (a submit "+CMGS=n" CR hex: the first line,
    // then the unit after the ">" prompt, ended by Ctrl-Z CR) and reads the reply.
    TAtExchange AtCommand(const std::string& Command, std::string& Reply);

    void RunWorker() override;
    TPhoneResult ConnectPhone() override;
    TPhoneResult ReadNetworkState() override;
    TPhoneResult ReadPhoneStatus() override;
    TPhoneResult ReadMemoryStatus() override;
    TPhoneResult ReadSmsStatus() override;
    TPhoneResult ReadMessage(int32_t& Location, TSmsMessage& Message) override;
    TPhoneResult DeleteMessage(int32_t Location) override;
    TPhoneResult SubmitMessage(TSmsMessage& Message) override;
    std::vector<std::string> TakeReportUnits() override;

private:
    TAtExchange Exchange(const std::string& Command, std::string& Reply);
    bool Write(const std::string& Line);
    long ReadByte(char& Byte);
    bool WaitUnlessAhead(int TimeoutMs);
    std::string AwaitPrompt(TUnsolicitedFilter& Filter);
    std::string TakePromptBlank();
    TAtExchange ReadReply(TUnsolicitedFilter& Filter, const std::string& Prefix, const std::string& Early,
                          std::string& Reply);
    void KeepReportUnits(TUnsolicitedFilter& Filter);
    const TListedUnit* FirstUnread(const std::vector<TListedUnit>& Units);
    void CountSilence(TAtExchange Result);
    void AskForReportLines();
    bool UnlockSim();
    bool AwaitSimReady();
    bool StopForSim(TSimStop Stop);
    void SelectPduMode();

    TPhone& Phone;
    const TAtLimits Limits;
    TEvent ExchangeLock; // signalled while no exchange runs
    int SilentInRow = 0; // exchanges without an answer; owned by the holder of ExchangeLock
    // Bytes read from the port and not yet taken, of the port's opening AheadOpening; owned
    // by the holder of ExchangeLock.
    std::string Ahead;
    size_t AheadAt = 0;
    uint32_t AheadOpening = 0;
    std::mutex ReportsLock;               // guards ReportUnits
    std::vector<std::string> ReportUnits; // "+CDS:" units read by any exchange, not yet taken
    // Malformed status reports left in the phone, by location and unit, so that no listing
    // reads them again; only those still listed are kept. Owned by the thread that reads the
    // stored messages (the route's check thread).
    std::set<std::pair<int32_t, std::string>> LeftInPhone;
};
