// Dropped connections end to end: two client processes play an online match against the
// reference server, one of them through a TCP relay the test controls. The test plays both sides'
// strikes through the driver, so the match goes the same way every run: a turn passes on a soft
// flick along the baseline, and the opponent's one strong strike breaks the rack. The relay cuts
// the client during the opponent's turn (that strike has reached it, its outcome has not) and
// again right after its own strike, before its shot report could leave; the client comes back
// within the window, its report counts, the opponent shows the countdown and "Opponent
// reconnected!", and both boards stand on the server's. A client that never comes back loses and
// the other sees the win.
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

#include "e2e/RelayMatchE2E.h"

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

// The shot reports the server took: "[Match] …: shot of S reported by S: 2 pocketed, 5 moved, …".
size_t Reports(const std::string& serverLog) {
    return Count(serverLog, " pocketed, ");
}

class ReconnectE2E : public RelayMatchE2E {
protected:
    // Waits on another thread for `text` on the app's banner, so that the test can act meanwhile.
    static std::future<json> WaitBanner(AppProcess& app, const std::string& text, double seconds = 40) {
        return std::async(std::launch::async,
                          [&app, text, seconds] { return app.WaitText(Banner, text, seconds); });
    }
    // A board where nobody may move while a line is down: no turn claimed, no live slider.
    static void ExpectPaused(AppProcess& app) {
        EXPECT_EQ(app.Text("HUD/TurnText"), "Match paused");
        EXPECT_FALSE(app.Get("BoardCanvas/SliderContainer/StrikerSlider").value("interactable", true));
        // A shot still moving on the board ends first.
        EXPECT_TRUE(WaitFor([&] { return !app.Get("BoardRoot/Striker").value("active", true); }, 10))
            << "a striker waits to be flicked";
    }
    // The turn clocks stand while the line is down (the server holds its own); with `same`, both
    // show the same second (the server's turn went on unchanged meanwhile).
    static void ExpectClocksStand(AppProcess& a, AppProcess& b, bool same) {
        const std::string clock = "HUD/TimerScript/TimerText";
        std::string shownA = a.Text(clock), shownB = b.Text(clock);
        if (same) {
            EXPECT_TRUE(WaitFor([&] { return (shownB = b.Text(clock)) == shownA; }, 3))
                << "one clock says " << shownA << ", the other " << shownB;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(a.Text(clock), shownA) << "a clock ran on during the outage";
        EXPECT_EQ(b.Text(clock), shownB) << "a clock ran on during the outage";
    }
    // The board of a match that is over: no turn, no clock, nothing to leave.
    static void ExpectOver(AppProcess& app) {
        EXPECT_TRUE(WaitFor([&] { return app.Text("HUD/TurnText") == "Match over"; }, 10))
            << app.Text("HUD/TurnText");
        EXPECT_FALSE(app.Get("HUD/TimerScript").value("active", true)) << "a clock on a finished match";
        EXPECT_FALSE(app.Get("HUD/BackButton").value("interactable", true));
    }
    // Both boards show a turn again, the same one.
    static bool TurnBack(AppProcess& a, AppProcess& b) {
        return WaitFor(
            [&] {
                std::string ta = a.Text("HUD/TurnText"), tb = b.Text("HUD/TurnText");
                return (ta == "YOUR TURN" && tb == "Opponent's Turn") ||
                       (ta == "Opponent's Turn" && tb == "YOUR TURN");
            },
            10);
    }

    // The board each client showed as the last strike began, against the state it held.
    static BoardLine LastBoard(AppProcess& app) {
        auto lines = BoardLines(app.Log());
        return lines.empty() ? BoardLine{} : lines.back();
    }
};

TEST_F(ReconnectE2E, TwoDropsComeBackTheShotReportCountsAndBothBoardsEndOnTheServers) {
    Boot({});
    Account alice = Register("alice"), bruno = Register("bruno");
    AppProcess& a = LaunchMatch(alice, relay->url());
    AppProcess& b = LaunchMatch(bruno, server->url());
    ASSERT_TRUE(OnTheBoard(a) && OnTheBoard(b)) << "the boards did not open";
    // Whoever opens, Bruno strikes first: an opening of Alice's passes.
    ASSERT_TRUE(PassTurnsTo(a, b)) << "Bruno never had the turn";

    // 1. The line goes the moment Bruno's break has reached Alice: his turn runs on without her,
    // and its outcome comes to her only from the server's state once she is back.
    const size_t reportsBeforeBreak = Reports(server->Log());
    relay->CutAfterServerMessage("strike_visual");
    ASSERT_TRUE(Play(b, Break)) << "Bruno could not strike";
    ASSERT_TRUE(WaitFor([&] { return relay->cuts() >= 1; }, 30)) << "Bruno's strike did not reach Alice";
    ASSERT_TRUE(WaitLog(b, "[GSM] OpponentCountdown starting: 30s")) << "Bruno shows no countdown";
    // Alice's attempts fail while the relay refuses; the banner counts the window down.
    json lost = a.WaitText(Banner, "Connection lost — reconnecting… (26s)", 20);
    ASSERT_TRUE(Ok(lost)) << lost.dump();
    ExpectPaused(a);
    ExpectPaused(b);
    Shot(a, "reconnect-banner");
    Shot(b, "opponent-countdown-my-turn");
    // Bruno's break is settled on his board and counted by the server while Alice is away: the
    // next turn's clock (30 s, held by the pause) is his news only, once its state has reached him.
    ASSERT_TRUE(WaitFor([&] { return Reports(server->Log()) > reportsBeforeBreak; }, 20))
        << "Bruno's break was not counted";
    EXPECT_TRUE(WaitFor([&] { return b.Text("HUD/TimerScript/TimerText") == "30"; }, 10))
        << "Bruno's clock for the turn after his break: " << b.Text("HUD/TimerScript/TimerText");
    ExpectClocksStand(a, b, false);
    EXPECT_GE(relay->refused(), 2);
    std::future<json> back = WaitBanner(b, "Opponent reconnected!");
    relay->Refuse(false);
    ASSERT_TRUE(WaitLog(a, "[Net] Reconnected.")) << "Alice did not come back";
    WaitFor([&] { return MyTurn(a) || a.Text("HUD/TurnText") == "Opponent's Turn"; }, 1);
    Shot(a, "reconnected");
    json told = back.get();
    EXPECT_TRUE(Ok(told)) << told.dump();
    Shot(b, "opponent-reconnected");
    EXPECT_TRUE(TurnBack(a, b)) << a.Text("HUD/TurnText") << " / " << b.Text("HUD/TurnText");
    Shot(b, "opponent-reconnected-turn-back");
    // A coin of his own off the break gives Bruno another strike: it passes.
    ASSERT_TRUE(PassTurnsTo(b, a)) << "Alice never had the turn again";

    // 2. The line goes right after Alice's strike: her report cannot leave until she is back.
    const std::string server0 = server->Log();
    relay->CutAfterClientMessage("strike");
    ASSERT_TRUE(Play(a, Pass)) << "Alice could not strike";
    ASSERT_TRUE(WaitFor([&] { return relay->cuts() >= 2; }, 30)) << "Alice's strike did not leave";
    size_t reportsBefore = Count(a.Log(), "[Net] SendSimDone");
    // Her shot settles meanwhile (a fraction of a second on virtual time); the window runs on.
    ASSERT_TRUE(Ok(a.WaitText(Banner, "Connection lost — reconnecting… (26s)", 20)));
    EXPECT_EQ(Reports(server->Log()), Reports(server0)) << "a report got through";
    ASSERT_TRUE(WaitLog(b, "[GSM] OpponentCountdown starting: 30s", 2)) << "Bruno shows no countdown";
    ExpectPaused(b);
    Shot(b, "opponent-countdown-their-turn");
    // Alice's strike holds the server's clock until its report, which cannot reach it.
    ExpectClocksStand(a, b, true);
    std::future<json> again = WaitBanner(b, "Opponent reconnected!");
    relay->Refuse(false);
    ASSERT_TRUE(WaitLog(a, "[GSM] Reconnected with an unconfirmed shot report")) << "nothing was resent";
    EXPECT_TRUE(Ok(again.get()));
    ASSERT_TRUE(WaitLog(a, "[Net] SendSimDone", reportsBefore + 1, 10));
    // The server takes the resent report as the strike's outcome, and the turn goes on from it.
    ASSERT_TRUE(WaitFor([&] { return Reports(server->Log()) > Reports(server0); }, 20))
        << "the resent report did not count";

    // 3. The next strike begins on one board on both sides: the server's.
    const size_t linesA = BoardLines(a.Log()).size(), linesB = BoardLines(b.Log()).size();
    AppProcess* next = Mover(a, b);
    ASSERT_NE(next, nullptr) << "nobody has the turn after the drops";
    ASSERT_TRUE(Play(*next, Pass));
    ASSERT_TRUE(WaitFor(
        [&] { return BoardLines(a.Log()).size() > linesA && BoardLines(b.Log()).size() > linesB; }, 20))
        << "the strike did not begin on both boards";
    for (AppProcess* app : {&a, &b}) {
        auto lines = BoardLines(app->Log());
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_LE(lines[i].stateDiff, 0.01)
                << lines[i].when << " board " << i << " differs from the state";
    }
    BoardLine la = LastBoard(a), lb = LastBoard(b);
    EXPECT_EQ(la.at.size(), lb.at.size());
    size_t off = 0;
    for (const auto& [id, p] : la.at) {
        auto it = lb.at.find(id);
        ASSERT_NE(it, lb.at.end()) << id << " is on Alice's board only";
        EXPECT_NEAR(p.first, it->second.first, 0.01) << id;
        EXPECT_NEAR(p.second, it->second.second, 0.01) << id;
        if (std::fabs(p.first) > 1.5f || std::fabs(p.second) > 1.5f) ++off;
    }
    EXPECT_GT(off, 0u) << "the break moved nothing out of the rack: the boards prove little";

    // Bruno leaves: the match ends, Alice has won.
    ASSERT_TRUE(WaitFor([&] { return b.Get("HUD/BackButton").value("interactable", false); }, 20));
    ASSERT_TRUE(Ok(b.Click("HUD/BackButton")));
    ASSERT_TRUE(Ok(b.Click("HUD/LeaveConfirm/Card/Leave")));
    ASSERT_TRUE(WaitFor([&] { return !Result(a.Log()).empty() && !Result(b.Log()).empty(); }, 30))
        << "the match did not end";
    EXPECT_EQ(Result(a.Log()), "won");
    EXPECT_EQ(Result(b.Log()), "lost");
    ExpectOver(a);
    ExpectOver(b);
    if (Ok(a.WaitActive("HUD/GameOver", 10))) Shot(a, "finished-top-bar");
    std::string log = server->Log();
    EXPECT_EQ(Count(log, "no report for the strike"), 0u) << "a shot report was lost";
    EXPECT_EQ(Count(log, "refused"), 0u) << "a report was refused";
    EXPECT_EQ(Count(b.Log(), "opponent_reconnected"), 2u);
}

TEST_F(ReconnectE2E, AClientThatNeverComesBackLosesAndTheOtherSeesTheWin) {
    // The server holds the seat 6 s; the client keeps trying for its whole 28 s window.
    Boot({{"RECONNECT_SECONDS", "6"}});
    Account carla = Register("carla"), dario = Register("dario");
    AppProcess& a = LaunchMatch(carla, relay->url());
    AppProcess& b = LaunchMatch(dario, server->url());
    ASSERT_TRUE(OnTheBoard(a) && OnTheBoard(b)) << "the boards did not open";
    ASSERT_TRUE(CutOnTheStrikeOf(a, b));
    ASSERT_TRUE(WaitLog(b, "[GSM] OpponentCountdown starting: 6s"));
    ExpectPaused(b);
    Shot(b, "opponent-countdown");
    ASSERT_TRUE(WaitFor([&] { return !Result(b.Log()).empty(); }, 30)) << "Dario's match did not end";
    EXPECT_EQ(Result(b.Log()), "won");
    ExpectOver(b);
    // Carla's line comes back too late: the seat is gone, the attempts fail to the window's end.
    relay->Refuse(false);
    json ended = a.WaitText(Banner, "Match ended — you were disconnected too long", 40);
    EXPECT_TRUE(Ok(ended)) << ended.dump();
    ExpectOver(a);
    Shot(a, "match-ended-too-long");
    EXPECT_TRUE(WaitLog(a, "[Net] Reconnect failed — match ended / window expired.", 1, 10));
    EXPECT_GE(Count(a.Log(), "[Net] Reconnect attempt failed"), 2u);
    EXPECT_EQ(Result(a.Log()), "") << "no result for a match Carla never saw end";
}

}  // namespace
}  // namespace carrom::test
