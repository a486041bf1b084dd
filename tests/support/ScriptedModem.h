#pragma once
// An AT modem on a pseudo-terminal whose submits answer as the test scripts them: every other
// command gets "OK", each submit ("AT+CMGS=n" CR, "> ", the unit and Ctrl-Z) the next answer
// of the script, and an accepted reference when the script has run out. Its thread reads the
// line until it is destroyed.
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/PseudoTerminal.h"

// How the modem answers one submit.
struct TSubmitAnswer {
    enum class TKind { Accept, Refuse, Silent } Kind = TKind::Accept;
    int Number = 0; // Accept: the message reference; Refuse: the +CMS ERROR code

    static TSubmitAnswer Accept(int Reference) { return {TKind::Accept, Reference}; }
    static TSubmitAnswer Refuse(int Code) { return {TKind::Refuse, Code}; }
    static TSubmitAnswer Silent() { return {TKind::Silent, 0}; }
};

class TScriptedModem {
public:
    // Links Path to the modem's device.
    explicit TScriptedModem(const std::string& Path)
    {
        Opened = static_cast<bool>(Terminal.Open()) && static_cast<bool>(Terminal.LinkTo(Path));
        if (Opened)
            Reader = std::thread([this] { Serve(); });
    }
    ~TScriptedModem()
    {
        Stop.store(true);
        if (Reader.joinable())
            Reader.join();
    }
    TScriptedModem(const TScriptedModem&) = delete;
    TScriptedModem& operator=(const TScriptedModem&) = delete;

    bool Ready() const { return Opened; }

    void Script(const std::vector<TSubmitAnswer>& Answers)
    {
        std::lock_guard hold(Lock);
        Pending.insert(Pending.end(), Answers.begin(), Answers.end());
    }
    // The units submitted so far, in hex, whatever their answer.
    std::vector<std::string> Units()
    {
        std::lock_guard hold(Lock);
        return Submits;
    }

private:
    static constexpr char CtrlZ = '\x1A';

    void Serve()
    {
        std::string line;
        bool inUnit = false;
        char buffer[256];
        while (!Stop.load()) {
            if (!Terminal.WaitReadable(20))
                continue;
            const size_t got = Terminal.Read(buffer, sizeof buffer).ValueOr(0);
            for (size_t i = 0; i < got; ++i) {
                const char byte = buffer[i];
                if (inUnit && byte == CtrlZ) {
                    Submitted(line);
                    line.clear();
                    inUnit = false;
                } else if (!inUnit && byte == '\r') {
                    if (line.empty())
                        continue; // the CR after a unit's Ctrl-Z
                    inUnit = line.starts_with("AT+CMGS=");
                    Say(inUnit ? "\r\n> " : "\r\nOK\r\n");
                    line.clear();
                } else if (byte != '\r' && byte != '\n') {
                    line += byte;
                }
            }
        }
    }

    void Submitted(const std::string& Unit)
    {
        TSubmitAnswer answer = TSubmitAnswer::Accept(0);
        {
            std::lock_guard hold(Lock);
            Submits.push_back(Unit);
            answer = TSubmitAnswer::Accept(static_cast<int>(Submits.size()));
            if (!Pending.empty()) {
                answer = Pending.front();
                Pending.pop_front();
            }
        }
        switch (answer.Kind) {
        case TSubmitAnswer::TKind::Accept: Say("\r\n+CMGS: " + std::to_string(answer.Number) + "\r\n\r\nOK\r\n"); break;
        case TSubmitAnswer::TKind::Refuse: Say("\r\n+CMS ERROR: " + std::to_string(answer.Number) + "\r\n"); break;
        case TSubmitAnswer::TKind::Silent: break;
        }
    }

    void Say(const std::string& Text) { (void)Terminal.Write(Text.data(), Text.size()); }

    TPseudoTerminal Terminal;
    bool Opened = false;
    std::atomic<bool> Stop{false};
    std::mutex Lock; // guards Pending and Submits
    std::deque<TSubmitAnswer> Pending;
    std::vector<std::string> Submits;
    std::thread Reader; // last: it uses everything above
};
