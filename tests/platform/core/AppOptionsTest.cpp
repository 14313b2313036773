#include <gtest/gtest.h>

#include "platform/app/AppOptions.h"

using namespace carrom;

namespace {
std::optional<std::string> ParseArgs(std::vector<std::string> args, AppOptions& out) {
    std::vector<char*> argv{const_cast<char*>("carrom")};
    for (auto& a : args) argv.push_back(a.data());
    return AppOptions::Parse(static_cast<int>(argv.size()), argv.data(), out);
}
}  // namespace

TEST(AppOptionsTest, ParsesPlatformOptionsAndKeepsTheRestForTheGame) {
    AppOptions o;
    auto err = ParseArgs({"--headless", "--scene", "PracticeScene", "--seconds", "12.5", "--virtual-time",
                          "--practice", "Hard", "--autoplay"},
                         o);
    ASSERT_FALSE(err) << *err;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.virtualTime);
    EXPECT_EQ(o.scene, "PracticeScene");
    EXPECT_DOUBLE_EQ(o.seconds, 12.5);
    EXPECT_EQ(o.Get("--practice"), "Hard");
    EXPECT_TRUE(o.Has("--autoplay"));
    EXPECT_FALSE(o.Get("--autoplay"));
}

TEST(AppOptionsTest, RefusesBadValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"--scene"}, {"--seconds", "soon"}, {"--seconds", "-1"}, {"--fps", "0"}, {"stray"}};
    for (auto& args : bad) {
        AppOptions o;
        EXPECT_TRUE(ParseArgs(args, o)) << args[0];
    }
}
