/*
 * Brings up the phone routes from the settings and provides the route lookup through which paging
 * messages are sent. StartRoutes takes the routes in turn: each gets a phone, and an enabled one
 * also gets a first attempt at its port and a polling thread. Phones and threads are created with
 * new and handed to the route table's atomic pointers; nothing here frees them. SnppRouteFinder
 * works on the same table but reads it at each call, since start-up builds the finder before
 * StartRoutes has run.
 */
#include "app/RouteStartup.h"

#include <system_error>

#include "app/GatewayState.h"
#include "events/ReportEvent.h"
#include "app/Restart.h"
#include "storage/SettingsKeys.h"
#include "phone/Phone.h"
#include "polling/PhonePoller.h"
#include "storage/SettingsFile.h"
#include "routing/FinishedSend.h"
#include "routing/RouteSend.h"
#include "routing/SendReport.h"
#include "routing/RouteTable.h"
#include "sms/SmsMessage.h"

namespace {

// Under the program directory: the links dev/COM1 ... that name a route's device.
constexpr const char* DeviceLinkDir = "dev/";

// A phone without a family gets none: its thread idles.
TPhonePoller::THandler HandlerOf(std::optional<TPhoneFamily> Family)
{
    if (!Family)
        return {};
    switch (*Family) {
    case TPhoneFamily::NokiaFrames:
        return PollNokiaPhone;
    case TPhoneFamily::SiemensAt:
        return PollAtPhone;
    }
    return {};
}

// The phone's worker tells each change of its port once.
void ReportPortChange(const TPhone& Phone, TPortChange Change, int HangLimit)
{
    // A reopened port is reported as an error although it is open again, because the phone had
    // stopped answering.
    switch (Change) {
    case TPortChange::Opened:
        ReportEvent(KindState, "Start GSM interface on serial port " + Phone.PortName());
        return;
    case TPortChange::Lost:
        ReportEvent(KindError, "Lost GSM interface on serial port " + Phone.PortName());
        return;
    case TPortChange::Reopened:
        ReportEvent(KindError, "GSM interface on serial port " + Phone.PortName() + " opened again: " +
                                   std::to_string(HangLimit) + " commands in a row unanswered");
        return;
    }
}

// Needs the route's phone and State.Recorder in place, as both are dereferenced here.
void StartCheckThread(TGatewayState& State, int RouteNo, const TPollTimes& Times)
{
    TRoute& Route = State.Routes.At(RouteNo);
    auto* thread = new TPhonePoller(
        {Route, State.StatReceived, State.MsgPath, State.ReceivedFiles, *State.Recorder, RouteNo}, Times);
    // The handler and the route's pointer are both set before Resume, so the running thread finds
    // them ready.
    thread->OnCheck = HandlerOf(Route.Phone.load()->Family);
    Route.CheckThread.store(thread);
    // Thrown rather than reported: a thread that can't start ends the whole start-up, whereas a
    // port that can't be opened does not.
    if (const TStatus started = thread->Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
}

// Limits is this route's own copy, so the settings written over it leave the caller's untouched.
void StartRoute(TGatewayState& State, int n, TPhoneLimits Limits, const TPollTimes& Times)
{
    using namespace Settings;
    TSettingsFile& config = *State.ConfigFile;
    TRoute& route = State.Routes.At(n);
    const bool enabled = config.ReadBool(RouteKey(GsmEn, n), GsmEnDefault);
    const int32_t type = config.ReadInteger(RouteKey(GsmPhoneType, n), GsmPhoneTypeDefault);
    // The settings hold seconds and the limits milliseconds: 30 becomes 30000.
    Limits.PortRetryMs = config.ReadInteger(PortRetryTime, PortRetryTimeDefault) * 1000;
    Limits.At.HangLimit = config.ReadInteger(PhoneHangLimit, PhoneHangLimitDefault);
    Limits.At.SimReadyMs = config.ReadInteger(SimReadyTime, SimReadyTimeDefault) * 1000;
    auto* phone = new TPhone(PhoneFamilyOfSetting(type), Limits);
    route.PortStr = config.ReadString(RouteKey(GsmPortStr, n), GsmPortStrDefault(n));
    phone->Smsc = config.ReadString(RouteKey(GsmSmsc, n), "");
    phone->SimPin = config.ReadString(RouteKey(GsmPin, n), "");
    route.PhonePrefix = config.ReadString(RouteKey(GsmPhonePrefix, n), "");
    route.LockWaitMs = config.ReadInteger(RouteWaitTime, RouteWaitTimeDefault) * 1000;
    // Stored once the phone has its SMSC and PIN, and before Enabled, so a thread that sees the
    // route enabled also finds a complete phone.
    route.Phone.store(phone);
    route.Enabled.store(enabled);
    // A disabled route keeps its phone, so its settings can still be read, but gets neither a port
    // nor a thread.
    if (!enabled) {
        ReportEvent(KindState, "GSM interface on serial port " + phone->PortName() + " disabled");
        return;
    }
    // Set before the port is opened and the worker starts. The hang limit is copied, because
    // Limits is gone once this function returns while the callback lives on with the phone.
    phone->OnPortChange = [phone, hangLimit = Limits.At.HangLimit](TPortChange Change) {
        ReportPortChange(*phone, Change, hangLimit);
    };
    if (phone->OpenPort(State.ProgramDir + DeviceLinkDir, route.PortStr))
        ReportEvent(KindState, "Start GSM interface on serial port " + phone->PortName());
    else
        ReportEvent(KindError, "Can not start GSM interface on serial port " + phone->PortName() + ": " +
                                   phone->OpenProblem.Get());
    // Also for a port that failed: its phone's worker keeps opening it again.
    StartCheckThread(State, n, Times);
}

} // namespace

// Routes are numbered from 1, in the table as in the names of their settings.
void StartRoutes(TGatewayState& State, const TPhoneLimits& Limits, const TPollTimes& Times)
{
    for (int n = 1; n <= RouteCount; ++n)
        StartRoute(State, n, Limits, Times);
    // The probe keeps a reference to the route table, so State has to outlive the restarter's use
    // of it.
    if (State.Restarter != nullptr)
        State.Restarter->SetSendingProbe([&Routes = State.Routes] { return AnyRouteSending(Routes); });
}

// Routes and Recorder are held by reference and must outlive the finder and the sends it returns;
// Observer is copied.
TSnppRouteFinder SnppRouteFinder(TRouteTable& Routes, TSendObserver Observer, TMessageRecorder& Recorder)
{
    return [&Routes, Observer, &Recorder](const std::string& Number) -> std::optional<TSnppRoute> {
        const std::optional<int> n = SelectRoute(Routes, Number);
        if (!n)
            return std::nullopt;
        TRoute& route = Routes.At(*n);
        // The route number is copied, since the optional it came from ends with this call while
        // the send runs later.
        return TSnppRoute{[&route, n = *n, Observer, &Recorder](const std::string& To, const std::u16string& Text,
                                             const std::string& PeerAddress) {
            TOutgoingText sms;
            sms.Number = To;
            sms.Text = Text;
            const TPhoneResult result = RouteSend(route, sms, Observer);
            // Failed sends are recorded and reported as well, before the result is reduced to the
            // three outcomes the paging client can be told.
            Recorder.RecordSend(FinishedSendOf(sms, n, result));
            ReportSend(*route.Phone.load(), sms, result, "  snpp:" + PeerAddress);
            // An overlong text has its own outcome; every other failure becomes NotSent.
            if (result == TPhoneResult::TooLong)
                return TSnppSendOutcome::TooLarge;
            return result == TPhoneResult::Ok ? TSnppSendOutcome::Sent : TSnppSendOutcome::NotSent;
        }};
    };
}
