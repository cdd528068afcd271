#pragma once
// The outcome of an operation that can fail for a reason the user can mend
// (a file that cannot be read, a profile key out of range, a kernel that
// refuses): the value, or one line that says what went wrong and names
// what to look at. Nothing is thrown; the caller decides, and most callers
// hand the error on with TRY.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace romsmith {

// Why an operation failed, in one line (a file name or profile key first
// where there is one).
class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

template <typename T>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::decay_t<T>, Error>, "a Result holds a value or an Error, not an Error value");

public:
    template <typename U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }

    // Only on a result that is ok().
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Only on a result that is not ok().
    const Error& error() const { return std::get<1>(state_); }
    const std::string& message() const { return error().message(); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    // Only on a result that is not ok().
    const Error& error() const { return error_; }
    const std::string& message() const { return error_.message(); }

private:
    Error error_{std::string()};
    bool failed_ = false;
};

}  // namespace romsmith

// Hands a failed result on to the caller, whose own result takes the error;
// after a result that is ok() the next line runs. For results whose value
// the caller does not need (Result<void> above all).
#define TRY(expression)                                                                                             \
    do {                                                                                                            \
        if (auto romsmith_try_result = (expression); !romsmith_try_result.ok()) return romsmith_try_result.error(); \
    } while (false)
