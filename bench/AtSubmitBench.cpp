// Single-part submits through the simulator paced as a real 115200-baud line. Besides the
// time per submit it reports the time the dialogue's bytes need on such a line (10 bit
// times per byte, both ways) and the overhead above it. With noise 1 the simulator is the
// generic modem sending unsolicited lines about every 5 ms, also inside its replies: their
// bytes and their filtering count as overhead.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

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
    std::vector<std::string> options = {"--baud", std::to_string(Baud), "--outbox", home.Path() + "outbox.txt"};
    if (State.range(0) != 0)
        options.insert(options.end(), {"--modem", "generic", "--unsolicited", "5", "--seed", "3"});
    TPhoneSimProcess sim(devDir + "COM1", options);
    TPhone phone(TPhoneFamily::SiemensAt);
    if (!phone.OpenPort(devDir, "COM1 baud=115200") || phone.ConnectPhone() != TPhoneResult::Ok) {
        State.SkipWithError("no phone");
        return;
    }
    TSmsMessage message = BenchSubmitMessage();
    const TSubmitPdu pdu =
        BuildSubmitPdu(message, phone.Smsc, phone.OtherMaker.load() ? TEmptySmsc::ZeroLength : TEmptySmsc::TypeOctet);

    double lineSeconds = 0;
    const double totalSeconds = TimeSubmits(State, phone, message, [&] {
        lineSeconds += 10.0 * static_cast<double>(DialogueBytes(pdu, message.ResultText)) / Baud;
    });
    const double submits = static_cast<double>(State.iterations());
    State.counters["submit_ms"] = 1000 * totalSeconds / submits;
    State.counters["line_ms"] = 1000 * lineSeconds / submits;
    State.counters["overhead_ms"] = 1000 * (totalSeconds - lineSeconds) / submits;
}

BENCHMARK(BM_AtSubmit)->ArgName("noise")->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
