#pragma once
// Reading a service's HTTP answer into a ServiceResult: the error text of a failure body and
// the record of a success body.
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "account/ServiceResult.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"

namespace carrom {

// The error text of a failure body: its JSON `error`, then `msg`, then `message`, else the
// body itself.
std::string ServiceErrorText(std::string_view body);

// A finished HTTP exchange as a result: the body on success, else its error text.
ServiceResult<std::string> ToServiceResult(HttpResponse response);

// The answer's body read as the record T (a JSON object; missing keys keep their defaults).
// An answer that is no such record fails with UnreadableAnswerText.
template <typename T>
ServiceResult<T> ReadAnswer(ServiceResult<std::string> raw) {
    if (!raw) return raw.template As<T>();
    ServiceResult<T> out{std::nullopt, {}, raw.status, std::move(*raw.value), {}};
    if constexpr (std::is_same_v<T, NoContent>) {
        out.value.emplace();
    } else if constexpr (std::is_same_v<T, std::string>) {
        out.value = out.body;
    } else {
        auto j = ParseJson(out.body);
        try {
            if (j)
                out.value = j->template get<T>();
            else
                out.reason = "not JSON";
        } catch (const std::exception& e) {
            out.reason = e.what();
        }
        if (!out.value) out.error = std::string(UnreadableAnswerText);
    }
    return out;
}

}  // namespace carrom
