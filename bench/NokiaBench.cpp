// The frame receiver's octet rate in process, and single-part submits through the simulator
// in Nokia mode paced as a real 115200-baud line: the time per submit besides the time its
// frames need on such a line (10 bit times per octet, both ways).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tests/support/PhoneSimProcess.h"
#include "SubmitTiming.h"
#include "phone/Phone.h"
#include "phone/nokia/NokiaFrame.h"
#include "phone/nokia/NokiaMessages.h"
#include "platform/Clock.h"

namespace {

constexpr int Baud = 115200;

void BM_NokiaReceiverFeed(benchmark::State& State)
{
    TOctets message(400);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 31);
    TOctets stream;
    for (int m = 0; m < 16; ++m)
        for (const TOctets& block : MessageFrameData(message, m))
            for (uint8_t octet : BuildFrame(NokiaWire::TypeSmsFolder, block, NokiaWire::AddrComputer, NokiaWire::AddrPhone))
                stream.push_back(octet);
    TNokiaReceiver receiver;
    size_t messages = 0;
    for (auto _ : State) {
        for (uint8_t octet : stream)
            if (receiver.Feed(octet) == TFrameStep::Accepted && receiver.MessageComplete())
                ++messages;
        benchmark::DoNotOptimize(messages);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * stream.size()));
}
BENCHMARK(BM_NokiaReceiverFeed);

// Octets on the line for one submit: its frames, the phone's acknowledgement of each, the
// phone's answer and our acknowledgement of it.
size_t SubmitLineOctets(const TOctets& Submit)
{
    const size_t ack = BuildFrame(NokiaWire::TypeAck, AckData(0, 0)).size();
    size_t octets = 0;
    for (const TOctets& block : MessageFrameData(Submit, 0))
        octets += BuildFrame(NokiaWire::TypeSms, block).size() + ack;
    return octets + BuildFrame(NokiaWire::TypeSms, TOctets(6)).size() + ack;
}

void BM_NokiaSubmit(benchmark::State& State)
{
    TTempDir home;
    const std::string devDir = home.Path() + "dev/";
    std::filesystem::create_directory(devDir);
    TPhoneSimProcess sim(devDir + "COM1",
                         {"--mode", "nokia", "--baud", std::to_string(Baud), "--outbox", home.Path() + "outbox.txt"});
    TPhone phone(TPhoneFamily::NokiaFrames);
    if (!phone.OpenPort(devDir, "COM1")) {
        State.SkipWithError("no port");
        return;
    }
    for (int waited = 0; phone.Model.Get().empty() && waited < 5000; waited += 10)
        SleepMs(10);
    TSmsMessage message = BenchSubmitMessage();
    const double lineSeconds = 10.0 * static_cast<double>(SubmitLineOctets(*BuildSubmitMessage(message, ""))) / Baud;
    const double totalSeconds = TimeSubmits(State, phone, message);
    const double submits = static_cast<double>(State.iterations());
    State.counters["submit_ms"] = 1000 * totalSeconds / submits;
    State.counters["line_ms"] = 1000 * lineSeconds;
    State.counters["overhead_ms"] = 1000 * (totalSeconds / submits - lineSeconds);
}
BENCHMARK(BM_NokiaSubmit)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
