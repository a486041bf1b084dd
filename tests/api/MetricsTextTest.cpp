/*
 * Builds metrics snapshots by hand, turns each into text once and looks for whole lines in it. One
 * test covers message counts, queue age and phone readings, the other the heartbeats of gateway
 * instances. NowMs is part of the snapshot, so ages and up-or-down decisions do not depend on the
 * clock.
 */
#include <gtest/gtest.h>

#include "api/MetricsText.h"

namespace {

// The line breaks on both sides keep a value of 5 from matching 50. The text's very first line
// cannot be found this way, as no break precedes it.
bool HasLine(const std::string& Text, const std::string& Line) { return Text.find("\n" + Line + "\n") != std::string::npos; }

} // namespace

TEST(MetricsText, CountsRoutesAndStatesAndSkipsUnreadableReadings)
{
    TMetricsSnapshot snapshot;
    snapshot.NowMs = 100'000;
    // Counts are summed across routes and states: queued is 5 + 1 = 6, with route 0 included, and
    // route 1's sent total is 3 sent + 2 delivered = 5.
    snapshot.Store.Counts = {{true, 1, TMessageState::Sent, 3},        {true, 1, TMessageState::Delivered, 2},
                             {true, 2, TMessageState::Failed, 1},      {false, 2, TMessageState::Received, 4},
                             {true, 0, TMessageState::Queued, 5},      {true, 1, TMessageState::Queued, 1}};
    snapshot.Store.OldestQueuedMs = 40'000;
    snapshot.Routes.resize(2);
    // Readings arrive as text with units, of which the number is kept: -83 dBm gives -83 and 85%
    // gives 85. Route 2's dash has no number, so its signal line must be missing rather than zero.
    snapshot.Routes[0] = {1, true, true, "7", "S45", "25001", "-83 dBm", "85%", ""};
    snapshot.Routes[1] = {2, true, true, "8", "S45", "", "-", "", ""};
    snapshot.HttpConnections = 7;
    snapshot.WebhookBacklog = 9;
    const std::string text = MetricsText(snapshot);
    for (const char* line : {"qarn_messages{state=\"queued\"} 6", "qarn_messages{state=\"sent\"} 3",
                             "qarn_received_messages 4", "qarn_route_sent_total{route=\"1\"} 5",
                             "qarn_route_failed_total{route=\"2\"} 1", "qarn_route_received_total{route=\"2\"} 4",
                             "qarn_queue_depth 6", "qarn_queue_oldest_age_seconds 60", "qarn_phone_signal{route=\"1\"} -83",
                             "qarn_phone_battery{route=\"1\"} 85", "qarn_http_connections 7",
                             "qarn_webhook_backlog 9"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(HasLine(text, line)) << text;
    }
    EXPECT_EQ(text.find("qarn_phone_signal{route=\"2\"}"), std::string::npos);
    EXPECT_EQ(text.find("qarn_messages{state=\"received\"}"), std::string::npos);
}

TEST(MetricsText, EveryInstanceIsUpOrDownWithItsRoutes)
{
    TMetricsSnapshot snapshot;
    snapshot.NowMs = 100'000;
    const auto beat = [](std::string Instance, int Route, TRouteBeatState State, int64_t Queued, int64_t BeatMs) {
        TRouteBeat b;
        b.Instance = std::move(Instance);
        b.Route = Route;
        b.State = State;
        b.Queued = Queued;
        b.BeatMs = BeatMs;
        b.BeatEveryMs = 10'000;
        return b;
    };
    // The last beat is 100'000 - 69'999 = 30'001 ms old, just over three periods of 10'000, so its
    // instance is down and its route counts as unconnected despite its stored state. Its name
    // holds a quote and a backslash, which must come out escaped in the label.
    snapshot.Instances = {beat("west", 1, TRouteBeatState::Connected, 4, 100'000),
                          beat("west", 2, TRouteBeatState::Resting, 4, 100'000),
                          beat("ea\"st\\", 1, TRouteBeatState::Connected, 2, 69'999)};
    const std::string text = MetricsText(snapshot);
    for (const char* line : {"qarn_instance_up{instance=\"west\"} 1", "qarn_instance_up{instance=\"ea\\\"st\\\\\"} 0",
                             "qarn_instance_route_connected{instance=\"west\",route=\"1\"} 1",
                             "qarn_instance_route_connected{instance=\"west\",route=\"2\"} 0",
                             "qarn_instance_route_connected{instance=\"ea\\\"st\\\\\",route=\"1\"} 0",
                             "qarn_instance_route_queued{instance=\"west\",route=\"2\"} 4"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(HasLine(text, line)) << text;
    }
}
