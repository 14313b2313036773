/*
 * Starts helper programs with posix_spawnp, reads their output through a non-blocking pipe and
 * collects their exit status. A started child is held by one ChildProcess, which the caller polls
 * or kills. If the object is released while the child still runs, the pid moves to a shared
 * detached list. A scheduler pump then reaps that list, and exists only while the list has
 * entries. FindProgram is a separate lookup that starts nothing.
 */
#include "platform/device/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Scheduler.h"

extern char** environ;

namespace carrom {

namespace {

// Children whose ChildProcess has let go of them but which still have to be waited for, or they
// would stay as zombies.
std::vector<pid_t>& Detached() {
    static std::vector<pid_t> pids;
    return pids;
}
// Zero means no reaper pump is registered.
PumpId g_reaperPump = 0;

}  // namespace

ChildProcess::~ChildProcess() {
    Release();
}

// Closes our end of the pipe and leaves a running child to the reaper, so destruction never blocks
// on it.
void ChildProcess::Release() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    if (_pid > 0 && !_exited) Detach();
}

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : _pid(o._pid), _fd(o._fd), _exited(o._exited), _exitCode(o._exitCode), _output(std::move(o._output)) {
    // With pid and descriptor at -1, the moved-from object's destructor neither closes the pipe
    // nor detaches the child.
    o._pid = -1;
    o._fd = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
    if (this != &o) {
        // The child held so far must be let go before its pid and descriptor are overwritten.
        Release();
        _pid = o._pid;
        _fd = o._fd;
        _exited = o._exited;
        _exitCode = o._exitCode;
        _output = std::move(o._output);
        o._pid = -1;
        o._fd = -1;
    }
    return *this;
}

std::optional<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv, bool captureOutput,
                                                std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = "no program";
        return std::nullopt;
    }
    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of other programs this process may start.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // File actions run in the order added: the pipe is already duplicated onto standard output
    // when everything from descriptor 3 up is closed.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the call; the list must end with a null.
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or reading would never reach end of file after
    // the child exits.
    if (captureOutput) ::close(pipeFds[1]);
    // posix_spawnp returns its error code directly, hence rc and not errno in the message.
    if (rc != 0) {
        if (captureOutput) ::close(pipeFds[0]);
        if (error) *error = std::string(argv[0]) + ": " + std::strerror(rc);
        return std::nullopt;
    }
    ChildProcess child;
    child._pid = pid;
    // Only the read end becomes non-blocking; the child's standard output still blocks normally.
    if (captureOutput) {
        child._fd = pipeFds[0];
        ::fcntl(child._fd, F_SETFL, ::fcntl(child._fd, F_GETFL) | O_NONBLOCK);
    }
    return child;
}

void ChildProcess::ReadAvailable() {
    if (_fd < 0) return;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(_fd, buf, sizeof buf);
        // Once the limit is reached, data is still read but dropped, so a talkative child does not
        // stall on a full pipe. The size is tested before appending, so the last chunk may carry
        // the output slightly past 64 KiB.
        if (n > 0) {
            // A file path is short; anything past this is not one.
            if (_output.size() < 64 * 1024) _output.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {  // writer closed
            ::close(_fd);
            _fd = -1;
        }
        // A negative result, such as an empty pipe, ends the pass with the descriptor still open
        // for the next call.
        return;
    }
}

bool ChildProcess::Poll() {
    if (_exited) return true;
    if (_pid <= 0) return false;
    ReadAvailable();
    int status = 0;
    pid_t r = ::waitpid(_pid, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, so it counts as exited. The exit code
    // is then -1, as it is for a child ended by a signal.
    if (r == _pid || (r < 0 && errno == ECHILD)) {
        _exited = true;
        _exitCode = (r == _pid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
        ReadAvailable();  // what it wrote just before exiting
    }
    return _exited;
}

void ChildProcess::Kill() {
    if (_pid <= 0 || _exited) return;
    ::kill(_pid, SIGTERM);
    // This wait blocks until the child has ended.
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _exited = true;
    _exitCode = -1;
}

void ChildProcess::Detach() {
    if (_pid <= 0 || _exited) return;
    Detached().push_back(_pid);
    // Forgetting the pid leaves the reaper as its sole owner; from here Poll returns false and
    // Kill does nothing.
    _pid = -1;
    if (!g_reaperPump) g_reaperPump = Scheduler::Get().AddPump([] { ReapDetached(); });
}

void ChildProcess::ReapDetached() {
    // Drops each pid that was just collected or is no longer our child; those still running stay
    // for the next pass.
    std::erase_if(Detached(), [](pid_t pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
    if (Detached().empty() && g_reaperPump) {
        Scheduler::Get().RemovePump(g_reaperPump);
        g_reaperPump = 0;
    }
}

std::size_t ChildProcess::DetachedCount() {
    return Detached().size();
}

std::optional<std::string> FindProgram(const std::string& name, const std::string& searchPath) {
    if (name.empty()) return std::nullopt;
    // A name with a slash is taken as a path: it is checked as given and PATH is not searched.
    if (name.find('/') != std::string::npos) {
        if (::access(name.c_str(), X_OK) == 0) return name;
        return std::nullopt;
    }
    std::string path = searchPath;
    if (path.empty()) {
        const char* env = std::getenv("PATH");
        path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    }
    size_t start = 0;
    // For "/a:/b" the entries start at 0 and 3; start then becomes 6, past the size of 5, and the
    // loop ends. Empty entries are skipped.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            struct stat st {};
            // Directories can pass the X_OK test too, so a regular file is required.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace carrom
