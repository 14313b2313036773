// Dropped connections end to end: two autoplaying client processes on virtual time play an online
// match against the reference server, one of them through a TCP relay the test controls. The
// relay cuts that client's connections during the opponent's turn and again right after its own
// strike, before its shot report could leave; the client comes back within the window, its report
// counts, the opponent shows the countdown and "Opponent reconnected!", and both boards end on the
// server's. A client that never comes back loses and the other sees the win.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/AppProcess.h"
#include "support/TcpRelay.h"

namespace carrom::test {
namespace {

using json = nlohmann::json;

const std::string Banner = "HUD/EventBannerUI/Root/MessageText";

// "[GSM] board <when> shot=N stateDiff=D piece_i:x,y …": a board against the state it holds.
struct BoardLine {
    std::string when;
    double stateDiff = 0;
    std::map<std::string, std::pair<double, double>> at;
};

std::vector<BoardLine> BoardLines(const std::string& log) {
    std::vector<BoardLine> lines;
    std::istringstream in(log);
    std::string line;
    std::regex head(R"(\[GSM\] board (\w+) shot=\d+ stateDiff=(\S+)(.*))");
    std::regex piece(R"((piece_\d+):(-?[\d.]+),(-?[\d.]+))");
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_search(line, m, head)) continue;
        BoardLine b;
        b.when = m[1];
        b.stateDiff = m[2] == "inf" ? INFINITY : std::stod(m[2]);
        std::string rest = m[3];
        for (std::sregex_iterator it(rest.begin(), rest.end(), piece), end; it != end; ++it)
            b.at[(*it)[1]] = {std::stod((*it)[2]), std::stod((*it)[3])};
        lines.push_back(std::move(b));
    }
    return lines;
}

size_t Count(const std::string& log, const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
}

std::string Result(const std::string& log) {
    std::smatch m;
    static const std::regex line(R"(online match: result=(\w+))");
    return std::regex_search(log, m, line) ? std::string(m[1]) : std::string();
}

class ReconnectE2E : public AppE2E {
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

    // An autoplaying client of the account in an online match of the free room, through `origin`.
    AppProcess& LaunchMatch(const Account& a, const std::string& origin) {
        SaveSession(a, dir / a.username);
        std::vector<std::string> extra = {"--dev", "--autoplay", "--online", "FREE"};
        if (std::getenv("CARROM_SHOTS")) extra.push_back("--pixels");  // drawn only to be looked at
        apps.push_back(std::make_unique<AppProcess>(dir / a.username, origin, extra));
        AppProcess& app = *apps.back();
        EXPECT_TRUE(app.Start()) << app.problem();
        return app;
    }

    static bool WaitFor(const std::function<bool()>& done, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    static bool WaitLog(AppProcess& app, const std::string& line, size_t times = 1, double seconds = 60) {
        return WaitFor([&] { return Count(app.Log(), line) >= times; }, seconds);
    }
    // Waits on another thread for `text` on the app's banner, so that the test can act meanwhile.
    static std::future<json> WaitBanner(AppProcess& app, const std::string& text, double seconds = 40) {
        return std::async(std::launch::async,
                          [&app, text, seconds] { return app.WaitText(Banner, text, seconds); });
    }
    std::unique_ptr<TcpRelay> relay;
    std::vector<std::unique_ptr<AppProcess>> apps;
};

TEST_F(ReconnectE2E, TwoDropsComeBackTheShotReportCountsAndBothBoardsEndOnTheServers) {
    Boot({});
    Account alice = Register("alice"), bruno = Register("bruno");
    AppProcess& a = LaunchMatch(alice, relay->url());
    AppProcess& b = LaunchMatch(bruno, server->url());

    // 1. The line goes the moment Bruno's strike has reached Alice: his turn runs on without her.
    relay->CutAfterServerMessage("strike_visual");
    ASSERT_TRUE(WaitFor([&] { return relay->cuts() >= 1; }, 90)) << "no strike of Bruno reached Alice";
    ASSERT_TRUE(WaitLog(b, "[GSM] OpponentCountdown starting: 30s")) << "Bruno shows no countdown";
    // Alice's attempts fail while the relay refuses; the banner counts the window down.
    json lost = a.WaitText(Banner, "Connection lost — reconnecting… (26s)", 20);
    ASSERT_TRUE(Ok(lost)) << lost.dump();
    Shot(a, "reconnect-banner");
    EXPECT_GE(relay->refused(), 2);
    std::future<json> back = WaitBanner(b, "Opponent reconnected!");
    relay->Refuse(false);
    ASSERT_TRUE(WaitLog(a, "[Net] Reconnected.")) << "Alice did not come back";
    json told = back.get();
    EXPECT_TRUE(Ok(told)) << told.dump();

    // 2. The line goes right after Alice's next strike: her report cannot leave until she is back.
    relay->CutAfterClientMessage("strike");
    ASSERT_TRUE(WaitFor([&] { return relay->cuts() >= 2; }, 90)) << "Alice struck no more";
    size_t reportsBefore = Count(a.Log(), "[Net] SendSimDone");
    // Her shot settles meanwhile (a fraction of a second on virtual time); the window runs on.
    ASSERT_TRUE(Ok(a.WaitText(Banner, "Connection lost — reconnecting… (26s)", 20)));
    std::future<json> again = WaitBanner(b, "Opponent reconnected!");
    relay->Refuse(false);
    ASSERT_TRUE(WaitLog(a, "[GSM] Reconnected with an unconfirmed shot report")) << "nothing was resent";
    EXPECT_TRUE(Ok(again.get()));
    ASSERT_TRUE(WaitLog(a, "[Net] SendSimDone", reportsBefore + 1, 10));

    // The match plays on to its end on both boards.
    ASSERT_TRUE(WaitFor([&] { return !Result(a.Log()).empty() && !Result(b.Log()).empty(); }, 180))
        << "the match did not end";
    std::string ra = Result(a.Log()), rb = Result(b.Log());
    EXPECT_TRUE((ra == "won" && rb == "lost") || (ra == "lost" && rb == "won")) << ra << " / " << rb;
    std::string log = server->Log();
    EXPECT_EQ(Count(log, "no report for the strike"), 0u) << "a shot report was lost";
    EXPECT_EQ(Count(log, "refused"), 0u) << "a report was refused";
    EXPECT_EQ(Count(b.Log(), "opponent_reconnected"), 2u);

    auto la = BoardLines(a.Log()), lb = BoardLines(b.Log());
    ASSERT_FALSE(la.empty());
    ASSERT_FALSE(lb.empty());
    for (const auto* lines : {&la, &lb})
        for (size_t i = 1; i < lines->size(); ++i)
            EXPECT_LE((*lines)[i].stateDiff, 0.01)
                << (*lines)[i].when << " board " << i << " differs from the state";
    ASSERT_EQ(la.back().when, "final");
    ASSERT_EQ(lb.back().when, "final");
    EXPECT_EQ(la.back().at.size(), lb.back().at.size());
    for (const auto& [id, p] : la.back().at) {
        auto it = lb.back().at.find(id);
        ASSERT_NE(it, lb.back().at.end()) << id << " is on Alice's final board only";
        EXPECT_NEAR(p.first, it->second.first, 0.01) << id;
        EXPECT_NEAR(p.second, it->second.second, 0.01) << id;
    }
}

TEST_F(ReconnectE2E, AClientThatNeverComesBackLosesAndTheOtherSeesTheWin) {
    // The server holds the seat 6 s; the client keeps trying for its whole 28 s window.
    Boot({{"RECONNECT_SECONDS", "6"}});
    Account carla = Register("carla"), dario = Register("dario");
    AppProcess& a = LaunchMatch(carla, relay->url());
    AppProcess& b = LaunchMatch(dario, server->url());
    relay->CutAfterServerMessage("strike_visual");
    ASSERT_TRUE(WaitFor([&] { return relay->cuts() >= 1; }, 90)) << "no strike of Dario reached Carla";
    ASSERT_TRUE(WaitLog(b, "[GSM] OpponentCountdown starting: 6s"));
    Shot(b, "opponent-countdown");
    ASSERT_TRUE(WaitFor([&] { return !Result(b.Log()).empty(); }, 30)) << "Dario's match did not end";
    EXPECT_EQ(Result(b.Log()), "won");
    // Carla's line comes back too late: the seat is gone, the attempts fail to the window's end.
    relay->Refuse(false);
    json ended = a.WaitText(Banner, "Match ended — you were disconnected too long", 40);
    EXPECT_TRUE(Ok(ended)) << ended.dump();
    EXPECT_TRUE(WaitLog(a, "[Net] Reconnect failed — match ended / window expired.", 1, 10));
    EXPECT_GE(Count(a.Log(), "[Net] Reconnect attempt failed"), 2u);
    EXPECT_EQ(Result(a.Log()), "") << "no result for a match Carla never saw end";
}

}  // namespace
}  // namespace carrom::test
