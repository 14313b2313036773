#pragma once
// AppProcess: one run of the built program for an end-to-end test, headless on virtual time,
// with its own profile folder and pointed at a reference server, driven through its
// automation socket by object path as a person would: click, type, read, wait.
//
//   AppProcess app(dir / "alice", server.url());
//   ASSERT_TRUE(app.Start()) << app.problem();
//   app.Click("LoginCanvas/Column/LoginPanel/SignIn");
//   EXPECT_TRUE(app.WaitText("LoginCanvas/Column/Status", "Enter your password"));
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace carrom::test {

class AppProcess {
public:
    using json = nlohmann::json;

    AppProcess(std::filesystem::path profile, std::string serverOrigin, std::vector<std::string> extra = {})
        : _profile(std::move(profile)), _origin(std::move(serverOrigin)), _extra(std::move(extra)) {}
    ~AppProcess() { Kill(); }
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Spawns the program and connects to its automation socket.
    bool Start() {
        std::filesystem::create_directories(_profile);
        _socket = (_profile / "automation.sock").string();
        std::filesystem::remove(_socket);
        std::vector<std::string> args = {
            CARROM_BINARY,     "--headless", "--virtual-time", "--verbose",    "--profile",
            _profile.string(), "--server",   _origin,          "--automation", _socket};
        args.insert(args.end(), _extra.begin(), _extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        const std::string log = (_profile / "run.log").string();
        posix_spawn_file_actions_addopen(&io, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&io, 1, 2);
        const int spawned = posix_spawn(&_pid, CARROM_BINARY, &io, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&io);
        if (spawned != 0) {
            _pid = -1;
            _problem = "cannot start " + std::string(CARROM_BINARY);
            return false;
        }
        if (!Connect()) {
            _problem = "the program did not open " + _socket + "; its log:\n" + Log();
            return false;
        }
        return true;
    }

    json Ask(const json& cmd, double answerSeconds = 60) {
        std::string line = cmd.dump() + "\n";
        if (::send(_fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return {{"ok", false}, {"error", "the program is gone"}};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(answerSeconds);
        while (_in.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            _in.append(buf, static_cast<size_t>(n));
        }
        size_t nl = _in.find('\n');
        if (nl == std::string::npos) return {{"ok", false}, {"error", "no answer to " + cmd.dump()}};
        json j = json::parse(_in.substr(0, nl), nullptr, false);
        _in.erase(0, nl + 1);
        return j;
    }

    // Each returns the driver's answer; ok() of it says whether the step worked.
    json Click(const std::string& path) { return Ask({{"cmd", "click"}, {"path", path}}); }
    json Type(const std::string& path, const std::string& text) {
        return Ask({{"cmd", "type"}, {"path", path}, {"text", text}});
    }
    json SetText(const std::string& path, const std::string& text) {
        return Ask({{"cmd", "set"}, {"path", path}, {"value", text}});
    }
    json Get(const std::string& path) { return Ask({{"cmd", "get"}, {"path", path}}); }
    std::string Text(const std::string& path) { return Get(path).value("text", std::string("<no text>")); }
    std::string Screen() { return Ask({{"cmd", "screen"}}).value("screen", std::string()); }
    json WaitText(const std::string& path, const std::string& text, double seconds = 30) {
        return Ask({{"cmd", "wait"}, {"path", path}, {"until", "text"}, {"text", text}, {"timeout", seconds}},
                   seconds + 30);
    }
    json WaitActive(const std::string& path, double seconds = 30) {
        return Ask({{"cmd", "wait"}, {"path", path}, {"until", "active"}, {"timeout", seconds}},
                   seconds + 30);
    }
    json WaitInactive(const std::string& path, double seconds = 30) {
        return Ask({{"cmd", "wait"}, {"path", path}, {"until", "inactive"}, {"timeout", seconds}},
                   seconds + 30);
    }
    json Screenshot(const std::string& file) { return Ask({{"cmd", "screenshot"}, {"file", file}}); }

    // Asks the program to quit and waits for it; its exit status, or -1.
    int Quit() {
        if (_pid <= 0) return -1;
        Ask({{"cmd", "quit"}});
        int status = -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::waitpid(_pid, &status, WNOHANG) != _pid) {
            if (std::chrono::steady_clock::now() > deadline) {
                Kill();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        _pid = -1;
        CloseSocket();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Sends a signal to the program (SIGSTOP and SIGCONT freeze and thaw it, as a phone does to
    // an app in the background).
    bool Signal(int sig) { return _pid > 0 && ::kill(_pid, sig) == 0; }

    void Kill() {
        CloseSocket();
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }

    std::string Log() const {
        std::ifstream in(_profile / "run.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::string& problem() const { return _problem; }
    const std::filesystem::path& profile() const { return _profile; }

private:
    bool Connect() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            _fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, _socket.c_str(), sizeof(addr.sun_path) - 1);
            if (::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
            CloseSocket();
            if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
                _pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void CloseSocket() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
        _in.clear();
    }

    std::filesystem::path _profile;
    std::string _origin;
    std::vector<std::string> _extra;
    std::string _socket;
    std::string _problem;
    std::string _in;
    pid_t _pid = -1;
    int _fd = -1;
};

inline bool Ok(const nlohmann::json& answer) {
    return answer.value("ok", false);
}

}  // namespace carrom::test
