#pragma once
// ChildProcess: starts a helper program (browser opener, file chooser) with an argument
// vector and no shell, so no argument is ever parsed as a command; collects its exit.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace carrom {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs argv[0] (a path, or a name looked up on PATH). Standard input reads /dev/null and
    // no other descriptor of ours leaks into the child; standard output is captured when
    // asked (read it with ReadAvailable), else it goes to /dev/null.
    static std::optional<ChildProcess> Start(const std::vector<std::string>& argv, bool captureOutput,
                                             std::string* error);

    // Non-blocking: appends what the child has written so far.
    void ReadAvailable();
    const std::string& output() const { return _output; }
    // Non-blocking: true once the child has exited (exitCode is then valid).
    bool Poll();
    int exitCode() const { return _exitCode; }
    pid_t pid() const { return _pid; }
    // Ends a running child (SIGTERM) and collects it.
    void Kill();
    // Hands a running child to the background reaper, which collects it when it exits.
    void Detach();

    // The reaper's pass over detached children (the Scheduler runs it every frame).
    static void ReapDetached();
    static std::size_t DetachedCount();

private:
    void Release();

    pid_t _pid = -1;
    int _fd = -1;
    bool _exited = false;
    int _exitCode = -1;
    std::string _output;
};

// The full path of an executable called `name` on PATH (or on `searchPath` when given).
std::optional<std::string> FindProgram(const std::string& name, const std::string& searchPath = {});

}  // namespace carrom
