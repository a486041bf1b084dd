// In-process cost of what a connection thread does with a request once its bytes are in:
// parsing the header block, decoding form fields, building a reply head.
#include <benchmark/benchmark.h>

#include <string>

#include "http/HttpReply.h"
#include "http/HttpRequest.h"

namespace {

const std::string BrowserPost =
    "POST /send.htm HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64)\r\n"
    "Accept: text/html,application/xhtml+xml\r\nAccept-Language: en-US,en;q=0.5\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 62\r\nConnection: keep-alive\r\n\r\n";
const std::string Body = "mode=2&p1=%2B79021234567&p2=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82";

void ParseBrowserPost(benchmark::State& State)
{
    for (auto _ : State) {
        THttpRequest request;
        const TRequestPlan plan = ParseRequestHead(BrowserPost, request);
        StoreRequestBody(plan, Body, request);
        benchmark::DoNotOptimize(request.GetField("p2"));
        benchmark::DoNotOptimize(request.GetField("p1"));
    }
}
BENCHMARK(ParseBrowserPost);

void BuildFileReplyHead(benchmark::State& State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(FileReplyHead("Qarn Server 1.0.0.1", "text/html", TContentKind::Text, 1017));
}
BENCHMARK(BuildFileReplyHead);

} // namespace

BENCHMARK_MAIN();
