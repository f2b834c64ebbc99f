// The check's one error convention: every stage returns a Result, which holds
// either its value or the reason it has none. Nothing throws across a stage,
// so that any input, however malformed, ends as a reason and never a crash.
#pragma once

#include <string>
#include <utility>

namespace sumcheck {

template <class T>
struct Result {
    T value{};
    std::string error; // "" when value holds the stage's answer

    bool ok() const { return error.empty(); }
};

template <class T>
Result<T> success(T value)
{
    Result<T> r;
    r.value = std::move(value);
    return r;
}

template <class T>
Result<T> failure(std::string why)
{
    Result<T> r;
    r.error = why.empty() ? "unknown error" : std::move(why);
    return r;
}

} // namespace sumcheck
