#pragma once
// UrlOpener: opens a web address in the user's browser (xdg-open, started without a shell).
// Only http and https addresses are opened: anything else (file:, javascript:, a custom
// scheme handler, a path) could make the desktop open or run something local.
#include <string>
#include <string_view>

#include "platform/core/OpResult.h"

namespace carrom {

class UrlOpener {
public:
    // Starts the opener and returns at once; fails for refused addresses or without an opener.
    static OpResult Open(const std::string& url);
    // An absolute http(s) address with a host, no spaces or control characters, at most 4 KiB.
    static bool IsAllowed(std::string_view url);

    // The opener program: "xdg-open" unless CARROM_URL_OPENER names another (tests, kiosks),
    // or SetProgram chose one. It receives the address as its only argument.
    static std::string Program();
    static void SetProgram(std::string program);
};

}  // namespace carrom
