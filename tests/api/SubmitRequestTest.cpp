/*
 * Checks how ReadSubmitRequest turns a JSON body, either one message or a list under "messages",
 * into a batch of new messages or into a refusal that names a field. A table of bad bodies covers
 * the refusals, compared by field and exact message; two further tests cover accepted bodies,
 * their order and the warnings for unknown fields. The tests pass the same token name and a fixed
 * time, so no result depends on the clock.
 */
#include <gtest/gtest.h>

#include "api/SubmitRequest.h"

namespace {

using nlohmann::json;

// In milliseconds, while valid_for counts seconds.
constexpr int64_t Now = 1'700'000'000'000;

struct TRefusalCase {
    const char* Name;
    json Body;
    std::string Field;
    std::string Message;
};

// Several rows lie one past a limit: 21 characters, 1025 bytes, 31'536'001 seconds (365 days and
// one second). In these braces a list of pairs that start with a text becomes a JSON object, which
// is why "messages" in "batch not a list" is an object.
const TRefusalCase RefusalCases[] = {
    {"number not a text", {{"to", 7}, {"text", "x"}}, "to", "must be a text"},
    {"number the send page refuses", {{"to", "+7 902"}, {"text", "x"}}, "to", "Invalid phone number: +7 902"},
    {"number of 21 characters", {{"to", std::string(21, '7')}, {"text", "x"}}, "to",
     "Phone number too large: " + std::string(21, '7')},
    {"text over 1024 bytes", {{"to", "+7902"}, {"text", std::string(1025, 'a')}}, "text", "Message text too large"},
    {"priority a fraction", {{"to", "+7902"}, {"text", "x"}, {"priority", 1.5}}, "priority", "must be an integer"},
    {"priority past int", {{"to", "+7902"}, {"text", "x"}, {"priority", 3'000'000'000LL}}, "priority",
     "must be an integer"},
    {"valid_for past a year", {{"to", "+7902"}, {"text", "x"}, {"valid_for", 31'536'001}}, "valid_for",
     "must be a number of seconds from 1 to 31536000"},
    {"client_ref of 101 bytes", {{"to", "+7902"}, {"text", "x"}, {"client_ref", std::string(101, 'r')}}, "client_ref",
     "must be a text of 1 to 100 bytes"},
    {"the first refusal of a message counts", {{"to", "x"}, {"text", ""}}, "to", "Invalid phone number: x"},
    {"batch not a list", {{"messages", {{"to", "+7902"}}}}, "messages", "must be a list of 1 to 1000 messages"},
    {"batch of 1001", {{"messages", json::array()}}, "messages", "must be a list of 1 to 1000 messages"},
    {"the second of a batch", {{"messages", {{{"to", "+7902"}, {"text", "a"}}, {{"to", "+7902"}}}}},
     "messages[1].text", "must be a text"},
};

} // namespace

TEST(SubmitRequest, RefusesTheFirstFieldItCannotTake)
{
    for (const TRefusalCase& row : RefusalCases) {
        SCOPED_TRACE(row.Name);
        json body = row.Body;
        // The table holds an empty list for this row and the messages are added here, to a copy.
        // The row is found by its name: renamed in one place alone, it would test an empty list
        // instead.
        if (std::string(row.Name) == "batch of 1001")
            for (int i = 0; i < 1001; ++i)
                body["messages"].push_back({{"to", "+7902"}, {"text", "x"}});
        const auto read = ReadSubmitRequest(body, "shop", Now);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.Error().Field, row.Field);
        EXPECT_EQ(read.Error().Message, row.Message);
    }
}

TEST(SubmitRequest, TakesEveryFieldAndNamesTheUnknownOnes)
{
    const json body = {{"to", "  +79021234567 "}, {"text", "Привет"}, {"client_ref", "o-1"}, {"priority", -3},
                       {"report", true}, {"valid_for", 60}, {"colour", "red"}};
    const auto read = ReadSubmitRequest(body, "shop", Now);
    ASSERT_TRUE(read);
    const TSubmitBatch& batch = read.Value();
    ASSERT_EQ(batch.Messages.size(), 1u);
    const TNewMessage& m = batch.Messages[0];
    // The spaces around the number are gone, though one inside it is refused, as "+7 902" above.
    EXPECT_EQ(m.Number, "+79021234567");
    EXPECT_EQ(m.Text, "Привет");
    EXPECT_EQ(m.ClientRef, "o-1");
    // Comes from the caller's argument, not from the body.
    EXPECT_EQ(m.Token, "shop");
    EXPECT_EQ(m.Priority, -3);
    EXPECT_TRUE(m.Report);
    EXPECT_EQ(m.ValidUntilMs, Now + 60'000);
    // An unknown field does not refuse the message; it is reported beside it.
    ASSERT_EQ(batch.Warnings.size(), 1u);
    EXPECT_EQ(batch.Warnings[0].Field, "colour");
}

TEST(SubmitRequest, ABatchOf1000KeepsItsOrderAndNamesUnknownFieldsByPlace)
{
    json body = {{"messages", json::array()}, {"note", 1}};
    for (int i = 0; i < 1000; ++i)
        body["messages"].push_back({{"to", "+7902"}, {"text", std::to_string(i)}});
    // The last message the largest batch can hold, its place counted from 0.
    body["messages"][999]["x"] = true;
    const auto read = ReadSubmitRequest(body, "shop", Now);
    ASSERT_TRUE(read);
    const TSubmitBatch& batch = read.Value();
    ASSERT_EQ(batch.Messages.size(), 1000u);
    EXPECT_EQ(batch.Messages[999].Text, "999");
    ASSERT_EQ(batch.Warnings.size(), 2u);
    // The body's own unknown field comes before those of its messages.
    EXPECT_EQ(batch.Warnings[0].Field, "note");
    EXPECT_EQ(batch.Warnings[1].Field, "messages[999].x");
}
