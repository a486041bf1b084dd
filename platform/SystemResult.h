#pragma once
#include <string>

#include "platform/Result.h"

// How platform/ reports a failure: a call that can fail returns TSystemResult<T> (TStatus when
// it has no value), holding either what it made or the errno of the system call that failed.

// The errno of a failed system call.
class TSystemError {
public:
    explicit TSystemError(int Code) : Number(Code) {}
    // The errno a call that has just failed left behind.
    static TSystemError Last();

    int Code() const { return Number; }
    // The system's words for it, as strerror gives them ("No such file or directory").
    std::string Text() const;

    bool operator==(const TSystemError&) const = default;

private:
    int Number;
};

template <typename T>
using TSystemResult = TResult<T, TSystemError>;
using TStatus = TSystemResult<void>;

// Of a system call that returns 0 on success and -1 with errno on failure.
TStatus SystemCallStatus(int Returned);
