/*
 * Sends each log line to stderr, to an optional file and to the registered captures. The console
 * level and switch affect stderr alone; the file and captures receive lines of every level. The
 * file tracks its own size and rotates after the line that crosses the limit. Captures add
 * themselves to a shared list on construction and leave it on destruction. That state is global
 * and has no locking, so calls must not overlap across threads.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace carrom {
namespace {
// Built on first use, so a capture created during static initialisation finds a ready list.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}
LogLevel g_consoleLevel = LogLevel::Info;
bool g_consoleEnabled = true;

struct LogFile {
    std::FILE* file = nullptr;
    std::filesystem::path path;
    std::uintmax_t size = 0, rotateBytes = 0;

    bool Open() {
        file = std::fopen(path.c_str(), "a");
        if (!file) return false;
        std::error_code ec;
        // Appending keeps old content, so counting starts from the existing length and earlier
        // runs count towards the limit.
        size = std::filesystem::file_size(path, ec);
        if (ec) size = 0;
        return true;
    }
    void Close() {
        if (file) std::fclose(file);
        file = nullptr;
    }
    void Rotate() {
        // The handle must be closed first, or later lines would follow the renamed file.
        Close();
        std::error_code ec;
        std::filesystem::rename(path, path.string() + ".1", ec);
        Open();
    }
    void Write(const char* prefix, const std::string& text) {
        if (!file) return;
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm{};
        localtime_r(&t, &tm);
        const int n = std::fprintf(file, "%02d:%02d:%02d.%03d %s%s\n", tm.tm_hour, tm.tm_min, tm.tm_sec,
                                   static_cast<int>(ms), prefix, text.c_str());
        std::fflush(file);
        // fprintf returns a negative number on failure, which must not be added to the unsigned
        // size.
        if (n > 0) size += static_cast<std::uintmax_t>(n);
        // Checked after writing, so a line is not split between files. With a limit of 1024 and
        // size 1000, a 50-byte line gives 1050 and rotates; the next line starts the new file.
        if (size > rotateBytes) Rotate();
    }
};
LogFile g_file;
}  // namespace

void Log::Write(LogLevel level, std::string text) {
    const char* prefix = level == LogLevel::Error ? "E " : level == LogLevel::Warning ? "W " : "I ";
    if (g_consoleEnabled && level >= g_consoleLevel) std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    g_file.Write(prefix, text);
    for (LogCapture* c : Captures()) c->_lines.push_back({level, text});
}

void Log::SetConsoleLevel(LogLevel level) {
    g_consoleLevel = level;
}
void Log::SetConsoleEnabled(bool enabled) {
    g_consoleEnabled = enabled;
}

bool Log::OpenFile(const std::filesystem::path& path, std::uintmax_t rotateBytes) {
    g_file.Close();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    g_file.path = path;
    // The floor of 1024 keeps a tiny limit such as 0 from rotating after every line.
    g_file.rotateBytes = std::max<std::uintmax_t>(rotateBytes, 1024);
    if (!g_file.Open()) return false;
    if (g_file.size > g_file.rotateBytes) g_file.Rotate();
    // Rotate reopens the file without reporting the result, so the handle is tested again.
    return g_file.file != nullptr;
}

void Log::CloseFile() {
    g_file.Close();
}

LogCapture::LogCapture() {
    Captures().push_back(this);
}
LogCapture::~LogCapture() {
    auto& v = Captures();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

// Counts matching lines, not occurrences: a line holding the fragment twice adds one.
size_t LogCapture::Count(std::string_view fragment) const {
    return std::count_if(_lines.begin(), _lines.end(),
                         [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

}  // namespace carrom
