#pragma once
#include <string>
#include <string_view>

#include "SimCard.h"
#include "SimMode.h"
#include "UnsolicitedNoise.h"
#include "StatusReports.h"
#include "SubmitStamps.h"

// A phone driven by AT commands in PDU mode, as the supported Siemens models answer: echo on
// until "ATE0", identification, network and battery state, the stored-message list, delete,
// and the "+CMGS=" submit dialogue (prompt "> ", the unit in hex up to Ctrl-Z, "+CMGS: ref").
// As a generic modem (--modem generic) it names another maker, starts in text mode, lists
// and deletes in storage ME until "+CPMS" selects SM (the inbox), and refuses the centre
// field 01 00. Its SIM may ask for a PIN; it may add unsolicited lines, and hang.
class TSiemensPhone {
public:
    TSiemensPhone(const TSimOptions& Options, TSimLine& Line, TMailbox& Mailbox);

    // Bytes as they came from the gateway.
    void Feed(std::string_view Bytes);
    // Between two reads: sends an unsolicited line when one is due, unless hung.
    void Idle();
    // How long to wait for input before Idle has work.
    int WaitMs() const;
    // The gateway opened the line again: the modem restarts (echo on, text mode, storage ME,
    // its SIM locked again, no longer hung, and never again).
    void Restart();

private:
    void RunCommand(const std::string& Line);
    void Reply(const std::string& Bytes);
    std::string Answer(const std::string& Command);
    std::string GenericAnswer(const std::string& Command);
    std::string ListMessages();
    std::string FinishSubmit();
    bool InSimStorage() const { return !Generic || ReadStorage == "SM"; }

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
    const bool Generic;
    bool PduMode;
    std::string ReadStorage;
    int Commands = 0; // commands answered since the line was opened
    bool Hung = false;
    bool HungOnce = false; // a restart ends the hang for good
    TSimCard Card;
    TUnsolicitedNoise Noise;
    int ReportStatus = -1; // of --reports; -1: none
    TDueReports Reports;
};

int RunSiemens(const TSimOptions& Options, TSimLine& Line, TMailbox& Mailbox, const std::atomic<bool>& Stop);
