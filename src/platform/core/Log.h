#pragma once
// Log: tagged log lines ("[Net] ...") with levels, routed to stderr (from a chosen level), to
// an optional log file (every line, rotated) and to test captures.
#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace carrom {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }
    static void Write(LogLevel level, std::string text);

    // Lines below this level are not printed (captures still see everything).
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);

    // Every line from now on also goes to `path` (created with its folder, appended to), with
    // the time of day. Past `rotateBytes` the file is renamed to "<path>.1", replacing an older
    // one, and a new file is started. False (and no file) when it cannot be opened.
    static bool OpenFile(const std::filesystem::path& path, std::uintmax_t rotateBytes = 4u << 20);
    static void CloseFile();
};

// Collects every line logged while it lives; used by tests to read log output.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear() { _lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> _lines;
};

}  // namespace carrom
