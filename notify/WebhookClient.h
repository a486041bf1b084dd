#pragma once
#include <string>
#include <vector>

#include "platform/Result.h"

// Why a delivery did not reach the receiver, in words for the event log and the event's row.
struct TDeliveryFailure {
    std::string Reason;
};

using TDeliveryResult = TResult<void, TDeliveryFailure>;

// Posts webhook bodies to one URL, keeping its connection open between posts.
class TWebhookClient {
public:
    // Sets up libcurl for the process first (a thread-safe call since libcurl 7.84).
    TWebhookClient(std::string Url, int TimeoutMs, std::string UserAgent);
    ~TWebhookClient();
    TWebhookClient(const TWebhookClient&) = delete;
    TWebhookClient& operator=(const TWebhookClient&) = delete;

    // Posts Body with Headers ("Name: value"); a failure unless the receiver answered 2xx ("HTTP
    // 500", or libcurl's words for a refused, timed-out or broken connection).
    TDeliveryResult Post(const std::vector<std::string>& Headers, const std::string& Body);

private:
    const std::string Url;
    const int TimeoutMs;
    const std::string UserAgent;
    void* Handle; // CURL*, used by one thread at a time
};
