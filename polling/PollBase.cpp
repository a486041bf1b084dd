#include "polling/PollBase.h"

#include "events/TrafficCounter.h"
#include "phone/Phone.h"
#include "polling/PhonePoller.h"
#include "polling/ReceivedMessageFiles.h"
#include "routing/RouteTable.h"

TPollBase::TPollBase(TPhonePoller& Thread, std::string (*Prefix)(const std::string& PortNumber))
    : Thread(Thread), Route(Thread.Context.Route), Phone(*Route.Phone.load()), EventPrefix(Prefix(Phone.PortNumber.Get()))
{
}

bool TPollBase::SaveMessage()
{
    const TPollContext& context = Thread.Context;
    if (!context.Files.Save(context.MsgDir, Message))
        return false;
    context.Received.Increment();
    return true;
}
