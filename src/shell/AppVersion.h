#pragma once
// AppVersion: the version of this build (the project's version), as the version gate reads it.
#include <string_view>

namespace carrom {

std::string_view AppVersion();

}  // namespace carrom
