#include "phone/Phone.h"
#include "phone/PlannedText.h"
#include "sms/GsmAlphabet.h"
#include "sms/SmsMessage.h"
#include "sms/TextParts.h"
#include "platform/Clock.h"

namespace {

// One day: 24 * 60 minutes.
constexpr int32_t ValidityMinutes = 1440;
// The concatenation header counts parts in one octet.
constexpr size_t MaxParts = 255;

// Concatenation header, 8-bit reference: length 05, element 00, element length 03, then
// reference, part count and part number: 05 00 03 2A 03 01 is part 1 of 3 of text 0x2A.
constexpr uint8_t ConcatLength = 5;
constexpr uint8_t ConcatElement = 0;
constexpr uint8_t ConcatElementLength = 3;

void SetConcatHeader(TSmsMessage& Message, uint8_t Ref, size_t Parts, size_t Part)
{
    Message.UdhKind = TUdhKind::Concatenation;
    Message.Udh.fill(0);
    Message.Udh[0] = ConcatLength;
    Message.Udh[1] = ConcatElement;
    Message.Udh[2] = ConcatElementLength;
    Message.Udh[3] = Ref;
    Message.Udh[4] = static_cast<uint8_t>(Parts);
    Message.Udh[5] = static_cast<uint8_t>(Part);
}

TSmsMessage SubmitTo(const std::string& Number)
{
    TSmsMessage message;
    message.Destination = Number;
    message.Validity = ValidityMinutes;
    message.Kind = TSmsKind::Submitted;
    message.MessageClass = 0;
    message.Compressed = 0;
    message.Coding = TSmsCoding::Default7Bit;
    return message;
}

} // namespace

int TPhone::PartPauseMs() const
{
    return Family == TPhoneFamily::NokiaFrames ? SendLimits.NokiaPartPauseMs : SendLimits.SiemensPartPauseMs;
}

TPhoneResult TPhone::SendSms(TOutgoingText& Sms)
{
    const TTextParts plan = PlanTextParts(Sms.Text);
    if (plan.Parts.size() > MaxParts)
        return TPhoneResult::TooLong;
    const TSendHold sending(Link);
    TSmsMessage message = SubmitTo(Sms.Number);
    message.Coding = plan.Coding;

    TPhoneResult result = TPhoneResult::Ok;
    const size_t parts = plan.Parts.size();
    Sms.Parts = static_cast<int32_t>(parts);
    if (parts > 1) {
        const uint8_t ref = static_cast<uint8_t>(RefCounter.load() & 0xFF);
        const int pauseMs = PartPauseMs();
        for (size_t k = 1; k <= parts; ++k) {
            SetConcatHeader(message, ref, parts, k);
            message.Text = plan.Parts[k - 1];
            // A refused part fails the whole text: a later part that goes out does not hide it.
            const TPhoneResult part = SubmitMessage(message);
            if (result == TPhoneResult::Ok)
                result = part;
            Sms.Result += std::to_string(k) + ":" + message.ResultText + ",";
            SleepMs(pauseMs);
        }
    } else {
        message.UdhKind = TUdhKind::None;
        message.Text = Sms.Text;
        result = SubmitMessage(message);
        Sms.Result += message.ResultText;
    }
    RefCounter.fetch_add(1);
    return result;
}

TPhoneResult TPhone::SendPlanned(const TPlannedText& Text, const TPartObserver& Observer)
{
    const TSendHold sending(Link);
    TSmsMessage message = SubmitTo(Text.Number);
    message.Coding = Text.Plan.Coding;
    if (Text.Report)
        message.Kind = TSmsKind::StatusReport;
    const size_t parts = Text.Plan.Parts.size();
    for (size_t k = 1; k <= parts; ++k) {
        if (k <= Text.Skipped.size() && Text.Skipped[k - 1])
            continue;
        if (parts > 1)
            SetConcatHeader(message, Text.Reference, parts, k);
        message.Text = Text.Plan.Parts[k - 1];
        message.Septets = message.Coding == TSmsCoding::Default7Bit ? GsmSeptets(message.Text) : std::nullopt;
        message.ResultText.clear();
        message.SubmitReference = -1;
        if (!Observer.Writing(static_cast<int>(k)))
            return TPhoneResult::Stopped;
        const TPhoneResult result = SubmitMessage(message);
        const std::optional<int> phoneRef =
            message.SubmitReference >= 0 ? std::optional<int>(message.SubmitReference) : std::nullopt;
        Observer.Written(static_cast<int>(k), result, message.ResultText, phoneRef);
        if (result != TPhoneResult::Ok)
            return result;
        if (parts > 1)
            SleepMs(PartPauseMs());
    }
    return TPhoneResult::Ok;
}
