/*
 * Binds a check to its thread's route and phone; the phone is dereferenced at once, so the route
 * must already have one.
 */
#include "polling/PhoneCheck.h"

#include "gsm/GSMPhone.h"
#include "polling/ChThread.h"
#include "web/Routes.h"

TPhoneCheck::TPhoneCheck(TChThread& Thread, std::string (*Prefix)(const std::string& PortNumber))
    : Thread(Thread), Route(::Route(Thread.RouteNo)), Phone(*Route.Phone.load()), P(Prefix(Phone.PortNumber.Get()))
{
}
