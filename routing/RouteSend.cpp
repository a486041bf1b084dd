#include "routing/RouteSend.h"

#include "phone/Phone.h"
#include "platform/Clock.h"
#include "routing/Route.h"
#include "sms/SmsMessage.h"

namespace {

class TBusyNotice {
public:
    explicit TBusyNotice(const TSendObserver& Observer) : Observer(Observer) { Tell(true); }
    ~TBusyNotice() { Tell(false); }
    TBusyNotice(const TBusyNotice&) = delete;
    TBusyNotice& operator=(const TBusyNotice&) = delete;

private:
    void Tell(bool Sending) const
    {
        if (Observer)
            Observer(Sending);
    }

    const TSendObserver& Observer;
};

// A send is a try of the phone as well: one unanswered shows at once on the state page. A
// send its sender stopped says nothing of the phone.
void NoteSendResult(TRouteActivity& Activity, TPhoneResult Result, const std::string& Reply)
{
    if (Result == TPhoneResult::Stopped)
        return;
    const int64_t now = NowMs();
    if (Result == TPhoneResult::Ok)
        Activity.NoteSent(now);
    else
        Activity.NoteError(std::string("send: ") + PhoneResultName(Result) + " " + Reply, now);
    if (Result == TPhoneResult::Ok || Result == TPhoneResult::SubmitFailed)
        Activity.Answer.store(TPhoneAnswer::Answers);
    else if (Result == TPhoneResult::NoLink || Result == TPhoneResult::Timeout)
        Activity.Answer.store(TPhoneAnswer::Silent);
}

} // namespace

TPhoneResult RouteSend(TRoute& Route, TOutgoingText& Text, const TSendObserver& Observer)
{
    return RouteSendWith(Route, [&Text](TPhone& Phone) { return Phone.SendSms(Text); }, Observer, Text.Result);
}

TPhoneResult RouteSendWith(TRoute& Route, const std::function<TPhoneResult(TPhone&)>& Send,
                           const TSendObserver& Observer, const std::string& Reply)
{
    // A silent phone holds its lock for a whole send; a sender that cannot have it soon
    // fails as if the phone did not answer, instead of holding its client's connection.
    if (!Route.Lock.TryEnterFor(Route.LockWaitMs))
        return TPhoneResult::Timeout;
    const TLockGuard guard(Route.Lock, std::adopt_lock);
    const TBusyNotice notice(Observer);
    const TPhoneResult result = Send(*Route.Phone.load());
    NoteSendResult(Route.Activity, result, Reply);
    return result;
}
