#pragma once
#include <string>

class TMessageRecorder;
class TReceivedMessageFiles;
class TTrafficCounter;
struct TRoute;

// What a route's check thread works on besides its phone, made by start-up and living as long
// as the thread.
struct TPollContext {
    TRoute& Route;                 // the route whose phone is polled
    TTrafficCounter& Received;     // counts every received message once its file is saved
    std::string MsgDir;            // the message directory, ending with "/"
    TReceivedMessageFiles& Files;  // the insms names of MsgDir, shared by every route
    TMessageRecorder& Recorder;    // told of every received message once its file is saved
    int RouteNo;                   // Route's number, 1 to 3
};
