/*
 * Feeds command lines to AppOptions::Parse and checks the fields it fills, the values it refuses
 * and how options meant for the game are kept apart. Each test goes through ParseArgs, where an
 * empty result means success and a string holds the error. That is why success is asserted with
 * ASSERT_FALSE.
 */
#include <gtest/gtest.h>

#include "platform/app/AppOptions.h"

using namespace carrom;

namespace {
std::optional<std::string> ParseArgs(std::vector<std::string> args, AppOptions& out) {
    // Element 0 stands for the program name, so the nine arguments of the first test make an argc
    // of 10. No null pointer ends the array; the count alone bounds it.
    std::vector<char*> argv{const_cast<char*>("carrom")};
    // The pointers refer to the strings in args, which is taken by value and lives until Parse has
    // returned.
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
    // An option given without a value is present for Has but yields nothing from Get.
    EXPECT_FALSE(o.Get("--autoplay"));
}

TEST(AppOptionsTest, RefusesBadValues) {
    // In order: a missing value, text for a number, a negative time, a zero rate and a word that
    // belongs to no option.
    const std::vector<std::vector<std::string>> bad = {
        {"--scene"}, {"--seconds", "soon"}, {"--seconds", "-1"}, {"--fps", "0"}, {"stray"}};
    for (auto& args : bad) {
        AppOptions o;
        EXPECT_TRUE(ParseArgs(args, o)) << args[0];
    }
}

TEST(AppOptionsTest, ProfileServerAndHelp) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string profile, server;
        bool dev, help;
    } cases[] = {
        {{"--profile", "/tmp/p1"}, true, "/tmp/p1", "", false, false},
        {{"--server", "http://127.0.0.1:40111"}, true, "", "http://127.0.0.1:40111", true, false},
        {{"--server", "127.0.0.1:40111"}, false, "", "", false, false},
        {{"--server"}, false, "", "", false, false},
        {{"--profile"}, false, "", "", false, false},
        {{"--help"}, true, "", "", false, true},
    };
    for (auto& c : cases) {
        AppOptions o;
        auto err = ParseArgs(c.args, o);
        EXPECT_EQ(!err, c.ok) << c.args[0];
        // After a refusal the fields are not compared, so the remaining columns of a failing row
        // carry no expectation.
        if (!c.ok) continue;
        EXPECT_EQ(o.profileDir, c.profile);
        EXPECT_EQ(o.serverOrigin, c.server);
        EXPECT_EQ(o.dev, c.dev);
        EXPECT_EQ(o.help, c.help);
    }
}

TEST(AppOptionsTest, OnlyDeclaredGameOptionsPassAndTheUsageListsThem) {
    // The declaration is static and applies to both option objects below.
    AppOptions::DeclareGameOption({"--test-level", "N", "a level for this test"});
    AppOptions o;
    // Parsing accepts the misspelt option; only UndeclaredOption reports it, as a separate step.
    ASSERT_FALSE(ParseArgs({"--test-level", "3", "--tset-level"}, o));
    EXPECT_EQ(o.UndeclaredOption(), "--tset-level");
    AppOptions fine;
    ASSERT_FALSE(ParseArgs({"--test-level", "3", "--headless"}, fine));
    EXPECT_FALSE(fine.UndeclaredOption());
    const std::string usage = AppOptions::Usage();
    for (const char* name : {"--help", "--profile DIR", "--server ORIGIN", "--scene NAME", "--test-level N"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}
