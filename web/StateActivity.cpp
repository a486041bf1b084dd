/*
 * Turns a route's published activity into HTML cells: one word for how its phone answers, and the
 * local times of its last send, receipt and error.
 */
#include "web/StateActivity.h"

#include <cstdio>

#include "platform/Clock.h"
#include "routing/Route.h"
#include "text/Cp1251.h"
#include "text/HtmlEscape.h"
#include "web/SiteTexts.h"

namespace {

// "25.12.2026 17:03:10" in local time; 0 is "never".
std::string Moment(int64_t EpochMs)
{
    if (EpochMs == 0)
        return std::string(SiteTexts::Never);
    const TLocalTime t = ToLocalTime(EpochMs);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", t.Day, t.Month, t.Year, t.Hour, t.Minute,
                  t.Second);
    return text;
}

} // namespace

std::string OpenPortCell(const TRoute& Route)
{
    switch (Route.Activity.Answer.load()) {
    case TPhoneAnswer::NotYet: return std::string(SiteTexts::WaitingForPort);
    case TPhoneAnswer::Answers: return std::string(SiteTexts::Started);
    case TPhoneAnswer::Silent: return std::string(SiteTexts::NoAnswer);
    }
    // Reached when Answer holds none of the values above; the route then reads as one whose phone
    // is silent.
    return std::string(SiteTexts::NoAnswer);
}

TActivityCells ActivityCells(const TRoute& Route)
{
    const TActivitySnapshot last = Route.Activity.Snapshot();
    std::string error = Moment(last.LastErrorMs);
    // The stored text is Cp1251 and may contain markup characters, so it is converted and escaped;
    // without an error the cell is just "never".
    if (last.LastErrorMs != 0)
        error += "<br>" + HtmlEscape(Cp1251ToUtf8(last.LastError));
    return {Moment(last.LastSentMs), Moment(last.LastReceivedMs), error};
}
