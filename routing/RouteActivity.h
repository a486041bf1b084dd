#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// Whether a route's phone answered the last try, its check thread's or a send's.
enum class TPhoneAnswer : int32_t {
    NotYet = 0,  // the port is open and no try has ended yet: waiting for the port's first answer
    Answers = 1, // the last try was answered
    Silent = 2,  // the last try went unanswered
};

constexpr const char* PhoneAnswerName(TPhoneAnswer Answer)
{
    switch (Answer) {
    case TPhoneAnswer::NotYet: return "not yet";
    case TPhoneAnswer::Answers: return "answers";
    case TPhoneAnswer::Silent: return "silent";
    }
    return "?";
}

// The moments of a route's last send and last received message and its last error with its
// moment, as the state page shows them; moments in milliseconds since the epoch, 0 for never.
struct TActivitySnapshot {
    int64_t LastSentMs = 0;
    int64_t LastReceivedMs = 0;
    int64_t LastErrorMs = 0;
    std::string LastError; // Windows-1251, as the events
};

// What a route did last: written by its senders and its check thread, read by the state page.
class TRouteActivity {
public:
    void NoteSent(int64_t NowMs);
    void NoteReceived(int64_t NowMs);
    void NoteError(std::string Text, int64_t NowMs);
    TActivitySnapshot Snapshot() const;

    std::atomic<TPhoneAnswer> Answer{TPhoneAnswer::NotYet}; // by the check thread and the senders

private:
    mutable std::mutex Lock; // guards Last
    TActivitySnapshot Last;
};
