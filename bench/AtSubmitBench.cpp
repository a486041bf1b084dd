// Single-part submits through the simulator paced as a real 115200-baud line. Besides the
// time per submit it reports the time the dialogue's bytes need on such a line (10 bit
// times per byte, both ways) and the overhead above it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tests/support/PhoneSimProcess.h"
#include "SubmitTiming.h"
#include "phone/Phone.h"
#include "sms/SmsPdu.h"
#include "sms/SmsMessage.h"

namespace {

constexpr int Baud = 115200;

// Bytes both ways of one submit with echo off: "AT+CMGS=n" CR, "\r\n> ", the unit and
// Ctrl-Z CR, then "\r\n+CMGS: ref\r\n\r\nOK\r\n".
size_t DialogueBytes(const TSubmitPdu& Pdu, const std::string& Reference)
{
    const std::string command = "AT+CMGS=" + std::to_string(Pdu.Octets.size() - static_cast<size_t>(Pdu.SmscOctets)) + "\r";
    const size_t sent = command.size() + 2 * Pdu.Octets.size() + 2;
    const size_t received = 4 + std::string("\r\n+CMGS: ").size() + Reference.size() + std::string("\r\n\r\nOK\r\n").size();
    return sent + received;
}

void BM_AtSubmit(benchmark::State& State)
{
    TTempDir home;
    const std::string devDir = home.Path() + "dev/";
    std::filesystem::create_directory(devDir);
    TPhoneSimProcess sim(devDir + "COM1", {"--baud", std::to_string(Baud), "--outbox", home.Path() + "outbox.txt"});
    TPhone phone(TPhoneFamily::SiemensAt);
    if (!phone.OpenPort(devDir, "COM1 baud=115200") || phone.ConnectPhone() != TPhoneResult::Ok) {
        State.SkipWithError("no phone");
        return;
    }
    TSmsMessage message = BenchSubmitMessage();
    const TSubmitPdu pdu = BuildSubmitPdu(message, phone.Smsc);

    double lineSeconds = 0;
    const double totalSeconds = TimeSubmits(State, phone, message, [&] {
        lineSeconds += 10.0 * static_cast<double>(DialogueBytes(pdu, message.ResultText)) / Baud;
    });
    const double submits = static_cast<double>(State.iterations());
    State.counters["submit_ms"] = 1000 * totalSeconds / submits;
    State.counters["line_ms"] = 1000 * lineSeconds / submits;
    State.counters["overhead_ms"] = 1000 * (totalSeconds - lineSeconds) / submits;
}

BENCHMARK(BM_AtSubmit)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
