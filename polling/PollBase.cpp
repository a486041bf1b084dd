#include "polling/PollBase.h"

#include "phone/Phone.h"
#include "polling/PhonePoller.h"
#include "routing/RouteTable.h"

TPollBase::TPollBase(TPhonePoller& Thread, std::string (*Prefix)(const std::string& PortNumber))
    : Thread(Thread), Route(TRouteTable::At(Thread.RouteNo)), Phone(*Route.Phone.load()), P(Prefix(Phone.PortNumber.Get()))
{
}
