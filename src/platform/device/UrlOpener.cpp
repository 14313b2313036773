/*
 * Open checks the address with IsAllowed, starts the program named by Program with the address as
 * its own argument, and detaches. Success therefore means that the opener started, not that a page
 * appeared.
 */
#include "platform/device/UrlOpener.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/device/ChildProcess.h"

namespace carrom {

namespace {
std::string& ProgramOverride() {
    static std::string program;
    return program;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               // tolower is undefined for negative values, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}
}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    if (url.empty() || url.size() > 4096) return false;
    // Unsigned, so bytes from 0x80 up pass; as negative chars they would count as control
    // characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    std::string_view rest;
    if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    // The authority (up to the first "/", "?" or "#") must name a host.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        // Colons inside brackets belong to an IPv6 host, not a port. Without a closing "]", find
        // gives npos, npos + 1 wraps to 0, and the empty host is refused.
        host = host.substr(0, host.find(']') + 1);
    } else if (auto colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    return !host.empty() && host != "[]";
}

std::string UrlOpener::Program() {
    // An empty string passed to SetProgram brings back the environment variable and the default.
    if (!ProgramOverride().empty()) return ProgramOverride();
    if (const char* env = std::getenv("CARROM_URL_OPENER"); env && *env) return env;
    return "xdg-open";
}

void UrlOpener::SetProgram(std::string program) {
    ProgramOverride() = std::move(program);
}

OpResult UrlOpener::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        Log::Warning("[Device] Refused to open a non-web address");
        return OpResult::Fail("Only web addresses can be opened.");
    }
    std::string error;
    auto child = ChildProcess::Start({Program(), url}, false, &error);
    if (!child) {
        Log::Warning("[Device] Could not open the browser: {}", error);
        return OpResult::Fail("Could not open the browser.");
    }
    child->Detach();
    return OpResult::Ok();
}

}  // namespace carrom
