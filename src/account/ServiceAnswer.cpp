/*
 * Turns a finished HTTP exchange into a ServiceResult, using ServiceErrorText to find a readable
 * message in failure bodies.
 */
#include "account/ServiceAnswer.h"

#include "account/AuthRecords.h"

namespace carrom {

std::string ServiceErrorText(std::string_view body) {
    auto e = FromJson<ErrorResponse>(body);
    if (!e) return std::string(body);
    if (!e->error.empty()) return e->error;
    if (!e->msg.empty()) return e->msg;
    if (!e->message.empty()) return e->message;
    return std::string(body);
}

ServiceResult<std::string> ToServiceResult(HttpResponse response) {
    ServiceResult<std::string> out;
    // An exchange that never completed gets status 0, which answered() treats as no answer.
    out.status = response.completed ? response.status : 0;
    if (response.ok()) {
        out.value = response.body;
    } else {
        out.error = ServiceErrorText(response.body);
        out.reason = response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error;
    }
    // Moved last, because both branches above still read the body.
    out.body = std::move(response.body);
    return out;
}

}  // namespace carrom
