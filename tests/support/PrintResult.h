#pragma once
// Lets a failed expectation show a result as its value or its error.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/SystemResult.h"

inline void PrintTo(const TSystemError& Error, std::ostream* Out)
{
    *Out << "error " << Error.Code() << " (" << Error.Text() << ")";
}

inline void PrintTo(const TStatus& Status, std::ostream* Out)
{
    if (Status)
        *Out << "ok";
    else
        PrintTo(Status.Error(), Out);
}

template <typename T, typename E>
void PrintTo(const TResult<T, E>& Result, std::ostream* Out)
{
    if (Result)
        *Out << ::testing::PrintToString(Result.Value());
    else
        PrintTo(Result.Error(), Out);
}
