#pragma once
// Two clients meeting in a match of the free room against the reference server, one of them
// through a TCP relay the test controls (cut it, refuse new connections, cut at a protocol point).
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "e2e/AppProcess.h"
#include "support/TcpRelay.h"

namespace carrom::test {

class RelayMatchE2E : public AppE2E {
protected:
    void Boot(ServerEnv env) {
        env.emplace_back("MATCHMAKING_BOT_WAIT_MS", "600000");  // the two meet; no bot
        ASSERT_NO_FATAL_FAILURE(StartServer(env));
        relay = std::make_unique<TcpRelay>(server->port());
        ASSERT_TRUE(relay->Start()) << relay->problem();
    }
    void TearDown() override {
        if (relay) relay->Stop();
        AppE2E::TearDown();
    }
    // A client of the account in an online match of the free room, through `origin`.
    AppProcess& LaunchMatch(const Account& a, const std::string& origin, bool autoplay = false) {
        SaveSession(a, dir / a.username);
        std::vector<std::string> extra = {"--dev", "--online", "FREE"};
        if (autoplay) extra.push_back("--autoplay");
        if (std::getenv("CARROM_SHOTS")) extra.push_back("--pixels");  // drawn only to be looked at
        apps.push_back(std::make_unique<AppProcess>(dir / a.username, origin, extra));
        AppProcess& app = *apps.back();
        EXPECT_TRUE(app.Start()) << app.problem();
        return app;
    }

    std::unique_ptr<TcpRelay> relay;
};

}  // namespace carrom::test
