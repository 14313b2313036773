#pragma once
// Two clients meeting in a match of the free room against the reference server, one of them
// through a TCP relay the test controls (cut it, refuse new connections, cut at a protocol point),
// and the strikes the test plays on their boards through the driver, so that a match goes the same
// way every run: a turn passes on a soft flick along the baseline, a strong one breaks the rack.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/AppProcess.h"
#include "support/TcpRelay.h"

namespace carrom::test {

inline size_t Count(const std::string& log, const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
}

// "[GameManager] game over: won|lost": how the match ended on that board.
inline std::string Result(const std::string& log) {
    std::smatch m;
    static const std::regex line(R"(\[GameManager\] game over: (\w+))");
    return std::regex_search(log, m, line) ? std::string(m[1]) : std::string();
}

// The strikes the test plays, pulled in board units: 0.65 (just past the cancel ring) along the
// baseline sends the striker into the side cushion and back on its own line, clear of the pockets
// (it touches nothing while the rack is whole, and nudges what lies on the line after the break);
// 1.5 towards the centre breaks the rack.
struct Strike {
    bool atTheRack;
    float pull;
};
constexpr Strike Pass{false, 0.65f};
constexpr Strike Break{true, 1.5f};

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
    AppProcess& LaunchMatch(const Account& a, const std::string& origin) {
        SaveSession(a, dir / a.username);
        std::vector<std::string> extra = {"--dev", "--online", "FREE"};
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
    // The app's turn, its striker waiting on the baseline (the slider is live until the press).
    static bool MyTurn(AppProcess& app) {
        return app.Text("HUD/TurnText").rfind("YOUR TURN", 0) == 0 &&
               app.Get("BoardCanvas/SliderContainer/StrikerSlider").value("interactable", false);
    }
    // The board screen open with the match's turn on it: from now on a drop is reconnected (a
    // close on the matchmaking screen, still playing its sequence on a slow machine, is not).
    static bool OnTheBoard(AppProcess& app) {
        return WaitFor(
            [&] {
                std::string turn = app.Text("HUD/TurnText");
                return app.Screen() == "MainScene" &&
                       (turn.rfind("YOUR TURN", 0) == 0 || turn == "Opponent's Turn");
            },
            60);
    }
    // Which of the two has the turn (the first to show it), or none within the time.
    static AppProcess* Mover(AppProcess& a, AppProcess& b, double seconds = 60) {
        AppProcess* mover = nullptr;
        WaitFor([&] { return (mover = MyTurn(a) ? &a : MyTurn(b) ? &b : nullptr) != nullptr; }, seconds);
        return mover;
    }

    // Where a window point is on the board: the camera's map (turned for team 1) read off the
    // window points of three board points; a pointer move with nothing pressed presses nothing.
    static std::pair<float, float> BoardPoint(AppProcess& app, float x, float y) {
        auto at = [&](float bx, float by) {
            json r = app.Ask({{"cmd", "pointer"}, {"phase", "move"}, {"world", {bx, by}}});
            return std::pair<float, float>{r.value("x", 0.0f), r.value("y", 0.0f)};
        };
        auto [ox, oy] = at(0, 0);
        auto [ux, uy] = at(1, 0);
        auto [vx, vy] = at(0, 1);
        float ax = ux - ox, ay = uy - oy, bx = vx - ox, by = vy - oy, det = ax * by - ay * bx;
        if (std::fabs(det) < 1e-6f) return {0, 0};
        float dx = x - ox, dy = y - oy;
        return {(dx * by - dy * bx) / det, (ax * dy - ay * dx) / det};
    }

    // Plays the app's turn as a finger does: the striker pressed where it stands, pulled back
    // against the strike and let go; pressed again while it is not ready to take the press.
    static bool Play(AppProcess& app, Strike strike) {
        const size_t strikes = Count(app.Log(), "[Net] SendStrike ");
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (!WaitFor([&] { return MyTurn(app); }, 30)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            json rect = app.Get("BoardRoot/Striker").value("rect", json::object());
            auto [x, y] = BoardPoint(app, rect.value("x", 0.0f) + rect.value("width", 0.0f) / 2,
                                     rect.value("y", 0.0f) + rect.value("height", 0.0f) / 2);
            const float baseline = y < 0 ? -3.05f : 3.05f;  // the striker stands on its own
            const float aimX = strike.atTheRack ? 0.0f : 1.0f,
                        aimY = strike.atTheRack ? -baseline / 3.05f : 0.0f;
            auto pointer = [&](const char* phase, float pulled) {
                app.Ask({{"cmd", "pointer"},
                         {"phase", phase},
                         {"world", {x - aimX * pulled, baseline - aimY * pulled}}});
            };
            pointer("down", 0);
            for (int i = 1; i <= 5; ++i) pointer("move", strike.pull * static_cast<float>(i) / 5);
            pointer("up", strike.pull);
            if (WaitLog(app, "[Net] SendStrike ", strikes + 1, 3)) return true;
        }
        return false;
    }
    // Plays `who`'s turns with strikes that pass them until the other has the turn.
    static bool PassTurnsTo(AppProcess& who, AppProcess& other) {
        for (int turn = 0; turn < 10; ++turn) {
            AppProcess* mover = Mover(who, other);
            if (mover == &other) return true;
            if (!mover || !Play(who, Pass)) return false;
        }
        return false;
    }
    // The relayed client's openings pass, the other passes too, and the relayed client's line goes
    // the moment that strike has reached it: the strike still settles and counts on the server.
    ::testing::AssertionResult CutOnTheStrikeOf(AppProcess& relayed, AppProcess& striker) {
        if (!PassTurnsTo(relayed, striker))
            return ::testing::AssertionFailure() << "the striker never had the turn";
        relay->CutAfterServerMessage("strike_visual");
        if (!Play(striker, Pass)) return ::testing::AssertionFailure() << "the striker could not strike";
        if (!WaitFor([&] { return relay->cuts() >= 1; }, 30))
            return ::testing::AssertionFailure() << "the strike did not reach the relayed client";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<TcpRelay> relay;
};

}  // namespace carrom::test
