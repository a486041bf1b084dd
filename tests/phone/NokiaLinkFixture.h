#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "phone/Phone.h"
#include "phone/nokia/NokiaFrame.h"
#include "platform/Clock.h"
#include "platform/PseudoTerminal.h"
#include "sms/SmsPdu.h"
#include "tools/phonesim/Mailbox.h"
#include "tools/phonesim/NokiaMode.h"
#include "tools/phonesim/SimLine.h"
#include "tools/phonesim/NokiaSim.h"

// A type-0 phone object on a real pseudo-terminal whose far end is the simulated phone.
// Everything the gateway writes is kept in Wire.
class NokiaLink : public ::testing::Test {
protected:
    static TNokiaLimits FastLimits()
    {
        TNokiaLimits limits;
        limits.ConnectPollMs = 5;
        limits.QuietWaitMs = 10;
        limits.StartupPauseMs = 1;
        limits.IdentityPauseMs = 20;
        limits.RequestLimitMs = 3000;
        limits.SubmitLimitMs = 3000;
        return limits;
    }

    void SetUp() override
    {
        char pattern[] = "/tmp/qarn-nokia-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Home = pattern;
        std::filesystem::create_directory(Home / "dev");
        std::filesystem::create_directory(Home / "inbox");
        ASSERT_TRUE(Line->Open());
        ASSERT_TRUE(Line->LinkTo((Home / "dev" / "COM1").string()));
        Mailbox = std::make_unique<TMailbox>((Home / "inbox").string(), (Home / "outbox.txt").string());
        Sim = std::make_unique<TNokiaSim>(*Mailbox);
    }

    void TearDown() override
    {
        Phone.reset();
        StopPump();
        std::filesystem::remove_all(Home);
    }

    void StopPump()
    {
        Stop = true;
        if (Pump.joinable())
            Pump.join();
    }

    // The far end goes away: the simulated phone stops and its side of the line closes.
    void HangUp()
    {
        StopPump();
        SimLine.reset();
        Line.reset();
    }

    // Starts the simulated phone (Sim may be replaced before) and opens the port; with
    // WaitForIdentity, returns once the phone's identity has come in.
    void Open(const TNokiaLimits& Limits, bool WaitForIdentity = true)
    {
        Pump = std::thread([this] {
            TNokiaPumpHooks hooks;
            hooks.OnInput = [this](std::span<const uint8_t> Octets) {
                std::lock_guard<std::mutex> guard(WireLock);
                Wire.insert(Wire.end(), Octets.begin(), Octets.end());
            };
            hooks.OnNote = [this](const std::string& Note) {
                std::lock_guard<std::mutex> guard(WireLock);
                Notes.push_back(Note);
            };
            PumpNokia(*Sim, *SimLine, Stop, hooks);
        });
        TPhoneLimits limits;
        limits.Nokia = Limits;
        Phone = std::make_unique<TPhone>(TPhoneFamily::NokiaFrames, limits);
        ASSERT_TRUE(Phone->OpenPort((Home / "dev").string() + "/", "COM1")) << Phone->LastError.Get();
        if (WaitForIdentity) {
            ASSERT_TRUE(WaitUntil([&] { return !Phone->Model.Get().empty(); })) << "no identity";
        }
    }

    static bool WaitUntil(const std::function<bool()>& Done, int LimitMs = 5000)
    {
        const int64_t end = NowMs() + LimitMs;
        while (!Done()) {
            if (NowMs() > end)
                return false;
            SleepMs(5);
        }
        return true;
    }

    // Drops an SMS-DELIVER unit into the phone's inbox as file Name.
    void Store(const std::string& Name, const TOctets& Pdu)
    {
        std::ofstream((Home / "inbox" / Name).string()) << OctetsToHex(Pdu) << "\n";
    }

    size_t StoredCount() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(Home / "inbox"),
                                                 std::filesystem::directory_iterator()));
    }

    std::vector<std::string> NotesCopy()
    {
        std::lock_guard<std::mutex> guard(WireLock);
        return Notes;
    }

    std::string Outbox() const
    {
        std::ifstream file((Home / "outbox.txt").string());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    TOctets WireCopy()
    {
        std::lock_guard<std::mutex> guard(WireLock);
        return Wire;
    }

    // The link's life on the wire: 'W' for a wake-up, 'K' for a phone-status frame (the
    // keep-alive; the start-up sends one too).
    std::string WireEvents()
    {
        TNokiaReceiver receiver(NokiaWire::AddrPhone, NokiaWire::AddrComputer);
        std::string seen;
        for (uint8_t octet : WireCopy()) {
            if (receiver.State() == TNokiaReceiver::TState::WaitStart && octet == NokiaWire::WakeUpEnd)
                seen += 'W';
            if (receiver.Feed(octet) == TFrameStep::Accepted && receiver.Type() == NokiaWire::TypePhoneStatus)
                seen += 'K';
        }
        return seen;
    }

    // The frames the gateway wrote, parsed as the phone parses them.
    std::vector<std::pair<uint8_t, TOctets>> WireFrames()
    {
        TNokiaReceiver receiver(NokiaWire::AddrPhone, NokiaWire::AddrComputer);
        std::vector<std::pair<uint8_t, TOctets>> frames;
        for (uint8_t octet : WireCopy())
            if (receiver.Feed(octet) == TFrameStep::Accepted && receiver.MessageComplete())
                frames.emplace_back(receiver.Type(), TOctets(receiver.Message().begin(), receiver.Message().end()));
        return frames;
    }

    std::filesystem::path Home;
    std::unique_ptr<TPseudoTerminal> Line = std::make_unique<TPseudoTerminal>();
    std::unique_ptr<TSimLine> SimLine = std::make_unique<TSimLine>(*Line, 0, 0);
    std::unique_ptr<TMailbox> Mailbox;
    std::unique_ptr<TNokiaSim> Sim;
    std::unique_ptr<TPhone> Phone;
    std::atomic<bool> Stop{false};
    std::thread Pump;
    std::mutex WireLock;
    TOctets Wire;
    std::vector<std::string> Notes;
};
