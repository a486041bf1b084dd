/*
 * Sends each body as one HTTP POST through a libcurl handle kept for the object's life, and turns
 * the transport error or the status into a TDeliveryResult. Post sets its options on that shared
 * handle, so calls must not overlap.
 */
#include "notify/WebhookClient.h"

#include <curl/curl.h>

namespace {

// The receiver's reply body is not needed.
size_t Discard(char*, size_t Size, size_t Count, void*) { return Size * Count; }

} // namespace

TWebhookClient::TWebhookClient(std::string Url, int TimeoutMs, std::string UserAgent)
    : Url(std::move(Url)), TimeoutMs(TimeoutMs), UserAgent(std::move(UserAgent))
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // May be null; Post then gives a failure.
    Handle = curl_easy_init();
}

TWebhookClient::~TWebhookClient() { curl_easy_cleanup(static_cast<CURL*>(Handle)); }

TDeliveryResult TWebhookClient::Post(const std::vector<std::string>& Headers, const std::string& Body)
{
    CURL* curl = static_cast<CURL*>(Handle);
    if (curl == nullptr)
        return TDeliveryFailure{"libcurl could not be set up"};
    curl_slist* list = nullptr;
    for (const std::string& header : Headers)
        list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, Url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // libcurl keeps this pointer without copying, so Body must live until the perform ends. The
    // size is given because a zero byte would otherwise end the body.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, Body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
    // Covers the whole transfer, connecting included; 0 would mean no limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(TimeoutMs));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, UserAgent.c_str());
    // Without a callback libcurl writes the reply to stdout. Discard returns the full size, as any
    // less would fail the transfer.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only the URL's own scheme: a redirect is an answer that is not 2xx.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(list);
    if (code != CURLE_OK)
        return TDeliveryFailure{curl_easy_strerror(code)};
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // 204 passes; 301 gives "HTTP 301".
    if (status < 200 || status > 299)
        return TDeliveryFailure{"HTTP " + std::to_string(status)};
    return {};
}
