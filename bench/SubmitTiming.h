#pragma once
// What the submit benchmarks share: the message they send and the timed loop of submits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "phone/Phone.h"
#include "sms/SmsMessage.h"

// A single-part message: 140 characters of 7-bit text.
inline TSmsMessage BenchSubmitMessage()
{
    TSmsMessage message;
    message.Destination = "+79001234567";
    message.Validity = 1440;
    message.Coding = TSmsCoding::Default7Bit;
    message.Text = std::u16string(140, u'x');
    return message;
}

// One submit per iteration; returns the seconds they took in all. AfterEach sees every
// accepted submit; a refused one ends the run with an error.
inline double TimeSubmits(benchmark::State& State, TPhone& Phone, TSmsMessage& Message,
                          const std::function<void()>& AfterEach = {})
{
    double seconds = 0;
    for (auto _ : State) {
        const auto start = std::chrono::steady_clock::now();
        const TPhoneResult result = Phone.SubmitMessage(Message);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != TPhoneResult::Ok) {
            State.SkipWithError("submit failed");
            break;
        }
        if (AfterEach)
            AfterEach();
    }
    return seconds;
}
