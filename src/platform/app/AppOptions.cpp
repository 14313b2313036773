/*
 * Turns the command line into an AppOptions value, keeps the options it does not know for the
 * game, and builds the usage text. Parse sorts the arguments into platform fields and `rest`, and
 * Get and Has then look names up in `rest`. Game options are declared into one list for the whole
 * process, which Usage prints and UndeclaredOption checks `rest` against. Declarations therefore
 * have to come before those two calls, while Parse does not depend on them.
 */
#include "platform/app/AppOptions.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

namespace carrom {
namespace {
// The whole text must be a number: end == s means strtod found none, and a character left at end
// refuses input such as "5s".
bool ParseDouble(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && end != s && *end == '\0';
}
// One dash is not enough, so "-1" can still be taken as a value and then be judged as a number.
bool IsOption(const char* s) {
    return s[0] == '-' && s[1] == '-';
}

// Built on first use, so a declaration made while other statics are being initialised finds the
// list ready.
std::vector<AppOptions::OptionHelp>& Declared() {
    static std::vector<AppOptions::OptionHelp> options;
    return options;
}

// Feeds Usage only. Parse compares the names itself, so a new platform option needs an entry here
// and a branch there.
const AppOptions::OptionHelp kPlatformOptions[] = {
    {"--help", "", "print these options and exit"},
    {"--scene", "NAME", "open this screen first (default: Loading)"},
    {"--profile", "DIR", "keep this run's settings, credentials, device id and caches under DIR"},
    {"--server", "ORIGIN", "development run against the reference server at ORIGIN (http://host:port)"},
    {"--dev", "", "development run against the local reference server (http://127.0.0.1:2567)"},
    {"--headless", "", "no window: draw off screen"},
    {"--seconds", "S", "quit after S seconds of game time"},
    {"--virtual-time", "", "headless frames back to back, the clocks advanced by --frame-time"},
    {"--frame-time", "S", "seconds per frame with --virtual-time (default 1/60)"},
    {"--fps", "N", "target frame rate (default 60)"},
    {"--automation", "PATH", "serve the automation driver on the Unix socket PATH"},
    {"--verbose", "", "print every log line on the console, not only warnings and errors"},
};
}  // namespace

std::optional<std::string> AppOptions::Parse(int argc, char** argv, AppOptions& out) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc || IsOption(argv[i + 1])) return nullptr;
            (void)what;
            // Moving i makes the loop skip the value. When there is none i stays put, so a
            // following option is not swallowed.
            return argv[++i];
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--virtual-time") {
            out.virtualTime = true;
        } else if (a == "--dev") {
            out.dev = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--scene" || a == "--automation" || a == "--profile") {
            const char* v = value(argv[i]);
            if (!v || !*v) return std::string(a) + " needs a value";
            (a == "--scene" ? out.scene : a == "--automation" ? out.automationPath : out.profileDir) = v;
        } else if (a == "--server" || a == "--local-server") {
            const char* v = value(argv[i]);
            std::string_view origin = v ? v : "";
            // With position 0, rfind can match only at the start, which makes this a prefix test.
            if (origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0)
                return std::string(a) + " needs an http:// or https:// origin";
            out.serverOrigin = origin;
            out.dev = true;  // only development runs talk to a reference server
        } else if (a == "--seconds" || a == "--frame-time") {
            const char* v = value(argv[i]);
            double d = 0;
            if (!v || !ParseDouble(v, d) || d < 0) return std::string(a) + " needs a non-negative number";
            // Zero is accepted for --seconds, where it sets no limit, but a frame time of zero
            // would never advance the clocks.
            if (a == "--seconds")
                out.seconds = d;
            else if (d > 0)
                out.frameTime = d;
            else
                return "--frame-time must be positive";
        } else if (a == "--fps") {
            const char* v = value(argv[i]);
            double d = 0;
            if (!v || !ParseDouble(v, d) || d < 1) return "--fps needs a number of at least 1";
            // The fraction is dropped, so 59.9 becomes 59; the d < 1 test keeps the result from
            // reaching 0.
            out.targetFrameRate = static_cast<int>(d);
        } else if (IsOption(argv[i])) {
            // "--practice 3 --fast" is stored as "--practice", "3", "--fast". Get relies on a
            // value directly following its name.
            out.rest.emplace_back(a);
            if (i + 1 < argc && !IsOption(argv[i + 1])) out.rest.emplace_back(argv[++i]);
        } else {
            return "unexpected argument \"" + std::string(a) + "\"";
        }
    }
    return std::nullopt;
}

std::optional<std::string> AppOptions::Get(const std::string& name) const {
    // Comparing i + 1 with the size avoids unsigned wrap-around when `rest` is empty. If a name is
    // repeated, the first one followed by a value wins.
    for (size_t i = 0; i + 1 < rest.size(); ++i)
        if (rest[i] == name && !(rest[i + 1].size() > 1 && rest[i + 1].rfind("--", 0) == 0))
            return rest[i + 1];
    return std::nullopt;
}

void AppOptions::DeclareGameOption(OptionHelp option) {
    auto& all = Declared();
    auto same = [&](const OptionHelp& o) { return o.name == option.name; };
    // The first declaration of a name wins, so declaring it again adds no second usage line.
    if (std::find_if(all.begin(), all.end(), same) == all.end()) all.push_back(std::move(option));
}

const std::vector<AppOptions::OptionHelp>& AppOptions::GameOptions() {
    return Declared();
}

std::optional<std::string> AppOptions::UndeclaredOption() const {
    for (auto& r : rest) {
        if (r.size() < 3 || r.rfind("--", 0) != 0) continue;  // a value
        auto known = [&](const OptionHelp& o) { return o.name == r; };
        if (std::none_of(Declared().begin(), Declared().end(), known)) return r;
    }
    return std::nullopt;
}

std::string AppOptions::Usage() {
    std::string out = "usage: carrom [options]\n";
    auto line = [&](const OptionHelp& o) {
        std::string head = o.value.empty() ? o.name : o.name + " " + o.value;
        // The name and value are padded to 22 columns: "--seconds S" has 11 characters and gets 11
        // spaces.
        out += fmt::format("  {:<22} {}\n", head, o.help);
    };
    for (auto& o : kPlatformOptions) line(o);
    for (auto& o : Declared()) line(o);
    return out;
}

bool AppOptions::Has(const std::string& name) const {
    for (auto& r : rest)
        if (r == name) return true;
    return false;
}

}  // namespace carrom
