#include "platform/device/UrlOpener.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/device/ChildProcess.h"
#include "platform/device/TempDir.h"

namespace carrom {
namespace {

TEST(UrlOpenerTest, OnlyWebAddressesWithAHostAreAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.com/store?id=1#top", true},
        {"HTTP://Example.COM", true},
        {"https://user@example.com:8443/", true},
        {"https://[::1]:8080/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"ftp://example.com/", false},
        {"mailto:someone@example.com", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"https://", false},
        {"http:///path", false},
        {"https://:80/", false},
        {"https://[]/", false},
        {"https://exa mple.com/", false},
        {"https://example.com/\nfile:///x", false},
        {" https://example.com/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed) << c.url;
    EXPECT_FALSE(UrlOpener::IsAllowed("https://example.com/" + std::string(5000, 'a')));
}

class UrlOpenerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stand-in browser writes each argument it got on its own line, then renames the
        // file into place: once it exists it is whole.
        UrlOpener::SetProgram(
            dir.Script("opener", "printf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\""));
    }
    void TearDown() override { UrlOpener::SetProgram({}); }
    std::string WaitForArgs() {
        const auto file = dir.path / "opener.args";
        for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return test::TempDir::Read(file);
    }
    // True once every opener started has exited and been collected.
    static bool WaitForOpeners() {
        for (int i = 0; i < 1000 && ChildProcess::DetachedCount() > 0; ++i) {
            ChildProcess::ReapDetached();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ChildProcess::DetachedCount() == 0;
    }
    test::TempDir dir;
};

TEST_F(UrlOpenerRunTest, PassesTheAddressAsOneArgumentWithoutAShell) {
    const std::string url =
        "https://example.com/a;touch${IFS}" + (dir.path / "pwned").string() + "&x=`id`|$(id)";
    ASSERT_TRUE(UrlOpener::Open(url).ok);
    EXPECT_EQ(WaitForArgs(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "pwned"));
    EXPECT_TRUE(WaitForOpeners());  // the opener was collected, no zombie left
}

TEST_F(UrlOpenerRunTest, RefusedAddressesNeverReachTheOpener) {
    OpResult r = UrlOpener::Open("file:///etc/passwd");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    // Had an opener been started, it would be running or waiting to be collected until it is done.
    ASSERT_TRUE(WaitForOpeners());
    EXPECT_FALSE(std::filesystem::exists(dir.path / "opener.args"));
}

TEST_F(UrlOpenerRunTest, AMissingOpenerIsAFailure) {
    UrlOpener::SetProgram((dir.path / "no-such-opener").string());
    EXPECT_FALSE(UrlOpener::Open("https://example.com/").ok);
}

}  // namespace
}  // namespace carrom
