#pragma once
// End-to-end tests drive the built program as a person would, against a reference server of
// their own on a free port. What this header gives them:
//
//   AppProcess      one run of the program, headless on virtual time, with its own profile folder,
//                   driven through its automation socket by object path: Click, Type, SetText,
//                   Get/Text, WaitText/WaitActive/WaitInactive, WaitLog, Quit; Spawn + WaitExit for
//                   a run without the socket (--autoplay). Everything it prints is in Log().
//                   Eventually(condition) polls what no wait command covers.
//   Account         (e2e/Accounts.h) a player made straight through the server's API: signed up,
//                   verified with the development SMS code, with a game profile (RegisterAccount);
//                   SaveSession puts its session in a profile folder, so that profile's next start
//                   signs in by itself; Me reads its profile, Bearer makes its request header.
//   SignIn...       the login screen: SignIn (phone and password typed, Sign In pressed), WaitHome,
//                   SignInToHome.
//   AppE2E          a fixture: StartServer(env), Register(username), Launch(profile) or
//                   LaunchSignedIn(account), Shot(app, name) into $CARROM_SHOTS; every program and
//                   the server end with the case, and a failed case prints the tails of their logs.
//
//   class FriendsE2E : public AppE2E {};
//   TEST_F(FriendsE2E, ...) {
//       StartServer({{"CHALLENGE_TIMEOUT_MS", "6000"}});
//       Account alice = Register("alice");
//       AppProcess& app = Launch("alice");
//       SignInToHome(app, alice);
//       ASSERT_TRUE(Ok(app.Click("MainMenuCanvas/Navigation/Items/Friends")));
//   }
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/Accounts.h"
#include "support/ReferenceServer.h"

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
        _socket = (_profile / "automation.sock").string();
        std::filesystem::create_directories(_profile);
        std::filesystem::remove(_socket);
        if (!Spawn({"--automation", _socket})) return false;
        if (!Connect()) {
            _problem = "the program did not open " + _socket + "; its log:\n" + Log();
            return false;
        }
        return true;
    }

    // Among a launch's extra options: the program runs on the wall clock at its frame cap instead
    // of virtual time, for a test that waits on a wall-clock time-out (no frames back to back).
    static constexpr const char* RealTime = "(real time)";

    // Spawns the program without the automation socket (a run that plays by itself).
    bool Spawn(const std::vector<std::string>& more = {}) {
        std::filesystem::create_directories(_profile);
        std::vector<std::string> extra = _extra;
        const bool realTime = std::erase(extra, RealTime) > 0;
        std::vector<std::string> args = {CARROM_BINARY, "--headless", "--verbose", "--profile",
                                         _profile.string()};
        if (!realTime) args.insert(args.begin() + 2, "--virtual-time");
        if (!_origin.empty())
            args.insert(args.end(), {"--server", _origin});  // none: a screen that needs none
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), extra.begin(), extra.end());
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
        return true;
    }

    // The exit status once the program has ended (128 + the signal when one ended it), or none
    // while it still runs after `seconds`.
    std::optional<int> WaitExit(double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (_exit) return _exit;
            if (_pid <= 0) return std::nullopt;
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                _exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                continue;
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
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

    // Whether the log shows `text` within `seconds` (real time: the program's own lines).
    bool WaitLog(const std::string& text, double seconds = 30) const;

    // Asks the program to quit and waits for it; its exit status, or -1.
    int Quit() {
        if (_pid <= 0) return -1;
        Ask({{"cmd", "quit"}});
        std::optional<int> status = WaitExit(30);
        CloseSocket();
        if (!status) {
            Kill();
            return -1;
        }
        return *status;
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
    std::optional<int> _exit;
};

inline bool Ok(const nlohmann::json& answer) {
    return answer.value("ok", false);
}

// Whether `done` comes true within `seconds` of real time, asked every 50 ms: for conditions no
// wait command covers (a text that is not known in advance, the log, the server's records).
inline bool Eventually(const std::function<bool()>& done, double seconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

inline bool AppProcess::WaitLog(const std::string& text, double seconds) const {
    return Eventually([&] { return Log().find(text) != std::string::npos; }, seconds);
}

// From a fresh start: the boot screen gives way to the login panel.
inline void WaitLoginPanel(AppProcess& app) {
    nlohmann::json w = app.WaitActive("LoginCanvas/Column/LoginPanel/SignIn", 60);
    ASSERT_TRUE(Ok(w)) << w.dump() << "\n" << app.Log();
}

// On the login panel: the phone and the password typed into emptied fields, then Sign In.
inline void SignIn(AppProcess& app, const std::string& phone, const std::string& password) {
    const std::string panel = "LoginCanvas/Column/LoginPanel/";
    ASSERT_NO_FATAL_FAILURE(WaitLoginPanel(app));
    ASSERT_TRUE(Ok(app.SetText(panel + "Phone/Input", "")));
    ASSERT_TRUE(Ok(app.Type(panel + "Phone/Input", phone)));
    ASSERT_TRUE(Ok(app.SetText(panel + "Password/Input", "")));
    ASSERT_TRUE(Ok(app.Type(panel + "Password/Input", password)));
    ASSERT_TRUE(Ok(app.Click(panel + "SignIn")));
}

// The home screen, with the player's name in its header.
inline void WaitHome(AppProcess& app, const std::string& username) {
    nlohmann::json w = app.WaitText("MainMenuCanvas/Header/Profile/Username", username, 60);
    ASSERT_TRUE(Ok(w)) << w.dump() << "\nscreen " << app.Screen() << "\n" << app.Log();
    EXPECT_EQ(app.Screen(), "MainMenu");
}

inline void SignInToHome(AppProcess& app, const Account& a) {
    ASSERT_NO_FATAL_FAILURE(SignIn(app, a.phone, a.password));
    ASSERT_NO_FATAL_FAILURE(WaitHome(app, a.username));
}

class AppE2E : public ::testing::Test {
protected:
    using json = nlohmann::json;

    void SetUp() override {
        // Short: the automation socket's path must fit a Unix socket address.
        static int run = 0;
        dir = std::filesystem::path(testing::TempDir()) /
              ("e2e_" + std::to_string(::getpid()) + "_" + std::to_string(++run));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (HasFailure()) {
            for (auto& app : apps)
                std::fprintf(stderr, "---- %s ----\n%s\n", app->profile().c_str(), Tail(app->Log()).c_str());
            if (server) std::fprintf(stderr, "---- server ----\n%s\n", Tail(server->Log()).c_str());
        }
        apps.clear();
        if (server) server->Stop();
        // A client that ended by itself may still be removing its socket: that race is no failure.
        std::error_code ec;
        if (!HasFailure()) std::filesystem::remove_all(dir, ec);
    }

    // A reference server the program can use: its local key, no wait between SMS codes; `env`
    // adds to or overrides that.
    void StartServer(ServerEnv env = {}) {
        env.insert(env.begin(), {{"ANON_KEY", LocalAnonKey}, {"SMS_MIN_INTERVAL_SECONDS", "0"}});
        server = std::make_unique<ReferenceServer>(env);
        const std::string problem = server->Start();
        ASSERT_EQ(problem, "") << problem;
    }

    Account Register(const std::string& username, const std::string& e164 = {},
                     const std::string& password = "secret12", const std::string& referral = {}) {
        return RegisterAccount(*server, username, e164, password, referral);
    }

    // The program on the profile folder dir/profile, connected to its automation socket.
    AppProcess& Launch(const std::string& profile, std::vector<std::string> extra = {}) {
        apps.push_back(std::make_unique<AppProcess>(dir / profile, server->url(), std::move(extra)));
        AppProcess& app = *apps.back();
        EXPECT_TRUE(app.Start()) << app.problem();
        return app;
    }

    // The program on a profile holding the account's session: it signs in by itself to home.
    AppProcess& LaunchSignedIn(const Account& a, std::vector<std::string> extra = {}) {
        SaveSession(a, dir / a.username);
        AppProcess& app = Launch(a.username, std::move(extra));
        WaitHome(app, a.username);
        return app;
    }

    // A picture for looking at, when CARROM_SHOTS names a folder.
    static void Shot(AppProcess& app, const std::string& name) {
        const char* shots = std::getenv("CARROM_SHOTS");
        if (!shots || !*shots) return;
        json r = app.Screenshot(std::string(shots) + "/" + name + ".png");
        EXPECT_TRUE(Ok(r)) << "screenshot " << name << ": " << r.dump();
    }

    static std::string Tail(const std::string& s) {
        return s.size() > 12000 ? "…" + s.substr(s.size() - 12000) : s;
    }

    std::filesystem::path dir;
    std::unique_ptr<ReferenceServer> server;
    std::vector<std::unique_ptr<AppProcess>> apps;
};

}  // namespace carrom::test
