#pragma once
// An HTTP/1.1 webhook receiver on a free loopback port, for the notifier's tests and benchmark.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Socket.h"

// Answers each POST of its one client connection with the next planned status (200 once the
// plan is used up), keeping the connection, and keeps what came.
class TWebhookReceiver {
public:
    struct TRequest {
        std::string Head;
        std::string Body;
        int64_t AtMs = 0;                            // NowMs() as it came
        std::chrono::steady_clock::time_point At;    // the same, for measuring
    };

    TWebhookReceiver();
    ~TWebhookReceiver();
    TWebhookReceiver(const TWebhookReceiver&) = delete;
    TWebhookReceiver& operator=(const TWebhookReceiver&) = delete;

    std::string Url() const;
    void Plan(std::deque<int> Statuses);
    std::vector<TRequest> Requests();
    // Waits up to TimeoutMs until more than Seen requests came; the last one, if they did.
    std::optional<TRequest> WaitPast(size_t Seen, int TimeoutMs);

private:
    void Accept();
    void Serve(TSocket Connection);
    void Answer(TSocket Connection, TRequest Request);

    int Port = 0;
    TSocket Listener = InvalidSocket;
    std::thread Acceptor;
    std::mutex Lock;
    std::condition_variable Came;
    std::deque<int> Answers;       // under Lock
    std::vector<TRequest> Kept;    // under Lock
};
