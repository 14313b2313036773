// Whole online matches played by client processes (--headless --profile --server --autoplay)
// against the reference server: two registered players meet in a room and play to the end, or
// one plays the server's bot. Each client restores its session from its profile, as at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/AppProcess.h"

namespace carrom {
namespace {

using Player = test::Account;
using test::AppProcess;
using test::ReferenceServer;
namespace fs = std::filesystem;

// One board line: "[GSM] board before shot=K stateDiff=D piece_0:x,y ..." (or "final").
struct BoardLine {
    std::string when;
    int shot = 0;
    double stateDiff = 0;
    std::map<std::string, std::pair<double, double>> at;  // missing: off the board
};

std::vector<BoardLine> BoardLines(const std::string& log) {
    std::vector<BoardLine> lines;
    std::istringstream in(log);
    std::string line;
    std::regex head(R"(\[GSM\] board (\w+) shot=(\d+) stateDiff=(\S+)(.*))");
    std::regex piece(R"((piece_\d+):(-?[\d.]+),(-?[\d.]+))");
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_search(line, m, head)) continue;
        BoardLine b;
        b.when = m[1];
        b.shot = std::stoi(m[2]);
        b.stateDiff = m[3] == "inf" ? INFINITY : std::stod(m[3]);
        std::string rest = m[4];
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

std::vector<std::string> ResultLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("online match:", 0) == 0) lines.push_back(line);
    return lines;
}

class OnlineMatchE2ETest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new ReferenceServer(
            {{"SMS_MIN_INTERVAL_SECONDS", "0"},
             {"ANON_KEY", "carrom-local-anon-key"},
             {"MATCHMAKING_BOT_WAIT_MS", "600000"},
             {"BOT_THINK_MS", "1500"},  // the default: a bot strike never comes before the board settles
             {"BOT_FIRST_SHOT_WAIT_MS", "3000"},
             {"POST_MATCH_LINGER_MS", "5000"},
             {"STARTING_COINS", "2000"}});
        startError = server->Start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(startError, "");
        dir =
            fs::path(testing::TempDir()) / ("carrom_online_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (HasFailure()) {
            for (size_t i = 0; i < runs.size(); ++i) {
                std::string err = runs[i]->Log();
                if (err.size() > 20000) err = "…" + err.substr(err.size() - 20000);
                std::fprintf(stderr, "---- client %zu log (tail) ----\n%s\n", i, err.c_str());
            }
            std::string log = server->Log();
            if (log.size() > 8000) log = "…" + log.substr(log.size() - 8000);
            std::fprintf(stderr, "---- server log (tail) ----\n%s\n", log.c_str());
        }
        runs.clear();
        std::error_code ec;  // a client ending by itself may still be removing its socket
        if (!HasFailure()) fs::remove_all(dir, ec);
    }

    // A registered player whose session the client's start-up finds in its own profile.
    Player Register(const std::string& username) {
        Player a = test::RegisterAccount(*server, username);
        test::SaveSession(a, dir / username);
        return a;
    }

    // A client that plays by itself; its output goes to its log.
    AppProcess& Launch(const Player& a, std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"--dev", "--autoplay"});
        runs.push_back(std::make_unique<AppProcess>(dir / a.username, server->url(), extra));
        EXPECT_TRUE(runs.back()->Spawn()) << runs.back()->problem();
        return *runs.back();
    }

    // Waits for every client to end; false when one still runs after `seconds`.
    bool WaitAll(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (auto& r : runs) {
            double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
            if (!r->WaitExit(std::max(left, 0.0))) return false;
        }
        return true;
    }

    // Both boards and the server's state after every shot: each client's board matches the state
    // it holds, and the two boards match each other at every shot both saw.
    void ExpectBoardsAgree(const AppProcess& a, const AppProcess& b) {
        auto la = BoardLines(a.Log()), lb = BoardLines(b.Log());
        ASSERT_FALSE(la.empty());
        ASSERT_FALSE(lb.empty());
        for (const auto* lines : {&la, &lb})
            for (const BoardLine& l : *lines) {
                if (l.shot > 0) {  // the opening board is each client's own until its layout report lands
                    EXPECT_LE(l.stateDiff, 0.01)
                        << "board " << l.when << " shot " << l.shot << " differs from the state";
                }
            }
        // A client whose board opened after the first strike counts its shots from one later;
        // the offset is the one under which the boards agree.
        auto agree = [](const BoardLine& x, const BoardLine& y) {
            if (x.at.size() != y.at.size()) return false;
            for (const auto& [id, p] : x.at) {
                auto it = y.at.find(id);
                if (it == y.at.end() || std::fabs(p.first - it->second.first) > 0.01 ||
                    std::fabs(p.second - it->second.second) > 0.01)
                    return false;
            }
            return true;
        };
        std::map<int, const BoardLine*> byShot;
        for (const BoardLine& l : lb)
            if (l.when == "before") byShot[l.shot] = &l;
        int bestOffset = 0, bestAgreeing = -1;
        for (int offset = -2; offset <= 2; ++offset) {
            int n = 0;
            for (const BoardLine& l : la)
                if (l.when == "before" && byShot.count(l.shot + offset))
                    n += agree(l, *byShot[l.shot + offset]);
            if (n > bestAgreeing) bestAgreeing = n, bestOffset = offset;
        }
        int compared = 0;
        for (const BoardLine& l : la) {
            if (l.when != "before" || !byShot.count(l.shot + bestOffset)) continue;
            EXPECT_TRUE(agree(l, *byShot[l.shot + bestOffset]))
                << "the boards differ before shot " << l.shot << " (offset " << bestOffset << ")";
            ++compared;
        }
        EXPECT_GT(compared, 3);
    }

    void PlayWholeMatch(const std::string& roomCode, const std::string& mode) {
        Player a = Register("alice_" + mode), b = Register("bruno_" + mode);
        AppProcess& ra = Launch(a, {"--online", roomCode});
        AppProcess& rb = Launch(b, {"--online", roomCode});
        (void)ra;
        (void)rb;
        ASSERT_TRUE(WaitAll(600)) << "a client did not finish its match";
        AppProcess &A = *runs[0], &B = *runs[1];
        EXPECT_EQ(A.WaitExit(0).value_or(-1), 0);
        EXPECT_EQ(B.WaitExit(0).value_or(-1), 0);
        auto resA = ResultLines(A.Log()), resB = ResultLines(B.Log());
        ASSERT_EQ(resA.size(), 1u) << A.Log();
        ASSERT_EQ(resB.size(), 1u) << B.Log();
        std::regex line("online match: result=(won|lost|voided) mode=(\\w+) shots=(\\d+)");
        std::smatch ma, mb;
        ASSERT_TRUE(std::regex_match(resA[0], ma, line)) << resA[0];
        ASSERT_TRUE(std::regex_match(resB[0], mb, line)) << resB[0];
        EXPECT_EQ(ma[2], mode);
        EXPECT_EQ(mb[2], mode);
        EXPECT_TRUE((ma[1] == "won" && mb[1] == "lost") || (ma[1] == "lost" && mb[1] == "won"))
            << resA[0] << " / " << resB[0];
        ExpectBoardsAgree(A, B);
        // Each client replayed every shot the other reported, from its recording.
        std::string ea = A.Log(), eb = B.Log();
        // A player may win before the other ever strikes (a run of pockets in points mode).
        EXPECT_GT(Count(ea, "[Net] SendSimDone") + Count(eb, "[Net] SendSimDone"), 0u);
        EXPECT_EQ(Count(ea, "[GSM] Replay finished"), Count(eb, "[Net] SendSimDone"));
        EXPECT_EQ(Count(eb, "[GSM] Replay finished"), Count(ea, "[Net] SendSimDone"));
        EXPECT_EQ(Count(ea, "opponent_shot_replay not played") + Count(eb, "opponent_shot_replay not played"),
                  0u);
    }

    static ReferenceServer* server;
    static std::string startError;
    fs::path dir;
    std::vector<std::unique_ptr<AppProcess>> runs;
};
ReferenceServer* OnlineMatchE2ETest::server = nullptr;
std::string OnlineMatchE2ETest::startError;

TEST_F(OnlineMatchE2ETest, TwoPlayersPlayAClassicMatchInTheFreeRoomToTheEnd) {
    PlayWholeMatch("FREE", "CLASSIC");
}

TEST_F(OnlineMatchE2ETest, TwoPlayersPlayAPointsMatchToTheEnd) {
    PlayWholeMatch("POINTS", "POINTS");
}

TEST_F(OnlineMatchE2ETest, ABotMatchIsPlayedToTheEndWithEveryBotStrikeSimulatedHere) {
    Player p = Register("carla_bot");
    Launch(p, {"--online-bot"});
    ASSERT_TRUE(WaitAll(600)) << "the bot match did not finish";
    AppProcess& r = *runs[0];
    EXPECT_EQ(r.WaitExit(0).value_or(-1), 0);
    auto res = ResultLines(r.Log());
    ASSERT_EQ(res.size(), 1u) << r.Log();
    EXPECT_TRUE(
        std::regex_match(res[0], std::regex("online match: result=(won|lost) mode=CLASSIC shots=\\d+")))
        << res[0];
    std::string err = r.Log();
    size_t botStrikes = Count(err, "[GSM] BOT strike force=");
    EXPECT_GT(botStrikes, 0u);
    EXPECT_EQ(Count(err, "BOT shot skipped"), 0u);
    // Every bot strike was simulated here and reported, as was every own strike: one report each.
    EXPECT_EQ(Count(err, "[Net] SendSimDone"), botStrikes + Count(err, "[Net] SendStrike "));
    for (const BoardLine& l : BoardLines(err)) {
        if (l.shot > 0) {
            EXPECT_LE(l.stateDiff, 0.01) << l.when << " shot " << l.shot;
        }
    }
}

}  // namespace
}  // namespace carrom
