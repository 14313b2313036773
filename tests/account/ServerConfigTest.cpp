/*
 * Checks which HTTP, WebSocket and auth addresses ServerConfig hands out, given a JSON asset and
 * the options of the running app. A test normally builds an app, installs asset text with UseAsset
 * and then reads the static getters. The local server wins over the dev one, and the dev one over
 * live. The installed asset is shared static state, so the teardown restores the built-in one
 * after each test.
 */
#include "shell/ServerConfig.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "support/HeadlessApp.h"

namespace carrom {
namespace {

// Some addresses end in one slash, one in two and others in none, while the expected values have
// none. The switch for the local server is left out here and added by UseAsset.
const char* const Asset = R"({
  "devMode": false,
  "localHttpUrl": "http://127.0.0.1:2567/", "localWsUrl": "ws://127.0.0.1:2567",
  "liveHttpUrl": "https://live.example//", "liveWsUrl": "wss://live.example/",
  "devHttpUrl": "https://dev.example", "devWsUrl": "wss://dev.example",
  "localAuthUrl": "http://127.0.0.1:2567", "localAuthAnonKey": "local-key",
  "liveAuthUrl": "https://auth.live.example/", "liveAuthAnonKey": "live-key",
  "devAuthUrl": "https://auth.dev.example", "devAuthAnonKey": "dev-key"
})";

class ServerConfigTest : public ::testing::Test {
protected:
    void TearDown() override { ServerConfig::ResetAsset(); }

    // The switches are set in a parsed copy, so the text itself stays the same for every case.
    static void UseAsset(bool devMode, bool useLocal = true) {
        auto j = nlohmann::json::parse(Asset);
        j["devMode"] = devMode;
        j["useLocalServerInEditor"] = useLocal;
        ServerConfig::OverrideAsset(j.dump());
    }

    struct Origins {
        std::string http, ws, auth, key;
        bool operator==(const Origins&) const = default;
    };
    static Origins Selected() {
        return {ServerConfig::HttpUrl(), ServerConfig::WsUrl(), ServerConfig::AuthUrl(),
                ServerConfig::AuthAnonKey()};
    }
};

TEST_F(ServerConfigTest, SwitchesChooseTheOriginsWithoutTrailingSlashes) {
    struct Case {
        bool devRun, devMode, useLocal;
        Origins expected;
    };
    const Origins live{"https://live.example", "wss://live.example", "https://auth.live.example", "live-key"};
    const Origins dev{"https://dev.example", "wss://dev.example", "https://auth.dev.example", "dev-key"};
    const Origins local{"http://127.0.0.1:2567", "ws://127.0.0.1:2567", "http://127.0.0.1:2567", "local-key"};
    // Local needs both a development run and its own switch, and then beats devMode: all three
    // true gives local, but with the local switch off the same run gives dev.
    const Case cases[] = {
        {false, false, true, live},  // a shipped build never takes the local server
        {false, true, true, dev},   {true, false, true, local},  // a development run (--dev) does
        {true, true, true, local},  {true, false, false, live}, {true, true, false, dev},
    };
    for (const auto& c : cases) {
        AppOptions options;
        options.dev = c.devRun;
        // The development flag is fixed when the app is built, so each case needs an app of its
        // own.
        test::HeadlessApp app({}, options);
        UseAsset(c.devMode, c.useLocal);
        EXPECT_EQ(ServerConfig::UseLocalServer(), c.devRun && c.useLocal);
        // This reports the plain switch even when the local server wins, so both getters can be
        // true at once and the local one has to be asked first.
        EXPECT_EQ(ServerConfig::UseDevServer(), c.devMode);
        const Origins got = Selected();
        EXPECT_TRUE(got == c.expected) << "dev run " << c.devRun << ", devMode " << c.devMode << ", local "
                                       << c.useLocal << ": " << got.http << " " << got.ws << " " << got.auth;
    }
}

TEST_F(ServerConfigTest, DevelopmentRunCanPointTheLocalServerElsewhere) {
    AppOptions options;
    options.rest = {"--local-server", "http://127.0.0.1:40123/"};
    {
        // The inner block ends this app before the development one is built from the same options.
        test::HeadlessApp shipped({}, options);
        UseAsset(false);
        EXPECT_EQ(ServerConfig::HttpUrl(), "https://live.example")
            << "only a development run takes the option";
    }
    options.dev = true;
    test::HeadlessApp app({}, options);
    UseAsset(false);
    EXPECT_EQ(ServerConfig::HttpUrl(), "http://127.0.0.1:40123");
    // Only an HTTP address was given: the WebSocket one keeps its host and port and changes the
    // scheme, and auth uses the same server.
    EXPECT_EQ(ServerConfig::WsUrl(), "ws://127.0.0.1:40123");
    EXPECT_EQ(ServerConfig::AuthUrl(), "http://127.0.0.1:40123");
}

TEST_F(ServerConfigTest, MissingAssetLeavesEveryOriginEmptyAndIsReportedOnEachRead) {
    LogCapture log;
    ServerConfig::OverrideAsset(std::nullopt);
    EXPECT_EQ(ServerConfig::Instance(), nullptr);
    EXPECT_EQ(ServerConfig::HttpUrl(), "");
    EXPECT_EQ(ServerConfig::WsUrl(), "");
    EXPECT_FALSE(ServerConfig::UseDevServer());
    EXPECT_FALSE(ServerConfig::UseLocalServer());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[ServerConfig]"));
    // How many reads the getters above make is left open, at least two. What matters is that one
    // more Instance call adds exactly one message, so a failed load is tried again and not
    // remembered.
    const size_t before = log.Count("No asset named \"ServerConfig\"");
    EXPECT_GE(before, 2u);
    ServerConfig::Instance();
    EXPECT_EQ(log.Count("No asset named \"ServerConfig\""), before + 1);

    ServerConfig::OverrideAsset(Asset);  // the asset appears: the next read loads it
    ASSERT_NE(ServerConfig::Instance(), nullptr);
    EXPECT_EQ(ServerConfig::HttpUrl(), "https://live.example");
}

TEST_F(ServerConfigTest, BuiltInAssetCarriesTheLocalReferenceServerAndSecureLiveOrigins) {
    ServerConfig::ResetAsset();
    const ServerConfig* c = ServerConfig::Instance();
    ASSERT_NE(c, nullptr) << "assets/ServerConfig.json is not compiled in or does not parse";
    EXPECT_EQ(c->localHttpUrl, "http://127.0.0.1:2567");
    EXPECT_EQ(c->localWsUrl, "ws://127.0.0.1:2567");
    EXPECT_EQ(c->localAuthUrl, "http://127.0.0.1:2567");
    EXPECT_EQ(c->localAuthAnonKey, "carrom-local-anon-key");
    EXPECT_FALSE(c->devMode);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // address begins with the secure scheme.
    for (const std::string& origin : {c->liveHttpUrl, c->devHttpUrl, c->liveAuthUrl, c->devAuthUrl})
        EXPECT_EQ(origin.rfind("https://", 0), 0u) << origin;
    for (const std::string& origin : {c->liveWsUrl, c->devWsUrl})
        EXPECT_EQ(origin.rfind("wss://", 0), 0u) << origin;
}

}  // namespace
}  // namespace carrom
