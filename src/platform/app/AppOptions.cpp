#include "platform/app/AppOptions.h"

#include <cstdlib>
#include <string_view>

namespace carrom {
namespace {
bool ParseDouble(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && end != s && *end == '\0';
}
bool IsOption(const char* s) { return s[0] == '-' && s[1] == '-'; }
}  // namespace

std::optional<std::string> AppOptions::Parse(int argc, char** argv, AppOptions& out) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc || IsOption(argv[i + 1])) return nullptr;
            (void)what;
            return argv[++i];
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--virtual-time") {
            out.virtualTime = true;
        } else if (a == "--dev") {
            out.dev = true;
        } else if (a == "--scene" || a == "--automation") {
            const char* v = value(argv[i]);
            if (!v) return std::string(a) + " needs a value";
            (a == "--scene" ? out.scene : out.automationPath) = v;
        } else if (a == "--seconds" || a == "--frame-time") {
            const char* v = value(argv[i]);
            double d = 0;
            if (!v || !ParseDouble(v, d) || d < 0) return std::string(a) + " needs a non-negative number";
            if (a == "--seconds") out.seconds = d;
            else if (d > 0) out.frameTime = d;
            else return "--frame-time must be positive";
        } else if (a == "--fps") {
            const char* v = value(argv[i]);
            double d = 0;
            if (!v || !ParseDouble(v, d) || d < 1) return "--fps needs a number of at least 1";
            out.targetFrameRate = static_cast<int>(d);
        } else if (IsOption(argv[i])) {
            out.rest.emplace_back(a);
            if (i + 1 < argc && !IsOption(argv[i + 1])) out.rest.emplace_back(argv[++i]);
        } else {
            return "unexpected argument \"" + std::string(a) + "\"";
        }
    }
    return std::nullopt;
}

std::optional<std::string> AppOptions::Get(const std::string& name) const {
    for (size_t i = 0; i + 1 < rest.size(); ++i)
        if (rest[i] == name && !(rest[i + 1].size() > 1 && rest[i + 1].rfind("--", 0) == 0)) return rest[i + 1];
    return std::nullopt;
}

bool AppOptions::Has(const std::string& name) const {
    for (auto& r : rest)
        if (r == name) return true;
    return false;
}

}  // namespace carrom
