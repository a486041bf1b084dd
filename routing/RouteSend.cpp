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
    return RouteSendWith(Route, [&Text](TPhone& Phone) { return Phone.SendSms(Text); }, Observer);
}

TPhoneResult RouteSendWith(TRoute& Route, const std::function<TPhoneResult(TPhone&)>& Send,
                           const TSendObserver& Observer)
{
    TLockGuard guard(Route.Lock);
    const TBusyNotice notice(Observer);
    return Send(*Route.Phone.load());
}
