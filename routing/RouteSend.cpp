#include "routing/RouteSend.h"

#include "phone/Phone.h"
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

} // namespace

TPhoneResult RouteSend(TRoute& Route, TOutgoingText& Text, const TSendObserver& Observer)
{
    // A silent phone holds its lock for a whole send; a sender that cannot have it soon
    // fails as if the phone did not answer, instead of holding its client's connection.
    if (!Route.Lock.TryEnterFor(Route.LockWaitMs))
        return TPhoneResult::Timeout;
    const TLockGuard guard(Route.Lock, std::adopt_lock);
    const TBusyNotice notice(Observer);
    return Route.Phone.load()->SendSms(Text);
}
