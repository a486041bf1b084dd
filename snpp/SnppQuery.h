#pragma once
#include <cstdint>
#include <functional>
#include <string>

// What a connection asks its handler; the values are those the handler switches on.
enum class TSnppOperation : int32_t {
    Login = 0,      // LOGI: LoginText, PeerAddress
    CheckPager = 1, // PAGE: PagerId
    Send = 2,       // SEND: PagerId, Message
    Activate = 3,   // ACTIVATE: Number
    Deactivate = 4, // DEACTIVATE: Number
    Connect = 5,    // before the greeting: PeerAddress
};

const char* SnppOperationName(TSnppOperation Operation);

// The handler's answer to an operation; each operation turns it into its own reply.
enum class TSnppAnswer : int32_t {
    Accepted = 0,
    Refused = 1, // a refused client, login, number or send
    Failed = 2,  // the network or the database failed; a client or login gets no reply
};

const char* SnppAnswerName(TSnppAnswer Answer);

// The record between one connection and its handler, alive for the whole connection.
struct TSnppQuery {
    std::string LoginText;   // argument of the last LOGI
    std::string PagerId;     // recipient held for the next SEND; empty when none
    std::string Number;      // argument of the last ACTIVATE or DEACTIVATE
    std::string Message;     // text held for the next SEND; empty when none
    std::string PeerAddress; // dotted IPv4 address of the client; empty when unknown
    int32_t UserId = -1;
    TSnppOperation Operation = TSnppOperation::Connect;
    TSnppAnswer Result = TSnppAnswer::Accepted; // the handler's answer; Accepted before every call
};

// Called on the connection's own thread, possibly on several connections at once.
using TSnppHandler = std::function<void(TSnppQuery&)>;
