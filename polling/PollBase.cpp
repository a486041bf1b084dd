#include "polling/PollBase.h"

#include "events/ReportEvent.h"
#include "events/TrafficCounter.h"
#include "platform/Clock.h"
#include "phone/Phone.h"
#include "polling/PhonePoller.h"
#include "polling/ReceivedMessageFiles.h"
#include "store/MessageRecorder.h"
#include "sms/CentreTime.h"
#include "sms/Concatenation.h"
#include "routing/RouteTable.h"

TPollBase::TPollBase(TPhonePoller& Thread, std::string (*Prefix)(const TPhoneState& Phone))
    : Thread(Thread), Route(Thread.Context.Route), Phone(*Route.Phone.load()), EventPrefix(Prefix(Phone)),
      Saved(SavedMarkPath(Thread.Context.MsgDir, Phone.PortName()))
{
}

bool TPollBase::SaveMessage()
{
    const TPollContext& context = Thread.Context;
    // A plain report gets no file and is not counted; one that reads as a delivery gets both here
    // and still goes to the recorder as a report below.
    if (!Message.Report || Message.ReadsAsDelivery) {
        // Leaving here keeps the recorder and the mark untouched, so a later try starts afresh
        // without a double record.
        if (!context.Files.Save(context.MsgDir, Message))
            return false;
        context.Received.Increment();
        Route.Activity.NoteReceived(NowMs());
    }
    if (Message.Report)
        HandOver(*Message.Report);
    else
        context.Recorder.RecordReceived({Message.Sender, Message.Text, context.RouteNo,
                                         CentreTimeMs(Message.Time, Message.TimeZone), ConcatenationOf(Message)});
    // Marked only after the file is written: a mark set earlier could let a message be deleted
    // that was never saved.
    Saved.Set(MarkOfMessage());
    return true;
}

void TPollBase::HandOver(const TStatusReport& Report)
{
    Thread.Context.Recorder.RecordReport({Thread.Context.RouteNo, Report});
}

void TPollBase::Failed(int Kind, const std::string& Text)
{
    ReportEvent(Kind, Text);
    Route.Activity.NoteError(Text, NowMs());
}

void TPollBase::Answered(bool Answers)
{
    Route.Activity.Answer.store(Answers ? TPhoneAnswer::Answers : TPhoneAnswer::Silent);
}

bool TPollBase::SavedBefore() const
{
    return Saved.Holds(MarkOfMessage());
}

void TPollBase::Deleted()
{
    Saved.Clear();
}

TSavedMark TPollBase::MarkOfMessage() const
{
    // The location alone would also match a later message stored in the same place; the digest
    // tells the two apart.
    return {Message.Location, MessageDigest(Message.ReadsAsDelivery ? ReceivedMessageText(Message) : Message.UnitHex)};
}
