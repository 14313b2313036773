// The room client against the real reference server: accounts made through the auth API, then
// matchmaking, a two-player match played to its end, a bot match, presence and roomprobe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/Accounts.h"
#include "match/CarromState.h"
#include "match/JoinRefusal.h"
#include "match/MatchMessages.h"
#include "match/MatchRooms.h"
#include "match/MatchmakingState.h"
#include "match/PresenceRoomState.h"
#include "platform/core/Log.h"
#include "platform/net/RoomClient.h"
#include "support/ReferenceServer.h"

namespace carrom {
namespace {

using test::ReferenceServer;
using test::ServerReply;

// Everything runs on the test's own thread: the tests see messages, patches and join results
// arrive only while a loop like this one calls Poll. A test that waits in any other way would see
// nothing change. The wait is converted to whole milliseconds, so 0.5 becomes 500.
bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        // Poll comes before the check, so a condition met by what has just arrived ends the wait
        // at once. Poll is static and takes no client, so one loop serves both players of a match.
        RoomClient::Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Gives the answer when the time is up. With a wait of zero the loop body never runs, and this
    // is then the one time the condition is evaluated.
    return done();
}

// A joined room and everything it delivered. Handlers are attached inside the join callback, so
// nothing the room sends right after the join is missed.
template <typename S>
struct Seat {
    // The handlers attached in Join keep the raw address of this Seat, so it must not move in
    // memory. That is why Seats are passed around as unique_ptr and never by value.
    std::shared_ptr<Room<S>> room;
    std::vector<std::pair<std::string, MsgPackValue>> messages;
    // Empty while the room is open; set by the onLeave handler, so tests wait for has_value() to
    // learn that the room has closed.
    std::optional<int> leaveCode;
    int states = 0;  // full states and patches received

    // Returns a reference, not a copy. Tests keep it across PumpUntil calls and read later patches
    // through it, so a value that must stay as it was has to be copied out first.
    const S& State() const { return room->State(); }
    const std::string& Sid() const { return room->SessionId(); }

    // The first message of this type at or after `from`, which moves past it; nullopt on time-out.
    std::optional<MsgPackValue> Next(const std::string& type, size_t& from, double seconds = 10) {
        // `from` also moves past messages of other types. With wallet, chat, foul recorded and
        // `from` at 0, asking for chat returns index 1 and leaves `from` at 2; asking for wallet
        // with the same cursor then times out. Calls that share a cursor must therefore follow the
        // order in which the messages arrive. After a time-out the cursor stands at the end of the
        // list.
        std::optional<MsgPackValue> found;
        PumpUntil(
            [&] {
                for (; from < messages.size(); ++from)
                    if (messages[from].first == type) {
                        // The increment steps past the match, so the next call with this cursor
                        // finds a later message and not the same one again.
                        found = messages[from++].second;
                        return true;
                    }
                return false;
            },
            seconds);
        return found;
    }
    std::optional<MsgPackValue> First(const std::string& type, double seconds = 10) {
        // Each call searches from the first message recorded, so it also finds one that arrived
        // before the call. Calling it twice gives the same message, so it suits types for which
        // the first one is wanted.
        size_t from = 0;
        return Next(type, from, seconds);
    }
    // Counts what has arrived up to now without polling. To prove that something was not sent, a
    // test must first wait for a later message from the same room.
    size_t Count(const std::string& type) const {
        size_t n = 0;
        for (const auto& m : messages) n += m.first == type;
        return n;
    }
};

template <typename S>
struct Joined {
    std::unique_ptr<Seat<S>> seat;  // null when refused
    std::string error;
};

// `start` is handed the callback and passes it to whichever client call the test wants:
// JoinOrCreate, JoinById, Create or Reconnect. Join then pumps until that callback has run and
// returns a Seat or an error text. What `start` captures by reference stays alive, because Join
// does not return before the pumping ends.
template <typename S>
Joined<S> Join(const std::function<void(RoomClient::Callback<S>)>& start) {
    std::optional<Joined<S>> result;
    start([&](RoomJoinResult<S> r) {
        Joined<S> j;
        // A refusal is an ordinary result here, not a test failure: the tests for refused joins
        // read `error`, the others assert on `seat`.
        if (!r.ok()) {
            j.error = r.error;
        } else {
            j.seat = std::make_unique<Seat<S>>();
            // The address stays valid when the unique_ptr is moved on into the result, the Joined
            // and later the Match, because a move hands over the pointer and leaves the Seat where
            // it is.
            Seat<S>* s = j.seat.get();
            s->room = r.room;
            s->room->OnAnyMessage(
                [s](const std::string& type, const MsgPackValue& p) { s->messages.emplace_back(type, p); });
            s->room->onLeave.Listen([s](int code) { s->leaveCode = code; });
            // Both parameters are ignored: this counts how often the state changed, which lets
            // MatchUp tell the first full state from the patch that follows it.
            s->room->onStateChange.Listen([s](const S&, bool) { ++s->states; });
        }
        // Set last, so that the wait below ends with the handlers already attached.
        result = std::move(j);
    });
    // Joining gets 20 seconds, twice the usual wait. A client that never answers ends as an error
    // text below, so the caller's assertion fails with a reason instead of hanging.
    PumpUntil([&] { return result.has_value(); }, 20);
    if (!result) return {nullptr, "no answer from the room client"};
    return std::move(*result);
}

using test::Account;

// A shot report as the client builds it: every piece of the state, the moved ones at their new place.
SimDoneMsg Report(const CarromState& s, const std::vector<std::string>& pocketed, bool strikerFoul = false,
                  const std::vector<PiecePosition>& moved = {}) {
    SimDoneMsg m;
    // The report covers pieces pocketed by earlier shots too, and they keep their pocketed flag
    // from the state. The state passed in must therefore already hold the result of the previous
    // shot, which is why the tests wait for that patch before they build the next report.
    for (const PieceState& p : s.pieces) {
        SimDonePiece e{p.id, static_cast<float>(p.x), static_cast<float>(p.y), p.pocketed};
        // The |= can set the flag but never clear it, so a piece that was already down stays down
        // whatever list is passed.
        for (const auto& id : pocketed) e.pocketed |= id == p.id;
        for (const auto& mv : moved)
            if (mv.id == p.id) e.x = mv.x, e.y = mv.y;
        m.piecePositions.push_back(e);
    }
    // The same resting place is reported for the striker whichever side shoots.
    m.strikerX = 0.4f;
    m.strikerY = -3.05f;
    // Holds this shot's pieces alone, in the order given, while the flags above give the totals.
    // An empty list with earlier pieces flagged means a shot that pocketed nothing.
    m.pocketEvents = pocketed;
    m.strikerFoul = strikerFoul;
    return m;
}

// The pointer leads into the state's own list, so the tests look a piece up again inside each wait
// instead of keeping the pointer while patches arrive. An unknown id gives null, and callers
// dereference without checking, so they must pass ids that are in the list.
const PieceState* FindPiece(const CarromState& s, const std::string& id) {
    for (const PieceState& p : s.pieces)
        if (p.id == id) return &p;
    return nullptr;
}

// A coin of `color` still on the board, other than `except`.
std::string CoinOnBoard(const CarromState& s, const std::string& color, const std::string& except = "") {
    // Takes the first match in list order, so two calls on an unchanged state return the same
    // coin. `except` is there for when a second, different coin is needed. An empty string means
    // that no such coin is left.
    for (const PieceState& p : s.pieces)
        if (p.color == color && !p.pocketed && p.id != except) return p.id;
    return "";
}

// What a client reports with each mapping of its board: the layout, the baseline and the geometry.
void ReportBoard(RoomBase& room, const CarromState& s) {
    // The shot and bot tests send this before any strike. The bot test later measures the bot's
    // striker position against the same 3.05 and 2.7 that are reported here.
    InitPositionsMsg init;
    for (const PieceState& p : s.pieces)
        init.positions.push_back({p.id, static_cast<float>(p.x), static_cast<float>(p.y)});
    room.Send(MatchMessage::InitPositions, init.ToPayload());
    room.Send(MatchMessage::StrikerBaseline, StrikerBaselineMsg{3.05f, 2.7f}.ToPayload());
    BoardGeometryMsg g{
        0.31f, 0.45f, {{-3.83f, -3.83f}, {3.83f, -3.83f}, {-3.83f, 3.83f}, {3.83f, 3.83f}}, 30, 4.57f};
    room.Send(MatchMessage::BoardGeometry, g.ToPayload());
}

// A recorded shot well past the transport's 4 KiB default frame: 3 s of striker samples and five
// moving coins, one of them pocketed, with impact sounds.
ShotReplayData RecordedShot(const std::string& pocketedId) {
    // Builds 4 columns of 90 striker values and 3 columns of 300 track values, 1260 floats in all.
    // At four bytes each that is already 5040 bytes, so the message exceeds 4096 before ids and
    // framing are counted.
    ShotReplayData d;
    for (int i = 0; i < 90; ++i) {
        // Samples are 1/30 s apart: the last one, i = 89, falls at about 2.97 s, just inside the
        // duration of 3.
        float t = i / 30.0f;
        d.strikerT.push_back(t);
        d.strikerX.push_back(0.4f + 0.01f * i);
        d.strikerY.push_back(-3.05f + 0.05f * i);
        d.strikerSpeed.push_back(20.0f - 0.2f * i);
    }
    const char* ids[] = {"piece_1", "piece_2", "piece_3", "piece_4", "piece_5"};
    for (const char* id : ids) {
        d.pieceIds.push_back(id);
        // Must be read before this coin's samples are appended, since the current length is where
        // they will begin. The tracks lie end to end in shared columns, so the five starts are 0,
        // 60, 120, 180 and 240, each with a length of 60.
        d.trackStart.push_back(static_cast<std::int32_t>(d.trackT.size()));
        d.trackLen.push_back(60);
        for (int i = 0; i < 60; ++i) {
            // A coin's samples start at 0.3 s and end at 0.3 + 59/30, about 2.27 s, so they too
            // lie within the duration.
            d.trackT.push_back(0.3f + i / 30.0f);
            d.trackX.push_back(0.1f * i);
            d.trackY.push_back(-0.05f * i);
        }
    }
    d.pt = {1.7f};
    d.pid = {pocketedId};
    d.pex = {3.79f};
    d.pey = {3.81f};
    d.st = {0.31f, 0.9f, 1.7f};
    d.snd = {2, 3, 6};
    d.sspd = {9.5f, 4.25f, 2.0f};
    d.duration = 3.0f;
    return d;
}

// One server process serves the whole suite, while each test gets its own client. Accounts and
// coins stay on the server from one test to the next, so each test signs up under its own name
// tag. A new test needs a tag that is not yet in use.
class RoomsE2ETest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Log::SetConsoleLevel(LogLevel::Error);
        // These values must fit the waits in the tests. 600000 ms is ten minutes, against at most
        // 20 s for any single wait here, and 1500 ms lies well inside the 10 s that the quit test
        // gives a finished room to close.
        server = new ReferenceServer({{"SMS_MIN_INTERVAL_SECONDS", "0"},
                                      {"MATCHMAKING_BOT_WAIT_MS", "600000"},
                                      {"BOT_THINK_MS", "50"},
                                      {"BOT_FIRST_SHOT_WAIT_MS", "3000"},
                                      {"POST_MATCH_LINGER_MS", "1500"}});
        // The error is kept instead of asserted here, so that SetUp can fail each test with the
        // actual reason.
        startError = server->Start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs against a server that did
        // not start and `client` stays null.
        ASSERT_EQ(startError, "");
        client = std::make_unique<RoomClient>("ws://127.0.0.1:" + std::to_string(server->port()));
    }
    void TearDown() override {
        // Runs even when SetUp has failed, and prints the server's side of the story for failed
        // tests, since the client sees just the outcome.
        if (HasFailure()) std::fprintf(stderr, "---- server log ----\n%s\n", server->Log().c_str());
    }

    Account SignUp(const std::string& username) { return test::RegisterAccount(*server, username); }

    // Asks the server over HTTP, independently of any room, so it can confirm what a room has
    // reported. A body that is not JSON becomes a discarded value here instead of an exception,
    // and the status check before it adds the body to the failure text.
    nlohmann::json Profile(const Account& a) {
        ServerReply r = server->Request("GET", "/users/me", {}, {{"Authorization", "Bearer " + a.token}});
        EXPECT_EQ(r.status, 200) << r.body;
        return nlohmann::json::parse(r.body, nullptr, false);
    }

    Joined<MatchmakingState> Search(const Account& a, const std::string& roomCode) {
        RoomOptions o = {{MatchRooms::OptionMatchType, "REAL_1V1"},
                         {MatchRooms::OptionRoomCode, roomCode},
                         {MatchRooms::OptionToken, a.token}};
        return Join<MatchmakingState>(
            [&](auto cb) { client->JoinOrCreate<MatchmakingState>(MatchRooms::Matchmaking, o, cb); });
    }
    // Joins by the id from the match-found message and sends the same options as the search did.
    // The rematch test joins by id too, but with the token alone.
    Joined<CarromState> JoinMatch(const Account& a, const std::string& roomId, const std::string& roomCode) {
        RoomOptions o = {{MatchRooms::OptionMatchType, "REAL_1V1"},
                         {MatchRooms::OptionRoomCode, roomCode},
                         {MatchRooms::OptionToken, a.token}};
        return Join<CarromState>([&](auto cb) { client->JoinById<CarromState>(roomId, o, cb); });
    }
    // The device id belongs to the request because presence refuses an account that is already
    // online from another device.
    Joined<PresenceRoomState> JoinPresence(const Account& a, const std::string& deviceId) {
        RoomOptions o = {{MatchRooms::OptionToken, a.token}, {MatchRooms::OptionDeviceId, deviceId}};
        return Join<PresenceRoomState>(
            [&](auto cb) { client->JoinOrCreate<PresenceRoomState>(MatchRooms::Presence, o, cb); });
    }

    // Both players search one room code, receive the same match, leave the search and take their seats.
    struct Match {
        // The seats stay null when a step in MatchUp failed, so each test asserts both of them
        // before it touches the match.
        Account a, b;
        std::unique_ptr<Seat<CarromState>> seatA, seatB;
        std::string secondSeatError;  // player a's refused second join, when asked for
    };
    // This returns a value, so it cannot use the ASSERT macros, which need a void function. It
    // records failures with EXPECT and returns early with null seats. On success both players are
    // seated, the match is in play and both have received at least two states.
    Match MatchUp(const std::string& tag, bool joinTwice = false) {
        const std::string roomCode = "BRONZE";
        Match m{SignUp(tag + "_a"), SignUp(tag + "_b"), nullptr, nullptr, {}};
        auto searchA = Search(m.a, roomCode);
        EXPECT_TRUE(searchA.seat) << searchA.error;
        auto searchB = Search(m.b, roomCode);
        EXPECT_TRUE(searchB.seat) << searchB.error;
        if (!searchA.seat || !searchB.seat) return m;
        // Waiting for a's message also polls b's room, so b's may arrive during the first call.
        // First still finds it, as it searches everything recorded so far.
        auto foundA = searchA.seat->First(MatchMessage::MatchFound);
        auto foundB = searchB.seat->First(MatchMessage::MatchFound);
        EXPECT_TRUE(foundA && foundB);
        if (!foundA || !foundB) return m;
        const std::string roomId = MatchFoundMsg::FromPayload(*foundA).roomId;
        EXPECT_FALSE(roomId.empty());
        EXPECT_EQ(MatchFoundMsg::FromPayload(*foundB).roomId, roomId);
        // One server process: both searches ran in its one matchmaking room (several processes each
        // have their own, pairing from one shared queue).
        if (!std::getenv("SCALE_PROCESSES")) {
            EXPECT_EQ(searchA.seat->room->RoomId(), searchB.seat->room->RoomId());
        }
        // Both have read the room id by now, so leaving the search loses nothing. The leave is not
        // waited for, and the match is joined straight after.
        searchA.seat->room->Leave();
        searchB.seat->room->Leave();

        auto joinA = JoinMatch(m.a, roomId, roomCode);
        EXPECT_TRUE(joinA.seat) << joinA.error;
        // The second attempt comes while player a holds a seat and player b has not joined yet, so
        // a free seat exists and the refusal is about the account, not about a full room.
        if (joinTwice) {
            auto again = JoinMatch(m.a, roomId, roomCode);
            EXPECT_FALSE(again.seat);
            m.secondSeatError = again.error;
        }
        auto joinB = JoinMatch(m.b, roomId, roomCode);
        EXPECT_TRUE(joinB.seat) << joinB.error;
        m.seatA = std::move(joinA.seat);
        m.seatB = std::move(joinB.seat);
        if (!m.seatA || !m.seatB) return m;
        // The three conditions may become true in different patches and at different times for the
        // two players, so they are waited for together on both seats.
        EXPECT_TRUE(PumpUntil([&] {
            for (auto* s : {m.seatA.get(), m.seatB.get()})
                if (s->State().phase != "playing" || s->State().players.size() != 2 ||
                    static_cast<int>(s->State().pieces.size()) != ExpectedPieceCount)
                    return false;
            return true;
        }));
        // The join's own changes come once more in the patch after the full state.
        EXPECT_TRUE(PumpUntil([&] { return m.seatA->states >= 2 && m.seatB->states >= 2; }));
        return m;
    }

    static ReferenceServer* server;
    static std::string startError;
    std::unique_ptr<RoomClient> client;
};
// Static data members that are not inline need a definition outside the class.
ReferenceServer* RoomsE2ETest::server = nullptr;
std::string RoomsE2ETest::startError;

TEST_F(RoomsE2ETest, MatchmakingSeatsBothPlayersInOneFullMatch) {
    Match m = MatchUp("seat", true);
    ASSERT_TRUE(m.seatA && m.seatB);
    // Copied, because the session ids serve as keys into both players' views of the state below.
    const std::string sidA = m.seatA->Sid(), sidB = m.seatB->Sid();
    ASSERT_NE(sidA, sidB);
    for (auto* seat : {m.seatA.get(), m.seatB.get()}) {
        SCOPED_TRACE(seat == m.seatA.get() ? "player a" : "player b");
        const CarromState& s = seat->State();
        EXPECT_EQ(s.phase, "playing");
        EXPECT_EQ(s.matchType, "REAL_1V1");
        EXPECT_EQ(s.gameMode, "CLASSIC");
        EXPECT_EQ(s.turnTimeLimit, 30);
        EXPECT_GT(s.turnTimeRemaining, 0);
        EXPECT_EQ(s.reward, 180);  // two entry fees of 100 less the house cut
        // Either player may open the match, so nothing may assume that it is player a. The other
        // tests work out the shooter from currentTurn for this reason.
        EXPECT_TRUE(s.currentTurn == sidA || s.currentTurn == sidB) << s.currentTurn;
        EXPECT_EQ(s.openingPlayer, s.currentTurn);
        EXPECT_TRUE(s.colorsAssigned);
        EXPECT_EQ(s.winnerId, "");
        EXPECT_FALSE(s.paused);
        EXPECT_FALSE(s.queenPocketed || s.queenPendingCover || s.tiebreak);

        // Fatal, because pieces[0] is read below. One red, nine white and nine black make up the
        // 19.
        ASSERT_EQ(s.pieces.size(), 19u);
        int white = 0, black = 0;
        for (size_t i = 0; i < s.pieces.size(); ++i) {
            const PieceState& p = s.pieces[i];
            EXPECT_EQ(p.id, "piece_" + std::to_string(i));
            EXPECT_FALSE(p.pocketed);
            EXPECT_LT(std::hypot(p.x, p.y), 1.5) << p.id << " is not in the opening rack";
            white += p.color == "white";
            black += p.color == "black";
        }
        EXPECT_EQ(s.pieces[0].color, "red");
        EXPECT_EQ(s.pieces[0].x, 0);
        EXPECT_EQ(white, 9);
        EXPECT_EQ(black, 9);

        // Must stop the test on failure: the Find results are dereferenced right after.
        ASSERT_TRUE(s.players.Contains(sidA) && s.players.Contains(sidB));
        const PlayerState& pa = *s.players.Find(sidA);
        const PlayerState& pb = *s.players.Find(sidB);
        EXPECT_NE(pa.team, pb.team);
        EXPECT_TRUE(pa.colorAssigned && pb.colorAssigned);
        EXPECT_NE(pa.assignedColor, pb.assignedColor);
        EXPECT_EQ(s.players.Find(s.currentTurn)->assignedColor, "white");  // the opener plays white
        // The pairs carry pointers to the accounts, so walking the list does not copy them.
        for (const auto& [sid, account] : {std::pair{sidA, &m.a}, std::pair{sidB, &m.b}}) {
            const PlayerState& p = *s.players.Find(sid);
            nlohmann::json profile = Profile(*account);
            EXPECT_EQ(p.id, sid);
            EXPECT_EQ(p.userId, account->userId);
            EXPECT_EQ(p.username, account->username);
            EXPECT_EQ(p.username, profile.value("username", ""));
            EXPECT_EQ(p.avatarUrl, profile.value("avatarUrl", ""));
            EXPECT_EQ(p.elo, profile.value("elo", 0.0));
            EXPECT_EQ(p.level, profile.value("level", 0.0));
            EXPECT_EQ(p.strikerCode, profile.value("strikerCode", ""));
            EXPECT_EQ(p.score, 0);
            EXPECT_FALSE(p.isBot);
            EXPECT_TRUE(p.connected);
        }
    }
    // The stake is held at the start: the wallet still counts it, the profile shows it locked.
    for (auto [seat, account] : {std::pair{m.seatA.get(), &m.a}, std::pair{m.seatB.get(), &m.b}}) {
        // The balance may have arrived while MatchUp was still pumping, so the search starts at
        // the first recorded message.
        auto wallet = seat->First(MatchMessage::Wallet);
        ASSERT_TRUE(wallet);
        EXPECT_EQ(WalletMsg::FromPayload(*wallet).coins, 500);
        // The fallback of -1 can never equal an expected amount, so a missing field fails the
        // check instead of passing as zero.
        EXPECT_EQ(Profile(*account).value("lockedCoins", -1), 100);
    }
    // A second seat for an account already seated was refused with its reason word.
    EXPECT_EQ(JoinRefusalReason(JoinKind::MatchRoom, m.secondSeatError), "already_in_room")
        << m.secondSeatError;
}

TEST_F(RoomsE2ETest, ShotsAreRelayedAndTheRulesAdvanceTheState) {
    Match m = MatchUp("shot");
    ASSERT_TRUE(m.seatA && m.seatB);
    // Resolves the roles once. The pointers keep naming the same two players for the rest of the
    // test, even after the turn has changed hands.
    auto* shooter = m.seatA->State().currentTurn == m.seatA->Sid() ? m.seatA.get() : m.seatB.get();
    auto* watcher = shooter == m.seatA.get() ? m.seatB.get() : m.seatA.get();
    const std::string shooterSid = shooter->Sid(), watcherSid = watcher->Sid();
    ReportBoard(*shooter->room, shooter->State());
    ReportBoard(*watcher->room, watcher->State());

    // The watcher may not strike out of turn.
    size_t w = watcher->messages.size();
    watcher->room->Send(MatchMessage::Strike, StrikeMsg{0, 20, 0, 3.05f}.ToPayload());
    auto refused = watcher->Next(MatchMessage::InvalidStrike, w);
    ASSERT_TRUE(refused);
    EXPECT_EQ(InvalidStrikeReason(*refused), "not_your_turn");

    // Placing and aiming reach the opponent's ghost striker.
    w = watcher->messages.size();
    shooter->room->Send(MatchMessage::StrikerPos, StrikerPosMsg{0.4f, -3.05f}.ToPayload());
    shooter->room->Send(MatchMessage::StrikerAim,
                        StrikerAimMsg{0.4f, -3.05f, -0.5f, -1.25f, true}.ToPayload());
    // Position is looked for before aim, as they were sent; the two lookups share one cursor, so
    // the reverse order would skip the position.
    auto pos = watcher->Next(MatchMessage::OpponentStrikerPos, w);
    ASSERT_TRUE(pos);
    // Exact comparison is meant: a float that is relayed unchanged comes back bit for bit, so any
    // rounding on the way would show.
    EXPECT_EQ(OpponentPosMsg::FromPayload(*pos).x, 0.4f);
    EXPECT_EQ(OpponentPosMsg::FromPayload(*pos).y, -3.05f);
    auto aim = watcher->Next(MatchMessage::OpponentStrikerAim, w);
    ASSERT_TRUE(aim);
    OpponentAimMsg am = OpponentAimMsg::FromPayload(*aim);
    EXPECT_EQ(am.dx, -0.5f);
    EXPECT_EQ(am.dy, -1.25f);
    EXPECT_TRUE(am.aiming);

    // Shot 1: the shooter pockets one of its own coins and keeps the turn.
    const std::string ownColor = shooter->State().players.Find(shooterSid)->assignedColor;
    const std::string oppColor = ownColor == "white" ? "black" : "white";
    const std::string coin = CoinOnBoard(shooter->State(), ownColor);
    // A coin of the other colour is moved without being pocketed, so the test can tell a changed
    // position apart from a pocketed coin.
    const std::string nudged = CoinOnBoard(shooter->State(), oppColor);
    const ShotReplayData recorded = RecordedShot(coin);
    // Guards the test itself: with a smaller recording, the relay below would no longer cover a
    // message beyond the default frame size.
    ASSERT_GT(recorded.ToPayload().Encode().size(), 4096u);
    w = watcher->messages.size();
    size_t s = shooter->messages.size();
    // The order is strike, recording, report. The report is what settles the shot and moves the
    // turn, so it goes last.
    shooter->room->Send(MatchMessage::Strike, StrikeMsg{1.25f, 24.5f, 0.4f, -3.05f}.ToPayload());
    shooter->room->Send(MatchMessage::ShotReplay, recorded.ToPayload());
    shooter->room->Send(MatchMessage::SimDone,
                        Report(shooter->State(), {coin}, false, {{nudged, 1.0f, 1.5f}}).ToPayload());
    // The visual must be looked up before the recording, because both lookups move the same
    // cursor.
    auto visual = watcher->Next(MatchMessage::StrikeVisual, w);
    ASSERT_TRUE(visual);
    StrikeVisualMsg sv = StrikeVisualMsg::FromPayload(*visual);
    EXPECT_EQ(sv.forceX, 1.25f);
    EXPECT_EQ(sv.forceY, 24.5f);
    EXPECT_EQ(sv.posX, 0.4f);
    EXPECT_EQ(sv.posY, -3.05f);
    auto replay = watcher->Next(MatchMessage::OpponentShotReplay, w);
    ASSERT_TRUE(replay);
    OpponentShotReplayMsg got = OpponentShotReplayMsg::FromPayload(*replay);
    EXPECT_EQ(got.pieceIds, recorded.pieceIds);
    EXPECT_EQ(got.trackStart, recorded.trackStart);
    EXPECT_EQ(got.trackLen, recorded.trackLen);
    EXPECT_EQ(got.trackT, recorded.trackT);
    EXPECT_EQ(got.trackX, recorded.trackX);
    EXPECT_EQ(got.trackY, recorded.trackY);
    EXPECT_EQ(got.strikerT, recorded.strikerT);
    EXPECT_EQ(got.strikerX, recorded.strikerX);
    EXPECT_EQ(got.strikerY, recorded.strikerY);
    EXPECT_EQ(got.strikerSpeed, recorded.strikerSpeed);
    EXPECT_EQ(got.pt, recorded.pt);
    EXPECT_EQ(got.pid, recorded.pid);
    EXPECT_EQ(got.pex, recorded.pex);
    EXPECT_EQ(got.pey, recorded.pey);
    // RecordedShot does not set this field, so -1 stands for a striker that was not pocketed.
    EXPECT_EQ(got.strikerPocketT, -1);
    EXPECT_EQ(got.st, recorded.st);
    EXPECT_EQ(got.snd, recorded.snd);
    EXPECT_EQ(got.sspd, recorded.sspd);
    EXPECT_EQ(got.duration, 3.0f);
    // Relays go to the other side only: a reply to the shooter comes after any relay sent to it.
    size_t before = shooter->messages.size();
    shooter->room->Send(MatchMessage::ChatSend, ChatSendMsg{"relay_check"}.ToPayload());
    ASSERT_TRUE(shooter->Next(MatchMessage::ChatMessage, before));
    // Counted from the join onwards, so these two also cover everything before this shot.
    EXPECT_EQ(shooter->Count(MatchMessage::StrikeVisual), 0u);
    EXPECT_EQ(shooter->Count(MatchMessage::OpponentShotReplay), 0u);
    EXPECT_EQ(watcher->Count(MatchMessage::OpponentStrikerPos), 1u);

    for (auto* seat : {shooter, watcher}) {
        SCOPED_TRACE(seat == shooter ? "shooter" : "watcher");
        // The wait is on the coin alone, and the score and turn are read right after it. The test
        // thus relies on the shot's results showing up together.
        ASSERT_TRUE(PumpUntil([&] { return FindPiece(seat->State(), coin)->pocketed; }));
        const CarromState& st = seat->State();
        EXPECT_EQ(st.players.Find(shooterSid)->score, 1);
        EXPECT_EQ(st.players.Find(watcherSid)->score, 0);
        EXPECT_EQ(st.currentTurn, shooterSid);  // a pocketed own coin earns another shot
        // The position from the shooter's report reaches both players. The state holds doubles
        // while the report carried floats, hence the small tolerance.
        EXPECT_NEAR(FindPiece(st, nudged)->x, 1.0, 1e-6);
        EXPECT_NEAR(FindPiece(st, nudged)->y, 1.5, 1e-6);
    }

    // Shot 2: nothing pocketed, the turn passes.
    shooter->room->Send(MatchMessage::Strike, StrikeMsg{0, 10, 0, -3.05f}.ToPayload());
    // The loop above has already waited for the first coin's patch, so this report still shows
    // that coin as pocketed, with an empty list for the new shot.
    shooter->room->Send(MatchMessage::SimDone, Report(shooter->State(), {}).ToPayload());
    for (auto* seat : {shooter, watcher})
        ASSERT_TRUE(PumpUntil([&] { return seat->State().currentTurn == watcherSid; }));
    // A new turn starts again from 30; the 5 seconds of slack allow for the time that passed while
    // waiting.
    EXPECT_GT(shooter->State().turnTimeRemaining, 25);

    // Shot 3: the other player pockets the queen and covers it with an own coin.
    const std::string cover = CoinOnBoard(watcher->State(), oppColor, nudged);
    watcher->room->Send(MatchMessage::Strike, StrikeMsg{0, 18, 0, 3.05f}.ToPayload());
    // Queen and cover fall in the same shot, so no cover is left pending. The score becomes 1, not
    // 2: the queen adds nothing to it.
    watcher->room->Send(MatchMessage::SimDone, Report(watcher->State(), {"piece_0", cover}).ToPayload());
    for (auto* seat : {shooter, watcher}) {
        SCOPED_TRACE(seat == shooter ? "first player" : "second player");
        ASSERT_TRUE(PumpUntil([&] { return seat->State().queenPocketed; }));
        const CarromState& st = seat->State();
        EXPECT_FALSE(st.queenPendingCover);
        EXPECT_EQ(st.queenPocketedBy, watcherSid);
        EXPECT_TRUE(FindPiece(st, "piece_0")->pocketed);
        EXPECT_EQ(st.players.Find(watcherSid)->score, 1);
        EXPECT_EQ(st.currentTurn, watcherSid);
    }

    // Shot 4: a striker foul costs the pocketed coin and the turn.
    s = shooter->messages.size();
    w = watcher->messages.size();
    watcher->room->Send(MatchMessage::Strike, StrikeMsg{0, 18, 0, 3.05f}.ToPayload());
    // The report still flags the cover coin as pocketed, since Report copies earlier pieces. The
    // server nevertheless puts it back on the board, so its ruling outweighs the flags sent by the
    // client.
    watcher->room->Send(MatchMessage::SimDone, Report(watcher->State(), {}, true).ToPayload());
    for (auto* seat : {shooter, watcher}) {
        // A reference, so the lookup moves the cursor that belongs to this player.
        size_t& from = seat == shooter ? s : w;
        auto foul = seat->Next(MatchMessage::Foul, from);
        ASSERT_TRUE(foul);
        EXPECT_EQ(FoulMsg::FromPayload(*foul).by, watcherSid);
        ASSERT_TRUE(PumpUntil([&] { return seat->State().currentTurn == shooterSid; }));
        EXPECT_FALSE(FindPiece(seat->State(), cover)->pocketed);
        // The score goes from 1 back to 0 along with the returned coin.
        EXPECT_EQ(seat->State().players.Find(watcherSid)->score, 0);
        EXPECT_TRUE(seat->State().queenPocketed);  // a covered queen stays off the board
    }
}

TEST_F(RoomsE2ETest, ClearingTheOwnColourWithTheQueenCoveredWinsTheMatch) {
    Match m = MatchUp("win");
    ASSERT_TRUE(m.seatA && m.seatB);
    auto* shooter = m.seatA->State().currentTurn == m.seatA->Sid() ? m.seatA.get() : m.seatB.get();
    auto* other = shooter == m.seatA.get() ? m.seatB.get() : m.seatA.get();
    const std::string own = shooter->State().players.Find(shooter->Sid())->assignedColor;
    // One own coin first, keeping the turn; then the queen, covered by the rest of the colour.
    const std::string firstCoin = CoinOnBoard(shooter->State(), own);
    shooter->room->Send(MatchMessage::Strike, StrikeMsg{0, 20, 0, -3.05f}.ToPayload());
    shooter->room->Send(MatchMessage::SimDone, Report(shooter->State(), {firstCoin}).ToPayload());
    // This patch has to arrive before the next list is built. Otherwise the first coin would still
    // count as on the board and be pocketed twice.
    ASSERT_TRUE(PumpUntil([&] { return FindPiece(shooter->State(), firstCoin)->pocketed; }));
    std::vector<std::string> pocketed = {"piece_0"};
    for (const PieceState& p : shooter->State().pieces)
        if (p.color == own && !p.pocketed) pocketed.push_back(p.id);
    // The queen plus the eight own coins that remain of nine. Any other count means that the setup
    // above went wrong, not the win rule.
    ASSERT_EQ(pocketed.size(), 9u);
    shooter->room->Send(MatchMessage::Strike, StrikeMsg{0, 28, 0, -3.05f}.ToPayload());
    shooter->room->Send(MatchMessage::SimDone, Report(shooter->State(), pocketed).ToPayload());
    for (auto* seat : {shooter, other}) {
        ASSERT_TRUE(PumpUntil([&] { return seat->State().phase == "finished"; }));
        EXPECT_EQ(seat->State().winnerId, shooter->Sid());
        // Empty, since the match was won on the board and nobody left it.
        EXPECT_EQ(seat->State().leftBySessionId, "");
        EXPECT_TRUE(seat->State().queenPocketed);
        // One coin from the first shot and eight from the second; the queen, which made the list
        // nine long, is not part of the score.
        EXPECT_EQ(seat->State().players.Find(shooter->Sid())->score, 9);
    }
}

TEST_F(RoomsE2ETest, ADroppedPlayerReturnsToItsSeatAndTheShotMeanwhileCounts) {
    Match m = MatchUp("drop");
    ASSERT_TRUE(m.seatA && m.seatB);
    auto* shooter = m.seatA->State().currentTurn == m.seatA->Sid() ? m.seatA.get() : m.seatB.get();
    auto* dropped = shooter == m.seatA.get() ? m.seatB.get() : m.seatA.get();
    const std::string droppedSid = dropped->Sid();
    // Read while still connected, because it names the seat to return to and is replaced by a new
    // one once the seat is taken back.
    const std::string token = dropped->room->ReconnectionToken();
    const std::string coin =
        CoinOnBoard(shooter->State(), shooter->State().players.Find(shooter->Sid())->assignedColor);

    size_t s = shooter->messages.size();
    shooter->room->Send(MatchMessage::Strike, StrikeMsg{0, 20, 0, -3.05f}.ToPayload());
    // The strike must have reached the server before the connection is cut. Seeing the striker in
    // motion in the state proves it; without this wait the drop could come first.
    ASSERT_TRUE(PumpUntil([&] { return shooter->State().striker.inMotion; }));
    // Ends the connection without leaving the match: the seat is kept, and the opponent is told 30
    // seconds.
    dropped->room->Drop();
    auto gone = shooter->Next(MatchMessage::OpponentDisconnected, s);
    ASSERT_TRUE(gone);
    EXPECT_EQ(OpponentDisconnectedMsg::FromPayload(*gone).seconds, 30);
    ASSERT_TRUE(PumpUntil([&] { return shooter->State().paused; }));
    EXPECT_FALSE(shooter->State().players.Find(droppedSid)->connected);

    // The shot was struck before the drop: its report still counts.
    shooter->room->Send(MatchMessage::SimDone, Report(shooter->State(), {coin}).ToPayload());
    ASSERT_TRUE(PumpUntil([&] { return FindPiece(shooter->State(), coin)->pocketed; }));

    // The reconnection token alone does not give the seat back: it must come with the seat's account.
    const Account& owner = dropped == m.seatA.get() ? m.a : m.b;
    const Account& stranger = dropped == m.seatA.get() ? m.b : m.a;
    // The stranger is the shooter, who has a valid account and a seat in this very match. The
    // refusal therefore comes from the account not matching the seat, not from an unknown token.
    client->SetAuthToken(stranger.token);
    auto stolen = Join<CarromState>([&](auto cb) { client->Reconnect<CarromState>(token, cb); });
    EXPECT_FALSE(stolen.seat);
    EXPECT_NE(stolen.error.find("unauthorized"), std::string::npos) << stolen.error;
    EXPECT_FALSE(shooter->State().players.Find(droppedSid)->connected);

    // The failed attempt did not use up the reconnection token: the same one is accepted when the
    // owner presents it.
    client->SetAuthToken(owner.token);
    auto back = Join<CarromState>([&](auto cb) { client->Reconnect<CarromState>(token, cb); });
    ASSERT_TRUE(back.seat) << back.error;
    // The session id stays the same, so the score and turn entries keyed by it still apply to the
    // returned player.
    EXPECT_EQ(back.seat->Sid(), droppedSid);
    EXPECT_NE(back.seat->room->ReconnectionToken(), token);
    // A successful join does not yet mean that the state is here, and the checks below read it
    // directly.
    ASSERT_TRUE(PumpUntil([&] { return back.seat->room->HasState(); }));
    const CarromState& st = back.seat->State();
    EXPECT_EQ(st.pieces.size(), 19u);
    EXPECT_TRUE(FindPiece(st, coin)->pocketed);
    EXPECT_EQ(st.players.Find(shooter->Sid())->score, 1);
    EXPECT_EQ(st.currentTurn, shooter->Sid());
    // Continues on the cursor that found the disconnect, so the reconnect has to come after it.
    EXPECT_TRUE(shooter->Next(MatchMessage::OpponentReconnected, s));
    // Pointers to the live states, so the wait sees new patches on both sides; copies would never
    // change.
    for (const CarromState* seen : {&st, &shooter->State()})
        EXPECT_TRUE(PumpUntil([&] { return !seen->paused && seen->players.Find(droppedSid)->connected; }));
}

TEST_F(RoomsE2ETest, ChatAndAQuitEndTheMatchWithAWinnerAndWallets) {
    Match m = MatchUp("quit");
    ASSERT_TRUE(m.seatA && m.seatB);
    auto* first = m.seatA->State().currentTurn == m.seatA->Sid() ? m.seatA.get() : m.seatB.get();
    auto* second = first == m.seatA.get() ? m.seatB.get() : m.seatA.get();
    const Account& quitter = second == m.seatA.get() ? m.a : m.b;
    const Account& winner = second == m.seatA.get() ? m.b : m.a;
    // A turn is played first on purpose: a quit before any turn voids the match, as the presence
    // test shows, and then there would be no winner and no payout.
    first->room->Send(MatchMessage::Strike, StrikeMsg{0, 10, 0, -3.05f}.ToPayload());
    first->room->Send(MatchMessage::SimDone, Report(first->State(), {}).ToPayload());
    ASSERT_TRUE(PumpUntil([&] { return second->State().currentTurn == second->Sid(); }));

    // Taken after the wait, so the wallet messages from the start of the match, which showed 500,
    // lie behind the cursors and cannot be mistaken for the settlement.
    size_t f = first->messages.size(), s = second->messages.size();
    second->room->Send(MatchMessage::ChatSend, ChatSendMsg{"well_played"}.ToPayload());
    // The sender hears its own chat line as well, from the server. The pairs hold pointers to the
    // cursors so that Next moves the real ones, which the wallet check uses later.
    for (auto [seat, from] : {std::pair{first, &f}, std::pair{second, &s}}) {
        auto chat = seat->Next(MatchMessage::ChatMessage, *from);
        ASSERT_TRUE(chat);
        ChatMessageMsg c = ChatMessageMsg::FromPayload(*chat);
        EXPECT_EQ(c.bySessionId, second->Sid());
        EXPECT_EQ(c.id, "well_played");
    }

    second->room->Send(MatchMessage::QuitMatch);
    for (auto* seat : {first, second}) {
        SCOPED_TRACE(seat == first ? "winner" : "quitter");
        ASSERT_TRUE(PumpUntil([&] { return seat->State().phase == "finished"; }));
        EXPECT_EQ(seat->State().winnerId, first->Sid());
        EXPECT_EQ(seat->State().leftBySessionId, second->Sid());
        EXPECT_EQ(seat->State().reward, 180);
    }
    // After the settlement each side hears its new balance: fee taken, reward paid.
    for (auto [seat, coins, from] : {std::tuple{first, 580, &f}, std::tuple{second, 400, &s}}) {
        // Both started with 500 and paid 100. The winner receives 180, which makes 580; the
        // quitter is left with 400.
        auto wallet = seat->Next(MatchMessage::Wallet, *from);
        ASSERT_TRUE(wallet);
        EXPECT_EQ(WalletMsg::FromPayload(*wallet).coins, coins);
    }
    EXPECT_EQ(Profile(winner).value("coins", 0), 580);
    // The stake is no longer locked once the match is settled; at the start the first test sees
    // 100 here.
    EXPECT_EQ(Profile(winner).value("lockedCoins", -1), 0);
    EXPECT_EQ(Profile(quitter).value("coins", 0), 400);
    // The finished room closes by itself a little later.
    EXPECT_TRUE(PumpUntil([&] { return first->leaveCode.has_value(); }));
}

TEST_F(RoomsE2ETest, AnAcceptedRematchSeatsBothInANewRoom) {
    Match m = MatchUp("again");
    ASSERT_TRUE(m.seatA && m.seatB);
    auto* first = m.seatA->State().currentTurn == m.seatA->Sid() ? m.seatA.get() : m.seatB.get();
    auto* second = first == m.seatA.get() ? m.seatB.get() : m.seatA.get();
    const Account& firstAccount = first == m.seatA.get() ? m.a : m.b;
    const Account& secondAccount = first == m.seatA.get() ? m.b : m.a;
    first->room->Send(MatchMessage::Strike, StrikeMsg{0, 10, 0, -3.05f}.ToPayload());
    first->room->Send(MatchMessage::SimDone, Report(first->State(), {}).ToPayload());
    // Waits for the turn to pass, so the quit counts as leaving a match that was played.
    ASSERT_TRUE(PumpUntil([&] { return second->State().currentTurn == second->Sid(); }));
    second->room->Send(MatchMessage::QuitMatch);
    ASSERT_TRUE(PumpUntil([&] { return first->State().phase == "finished"; }));

    size_t f = first->messages.size(), s = second->messages.size();
    // The player who quit may ask for the rematch: after a quit both are still in the finished
    // room. That room closes by itself after a while, so the exchange has to follow without delay.
    second->room->Send(MatchMessage::RematchRequest);
    auto offered = first->Next(MatchMessage::RematchOffered, f);
    ASSERT_TRUE(offered);
    RematchOfferedMsg offer = RematchOfferedMsg::FromPayload(*offered);
    EXPECT_EQ(offer.fromSessionId, second->Sid());
    EXPECT_EQ(offer.entryFee, 100);
    EXPECT_EQ(offer.currency, "COINS");
    EXPECT_GT(offer.timeoutMs, 0);
    auto waiting = second->Next(MatchMessage::RematchWaiting, s);
    ASSERT_TRUE(waiting);
    // Both sides are given the same time limit, so their countdowns agree.
    EXPECT_EQ(RematchWaitingMsg::FromPayload(*waiting).timeoutMs, offer.timeoutMs);

    first->room->Send(MatchMessage::RematchAccept);
    auto goFirst = first->Next(MatchMessage::RematchGo, f);
    auto goSecond = second->Next(MatchMessage::RematchGo, s);
    ASSERT_TRUE(goFirst && goSecond);
    const std::string roomId = RematchGoMsg::FromPayload(*goFirst).roomId;
    EXPECT_FALSE(roomId.empty());
    EXPECT_NE(roomId, first->room->RoomId());
    EXPECT_EQ(RematchGoMsg::FromPayload(*goSecond).roomId, roomId);

    // After "rematch_go" the new room is joined by id with the token alone.
    first->room->Leave();
    second->room->Leave();
    // Keeps both Seats alive past the joining loop; the first player has to remain seated while
    // the second one joins.
    std::vector<std::unique_ptr<Seat<CarromState>>> seats;
    for (const Account* a : {&firstAccount, &secondAccount}) {
        RoomOptions o = {{MatchRooms::OptionToken, a->token}};
        auto j = Join<CarromState>([&](auto cb) { client->JoinById<CarromState>(roomId, o, cb); });
        ASSERT_TRUE(j.seat) << j.error;
        seats.push_back(std::move(j.seat));
    }
    for (auto& seat : seats) {
        // Checked after both have joined and not inside the joining loop, because the match cannot
        // be in play with one player seated.
        ASSERT_TRUE(PumpUntil([&] { return seat->State().phase == "playing"; }));
        EXPECT_EQ(seat->State().players.size(), 2u);
        EXPECT_EQ(seat->State().reward, 180);
        for (const PieceState& p : seat->State().pieces) EXPECT_FALSE(p.pocketed) << p.id;
    }
}

TEST_F(RoomsE2ETest, MaintenanceEndsTheMatchStopsTheSearchAndRefusesJoins) {
    // Player a sits in presence and in a bot match while b searches alone. With nobody to pair
    // with, the search is still open when maintenance begins.
    Account a = SignUp("maint_a"), b = SignUp("maint_b");
    auto presence = JoinPresence(a, "device-maint-a");
    ASSERT_TRUE(presence.seat) << presence.error;
    auto match = Join<CarromState>([&](auto cb) {
        client->Create<CarromState>(MatchRooms::Bot, RoomOptions{{MatchRooms::OptionToken, a.token}}, cb);
    });
    ASSERT_TRUE(match.seat) << match.error;
    ASSERT_TRUE(PumpUntil([&] { return match.seat->State().phase == "playing"; }));
    auto search = Search(b, "BRONZE");
    ASSERT_TRUE(search.seat) << search.error;

    ASSERT_EQ(server->Admin("POST", "/admin/maintenance", R"({"maintenanceMode":true})").status, 200);
    // Switches maintenance off when the scope ends, including when an ASSERT returns early. The
    // server is shared, so leaving it on would make later tests fail at their joins.
    struct Off {
        ReferenceServer* server;
        ~Off() { server->Admin("POST", "/admin/maintenance", R"({"maintenanceMode":false})"); }
    } off{server};

    EXPECT_TRUE(match.seat->First(MatchMessage::Maintenance));
    ASSERT_TRUE(PumpUntil([&] { return match.seat->State().phase == "finished"; }));
    // No winner is named when maintenance ends a match.
    EXPECT_EQ(match.seat->State().winnerId, "");
    EXPECT_TRUE(presence.seat->First(MatchMessage::Maintenance));
    auto stopped = search.seat->First(MatchMessage::SearchError);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(SearchErrorMsg::FromPayload(*stopped).reason, "maintenance");
    // Every room closes a moment later.
    EXPECT_TRUE(PumpUntil(
        [&] { return presence.seat->leaveCode && match.seat->leaveCode && search.seat->leaveCode; }));

    // Maintenance is still on here, so this and the presence join below test new joins, while the
    // checks above were about rooms that were already open.
    auto refused = Search(b, "BRONZE");
    ASSERT_FALSE(refused.seat);
    EXPECT_EQ(JoinRefusalReason(JoinKind::MatchmakingRoom, refused.error), "maintenance") << refused.error;
    auto lobby = JoinPresence(a, "device-maint-a");
    ASSERT_FALSE(lobby.seat);
    EXPECT_NE(lobby.error.find("maintenance"), std::string::npos) << lobby.error;
}

TEST_F(RoomsE2ETest, BotMatchSendsTheBotsStrikesToThePlayersBoard) {
    Account a = SignUp("bot_a");
    auto joined = Join<CarromState>([&](auto cb) {
        client->Create<CarromState>(MatchRooms::Bot, RoomOptions{{MatchRooms::OptionToken, a.token}}, cb);
    });
    ASSERT_TRUE(joined.seat) << joined.error;
    Seat<CarromState>& seat = *joined.seat;
    ASSERT_TRUE(
        PumpUntil([&] { return seat.State().phase == "playing" && seat.State().players.size() == 2; }));
    // A live reference: the conditions and reports below read the current state through it without
    // fetching it again.
    const CarromState& s = seat.State();
    ASSERT_EQ(s.pieces.size(), 19u);
    std::string botSid;
    for (const auto& [sid, p] : s.players)
        if (p.isBot) botSid = sid;
    ASSERT_FALSE(botSid.empty());
    // A copy, so it does not depend on the state's player list while patches come in. The later
    // score check looks the player up afresh.
    const PlayerState bot = *s.players.Find(botSid);
    EXPECT_EQ(bot.username, "Carrom Bot");
    EXPECT_EQ(s.players.Find(seat.Sid())->userId, a.userId);
    EXPECT_NE(bot.team, s.players.Find(seat.Sid())->team);
    ReportBoard(*seat.room, s);

    // Either side may open. If it is the player, an empty shot hands the turn over, so from here
    // on the bot is the one to strike.
    if (s.currentTurn == seat.Sid()) {
        seat.room->Send(MatchMessage::Strike, StrikeMsg{0, 10, 0, -3.05f}.ToPayload());
        seat.room->Send(MatchMessage::SimDone, Report(s, {}).ToPayload());
        ASSERT_TRUE(PumpUntil([&] { return s.currentTurn == botSid; }));
    }
    // Searches from the start, because a bot that opens may have struck while the steps above were
    // still pumping.
    auto visual = seat.First(MatchMessage::StrikeVisual);
    ASSERT_TRUE(visual);
    StrikeVisualMsg sv = StrikeVisualMsg::FromPayload(*visual);
    // Team 1 strikes from the positive side and the other team from the negative one.
    const float baseline = bot.team == 1 ? 3.05f : -3.05f;
    EXPECT_NEAR(sv.posY, baseline, 1e-4);
    EXPECT_LE(std::abs(sv.posX), 2.7f + 1e-4);
    const float force = std::hypot(sv.forceX, sv.forceY);
    // The allowed range works out at 9 to 28.5, with a small margin for float rounding.
    EXPECT_GE(force, 0.3f * 30 - 1e-3);
    EXPECT_LE(force, 0.95f * 30 + 1e-3);
    // The product is positive when the force points towards the other side: from a baseline of
    // 3.05 forceY must be negative, and from -3.05 positive.
    EXPECT_GT(sv.forceY * -baseline, 0) << "the bot shoots away from its own baseline";

    // The player's client simulates the bot's strike and reports it: a pot earns the bot another
    // strike, which the player's board plays in turn, and then the turn comes back.
    const std::string botCoin = CoinOnBoard(s, bot.assignedColor);
    // Counted before the report goes out. Taken afterwards, the count could already include the
    // next strike, and the wait below would never end in success.
    const size_t strikes = seat.Count(MatchMessage::StrikeVisual);
    seat.room->Send(MatchMessage::SimDone, Report(s, {botCoin}).ToPayload());
    ASSERT_TRUE(PumpUntil([&] { return FindPiece(s, botCoin)->pocketed; }));
    EXPECT_EQ(s.players.Find(botSid)->score, 1);
    EXPECT_EQ(s.currentTurn, botSid);
    ASSERT_TRUE(PumpUntil([&] { return seat.Count(MatchMessage::StrikeVisual) > strikes; }));
    // The first coin is flagged from the state, but the list for this shot is empty, so the bot
    // loses the turn.
    seat.room->Send(MatchMessage::SimDone, Report(s, {}).ToPayload());
    ASSERT_TRUE(PumpUntil([&] { return s.currentTurn == seat.Sid(); }));
}

TEST_F(RoomsE2ETest, PresenceShowsThePlayerOnlineAndInAGame) {
    Account a = SignUp("lobby_a");
    auto presence = JoinPresence(a, "device-lobby-a");
    ASSERT_TRUE(presence.seat) << presence.error;
    const PresenceRoomState& p = presence.seat->State();
    // Looks the entry up again on each call, so it follows entries that come and go. A player
    // without an entry counts as offline.
    auto status = [&]() -> std::string {
        const PresenceEntry* e = p.users.Find(a.userId);
        return e ? e->status : "offline";
    };
    ASSERT_TRUE(PumpUntil([&] { return status() == "online"; }));

    // The same account on another device is refused.
    auto elsewhere = JoinPresence(a, "device-lobby-other");
    ASSERT_FALSE(elsewhere.seat);
    EXPECT_NE(elsewhere.error.find("already_logged_in"), std::string::npos) << elsewhere.error;

    auto match = Join<CarromState>([&](auto cb) {
        client->Create<CarromState>(MatchRooms::Bot, RoomOptions{{MatchRooms::OptionToken, a.token}}, cb);
    });
    ASSERT_TRUE(match.seat) << match.error;
    // The change comes from joining another room: presence learns of the match although nothing
    // was sent through the presence room itself.
    EXPECT_TRUE(PumpUntil([&] { return status() == "in_game"; }));
    // Quitting before any turn was played voids the match.
    match.seat->room->Send(MatchMessage::QuitMatch);
    ASSERT_TRUE(PumpUntil([&] { return match.seat->State().phase == "finished"; }));
    // Unlike the quit test, no winner is named here, yet the state still records who left.
    EXPECT_EQ(match.seat->State().winnerId, "");
    EXPECT_EQ(match.seat->State().leftBySessionId, match.seat->Sid());
    EXPECT_TRUE(PumpUntil([&] { return status() == "online"; }));

    // Another player comes and goes: the entry appears and is removed again.
    Account b = SignUp("lobby_b");
    auto other = JoinPresence(b, "device-lobby-b");
    ASSERT_TRUE(other.seat) << other.error;
    ASSERT_TRUE(PumpUntil([&] { return p.users.Contains(b.userId); }));
    EXPECT_EQ(p.users.Find(b.userId)->status, "online");
    // The newcomer's own full state may come after the first player's patch.
    EXPECT_TRUE(PumpUntil([&] { return other.seat->State().users.size() == p.users.size(); }));
    // A leave that is sent by the client, so the entry is expected to go within the usual wait.
    other.seat->room->Leave();
    EXPECT_TRUE(PumpUntil([&] { return !p.users.Contains(b.userId); }));
    EXPECT_TRUE(p.users.Contains(a.userId));

    // The callback writes to this local through a reference, so the test has to pump until it has
    // run before the variable goes out of scope.
    bool left = false;
    presence.seat->room->Leave([&](int code) {
        left = true;
        EXPECT_EQ(code, RoomCloseCode::Consented);
    });
    EXPECT_TRUE(PumpUntil([&] { return left; }));
}

TEST_F(RoomsE2ETest, AnIdleRoomOutlivesTheServersKeepAliveChecks) {
    // The transport pings every 3 s and cuts a client after two unanswered pings.
    Account a = SignUp("idle_a");
    auto presence = JoinPresence(a, "device-idle-a");
    ASSERT_TRUE(presence.seat) << presence.error;
    // The wait is expected to time out, so this test takes the full 10 seconds, which spans pings
    // at about 3, 6 and 9 s. The polling inside it matters, because the client needs it to answer
    // them.
    EXPECT_FALSE(PumpUntil([&] { return presence.seat->leaveCode.has_value(); }, 10));
    EXPECT_TRUE(presence.seat->room->IsConnected());
    std::optional<int> code;
    presence.seat->room->Leave([&](int c) { code = c; });
    ASSERT_TRUE(PumpUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, RoomCloseCode::Consented);
}

TEST_F(RoomsE2ETest, RoomProbePrintsTheDecodedPresenceState) {
    Account a = SignUp("probe_a");
    // Runs the built tool as a separate process, with its own connection and an account that was
    // made for it here.
    std::string command = std::string(ROOMPROBE_PATH) +
                          " --url ws://127.0.0.1:" + std::to_string(server->port()) + " --join-or-create " +
                          MatchRooms::Presence + " --option token=" + a.token +
                          " --option deviceId=probe-device" + " --state presence --seconds 0.5";
    // The pipe carries the tool's standard output alone, so anything it writes to standard error
    // does not disturb the parsing below.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[4096];
    // Reads until fread returns nothing, which happens when the tool closes its output. The amount
    // read is passed to append, since the buffer is not null-terminated.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    // pclose waits for the tool and returns a wait status, not an exit code. The exit code may be
    // taken from it only after WIFEXITED has confirmed a normal exit.
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    std::vector<nlohmann::json> events;
    // Expects one JSON value per line. For "a", an empty line and "b" without a final newline, it
    // takes "a", skips the empty line and takes "b" by treating the end of the text as the line
    // end. A line that is not JSON throws and fails the test.
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (end > start) events.push_back(nlohmann::json::parse(output.substr(start, end - start)));
        start = end + 1;
    }
    // Fatal, because front() and back() need at least one event.
    ASSERT_FALSE(events.empty()) << output;
    EXPECT_EQ(events.front()["event"], "state");
    EXPECT_EQ(events.front()["first"], true);
    // The player's own entry may be missing from the first state and come with a later one, so it
    // is enough that some state shows it online. The fallbacks turn a missing entry into an empty
    // status.
    bool online = false;
    for (const auto& e : events)
        if (e["event"] == "state")
            online |=
                e["state"]["users"].value(a.userId, nlohmann::json::object()).value("status", "") == "online";
    EXPECT_TRUE(online) << output;
    // The leave must be the last thing printed, so the tool closes the room itself and reports
    // that before it exits.
    EXPECT_EQ(events.back(), (nlohmann::json{{"event", "leave"}, {"code", 4000}}));
}

}  // namespace
}  // namespace carrom
