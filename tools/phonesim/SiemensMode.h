#pragma once
#include <string>
#include <string_view>

#include "SimMode.h"
#include "SubmitStamps.h"

// A phone driven by AT commands in PDU mode, as the supported Siemens models answer: echo on
// until "ATE0", identification, network and battery state, the stored-message list, delete,
// and the "+CMGS=" submit dialogue (prompt "> ", the unit in hex up to Ctrl-Z, "+CMGS: ref").
class TSiemensPhone {
public:
    TSiemensPhone(const TSimOptions& Options, TSimLine& Line, TMailbox& Mailbox);

    // Bytes as they came from the gateway.
    void Feed(std::string_view Bytes);

private:
    void RunCommand(const std::string& Line);
    std::string Answer(const std::string& Command);
    std::string ListMessages();
    std::string FinishSubmit();

    const TSimOptions& Options;
    TSimLine& Line;
    TMailbox& Mailbox;
    bool EchoOn = true;
    bool TakingUnit = false; // after "+CMGS=": the unit's hex up to Ctrl-Z
    int AnnouncedLength = 0;
    int Reference = 0;
    int CmsRefusals = 0; // submits answered with the CMS error so far
    std::string Pending;
    TSubmitStamps Stamps;
    TSubmitStamps::TClock::time_point LineStarted; // when the first byte of Pending's command came
};

int RunSiemens(const TSimOptions& Options, TSimLine& Line, TMailbox& Mailbox, const std::atomic<bool>& Stop);
