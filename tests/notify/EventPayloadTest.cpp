/*
 * Compares the JSON bodies built for message events with expected documents. Each event test fills
 * a TEventRecord and a TMessageDetail, passes both to EventBody and parses the result, so key
 * order and spacing do not matter. The last test calls JsonText directly to check how broken text
 * is written.
 */
#include <gtest/gtest.h>

#include "notify/EventPayload.h"

namespace {

constexpr int64_t T0 = 1'766'685'600'000; // 2025-12-25T18:00:00.000Z

TMessageDetail Received()
{
    TMessageDetail d;
    d.Message.Id = 12;
    d.Message.Outgoing = false;
    d.Message.Number = "+79001234567";
    d.Message.Text = "Привет 😀";
    d.Message.State = TMessageState::Received;
    d.Message.Route = 2;
    // The two times differ by 9 s so that a mix-up shows: CentreMs becomes the message's "time",
    // CreatedMs its "received".
    d.Message.CentreMs = T0;
    d.Message.CreatedMs = T0 + 9000;
    d.Message.Complete = false;
    // Part 2 of 3 is absent, which matches Complete being false. The last part has no centre time,
    // and its "time" must come out as null.
    d.ReceivedParts = {{"+79001234567", "Привет 😀", 2, T0 + 1500, 42, 3, 1, T0 + 9000},
                       {"+79001234567", "", 2, std::nullopt, 42, 3, 3, T0 + 9000}};
    return d;
}

TEST(EventPayload, ReceivedMessageCarriesItsPartsAndUtcTimes)
{
    TEventRecord event;
    event.Kind = TEventKind::MessageReceived;
    event.Delivery = "0123456789abcdef0123456789abcdef";
    event.CreatedMs = T0 + 9000;
    const nlohmann::json body = nlohmann::json::parse(EventBody(event, Received()));
    EXPECT_EQ(body, nlohmann::json::parse(R"({"event": "message.received",
        "delivery": "0123456789abcdef0123456789abcdef", "time": "2025-12-25T18:00:09.000Z",
        "message": {"id": 12, "from": "+79001234567", "text": "Привет 😀", "route": 2,
                    "time": "2025-12-25T18:00:00.000Z", "received": "2025-12-25T18:00:09.000Z",
                    "complete": false,
                    "parts": [{"part": 1, "of": 3, "reference": 42, "time": "2025-12-25T18:00:01.500Z"},
                              {"part": 3, "of": 3, "reference": 42, "time": null}]}})"));
}

TEST(EventPayload, StatusCarriesTheStateAtTheChangeNotTheMessagesLatest)
{
    TMessageDetail sent;
    sent.Message.Id = 5;
    sent.Message.Number = "+79020000001";
    sent.Message.State = TMessageState::Sent;
    TEventRecord event;
    event.Kind = TEventKind::MessageStatus;
    event.Delivery = "d";
    // The record says Queued while the message has already moved on to Sent; the body must say
    // "queued", taken from the event.
    event.State = TMessageState::Queued;
    event.Previous = TMessageState::Sending;
    event.Route = 1;
    event.Error = "+CMS ERROR: 38";
    event.CreatedMs = T0;
    EXPECT_EQ(nlohmann::json::parse(EventBody(event, sent)), nlohmann::json::parse(R"({"event": "message.status",
        "delivery": "d", "time": "2025-12-25T18:00:00.000Z",
        "message": {"id": 5, "to": "+79020000001", "state": "queued", "previous": "sending", "route": 1,
                    "error": "+CMS ERROR: 38"}})"));
    event.Previous.reset();
    EXPECT_TRUE(nlohmann::json::parse(EventBody(event, sent))["message"]["previous"].is_null());
}

TEST(EventPayload, InvalidUtf8IsReplacedNotThrown)
{
    // The byte FF can't occur in UTF-8. By default nlohmann's dump throws on it; here it becomes
    // U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(JsonText({{"text", "a\xff"}}), "{\"text\":\"a\xEF\xBF\xBD\"}");
}

} // namespace
