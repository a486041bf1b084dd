#pragma once
#include <string>
#include <vector>

// Posts webhook bodies to one URL, keeping its connection open between posts.
class TWebhookClient {
public:
    // Sets up libcurl for the process first (a thread-safe call since libcurl 7.84).
    TWebhookClient(std::string Url, int TimeoutMs, std::string UserAgent);
    ~TWebhookClient();
    TWebhookClient(const TWebhookClient&) = delete;
    TWebhookClient& operator=(const TWebhookClient&) = delete;

    // Posts Body with Headers ("Name: value"); empty when the receiver answered 2xx, else what
    // went wrong ("HTTP 500", or libcurl's words for a refused, timed-out or broken connection).
    std::string Post(const std::vector<std::string>& Headers, const std::string& Body);

private:
    const std::string Url;
    const int TimeoutMs;
    const std::string UserAgent;
    void* Handle; // CURL*, used by one thread at a time
};
