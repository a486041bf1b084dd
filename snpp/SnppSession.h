#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "snpp/SnppQuery.h"
#include "snpp/SnppWire.h"

// The states of one paging connection.
enum class TSnppState {
    Checking,  // accepted; the handler has not yet allowed the client
    Login,     // greeted; only LOGI is accepted
    Command,   // logged in
    DataInput, // after DATA: lines are message text until "."
    Closed,    // QUIT, EXIT, a refused client or a third refused login in a row
};

const char* SnppStateName(TSnppState State);

// One connection's protocol as a state machine over lines, without any socket: the owner
// feeds it received lines (CR LF removed) and sends each reply it returns, followed by CR LF.
// Decisions about clients, logins, numbers and delivery go to the handler.
class TSnppSession {
public:
    TSnppSession(std::string Banner, TSnppHandler Handler, std::string PeerAddress);

    // Asks the handler about the client: the greeting, a refusal, or nothing (also closed).
    std::optional<std::string> Start();
    // One received line; returns the reply, if the line gets one.
    std::optional<std::string> HandleLine(std::string_view Line);

    // Bytes a page's text may hold; a longer MESS or DATA is refused and not kept.
    void SetMaxMessage(size_t Bytes) { MaxMessage = Bytes; }

    TSnppState State() const { return Current; }
    bool Closed() const { return Current == TSnppState::Closed; }
    const TSnppQuery& Query() const { return Params; }

private:
    using TReply = std::optional<std::string>;
    using TCommand = TReply (TSnppSession::*)(std::string_view Line);

    TSnppAnswer Request(TSnppOperation Operation);

    TReply HandleLogin(std::string_view Line);
    TReply HandleCommand(std::string_view Line);
    TReply HandleDataLine(std::string_view Line);

    TReply Page(std::string_view Line);
    TReply Mess(std::string_view Line);
    TReply Data(std::string_view Line);
    TReply Send(std::string_view Line);
    TReply Quit(std::string_view Line);
    TReply Reset(std::string_view Line);
    TReply Activate(std::string_view Line);
    TReply Deactivate(std::string_view Line);
    TReply ChangeNumber(std::string_view Line, TSnppOperation Operation, std::string_view Done);

    struct TCommandEntry {
        std::string_view Word;
        TCommand Action;
    };
    static const TCommandEntry Commands[];

    std::string Banner;
    TSnppHandler Handler;
    TSnppQuery Params;
    TSnppState Current = TSnppState::Checking;
    size_t MaxMessage = SnppWire::DefaultMaxMessage;
    int RefusedLogins = 0; // in a row: a login that succeeds leaves this phase
    bool DataOverrun = false; // the DATA input passed MaxMessage; its lines are dropped
};
