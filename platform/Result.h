#pragma once
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The one way a call that can fail says so, in every module: TResult<T, E> holds either what
// the call made or why it could not (E, a type of the module's own that names the reason).
// TResult<void, E> holds only the reason of a failure. Questions and waits (is it there, did a
// byte come) answer with a bool instead. QARN_TRY passes a failure up to the caller.

template <typename T, typename E>
class [[nodiscard]] TResult {
    static_assert(!std::is_same_v<T, E>, "a result's value and its error must be told apart by type");

public:
    TResult(T Value) : State(std::in_place_index<0>, std::move(Value)) {}
    TResult(E Error) : State(std::in_place_index<1>, std::move(Error)) {}

    explicit operator bool() const { return State.index() == 0; }
    // Only of a call that worked.
    const T& Value() const& { return std::get<0>(State); }
    T& Value() & { return std::get<0>(State); }
    T&& Value() && { return std::get<0>(std::move(State)); }
    T ValueOr(T Fallback) const& { return *this ? Value() : std::move(Fallback); }
    T ValueOr(T Fallback) && { return *this ? std::move(*this).Value() : std::move(Fallback); }
    // Only of a call that failed.
    const E& Error() const { return std::get<1>(State); }

    bool operator==(const TResult&) const = default;

private:
    std::variant<T, E> State;
};

template <typename E>
class [[nodiscard]] TResult<void, E> {
public:
    TResult() = default;
    TResult(E Error) : Failure(std::move(Error)) {}

    explicit operator bool() const { return !Failure; }
    // Only of a call that failed.
    const E& Error() const { return *Failure; }

    bool operator==(const TResult&) const = default;

private:
    std::optional<E> Failure;
};

// Evaluates Expression, a TResult; a failure returns its error from the calling function
// (whose result takes the same error type), a success goes on.
#define QARN_TRY(Expression)                                                                                          \
    do {                                                                                                              \
        if (auto qarnTried = (Expression); !qarnTried)                                                                \
            return qarnTried.Error();                                                                                 \
    } while (false)
