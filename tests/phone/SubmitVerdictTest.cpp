/*
 * Runs pairs of phone result and reply through JudgeSubmit and checks the verdict and the exact
 * error text. For a refused submit the reply is read as an error number, which decides between a
 * temporary and a permanent refusal; 777, which has no text of its own, counts as temporary. A
 * reply that is not a number from end to end, such as "38x" or an empty one, gives a permanent
 * refusal with a general text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "phone/SubmitVerdict.h"

namespace {

struct TCase {
    TPhoneResult Result;
    const char* Reply;
    TSubmitVerdict Verdict;
    const char* Error;
};

TEST(SubmitVerdict, JudgesResultsAndCmsErrors)
{
    const std::vector<TCase> cases = {
        {TPhoneResult::Ok, "17", TSubmitVerdict::Submitted, ""},
        {TPhoneResult::NoLink, "No link", TSubmitVerdict::LinkFailed, "no link"},
        {TPhoneResult::Timeout, "", TSubmitVerdict::LinkFailed, "timeout"},
        {TPhoneResult::SubmitFailed, "38", TSubmitVerdict::RefusedTemporary, "+CMS ERROR 38: network out of order"},
        {TPhoneResult::SubmitFailed, "1", TSubmitVerdict::RefusedPermanent, "+CMS ERROR 1: unassigned number"},
        {TPhoneResult::SubmitFailed, "195", TSubmitVerdict::RefusedPermanent,
         "+CMS ERROR 195: invalid destination address"},
        {TPhoneResult::SubmitFailed, "331", TSubmitVerdict::RefusedTemporary, "+CMS ERROR 331: no network service"},
        {TPhoneResult::SubmitFailed, "304", TSubmitVerdict::RefusedTemporary,
         "+CMS ERROR 304: invalid PDU mode parameter"},
        {TPhoneResult::SubmitFailed, "777", TSubmitVerdict::RefusedTemporary, "+CMS ERROR 777: unknown error"},
        {TPhoneResult::SubmitFailed, "", TSubmitVerdict::RefusedPermanent, "refused by the phone"},
        {TPhoneResult::SubmitFailed, "38x", TSubmitVerdict::RefusedPermanent, "refused by the phone"},
        {TPhoneResult::TooLong, "", TSubmitVerdict::RefusedPermanent, "too long for the phone"},
    };
    for (const TCase& c : cases) {
        // The rows carry no name, so result and reply identify the failing one.
        SCOPED_TRACE(std::string(PhoneResultName(c.Result)) + " " + c.Reply);
        const TSubmitJudgement judged = JudgeSubmit(c.Result, c.Reply);
        // The std::string makes this compare characters, not addresses, should the names be plain
        // pointers.
        EXPECT_EQ(SubmitVerdictName(judged.Verdict), std::string(SubmitVerdictName(c.Verdict)));
        EXPECT_EQ(judged.Error, c.Error);
    }
}

} // namespace
