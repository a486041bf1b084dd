/*
 * Writes a snapshot of the service as text in the Prometheus exposition format. Everything is
 * appended to one string: creating a TFamily writes a metric's heading, and its Sample calls add
 * the lines below it. All samples of a family must therefore be written before the next family is
 * created. Nothing is fetched here, so the figures and ages all refer to the snapshot and its
 * NowMs.
 */
#include "api/MetricsText.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {

// One metric family: "# HELP", "# TYPE", then its samples.
class TFamily {
public:
    // Out is held by reference and Name as a bare pointer, so both must outlive the family; the
    // callers pass literals as names.
    TFamily(std::string& Out, const char* Name, const char* Type, const char* Help) : Out(Out), Name(Name)
    {
        Out += std::string("# HELP ") + Name + " " + Help + "\n# TYPE " + Name + " " + Type + "\n";
    }

    // Label is "" or a whole label set: "route=\"1\"".
    void Sample(const std::string& Label, double Value)
    {
        Out += Name;
        if (!Label.empty())
            Out += "{" + Label + "}";
        char number[32];
        // Fifteen digits keep whole counts exact and free of exponents: 1234567 stays "1234567",
        // where plain %g would print 1.23457e+06. The longest such number fits the buffer.
        std::snprintf(number, sizeof number, " %.15g\n", Value);
        Out += number;
    }

private:
    std::string& Out;
    const char* const Name;
};

// A label's value in the exposition's escapes: backslash, double quote and line feed.
std::string LabelValue(const std::string& Text)
{
    std::string escaped;
    for (const char c : Text) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        // A line feed becomes the two characters \n, as a real one would end the sample line
        // early.
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return escaped;
}

std::string RouteLabel(int Route) { return "route=\"" + std::to_string(Route) + "\""; }

bool CountsAsSent(TMessageState State)
{
    // An undelivered message did leave its route, so it stays counted as sent when a later report
    // changes its state.
    return State == TMessageState::Sent || State == TMessageState::Delivered || State == TMessageState::Undelivered;
}

// Per route: sent, failed, received.
using TRouteCounts = std::map<int, std::array<int64_t, 3>>;

TRouteCounts CountByRoute(const TMetricsSnapshot& Snapshot)
{
    TRouteCounts counts;
    // Starting each known route at zero gives it samples before its first message. Routes found
    // only in the stored counts are added below.
    for (const TRouteView& route : Snapshot.Routes)
        counts[route.Route] = {0, 0, 0};
    for (const TMessageCount& c : Snapshot.Store.Counts) {
        // Counts without a route, such as messages still waiting for one, belong to no route's
        // figures.
        if (c.Route < 1)
            continue;
        auto& route = counts[c.Route];
        if (!c.Outgoing)
            route[2] += c.Count;
        else if (CountsAsSent(c.State))
            route[0] += c.Count;
        else if (c.State == TMessageState::Failed)
            route[1] += c.Count;
    }
    return counts;
}

void MessageFamilies(std::string& Out, const TMetricsSnapshot& Snapshot)
{
    std::map<TMessageState, int64_t> outgoing;
    int64_t received = 0;
    for (const TMessageCount& c : Snapshot.Store.Counts)
        (c.Outgoing ? outgoing[c.State] : received) += c.Count;
    TFamily messages(Out, "qarn_messages", "gauge", "Outgoing messages in the store by state.");
    // Walks the full list of states and not the map, so a state without messages still gets a
    // sample of 0.
    for (const TMessageState state : EveryMessageState())
        if (state != TMessageState::Received)
            messages.Sample("state=\"" + std::string(MessageStateName(state)) + "\"", static_cast<double>(outgoing[state]));
    TFamily(Out, "qarn_received_messages", "gauge", "Received messages in the store.").Sample("", static_cast<double>(received));

    const TRouteCounts byRoute = CountByRoute(Snapshot);
    // The order must match the positions in TRouteCounts: 0 sent, 1 failed, 2 received.
    constexpr std::array<std::array<const char*, 2>, 3> RouteFamilies{{
        {"qarn_route_sent_total", "Outgoing messages a route sent."},
        {"qarn_route_failed_total", "Outgoing messages that failed on a route."},
        {"qarn_route_received_total", "Messages a route received."},
    }};
    // Families are the outer loop and routes the inner one, so that the samples of one metric stay
    // together.
    for (size_t k = 0; k < RouteFamilies.size(); ++k) {
        TFamily family(Out, RouteFamilies[k][0], "counter", RouteFamilies[k][1]);
        for (const auto& [route, counts] : byRoute)
            family.Sample(RouteLabel(route), static_cast<double>(counts[k]));
    }

    TFamily(Out, "qarn_queue_depth", "gauge", "Queued outgoing messages.").Sample("", static_cast<double>(outgoing[TMessageState::Queued]));
    const std::optional<int64_t> oldest = Snapshot.Store.OldestQueuedMs;
    // A queue time after NowMs would give a negative age and is held at 0. The divisor is a
    // double, so the fraction survives: 10500 less 8000 is 2500 ms, shown as 2.5.
    const double age = oldest ? std::max<int64_t>(0, Snapshot.NowMs - *oldest) / 1000.0 : 0.0;
    TFamily(Out, "qarn_queue_oldest_age_seconds", "gauge", "Age of the oldest queued message, 0 when none.").Sample("", age);
}

void RouteFamilies(std::string& Out, const TMetricsSnapshot& Snapshot)
{
    TFamily connected(Out, "qarn_route_connected", "gauge", "1 when the route's phone is connected.");
    for (const TRouteView& route : Snapshot.Routes)
        connected.Sample(RouteLabel(route.Route), route.Connected ? 1 : 0);
    TFamily signal(Out, "qarn_phone_signal", "gauge", "The phone's last signal reading.");
    for (const TRouteView& route : Snapshot.Routes)
        if (const std::optional<double> value = route.Connected ? ReadingNumber(route.Signal) : std::nullopt)
            signal.Sample(RouteLabel(route.Route), *value);
    TFamily battery(Out, "qarn_phone_battery", "gauge", "The phone's last battery reading.");
    for (const TRouteView& route : Snapshot.Routes)
        if (const std::optional<double> value = route.Connected ? ReadingNumber(route.Battery) : std::nullopt)
            battery.Sample(RouteLabel(route.Route), *value);
}

// Instance names are free text and need escaping; route numbers do not.
std::string InstanceLabel(const std::string& Instance) { return "instance=\"" + LabelValue(Instance) + "\""; }

std::string InstanceRouteLabel(const TRouteBeat& Beat) { return InstanceLabel(Beat.Instance) + "," + RouteLabel(Beat.Route); }

void InstanceFamilies(std::string& Out, const TMetricsSnapshot& Snapshot)
{
    TFamily up(Out, "qarn_instance_up", "gauge", "1 while the instance's heartbeat is current.");
    // An instance has a beat for each of its routes, but its up sample may appear only once, so
    // the first beat seen speaks for it.
    std::set<std::string> seen;
    for (const TRouteBeat& beat : Snapshot.Instances)
        if (seen.insert(beat.Instance).second)
            up.Sample(InstanceLabel(beat.Instance), InstanceIsDown(beat, Snapshot.NowMs) ? 0 : 1);
    TFamily connected(Out, "qarn_instance_route_connected", "gauge",
                      "1 when the route of the instance takes messages: connected, not resting, its instance up.");
    for (const TRouteBeat& beat : Snapshot.Instances)
        connected.Sample(InstanceRouteLabel(beat),
                         beat.State == TRouteBeatState::Connected && !InstanceIsDown(beat, Snapshot.NowMs) ? 1 : 0);
    TFamily queued(Out, "qarn_instance_route_queued", "gauge", "Queued messages the route's prefixes cover.");
    for (const TRouteBeat& beat : Snapshot.Instances)
        queued.Sample(InstanceRouteLabel(beat), static_cast<double>(beat.Queued));
}

} // namespace

std::string MetricsText(const TMetricsSnapshot& Snapshot)
{
    std::string out;
    MessageFamilies(out, Snapshot);
    RouteFamilies(out, Snapshot);
    // The temporary family writes its heading and its single sample in one statement, which keeps
    // the two together.
    TFamily(out, "qarn_http_connections", "gauge", "Open HTTP connections.").Sample("", Snapshot.HttpConnections);
    TFamily(out, "qarn_snpp_connections", "gauge", "Open SNPP connections.").Sample("", Snapshot.SnppConnections);
    TFamily(out, "qarn_webhook_backlog", "gauge", "Events not yet delivered to the webhook.")
        .Sample("", Snapshot.WebhookBacklog);
    InstanceFamilies(out, Snapshot);
    return out;
}
