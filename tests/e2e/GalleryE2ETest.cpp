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
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/media/DecodedImage.h"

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

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const carrom::DecodedImage& image, int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The share of pixels in the rectangle for which `is` holds.
double Share(const carrom::DecodedImage& image, const json& rect, const std::function<bool(Rgb)>& is) {
    const int x0 = static_cast<int>(rect["x"].get<double>()), y0 = static_cast<int>(rect["y"].get<double>());
    const int x1 = x0 + static_cast<int>(rect["width"].get<double>());
    const int y1 = y0 + static_cast<int>(rect["height"].get<double>());
    int hits = 0, all = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x, ++all)
            hits += is(PixelAt(image, x, y));
    return all ? static_cast<double>(hits) / all : 0;
}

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
    auto image = carrom::DecodedImage::DecodeFile(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);
    // Where the driver says the button and its counter are, the picture shows them: an orange
    // button, and light text on the dark card.
    json button = Ask({{"cmd", "get"}, {"path", kButton}})["rect"];
    json count = Ask({{"cmd", "get"}, {"path", kCount}})["rect"];
    ASSERT_TRUE(button.is_object() && count.is_object());
    auto orange = [](Rgb c) { return c.r > 200 && c.g > 80 && c.g < 200 && c.b < 100; };
    auto light = [](Rgb c) { return c.r > 180 && c.g > 180 && c.b > 180; };
    auto dark = [](Rgb c) { return c.r < 80 && c.g < 80 && c.b < 120; };
    EXPECT_GT(Share(*image, button, orange), 0.6);
    EXPECT_GT(Share(*image, count, light), 0.03);
    EXPECT_GT(Share(*image, count, dark), 0.5);
    EXPECT_LT(Share(*image, count, orange), 0.01);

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
