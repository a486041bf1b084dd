// The API's small grammars: paths, times, list queries, token settings and token rates.
#include <gtest/gtest.h>

#include <map>

#include "api/ApiPath.h"
#include "store/MomentText.h"
#include "api/ListQuery.h"
#include "api/TokenRate.h"
#include "api/TokenSetting.h"

namespace {

// One row of the path table, where Id is the whole expected answer of MatchApiPath. An empty Id
// means the path does not match; a pattern without {id} that matches gives 0, which no path can
// give as an id, since "messages/0" is refused.
struct TPathCase {
    const char* Pattern;
    const char* Path;
    std::optional<int64_t> Id;
};

// The refused ids are zero, negative, followed by a letter, or too large: 99999999999999999999 is
// past the int64_t limit of about 9.2e18 and must not wrap into some other message's id.
const TPathCase PathCases[] = {
    {"api/v1/messages", "api/v1/messages", 0},
    {"api/v1/messages", "api/v1/messagesx", std::nullopt},
    {"api/v1/messages", "api/v1", std::nullopt},
    {"api/v1/messages/{id}", "api/v1/messages/17", 17},
    {"api/v1/messages/{id}", "api/v1/messages/0", std::nullopt},
    {"api/v1/messages/{id}", "api/v1/messages/-1", std::nullopt},
    {"api/v1/messages/{id}", "api/v1/messages/1x", std::nullopt},
    {"api/v1/messages/{id}", "api/v1/messages/99999999999999999999", std::nullopt},
    {"api/v1/messages/{id}/cancel", "api/v1/messages/5/cancel", 5},
    {"api/v1/messages/{id}/cancel", "api/v1/messages/5/cancel/x", std::nullopt},
};

} // namespace

TEST(ApiPath, MatchesSegmentBySegment)
{
    for (const TPathCase& row : PathCases) {
        SCOPED_TRACE(row.Path);
        // Both sides are optionals, so a match with 0 and no match at all stay different results.
        EXPECT_EQ(MatchApiPath(row.Pattern, row.Path), row.Id);
    }
}

TEST(MomentText, WritesAndReadsUtcMoments)
{
    EXPECT_EQ(MomentText(0), "1970-01-01T00:00:00.000Z");
    // 1'798'221'600 seconds since 1970 and 250 ms: the last three digits are the fraction.
    EXPECT_EQ(MomentText(1'798'221'600'250), "2026-12-25T18:00:00.250Z");
    EXPECT_EQ(ParseMoment("2026-12-25T18:00:00.250Z"), 1'798'221'600'250);
    EXPECT_EQ(ParseMoment("2026-12-25T18:00:00Z"), 1'798'221'600'000);
    // The digits after the point are a decimal fraction, so ".5" is 500 ms, not 5.
    EXPECT_EQ(ParseMoment("2026-12-25T18:00:00.5Z"), 1'798'221'600'500);
    EXPECT_EQ(ParseMoment("2024-02-29T00:00:00Z"), 1'709'164'800'000);
    // Each text breaks one rule of the form: a space for the T, no Z, February 29 outside a leap
    // year, hour 24, four fraction digits, an offset instead of Z, a sign among the year's digits,
    // no date at all.
    for (const char* wrong : {"2026-12-25 18:00:00Z", "2026-12-25T18:00:00", "2023-02-29T00:00:00Z",
                              "2026-12-25T24:00:00Z", "2026-12-25T18:00:00.1234Z", "2026-12-25T18:00:00+01:00",
                              "+026-12-25T18:00:00Z", "yesterday"}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(ParseMoment(wrong));
    }
}

TEST(ListQuery, ReadsItsFieldsAndRefusesByName)
{
    std::map<std::string, std::string> fields{{"state", "queued"}, {"to", "+7902"}, {"since", "2026-12-25T18:00:00Z"},
                                              {"limit", "1000"}, {"after", "40"}};
    // operator[] adds an empty text for a name the map lacks, so a field that was not sent reads
    // as empty.
    const auto field = [&](std::string_view Name) { return fields[std::string(Name)]; };
    const auto read = ReadListQuery(field);
    ASSERT_TRUE(read);
    const TMessageFilter& filter = read.Value();
    EXPECT_EQ(filter.State, TMessageState::Queued);
    EXPECT_EQ(filter.Number, "+7902");
    EXPECT_EQ(filter.SinceMs, 1'798'221'600'000);
    EXPECT_EQ(filter.Limit, 1000);
    EXPECT_EQ(filter.BeforeId, 40);
    // No field asks for this: the reader sets it itself.
    EXPECT_EQ(filter.Outgoing, true);
    for (const auto& [name, value] : std::map<std::string, std::string>{
             {"state", "received"}, {"limit", "1001"}, {"limit", "0"}, {"after", "-1"}, {"since", "today"}}) {
        SCOPED_TRACE(name + "=" + value);
        // The value stands alone, with the other fields empty, so the refusal can name no field
        // but this one.
        std::map<std::string, std::string> one{{name, value}};
        const auto refused = ReadListQuery([&](std::string_view Name) { return one[std::string(Name)]; });
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.Error().Field, name);
    }
}

TEST(TokenSetting, KeepsAHashAndARate)
{
    const std::string hash(64, 'a');
    const TTokenSetting token{"shop-1", hash, 60};
    EXPECT_EQ(TokenSettingKey("shop-1"), "ApiToken.shop-1");
    EXPECT_EQ(TokenSettingValue(token), hash + " 60/min");
    const auto read = ReadTokenSetting("ApiToken.shop-1", hash + " 60/min");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Name, "shop-1");
    EXPECT_EQ(read->PerMinute, 60);
    // A setting without a rate reads as 0, while an explicit "0/min" is refused below.
    EXPECT_EQ(ReadTokenSetting("ApiToken.x", hash)->PerMinute, 0);
    // Each row needs a key of its own, as the map keeps one value a key. The values fail for a
    // hash of 63 characters, a zero rate, a unit other than min and capital hash digits; the keys
    // for an empty name, a space in the name and a missing prefix.
    for (const auto& [key, value] : std::map<std::string, std::string>{{"ApiToken.x", hash.substr(1)},
                                                                       {"ApiToken.y", hash + " 0/min"},
                                                                       {"ApiToken.z", hash + " 5/s"},
                                                                       {"ApiToken.", hash},
                                                                       {"ApiToken.a b", hash},
                                                                       {"HttpPort", hash},
                                                                       {"ApiToken.u", std::string(64, 'A')}}) {
        SCOPED_TRACE(key + "=" + value);
        EXPECT_FALSE(ReadTokenSetting(key, value));
    }
}

// Take gives nothing when the call passes and otherwise the seconds to wait, so EXPECT_FALSE here
// means "passed".
TEST(TokenRate, PassesABurstThenOneCallPerShare)
{
    using namespace std::chrono_literals;
    TTokenRate rate;
    const auto t0 = TTokenRate::TClock::time_point{} + 1h;
    EXPECT_FALSE(rate.Take(2, t0));
    EXPECT_FALSE(rate.Take(2, t0));
    EXPECT_EQ(rate.Take(2, t0), 30) << "two a minute: one every 30 s";
    // 20 of the 30 seconds have gone by. The refused call before took nothing from the bucket, or
    // the wait would be longer than 10.
    EXPECT_EQ(rate.Take(2, t0 + 20s), 10);
    EXPECT_FALSE(rate.Take(2, t0 + 30s));
    EXPECT_EQ(rate.Take(2, t0 + 30s), 30);
    // An hour is worth 120 calls at this rate, yet two pass and the third is refused: the bucket
    // never holds more than a minute's calls.
    EXPECT_FALSE(rate.Take(2, t0 + 1h)) << "a rest fills the bucket";
    EXPECT_FALSE(rate.Take(2, t0 + 1h));
    EXPECT_TRUE(rate.Take(2, t0 + 1h));
}
