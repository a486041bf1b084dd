#include <gtest/gtest.h>

#include "events/StoreTrouble.h"
#include "tests/support/ReportCapture.h"

// Each run of failures is shown by its first error and by the call that reaches the store
// again; calls that answer outside a run show nothing. A second outage is reported like the
// first, and the error's UTF-8 text is shown in the event code page.
TEST(StoreTrouble, EachRunOfFailuresIsReportedAtItsStartAndItsEnd)
{
    TReportCapture reports;
    TStoreTrouble trouble("east/notifier");
    trouble.Answered();
    for (const std::string reason : {"refused", "отказ"}) {
        SCOPED_TRACE(reason);
        EXPECT_FALSE(trouble.Failing());
        for (int round = 0; round < 3; ++round)
            trouble.Failed("Message store db: " + reason + " " + std::to_string(round));
        EXPECT_TRUE(trouble.Failing());
        trouble.Answered();
        trouble.Answered();
    }
    EXPECT_EQ(reports.All(), (std::vector<std::string>{"Message store db: refused 0",
                                                       "east/notifier: the message store answers again",
                                                       "Message store db: \xEE\xF2\xEA\xE0\xE7 0",
                                                       "east/notifier: the message store answers again"}));
}
