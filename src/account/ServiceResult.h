#pragma once
// ServiceResult<T>: the outcome of one call to the game server or the auth service — the
// answer's value, or the error text the player may see. The public operations turn it into
// the two shapes callers get: (success, message) for what the player asked for, the record or
// none for fetches.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/OpResult.h"

namespace carrom {

// The value of an answer whose body nobody reads.
struct NoContent {};

// A success answer whose body cannot be read.
inline constexpr std::string_view UnreadableAnswerText = "Something went wrong. Please try again.";

template <typename T>
struct ServiceResult {
    std::optional<T> value;  // present exactly on success
    // On failure: the service's own text (its JSON `error`, `msg` or `message`, else the
    // body), a text of ours when there is none to take, or empty when there is nothing to say.
    std::string error;
    long status = 0;     // the HTTP status; 0 when no answer arrived
    std::string body;    // the answer as received, for log lines
    std::string reason;  // why it failed, for log lines: "HTTP 503", "timed out", "not JSON", ...

    static ServiceResult Ok(T v) { return {std::move(v), {}, 200, {}, {}}; }
    static ServiceResult Fail(std::string error) { return {std::nullopt, std::move(error), 0, {}, {}}; }

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
    // An answer came back (whatever its status).
    bool answered() const { return status != 0; }
    // A request went out (a failure made before sending, such as no session, has no reason).
    bool sent() const { return answered() || !reason.empty(); }
    // The service refused the request itself: trying again cannot help.
    bool refused() const { return status >= 400 && status <= 499; }
    // A success status whose body could not be read.
    bool unreadable() const { return !ok() && answered() && status < 400; }

    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }

    // (success, message); `fallback` stands in for an empty error text.
    OpResult ToOpResult(std::string_view fallback = {}) const {
        if (ok()) return OpResult::Ok();
        return OpResult::Fail(error.empty() ? std::string(fallback) : error);
    }
    std::optional<T> ToOptional() && { return std::move(value); }

    // The same failure carrying another value type.
    template <typename U>
    ServiceResult<U> As() const {
        return {std::nullopt, error, status, body, reason};
    }
};

}  // namespace carrom
