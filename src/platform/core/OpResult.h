#pragma once
// OpResult: the outcome of a user-facing operation; message is empty on success.
#include <string>

namespace carrom {

struct OpResult {
    bool ok = false;
    std::string message;

    static OpResult Ok() { return {true, {}}; }
    static OpResult Fail(std::string message) { return {false, std::move(message)}; }
};

}  // namespace carrom
