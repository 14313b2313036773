#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace carrom {
namespace {
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}
LogLevel g_consoleLevel = LogLevel::Info;
bool g_consoleEnabled = true;
}  // namespace

void Log::Write(LogLevel level, std::string text) {
    if (g_consoleEnabled && level >= g_consoleLevel) {
        const char* prefix = level == LogLevel::Error ? "E " : level == LogLevel::Warning ? "W " : "I ";
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    }
    for (LogCapture* c : Captures()) c->_lines.push_back({level, text});
}

void Log::SetConsoleLevel(LogLevel level) { g_consoleLevel = level; }
void Log::SetConsoleEnabled(bool enabled) { g_consoleEnabled = enabled; }

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& v = Captures();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(std::string_view fragment) const {
    return std::count_if(_lines.begin(), _lines.end(),
                         [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

}  // namespace carrom
