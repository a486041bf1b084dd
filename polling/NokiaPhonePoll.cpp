#include "events/ReportEvent.h"
#include "phone/Phone.h"
#include "sms/SmsMessage.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"
#include "polling/PhonePoller.h"
#include "polling/PollBase.h"
#include "routing/RouteTable.h"

namespace {

constexpr int DeleteAttempts = 3;

// One frame-protocol phone's check: EventPrefix is "1:" for the phone on COM1.
class TNokiaPoll : TPollBase {
public:
    explicit TNokiaPoll(TPhonePoller& Thread) : TPollBase(Thread, Prefix) {}

    void Run()
    {
        Thread.Wait(Thread.Times.StartWaitMs);
        while (!Thread.Terminated())
            Thread.Wait(Cycle());
    }

private:
    // One cycle; gives the wait before the next.
    int Cycle()
    {
        if (!Route.Enabled.load() || !Phone.Link.Now().PortOpen())
            return Thread.Times.NokiaIdleWaitMs;
        Phone.ReadNetworkState();
        const bool answered = Phone.ReadMemoryStatus() == TPhoneResult::Ok;
        Answered(answered);
        if (!answered) {
            Failed(KindPhoneFailure, "error reading SMS status");
            return Thread.Times.NokiaErrorWaitMs;
        }
        const int32_t locations = Phone.MemoryUsed.load() + Phone.MemoryFree.load();
        Phone.ReadPhoneStatus();
        if (Phone.ReadSmsStatus() != TPhoneResult::Ok) {
            Failed(KindPhoneFailure, EventPrefix + "error reading SMS status");
            return Thread.Times.NokiaErrorWaitMs;
        }
        Scan(locations, Phone.SmsTotal.load());
        return Thread.Times.NokiaCycleWaitMs;
    }

    // Reads locations 1 upwards until Remaining messages are saved, a read goes unanswered
    // or the locations end. A message whose file cannot be written stays in the phone; one
    // saved already only gets its delete again.
    void Scan(int32_t Locations, int32_t Remaining)
    {
        // Only a saved message lowers Remaining, so empty locations do not count: with 2 messages
        // at 1 and 4, both saved, the scan reads 1 to 4 and stops there.
        for (int32_t location = 1; Remaining > 0 && location <= Locations && !Thread.Terminated(); ++location) {
            const TPhoneResult result = Phone.ReadMessage(location, Message);
            if (result == TPhoneResult::Timeout)
                return;
            const bool savedBefore = result == TPhoneResult::Ok && SavedBefore();
            if (result == TPhoneResult::Ok && (savedBefore || SaveMessage())) {
                if (!savedBefore)
                    ReportEvent(KindPhoneOk, EventPrefix + "read SMS message from " + About());
                Delete(location);
                --Remaining;
            } else if (result != TPhoneResult::Ok && result != TPhoneResult::EmptyLocation) {
                Failed(KindPhoneFailure, EventPrefix + "error reading SMS message");
            }
            if (Remaining > 0 && location < Locations)
                SleepMs(Thread.Times.NokiaLocationPauseMs);
        }
    }

    // Gives up after DeleteAttempts tries. About still describes the right message because no
    // other read comes between its read and this delete.
    void Delete(int32_t Location)
    {
        bool deleted = false;
        for (int attempt = 0; attempt < DeleteAttempts && !deleted; ++attempt)
            deleted = Phone.DeleteMessage(Location) == TPhoneResult::Ok;
        if (deleted) {
            Deleted();
            ReportEvent(KindPhoneOk, EventPrefix + "delete SMS message from " + About());
        }
        else
            Failed(KindPhoneFailure, EventPrefix + "error deleting SMS message from " + About());
    }

    // "+12345678901: hello"
    std::string About() const { return Message.Sender + ": " + WideToCp1251(Message.Text); }

    static std::string Prefix(const TPhoneState& Port)
    {
        // A device path wins when set; otherwise the port number gives a prefix such as "1:".
        const std::string path = Port.DevicePath.Get();
        return (path.empty() ? Port.PortNumber.Get() : path) + ":";
    }
};

} // namespace

void PollNokiaPhone(TPhonePoller& Thread)
{
    TNokiaPoll(Thread).Run();
}
