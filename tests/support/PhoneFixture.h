#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PhoneSimProcess.h"
#include "phone/Phone.h"
#include "text/Cp1251.h"
#include "platform/PseudoTerminal.h"

// Limits for a phone that is expected to answer: a reply has two seconds to start.
inline TPhoneLimits AnsweringLimits()
{
    TPhoneLimits limits;
    limits.At.LockWaitMs = 2000;
    limits.At.ReplyWaitMs = 10;
    limits.At.ReplyMaxWaits = 200;
    limits.At.PromptWaitMs = 10;
    limits.At.IdleStepMs = 20;
    return limits;
}

// Limits for a phone that is expected to stay silent: silence is taken after 100 ms.
inline TPhoneLimits SilentLimits()
{
    TPhoneLimits limits = AnsweringLimits();
    limits.At.ReplyMaxWaits = 10;
    return limits;
}

// A program directory with dev/COM1 for an AT phone: either a simulator process or a
// pseudo-terminal the test itself answers on.
class AtPhoneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(DevDir());
        std::filesystem::create_directory(Inbox());
    }

    std::string DevDir() const { return Home.Path() + "dev/"; }

    std::string Inbox() const { return Home.Path() + "inbox/"; }
    std::string Outbox() const { return Home.Path() + "outbox.txt"; }
    std::string Link() const { return Home.Path() + "dev/COM1"; }

    void StartSim(std::vector<std::string> Options = {})
    {
        Phone.reset();
        Sim.reset();
        Options.insert(Options.begin(), {"--inbox", Inbox(), "--outbox", Outbox()});
        Sim = std::make_unique<TPhoneSimProcess>(Link(), Options);
    }

    // The far end is this test: it reads what the phone writes and answers by hand.
    TPseudoTerminal& StartTerminal()
    {
        Terminal = std::make_unique<TPseudoTerminal>();
        EXPECT_TRUE(Terminal->Open());
        EXPECT_TRUE(Terminal->LinkTo(Link()));
        return *Terminal;
    }

    TPhone& OpenPhone(const TPhoneLimits& Limits = AnsweringLimits())
    {
        Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, Limits);
        EXPECT_TRUE(Phone->OpenPort(DevDir(), "COM1 baud=19200")) << Cp1251ToUtf8(Phone->LastError.Get());
        return *Phone;
    }

    // Everything the phone wrote to the test's terminal within WaitMs.
    std::string Written(int WaitMs)
    {
        std::string bytes;
        char buffer[512];
        while (Terminal->WaitReadable(WaitMs)) {
            const size_t got = Terminal->Read(buffer, sizeof buffer).ValueOr(0);
            if (got == 0)
                break;
            bytes.append(buffer, got);
        }
        return bytes;
    }

    TTempDir Home;
    std::unique_ptr<TPhoneSimProcess> Sim;
    std::unique_ptr<TPseudoTerminal> Terminal;
    std::unique_ptr<TPhone> Phone; // declared last: closes its port first
};
