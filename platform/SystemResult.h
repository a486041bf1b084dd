#pragma once
#include <string>
#include <utility>
#include <variant>

// How platform/ reports a failure: a call that can fail returns TResult<T> (TStatus when it
// has no value), holding either what it made or the errno of the system call that failed.
// Questions and waits (is it there, did a byte come) answer with a bool.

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
class [[nodiscard]] TResult {
public:
    TResult(T Value) : State(std::in_place_index<0>, std::move(Value)) {}
    TResult(TSystemError Error) : State(std::in_place_index<1>, Error) {}

    explicit operator bool() const { return State.index() == 0; }
    // Only of a call that worked.
    const T& Value() const& { return std::get<0>(State); }
    T& Value() & { return std::get<0>(State); }
    T&& Value() && { return std::get<0>(std::move(State)); }
    T ValueOr(T Fallback) const& { return *this ? Value() : std::move(Fallback); }
    T ValueOr(T Fallback) && { return *this ? std::move(*this).Value() : std::move(Fallback); }
    // Only of a call that failed.
    TSystemError Error() const { return std::get<1>(State); }

    bool operator==(const TResult&) const = default;

private:
    std::variant<T, TSystemError> State;
};

template <>
class [[nodiscard]] TResult<void> {
public:
    TResult() = default;
    TResult(TSystemError Error) : Failure(Error) {}

    // errno is never 0, so 0 stands for success.
    explicit operator bool() const { return Failure.Code() == 0; }
    TSystemError Error() const { return Failure; }

    bool operator==(const TResult&) const = default;

private:
    TSystemError Failure{0};
};

using TStatus = TResult<void>;

// Of a system call that returns 0 on success and -1 with errno on failure.
TStatus SystemCallStatus(int Returned);
