#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Mailbox.h"
#include "StatusReports.h"
#include "phone/nokia/NokiaFrame.h"
#include "sms/SmsMessage.h"

// What the simulated phone says about itself.
struct TNokiaSimConfig {
    std::string Imei = "490154203237518";
    std::array<uint8_t, 4> Challenge = {0x12, 0x34, 0x56, 0x79};
    std::string Model = "NSM-1";
    std::string ProductionCode = "0501234";
    std::string HardwareVersion = "1234";
    std::string FirmwareVersion = "V5.20";
    int Locations = 10;          // SMS memory locations, numbered from 1
    uint8_t PhoneState = 1;      // registered within the network
    uint8_t SignalLevel = 4;
    uint8_t PowerSource = 2;     // battery
    uint8_t BatteryLevel = 3;
    std::array<uint8_t, 3> Network = {0x52, 0xF0, 0x10}; // "250 01"
    std::array<uint8_t, 4> CellAndLac = {0x12, 0x34, 0x56, 0x78};
    bool OutboxUnits = false; // outbox lines are the submitted units in hex, as an AT phone's
    int ReportStatus = -1;    // status of the report stored for a submit asking for one; -1: none
    int ReportDelayMs = 0;    // after the submit
};

// Ways the simulated phone misbehaves.
struct TNokiaSimFaults {
    bool CorruptChecksums = false; // every frame it sends fails the XOR test
    bool NoAck = false;            // it acknowledges nothing
    bool NoReply = false;          // it acknowledges requests but answers none
    bool RefuseDelete = false;     // every delete is answered with an error; the message stays
    int ReplyDelayMs = 0;          // answers go out this long after the request
};

// A submit the simulated phone took.
struct TNokiaSimSubmit {
    std::string Destination;
    std::vector<uint8_t> UserData; // header and text octets as they came
    TSmsMessage Message;       // the decoded fields: coding, header, text
};

// A phone of the frame-protocol family, without a port: octets from the gateway go in with
// Feed, octets for the gateway come out of TakeOutput once due. It acknowledges frames,
// answers the requests from the mailbox's stored messages, takes submits into the mailbox's
// outbox, sends its identity with a challenge and checks the authentication answer. Safe to
// call from several threads.
class TNokiaSim {
public:
    TNokiaSim(TMailbox& Mailbox, TNokiaSimConfig Config = {});

    void SetFaults(const TNokiaSimFaults& Faults);
    void Feed(std::span<const uint8_t> Octets, int64_t NowMs);
    // Every octet due by NowMs, in order.
    TOctets TakeOutput(int64_t NowMs);
    // Stores the status reports due by NowMs among the stored messages, as the phone does.
    void StoreDueReports(int64_t NowMs);

    // The submits taken since the last call (each also went to the outbox).
    std::vector<TNokiaSimSubmit> TakeSubmits();
    // Lines for the simulator's output: the authentication check, fault notes.
    std::vector<std::string> TakeNotes();

private:
    void Handle(uint8_t Type, std::span<const uint8_t> Message, int64_t NowMs);
    void Send(uint8_t Type, const TOctets& Message, int64_t DueMs);
    void Queue(TOctets Frame, int64_t DueMs);
    void Reply(uint8_t Type, const TOctets& Message, int64_t NowMs);
    // The stored messages that fit the memory, by location.
    std::vector<std::pair<int, TOctets>> StoredMessages();
    void ReadLocation(uint8_t Location, int64_t NowMs);
    void DeleteLocation(uint8_t Location, int64_t NowMs);
    void TakeSubmit(std::span<const uint8_t> Message, int64_t NowMs);
    void CheckAuthAnswer(std::span<const uint8_t> Message);
    TOctets IdentityMessage() const;

    TMailbox& Mailbox;
    const TNokiaSimConfig Config;
    std::mutex Lock;
    TNokiaSimFaults Faults;
    TNokiaReceiver Receiver;
    int Seq = 0;
    std::deque<std::pair<int64_t, TOctets>> Output; // due time, frame
    std::set<int> ReadLocations;                    // stored messages the gateway has read
    std::vector<TNokiaSimSubmit> Submits;
    std::vector<std::string> Notes;
    uint8_t LastReference = 0; // the message reference of the last submit taken
    TDueReports Reports;
};

// The stored-message reply (type 14, subtype 08) for an unread SMS-DELIVER unit: the unit's
// fields at the offsets of a received message. Empty when the unit is cut short.
TOctets StoredFromDeliver(std::span<const uint8_t> DeliverPdu);
// The same reply for an SMS-STATUS-REPORT unit the phone stored: folder kind 1, the report's
// fields at the offsets of a stored report. Empty when the unit is cut short.
TOctets StoredFromReport(std::span<const uint8_t> ReportPdu);
