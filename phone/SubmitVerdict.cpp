#include "phone/SubmitVerdict.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace {

// Names for the table's bool column, so that a row reads as a verdict; they end up in
// TCmsError::Permanent.
constexpr bool Permanent = true;
constexpr bool Temporary = false;

// +CMS ERROR codes: 0-127 the network's RP causes, 128-255 the TP failure causes, 300 and
// above the phone's own. Permanent: this message is at fault (number, content, service);
// temporary: the network, the SIM or the phone may get better, or another route may do.
constexpr std::array<TCmsError, 71> CmsErrors = {{
    {1, "unassigned number", Permanent},
    {8, "operator determined barring", Permanent},
    {10, "call barred", Permanent},
    {21, "short message transfer rejected", Permanent},
    {27, "destination out of service", Temporary},
    {28, "unidentified subscriber", Temporary},
    {29, "facility rejected", Permanent},
    {30, "unknown subscriber", Temporary},
    {38, "network out of order", Temporary},
    {41, "temporary failure", Temporary},
    {42, "congestion", Temporary},
    {47, "resources unavailable", Temporary},
    {50, "requested facility not subscribed", Permanent},
    {69, "requested facility not implemented", Permanent},
    {81, "invalid short message transfer reference value", Permanent},
    {95, "invalid message", Permanent},
    {96, "invalid mandatory information", Permanent},
    {97, "message type non-existent or not implemented", Permanent},
    {98, "message not compatible with short message protocol state", Permanent},
    {99, "information element non-existent or not implemented", Permanent},
    {111, "protocol error", Permanent},
    {127, "interworking error", Permanent},
    {128, "telematic interworking not supported", Permanent},
    {129, "short message type 0 not supported", Permanent},
    {130, "cannot replace short message", Permanent},
    {143, "unspecified protocol identifier error", Permanent},
    {144, "data coding scheme not supported", Permanent},
    {145, "message class not supported", Permanent},
    {159, "unspecified data coding scheme error", Permanent},
    {160, "command cannot be actioned", Permanent},
    {161, "command unsupported", Permanent},
    {175, "unspecified command error", Permanent},
    {176, "transfer unit not supported", Permanent},
    {192, "service centre busy", Temporary},
    {193, "no service centre subscription", Permanent},
    {194, "service centre system failure", Temporary},
    {195, "invalid destination address", Permanent},
    {196, "destination barred", Permanent},
    {197, "rejected as a duplicate", Permanent},
    {198, "validity period format not supported", Permanent},
    {199, "validity period not supported", Permanent},
    {208, "SIM message storage full", Temporary},
    {209, "no message storage on the SIM", Temporary},
    {210, "error in the phone", Temporary},
    {211, "memory capacity exceeded", Temporary},
    {212, "SIM toolkit busy", Temporary},
    {213, "SIM data download error", Temporary},
    {255, "unspecified error", Temporary},
    {300, "phone failure", Temporary},
    {301, "message service of the phone reserved", Temporary},
    {302, "operation not allowed", Temporary},
    {303, "operation not supported", Permanent},
    // The gateway's units are well formed: this one comes from a disturbed line (a phone
    // left inside a submit by a process that died), and passes.
    {304, "invalid PDU mode parameter", Temporary},
    {305, "invalid text mode parameter", Permanent},
    {310, "SIM not inserted", Temporary},
    {311, "SIM PIN required", Temporary},
    {312, "phone-SIM PIN required", Temporary},
    {313, "SIM failure", Temporary},
    {314, "SIM busy", Temporary},
    {315, "SIM wrong", Temporary},
    {316, "SIM PUK required", Temporary},
    {317, "SIM PIN2 required", Temporary},
    {318, "SIM PUK2 required", Temporary},
    {320, "memory failure", Temporary},
    {321, "invalid memory index", Temporary},
    {322, "memory full", Temporary},
    {330, "service centre address unknown", Temporary},
    {331, "no network service", Temporary},
    {332, "network timeout", Temporary},
    {340, "no acknowledgement expected", Temporary},
    {500, "unknown error", Temporary},
}};

// The texts used where no table row applies: a code that is not listed, a refusal whose reply is
// not a number, and a text too long to send.
constexpr const char* UnknownMeaning = "unknown error";
constexpr const char* FrameRefusal = "refused by the phone";
constexpr const char* TooLongRefusal = "too long for the phone";

TSubmitJudgement Judged(TSubmitVerdict Verdict, std::string Error)
{
    return {Verdict, std::move(Error)};
}

} // namespace

const char* SubmitVerdictName(TSubmitVerdict Verdict)
{
    switch (Verdict) {
    case TSubmitVerdict::Submitted: return "submitted";
    case TSubmitVerdict::LinkFailed: return "link failed";
    case TSubmitVerdict::RefusedTemporary: return "refused for now";
    case TSubmitVerdict::RefusedPermanent: return "refused";
    }
    return "?";
}

// A linear search, so the order of the rows does not matter, though with a duplicate code the
// first row would win. A new row also needs the array's size, 71, raised. An unlisted code keeps
// its number: 999 gives {999, "unknown error", temporary}, so the message is retried rather than
// failed.
TCmsError CmsError(int Code)
{
    const auto found =
        std::find_if(CmsErrors.begin(), CmsErrors.end(), [Code](const TCmsError& e) { return e.Code == Code; });
    if (found == CmsErrors.end())
        return {Code, UnknownMeaning, Temporary};
    return *found;
}

TSubmitJudgement JudgeSubmit(TPhoneResult Result, const std::string& Reply)
{
    switch (Result) {
    case TPhoneResult::Ok: return Judged(TSubmitVerdict::Submitted, {});
    case TPhoneResult::TooLong: return Judged(TSubmitVerdict::RefusedPermanent, TooLongRefusal);
    case TPhoneResult::SubmitFailed: {
        int code = 0;
        const char* end = Reply.data() + Reply.size();
        if (Reply.empty() || std::from_chars(Reply.data(), end, code).ptr != end)
            return Judged(TSubmitVerdict::RefusedPermanent, FrameRefusal);
        const TCmsError error = CmsError(code);
        return Judged(error.Permanent ? TSubmitVerdict::RefusedPermanent : TSubmitVerdict::RefusedTemporary,
                      "+CMS ERROR " + std::to_string(code) + ": " + error.Meaning);
    }
    case TPhoneResult::NoLink:
    case TPhoneResult::Timeout:
    case TPhoneResult::InvalidLocation:
    case TPhoneResult::EmptyLocation:
    case TPhoneResult::BadReply:
    case TPhoneResult::Busy:
    case TPhoneResult::PhoneError:
    case TPhoneResult::NotSupported:
    case TPhoneResult::Stopped:
        return Judged(TSubmitVerdict::LinkFailed, PhoneResultName(Result));
    }
    return Judged(TSubmitVerdict::LinkFailed, PhoneResultName(Result));
}
