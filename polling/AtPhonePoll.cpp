#include "events/ReportEvent.h"
#include "phone/Phone.h"
#include "sms/SmsMessage.h"
#include "sms/SmsPdu.h"
#include "sms/StatusReport.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"
#include "polling/PhonePoller.h"
#include "polling/PollBase.h"
#include "routing/RouteTable.h"

namespace {

// One AT phone's check: connect, then poll cycles until the phone stops answering. EventPrefix is
// "COM1:" for the phone on COM1.
class TAtPoll : TPollBase {
public:
    explicit TAtPoll(TPhonePoller& Thread) : TPollBase(Thread, Prefix) {}

    void Run()
    {
        Thread.Wait(Thread.Times.StartWaitMs);
        while (!Thread.Terminated()) {
            const TLinkSnapshot link = Phone.Link.Now();
            if (!Route.Enabled.load() || link.SimStop != TSimStop::None)
                Thread.Wait(Thread.Times.SiemensIdleWaitMs);
            else if (!link.PortOpen())
                // A hung phone's port opens again at once: connect as soon as it has.
                Thread.Wait(link.Hung() ? Thread.Times.SiemensBusyWaitMs : Thread.Times.SiemensIdleWaitMs);
            else if (Connect())
                Poll();
        }
    }

private:
    // True once the phone answered. A send holding the phone (Busy) makes no port traffic,
    // and a port that fails at once takes no time either: both pause before the next try,
    // so neither spins nor fills the log.
    bool Connect()
    {
        const int64_t start = NowMs();
        ConnectedOpening = Phone.Link.Now().Opening;
        const TPhoneResult result = Phone.ConnectPhone();
        if (result == TPhoneResult::Busy) {
            Thread.Wait(Thread.Times.SiemensBusyWaitMs);
            return false;
        }
        if (const TSimStop stop = Phone.Link.Now().SimStop; stop != TSimStop::None) {
            Failed(KindError, EventPrefix + " " + SimStopName(stop) + "; the route stops until its settings change");
            return false;
        }
        if (result == TPhoneResult::NoLink) {
            Answered(false);
            Failed(KindAtPhoneProblem, EventPrefix + " can not connect to phone");
            if (NowMs() - start < Thread.Times.SiemensQuickFailMs)
                Thread.Wait(Thread.Times.SiemensIdleWaitMs);
            return false;
        }
        Answered(true);
        ReportEvent(KindPhoneOk, EventPrefix + " connect to phone " + Phone.Model.Get());
        return true;
    }

    // Cycles until the phone stops answering or an unexpected read error.
    void Poll()
    {
        while (!Thread.Terminated() && Cycle())
            Thread.Wait(Thread.Times.SiemensCycleWaitMs);
    }

    // One cycle; false to connect again, also when the port was opened again meanwhile (the
    // modem may have restarted: PIN, PDU mode and echo are to be set again).
    bool Cycle()
    {
        if (Reopened())
            return false;
        HandOverLineReports();
        if (Phone.ReadNetworkState() == TPhoneResult::NoLink)
            Failed(KindAtPhoneProblem, EventPrefix + " can not connect to phone");
        if (!Thread.Wait(Thread.Times.SiemensReadWaitMs) || Reopened())
            return false;
        int32_t location = 0;
        const TPhoneResult result = Phone.ReadMessage(location, Message);
        if (result == TPhoneResult::Ok) {
            Received(location);
            return true;
        }
        if (result == TPhoneResult::Timeout || result == TPhoneResult::EmptyLocation || result == TPhoneResult::Busy)
            return true;
        if (result == TPhoneResult::NoLink) {
            Answered(false);
            Failed(KindAtPhoneProblem, EventPrefix + " can not connect to phone");
        } else {
            Failed(KindAtPhoneProblem, EventPrefix + "error reading SMS message");
        }
        return false;
    }

    // The "+CDS:" reports any exchange read since the last cycle, in the order they came.
    void HandOverLineReports()
    {
        for (const std::string& hex : Phone.TakeReportUnits()) {
            const TResult<TStatusReport, TDecodeError> report = DecodeHexReport(hex);
            if (!report) {
                Failed(KindAtPhoneProblem, EventPrefix + "malformed SMS status report: " + hex);
                continue;
            }
            HandOver(report.Value());
            ReportEvent(KindPhoneOk, EventPrefix + "SMS status report for " + ReportText(report.Value()));
        }
    }

    // A message whose file cannot be written stays in the phone for a later cycle; one saved
    // already only gets its delete again. A malformed status report stays, told once.
    void Received(int32_t Location)
    {
        const bool report = Message.Kind == TSmsKind::StatusReport;
        if (report && !Message.Report) {
            Failed(KindAtPhoneProblem, EventPrefix + "malformed SMS status report " + std::to_string(Location) +
                                           " left in the phone: " + Message.UnitHex);
            return;
        }
        if (!SavedBefore()) {
            if (!SaveMessage())
                return;
            ReportEvent(KindPhoneOk, EventPrefix + (Message.ReadsAsDelivery ? ReadText(Location)
                                                                            : "read SMS status report " + std::to_string(Location) +
                                                                                  " for " + ReportText(*Message.Report)));
        }
        if (!Thread.Wait(Thread.Times.SiemensDeleteWaitMs))
            return;
        const std::string about =
            std::to_string(Location) + " from " + (Message.ReadsAsDelivery ? Message.Sender : Message.Report->Recipient);
        // Anything else (Busy: a send holds the phone) leaves the message to be read again later.
        const TPhoneResult result = Phone.DeleteMessage(Location);
        if (result == TPhoneResult::Ok) {
            Deleted();
            ReportEvent(KindPhoneOk, EventPrefix + "delete SMS message " + about);
        }
        else if (result == TPhoneResult::NoLink)
            Failed(KindAtPhoneProblem, EventPrefix + " can not connect to phone");
        else if (result == TPhoneResult::PhoneError)
            Failed(KindAtPhoneProblem, EventPrefix + "error deleting SMS message " + about);
    }

    // "read SMS message 3 from +12345678901: hello", by the kind of header.
    std::string ReadText(int32_t Location) const
    {
        const std::string at = std::to_string(Location) + " from " + Message.Sender;
        const std::string text = WideToCp1251(Message.Text);
        switch (Message.UdhKind) {
        case TUdhKind::None:
            return "read SMS message " + at + ": " + text;
        case TUdhKind::Concatenation:
            return "read concatenated (part " + std::to_string(Message.Udh[5]) + " from " +
                   std::to_string(Message.Udh[4]) + ") SMS message " + at + ": " + text;
        case TUdhKind::PortAddressing:
        case TUdhKind::Other:
            return "read non-text SMS message " + at;
        }
        return "read non-text SMS message " + at;
    }

    // "+12345678901: reference 17, received by the recipient"
    static std::string ReportText(const TStatusReport& Report)
    {
        return Report.Recipient + ": reference " + std::to_string(Report.Reference) + ", " +
               ReportStatusText(Report.Status);
    }

    static std::string Prefix(const TPhoneState& Port) { return Port.PortName() + ":"; }

    bool Reopened() const { return Phone.Link.Now().Opening != ConnectedOpening; }

    uint32_t ConnectedOpening = 0; // the phone's opening at the last connect
};

} // namespace

void PollAtPhone(TPhonePoller& Thread)
{
    TAtPoll(Thread).Run();
}
