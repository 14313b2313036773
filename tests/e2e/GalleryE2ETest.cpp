// The program itself, headless, driven through --automation: a click on a gallery button
// changes a text, and a screenshot of the frame is written.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

extern char** environ;

using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr const char* kCount = "GalleryCanvas/Scroll/Content/Buttons/Row/PressCount";
constexpr const char* kButton = "GalleryCanvas/Scroll/Content/Buttons/Row/PressMe";

class Gallery : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing::TempDir() + "/carrom_e2e_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        socketPath = dir + "/automation.sock";
        std::vector<std::string> args = {CARROM_BINARY,   "--headless",   "--scene",
                                         "WidgetGallery", "--automation", socketPath};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, CARROM_BINARY, nullptr, nullptr, argv.data(), environ), 0);
        ASSERT_TRUE(Connect()) << "the program did not open " << socketPath;
    }
    void TearDown() override {
        if (fd >= 0) ::close(fd);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }
    bool Connect() {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, socketPath.c_str(), sizeof(addr.sun_path) - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
            ::close(fd);
            fd = -1;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    json Ask(const json& cmd) {
        std::string line = cmd.dump() + "\n";
        EXPECT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (_in.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            _in.append(buf, static_cast<size_t>(n));
        }
        size_t nl = _in.find('\n');
        if (nl == std::string::npos) {
            ADD_FAILURE() << "no answer to " << cmd.dump();
            return json::object();
        }
        json j = json::parse(_in.substr(0, nl));
        _in.erase(0, nl + 1);
        return j;
    }

    std::string dir, socketPath;
    pid_t pid = -1;
    int fd = -1;

private:
    std::string _in;
};

TEST_F(Gallery, ClickingTheButtonChangesTheTextAndAScreenshotIsWritten) {
    EXPECT_EQ(Ask({{"cmd", "screen"}})["screen"], "WidgetGallery");
    EXPECT_EQ(Ask({{"cmd", "get"}, {"path", kCount}})["text"], "Not pressed yet");

    json click = Ask({{"cmd", "click"}, {"path", kButton}});
    EXPECT_EQ(click, (json{{"ok", true}, {"routed", true}}));
    json waited = Ask(
        {{"cmd", "wait"}, {"path", kCount}, {"until", "text"}, {"text", "Pressed 1 time"}, {"timeout", 10}});
    EXPECT_EQ(waited["ok"], true) << waited.dump();
    EXPECT_EQ(Ask({{"cmd", "get"}, {"path", kCount}})["text"], "Pressed 1 time");

    std::string shot = dir + "/gallery.png";
    json s = Ask({{"cmd", "screenshot"}, {"file", shot}});
    EXPECT_EQ(s["ok"], true) << s.dump();
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);

    EXPECT_EQ(Ask({{"cmd", "quit"}}), (json{{"ok", true}}));
    int status = -1;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the program did not quit";
        std::this_thread::sleep_for(20ms);
    }
    pid = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
