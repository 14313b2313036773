// The room client against a real Colyseus 0.18 server (tests/support/colyseus/server.js).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "match/CarromState.h"
#include "match/JoinRefusal.h"
#include "match/MatchMessages.h"
#include "match/MatchmakingState.h"
#include "match/PresenceRoomState.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Task.h"
#include "platform/net/RoomClient.h"
#include "platform/net/SchemaJson.h"
#include "support/colyseus/ColyseusServer.h"

namespace carrom {

// Every wire type the decoder knows, as the conformance server's "types_room" declares it.
struct TypesItem {
    // Used both as a single nested record and as the element of an array and a map in TypesState.
    std::string name;
    double value = 0;
};
struct TypesState {
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    float f32 = 0;
    // f64 and num are both double here, so the C++ type cannot tell their wire types apart. The
    // schema below marks f64 as WireKind::Float64 and leaves num with the default for double.
    double f64 = 0;
    double num = 0;
    std::string str;
    bool flag = false;
    SchemaArray<double> numbers;
    SchemaArray<std::string> words;
    SchemaMap<std::string> labels;
    TypesItem item;
    SchemaArray<TypesItem> items;
    SchemaMap<TypesItem> byName;
};
// The number in each MakeField is the field's position in the schema and the text is its name.
// Both have to agree with the server's declaration, so a new field needs an entry here as well as
// a member above.
CARROM_SCHEMA(TypesItem, MakeField(0, "name", &TypesItem::name), MakeField(1, "value", &TypesItem::value))
CARROM_SCHEMA(TypesState, MakeField(0, "i8", &TypesState::i8), MakeField(1, "u8", &TypesState::u8),
              MakeField(2, "i16", &TypesState::i16), MakeField(3, "u16", &TypesState::u16),
              MakeField(4, "i32", &TypesState::i32), MakeField(5, "u32", &TypesState::u32),
              MakeField(6, "i64", &TypesState::i64), MakeField(7, "u64", &TypesState::u64),
              MakeField(8, "f32", &TypesState::f32), MakeField(9, "f64", &TypesState::f64, WireKind::Float64),
              MakeField(10, "num", &TypesState::num), MakeField(11, "str", &TypesState::str),
              MakeField(12, "flag", &TypesState::flag), MakeField(13, "numbers", &TypesState::numbers),
              MakeField(14, "words", &TypesState::words), MakeField(15, "labels", &TypesState::labels),
              MakeField(16, "item", &TypesState::item), MakeField(17, "items", &TypesState::items),
              MakeField(18, "byName", &TypesState::byName))

namespace {

using Json = nlohmann::ordered_json;

bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
    // Network events are handled inside RoomClient::Poll, so callbacks run on this thread and the
    // tests need no locks for what they record.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        RoomClient::Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The condition gets one last look after the deadline, which also covers a call with a time
    // limit of zero.
    return done();
}

template <typename S, typename Start>
RoomJoinResult<S> Wait(Start start) {
    // Turns a join that answers by callback into a blocking call: start receives the callback, and
    // the loop polls for up to 20 seconds until the callback has filled result.
    std::optional<RoomJoinResult<S>> result;
    start([&](RoomJoinResult<S> r) { result = std::move(r); });
    PumpUntil([&] { return result.has_value(); }, 20);
    // A time-out is reported as a failed join with a null room and code 0, so callers need only
    // the one check of ok().
    if (!result) return {nullptr, "no answer from the room client", 0};
    return *result;
}

// Records what a room delivers.
template <typename S>
struct Observed {
    // Shared ownership keeps the room alive for as long as it is being observed, even if the join
    // result is gone.
    std::shared_ptr<Room<S>> room;
    // Kept in order of arrival and never trimmed, so an index into it stays valid as a cursor
    // while new messages are added.
    std::vector<std::pair<std::string, MsgPackValue>> messages;
    int states = 0;
    bool firstSeen = false;
    // Empty until the room reports that it was left. Tests wait for a value here to know that a
    // connection has ended.
    std::optional<int> leaveCode;

    // The listeners capture this, so an Observed must stay at one address. That is why it is
    // handed around by unique_ptr and not moved.
    explicit Observed(std::shared_ptr<Room<S>> r) : room(std::move(r)) {
        room->OnAnyMessage(
            [this](const std::string& type, const MsgPackValue& p) { messages.emplace_back(type, p); });
        room->onStateChange.Listen([this](const S&, bool first) {
            if (first) firstSeen = true;
            ++states;
        });
        room->onLeave.Listen([this](int code) { leaveCode = code; });
    }

    // The next message of this type after `from`; nullopt on time-out.
    std::optional<MsgPackValue> Next(const std::string& type, size_t& from, double seconds = 10) {
        // The cursor passes over other types and stops just after the match. With messages a, b, a
        // and a cursor of 0, asking for b returns index 1 and leaves the cursor at 2. After a
        // time-out it stands at the end.
        std::optional<MsgPackValue> found;
        PumpUntil(
            [&] {
                for (; from < messages.size(); ++from) {
                    if (messages[from].first == type) {
                        found = messages[from++].second;
                        return true;
                    }
                }
                return false;
            },
            seconds);
        return found;
    }
    std::optional<MsgPackValue> Next(const std::string& type) {
        // Starts at the present end of the list, so a message that has already arrived is not
        // found. Where the answer might come earlier, take a cursor before sending and use the
        // other overload.
        size_t from = messages.size();
        return Next(type, from);
    }
    bool WaitStateChange(double seconds = 10) {
        // The count is read at the time of the call. Call this straight after the Send that causes
        // the change: a change handled by a poll in between would not be counted, and the wait
        // would run out.
        int before = states;
        return PumpUntil([&] { return states > before; }, seconds);
    }
    // The room's first patch after a join repeats the join's own changes. The server answers
    // "sync" after sending every pending change, so the next state change is the test's own.
    bool Settle() {
        // The cursor is taken before the request, so the reply cannot be missed. If Send fails,
        // the result is false at once, without waiting.
        size_t from = messages.size();
        return room->Send("sync") && Next("synced", from).has_value();
    }
};

// Builds the payload of a "mutate" message, which names the change the server is to make to its
// state.
MsgPackMap Op(const char* op) {
    return MsgPackMap().Set("op", op);
}

class RoomClientTest : public ::testing::Test {
protected:
    // One server process serves the whole suite. gtest runs this once before the first test, so
    // rooms made by one test can still exist on the server in the next.
    static void SetUpTestSuite() {
        Log::SetConsoleLevel(LogLevel::Error);
        server = new test::ColyseusServer();
        // The error text is kept and checked in SetUp, so if the server does not start, each test
        // fails with the reason instead of timing out.
        startError = server->Start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(startError.empty()) << startError;
        // Each test gets a new client, so no client state passes from one test to the next.
        client = std::make_unique<RoomClient>(server->WsUrl());
    }
    // S is the state record the caller expects the room to have. It is the match state unless a
    // test names another.
    template <typename S = CarromState>
    RoomJoinResult<S> JoinOrCreate(const std::string& name, RoomOptions options = RoomOptions::object()) {
        return Wait<S>([&](auto cb) { client->JoinOrCreate<S>(name, options, cb); });
    }
    template <typename S = CarromState>
    RoomJoinResult<S> Create(const std::string& name, RoomOptions options = RoomOptions::object()) {
        return Wait<S>([&](auto cb) { client->Create<S>(name, options, cb); });
    }
    template <typename S = CarromState>
    RoomJoinResult<S> JoinById(const std::string& id, RoomOptions options = RoomOptions::object()) {
        return Wait<S>([&](auto cb) { client->JoinById<S>(id, options, cb); });
    }
    // A fresh match room with its first full state received.
    std::unique_ptr<Observed<CarromState>> NewMatchRoom(RoomOptions options = {{"token", "user-1"}}) {
        // The steps depend on their order: observe first so nothing is missed, wait for the full
        // state, then settle. After that, the next state change is the one the test itself causes.
        auto joined = Create("carrom_room", options);
        EXPECT_TRUE(joined.ok()) << joined.error;
        // ASSERT macros cannot be used in a function that returns a value, so failure is passed on
        // as a null pointer that the caller has to assert on.
        if (!joined.ok()) return nullptr;
        auto obs = std::make_unique<Observed<CarromState>>(joined.room);
        EXPECT_TRUE(PumpUntil([&] { return obs->room->HasState(); }));
        EXPECT_TRUE(obs->Settle());
        return obs;
    }

    static test::ColyseusServer* server;
    static std::string startError;
    std::unique_ptr<RoomClient> client;
};
// Suite-wide members need a definition outside the class. An empty startError means that the
// server started.
test::ColyseusServer* RoomClientTest::server = nullptr;
std::string RoomClientTest::startError;

TEST_F(RoomClientTest, EachJoinKindSeatsThePlayerWithTheFullState) {
    // The ASSERT lines return from this lambda only, not from the test. A failure is still
    // recorded, but the block that called it carries on.
    auto expectSeated = [&](RoomJoinResult<CarromState>& r, const std::string& token) {
        ASSERT_TRUE(r.ok()) << r.error;
        Observed<CarromState> obs(r.room);
        // A successful join does not mean the state is here yet, so the check waits until the
        // player's own session appears among the players.
        ASSERT_TRUE(PumpUntil([&] { return r.room->State().players.Contains(r.room->SessionId()); }));
        EXPECT_FALSE(r.room->RoomId().empty());
        // rfind with position 0 is a prefix test: the token has to begin with the room id and a
        // colon.
        EXPECT_EQ(r.room->ReconnectionToken().rfind(r.room->RoomId() + ":", 0), 0u);
        EXPECT_EQ(static_cast<int>(r.room->State().pieces.size()), ExpectedPieceCount);
        EXPECT_EQ(r.room->State().players.Find(r.room->SessionId())->userId, token);
    };
    {
        SCOPED_TRACE("join-or-create");
        auto r = JoinOrCreate("carrom_room", {{"token", "t-joc"}});
        expectSeated(r, "t-joc");
    }
    {
        SCOPED_TRACE("create by name");
        auto r = Create("bot_room", {{"token", "t-bot"}});
        expectSeated(r, "t-bot");
        EXPECT_EQ(r.room->Name(), "bot_room");
    }
    {
        SCOPED_TRACE("join by id");
        auto host = Create("carrom_room", {{"token", "t-host"}});
        ASSERT_TRUE(host.ok()) << host.error;
        auto r = JoinById(host.room->RoomId(), {{"token", "t-guest"}});
        expectSeated(r, "t-guest");
        EXPECT_EQ(r.room->RoomId(), host.room->RoomId());
        // The joining player and the host are both expected, and the second entry may arrive in a
        // later patch.
        EXPECT_TRUE(PumpUntil([&] { return r.room->State().players.size() == 2; }));
    }
    {
        SCOPED_TRACE("matchmaking then join by id");
        auto mm =
            JoinOrCreate<MatchmakingState>("matchmaking_room", {{"matchType", "ranked"}, {"token", "t-mm"}});
        ASSERT_TRUE(mm.ok()) << mm.error;
        Observed<MatchmakingState> obs(mm.room);
        // No poll has run since the observer was made, so its list is still empty and the search
        // starts at index 0.
        auto found = obs.Next(MatchMessage::MatchFound);
        ASSERT_TRUE(found);
        auto match = MatchFoundMsg::FromPayload(*found);
        EXPECT_GE(mm.room->State().searching, 1);
        // The matchmaking room has done its work once it has named the match room. It is left
        // before the same token joins the match.
        mm.room->Leave();
        auto r = JoinById(match.roomId, {{"token", "t-mm"}});
        expectSeated(r, "t-mm");
        EXPECT_EQ(r.room->State().matchType, "ranked");
    }
}

TEST_F(RoomClientTest, RefusedJoinsCarryTheServerTextWithItsReasonWord) {
    struct Case {
        const char* what;
        const char* room;
        RoomOptions options;
        const char* textHas;
        JoinKind kind;
        const char* reason;
    };
    // The first two cases send the same text with two reason words. Which word wins depends on the
    // join kind: a match room gives insufficient_funds, a matchmaking room gives elo_too_low. Text
    // with no known word gives join_failed.
    const Case cases[] = {
        {"static auth, two words, match table",
         "carrom_room",
         {{"refuse", "elo_too_low then insufficient_funds"}},
         "insufficient_funds",
         JoinKind::MatchRoom,
         "insufficient_funds"},
        {"static auth, two words, matchmaking table",
         "carrom_room",
         {{"refuse", "elo_too_low then insufficient_funds"}},
         "elo_too_low",
         JoinKind::MatchmakingRoom,
         "elo_too_low"},
        {"matchmaking in maintenance",
         "matchmaking_room",
         {{"refuse", "maintenance"}},
         "maintenance",
         JoinKind::MatchmakingRoom,
         "maintenance"},
        {"refused by the join hook after the seat",
         "carrom_room",
         {{"refuseOnJoin", "already_in_match"}},
         "already_in_match",
         JoinKind::MatchRoom,
         "already_in_match"},
        {"unknown room type", "no_such_room", RoomOptions::object(), "", JoinKind::MatchRoom, "join_failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = JoinOrCreate(c.room, c.options);
        ASSERT_FALSE(r.ok());
        EXPECT_FALSE(r.error.empty());
        // An empty fragment is found in any text, so the unknown room case depends on the check
        // above that some text came back.
        EXPECT_NE(r.error.find(c.textHas), std::string::npos) << r.error;
        EXPECT_EQ(JoinRefusalReason(c.kind, r.error), c.reason) << r.error;
    }
    auto missing = JoinById("no-such-room-id");
    EXPECT_FALSE(missing.ok());
    // Wait reports its own time-out with code 0, so a code other than 0 shows that the refusal is
    // a real answer.
    EXPECT_NE(missing.code, 0);
}

TEST_F(RoomClientTest, StateChangesOfEveryKindReachTheRecords) {
    auto obs = NewMatchRoom();
    ASSERT_TRUE(obs);
    // This refers to the room's live record, which patches change in place, so each check below
    // reads the newest state without fetching it again.
    const CarromState& s = obs->room->State();
    const std::string sid = obs->room->SessionId();
    struct Step {
        const char* op;
        std::function<void()> check;
    };
    // The steps build on each other and cannot be reordered. For example, push_piece makes 20
    // pieces, which is why remove_piece then expects 19.
    const Step steps[] = {
        {"fields",
         [&] {
             EXPECT_EQ(s.phase, "playing");
             EXPECT_EQ(s.currentTurn, sid);
             EXPECT_EQ(s.turnTimeRemaining, 12.5);
             EXPECT_EQ(s.turnTimeLimit, 45);
             // The tolerance leaves room for 0.1 rounded to a 32-bit float, which is off by about
             // 1.5e-9.
             EXPECT_NEAR(s.reward, 0.1, 1e-7);
             EXPECT_TRUE(s.tiebreak);
         }},
        {"piece",
         [&] {
             EXPECT_EQ(s.pieces[6].x, 0.25);
             EXPECT_NEAR(s.pieces[6].y, 1.3369, 1e-4);
             EXPECT_TRUE(s.pieces[8].pocketed);
             // A neighbour of the changed piece is checked as well, to catch a change applied to
             // the wrong index.
             EXPECT_FALSE(s.pieces[7].pocketed);
         }},
        {"striker",
         [&] {
             EXPECT_EQ(s.striker.x, -1.5);
             EXPECT_TRUE(s.striker.inMotion);
         }},
        {"new_striker",
         [&] {
             EXPECT_EQ(s.striker.x, 2);
             // The whole nested record was exchanged, so its values must come from the new one:
             // inMotion is false again although the step before had set it.
             EXPECT_NEAR(s.striker.y, -3.05, 1e-4);
             EXPECT_FALSE(s.striker.inMotion);
         }},
        {"add_bot",
         [&] {
             ASSERT_EQ(s.players.size(), 2u);
             EXPECT_EQ(s.players.KeyAt(0), sid);
             EXPECT_EQ(s.players.KeyAt(1), "bot_1");
             EXPECT_TRUE(s.players.ValueAt(1).isBot);
             EXPECT_EQ(s.players.ValueAt(1).elo, 1200);
         }},
        {"remove_bot",
         [&] {
             EXPECT_EQ(s.players.size(), 1u);
             EXPECT_FALSE(s.players.Contains("bot_1"));
         }},
        {"push_piece",
         [&] {
             ASSERT_EQ(s.pieces.size(), 20u);
             EXPECT_EQ(s.pieces[19].id, "piece_19");
             EXPECT_EQ(s.pieces[19].color, "black");
         }},
        {"replace_piece",
         [&] {
             EXPECT_EQ(s.pieces[7].id, "piece_7b");
             EXPECT_TRUE(s.pieces[7].pocketed);
             // The element after the replaced one must keep its place, which would fail if the new
             // piece had been inserted instead.
             EXPECT_EQ(s.pieces[8].id, "piece_8");
         }},
        {"remove_piece",
         [&] {
             // Removing piece_5 closes the gap: index 4 is unchanged and index 5 now holds
             // piece_6.
             ASSERT_EQ(s.pieces.size(), 19u);
             EXPECT_EQ(s.pieces[4].id, "piece_4");
             EXPECT_EQ(s.pieces[5].id, "piece_6");
         }},
        {"clear_pieces", [&] { EXPECT_TRUE(s.pieces.empty()); }},
        {"refill_pieces",
         [&] {
             // Filling the array again after a clear must start at index 0 and must not bring back
             // the earlier changes.
             ASSERT_EQ(s.pieces.size(), 19u);
             EXPECT_EQ(s.pieces[0].id, "piece_0");
             EXPECT_EQ(s.pieces[0].color, "red");
         }},
        {"delete_fields",
         [&] {
             EXPECT_EQ(s.winnerId, "");
             EXPECT_EQ(s.turnTimeLimit, 30);  // back to the record's default
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.op);
        ASSERT_TRUE(obs->room->Send("mutate", Op(step.op)));
        // Each step waits for its own patch before checking, so one step's patch is not taken for
        // that of the next.
        ASSERT_TRUE(obs->WaitStateChange());
        step.check();
    }
}

TEST_F(RoomClientTest, DecodedStateEqualsTheOfficialSdkAfterEveryPatch) {
    auto obs = NewMatchRoom({{"token", "user-1"}, {"observe", "1"}});
    ASSERT_TRUE(obs);
    // This cursor follows the sdk_state messages alone. It starts at 0 and is moved past the
    // "ready" message, which is not a state.
    size_t cursor = 0;
    obs->room->Send("start_observer");
    auto ready = obs->Next("sdk_state", cursor);
    ASSERT_TRUE(ready);
    ASSERT_EQ(ready->String("json"), "ready");

    std::vector<Json> ours;
    // Added after the observer is ready and before the script runs, so both sides record the same
    // patches. Each state is turned into JSON at once, because the record itself changes with the
    // next patch.
    obs->room->onStateChange.Listen([&](const CarromState& s, bool) { ours.push_back(SchemaToJson(s)); });
    obs->room->Send("run_script");
    // Looking for script_done passes over the sdk_state messages, so it uses a copy. The original
    // cursor stays behind and can still read them in the loop below.
    size_t doneCursor = cursor;
    auto done = obs->Next("script_done", doneCursor, 20);
    ASSERT_TRUE(done);
    size_t steps = static_cast<size_t>(done->Int("steps"));
    std::vector<Json> theirs;
    while (theirs.size() < steps) {
        auto m = obs->Next("sdk_state", cursor);
        ASSERT_TRUE(m) << "the SDK reported " << theirs.size() << " of " << steps << " states";
        theirs.push_back(Json::parse(m->String("json")));
    }
    ASSERT_TRUE(PumpUntil([&] { return ours.size() >= steps; }));
    // The wait accepts too many states so that it can end. This line then demands the exact
    // number, so an extra or a missing state change fails the test.
    ASSERT_EQ(ours.size(), steps);
    for (size_t i = 0; i < steps; ++i) {
        EXPECT_EQ(ours[i], theirs[i])
            << "after patch " << i << "\nours:   " << ours[i].dump() << "\ntheirs: " << theirs[i].dump();
    }
}

TEST_F(RoomClientTest, EveryClientMessageArrivesWithItsPayload) {
    auto obs = NewMatchRoom();
    ASSERT_TRUE(obs);
    // Messages hold floats but JSON numbers compare as doubles, and 0.1f widened is not 0.1. The
    // expected value is widened in the same way. Values such as 0.5 or 28.75 are exact and need no
    // such step.
    auto f = [](float v) { return static_cast<double>(v); };
    ShotReplayData shot;
    shot.pieceIds = {"piece_3", "piece_0"};
    // The samples of all pieces lie one after another in trackT, trackX and trackY. A start of 0
    // with length 2 gives piece_3 the first two, and a start of 2 with length 1 gives piece_0 the
    // third.
    shot.trackStart = {0, 2};
    shot.trackLen = {2, 1};
    shot.trackT = {0, 0.02f, 0};
    shot.trackX = {0.1f, 0.2f, -1};
    shot.trackY = {1, 1.5f, 2};
    shot.strikerT = {0};
    shot.strikerX = {0.5f};
    shot.strikerY = {-3.05f};
    shot.strikerSpeed = {12.5f};
    shot.pt = {0.4f};
    shot.pid = {"piece_3"};
    shot.pex = {3.8f};
    shot.pey = {3.8f};
    shot.st = {0.1f};
    shot.snd = {2};
    shot.sspd = {4.5f};
    shot.duration = 1.25f;
    // The pocketed ids are held as plain strings here, but on the wire each one becomes a map with
    // an id, as the expected JSON below shows.
    SimDoneMsg simDone{
        {{"piece_0", 0.1f, 0.2f, false}, {"piece_1", 3.83f, 3.83f, true}}, 0.5f, -3.05f, {"piece_1"}, true};
    BoardGeometryMsg geometry{0.31f, 0.45f, {{-3.83f, -3.83f}, {3.83f, 3.83f}}, 30, 4.57f};

    struct Case {
        const char* type;
        // Without a value the message is sent with its type alone, and the server's echo must then
        // hold JSON null.
        std::optional<MsgPackMap> payload;
        Json expected;
    };
    // The shot above leaves the strikerPocket fields unset, so the expected -1, 0 and 0 are the
    // record's defaults, which are sent all the same.
    const Case cases[] = {
        {"striker_pos", StrikerPosMsg{1.5f, -3.05f}.ToPayload(), {{"x", 1.5}, {"y", f(-3.05f)}}},
        {"striker_aim",
         StrikerAimMsg{0.5f, -3.05f, 0.25f, -1.5f, true}.ToPayload(),
         {{"x", 0.5}, {"y", f(-3.05f)}, {"dx", 0.25}, {"dy", -1.5}, {"aiming", true}}},
        {"strike",
         StrikeMsg{2.5f, 28.75f, 0.5f, -3.05f}.ToPayload(),
         {{"forceX", 2.5}, {"forceY", 28.75}, {"posX", 0.5}, {"posY", f(-3.05f)}}},
        {"shot_replay",
         shot.ToPayload(),
         {{"pieceIds", {"piece_3", "piece_0"}},
          {"trackStart", {0, 2}},
          {"trackLen", {2, 1}},
          {"trackT", {0, f(0.02f), 0}},
          {"trackX", {f(0.1f), f(0.2f), -1}},
          {"trackY", {1, 1.5, 2}},
          {"strikerT", {0}},
          {"strikerX", {0.5}},
          {"strikerY", {f(-3.05f)}},
          {"strikerSpeed", {12.5}},
          {"pt", {f(0.4f)}},
          {"pid", {"piece_3"}},
          {"pex", {f(3.8f)}},
          {"pey", {f(3.8f)}},
          {"strikerPocketT", -1},
          {"strikerPocketX", 0},
          {"strikerPocketY", 0},
          {"st", {f(0.1f)}},
          {"snd", {2}},
          {"sspd", {4.5}},
          {"duration", 1.25}}},
        {"sim_done",
         simDone.ToPayload(),
         {{"piecePositions",
           {{{"id", "piece_0"}, {"x", f(0.1f)}, {"y", f(0.2f)}, {"pocketed", false}},
            {{"id", "piece_1"}, {"x", f(3.83f)}, {"y", f(3.83f)}, {"pocketed", true}}}},
          {"strikerX", 0.5},
          {"strikerY", f(-3.05f)},
          {"pocketEvents", {{{"id", "piece_1"}}}},
          {"strikerFoul", true}}},
        {"init_positions",
         InitPositionsMsg{{{"piece_0", 0, 0}, {"piece_1", 0.62f, 0}}}.ToPayload(),
         {{"positions",
           {{{"id", "piece_0"}, {"x", 0}, {"y", 0}}, {{"id", "piece_1"}, {"x", f(0.62f)}, {"y", 0}}}}}},
        {"striker_baseline",
         StrikerBaselineMsg{3.05f, 2.7f}.ToPayload(),
         {{"magnitude", f(3.05f)}, {"sliderMax", f(2.7f)}}},
        {"board_geometry",
         geometry.ToPayload(),
         {{"coinRadius", f(0.31f)},
          {"strikerRadius", f(0.45f)},
          {"pockets", {{{"x", f(-3.83f)}, {"y", f(-3.83f)}}, {{"x", f(3.83f)}, {"y", f(3.83f)}}}},
          {"maxForce", 30},
          {"boardHalf", f(4.57f)}}},
        {"chat_send", ChatSendMsg{"gg"}.ToPayload(), {{"id", "gg"}}},
        {"quit_match", std::nullopt, nullptr},
        {"rematch_request", std::nullopt, nullptr},
        {"rematch_accept", std::nullopt, nullptr},
        {"rematch_decline", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Taken before sending, so the echo is found no matter how soon it arrives, and the echo
        // of an earlier case is not taken for this one.
        size_t from = obs->messages.size();
        ASSERT_TRUE(c.payload ? obs->room->Send(c.type, *c.payload) : obs->room->Send(c.type));
        auto echo = obs->Next("echo", from);
        ASSERT_TRUE(echo);
        EXPECT_EQ(echo->String("type"), c.type);
        EXPECT_EQ(Json::parse(echo->String("json")), c.expected) << echo->String("json");
    }
}

TEST_F(RoomClientTest, ShotReplayLargerThanTheDefaultFrameLimitGoesThrough) {
    auto obs = NewMatchRoom();
    ASSERT_TRUE(obs);
    ShotReplayData shot;
    // Three arrays of 6000 numbers each make the payload large.
    for (int i = 0; i < 6000; ++i) {
        shot.trackT.push_back(i * 0.02f);
        shot.trackX.push_back(i * 0.001f);
        shot.trackY.push_back(-i * 0.001f);
    }
    shot.pieceIds = {"piece_5"};
    shot.trackStart = {0};
    shot.trackLen = {6000};
    // Guards the test itself: the encoded payload has to be over 32768 bytes, or the round trip
    // would say nothing about large frames.
    ASSERT_GT(shot.ToPayload().Encode().size(), 4096u * 8);
    size_t from = obs->messages.size();
    obs->room->Send(MatchMessage::ShotReplay, shot.ToPayload());
    auto echo = obs->Next("echo", from);
    ASSERT_TRUE(echo);
    auto json = Json::parse(echo->String("json"));
    // The count of samples is checked after the round trip, so a payload cut on its way would be
    // noticed.
    EXPECT_EQ(json["trackX"].size(), 6000u);
    EXPECT_EQ(json["trackLen"][0], 6000);
}

TEST_F(RoomClientTest, EveryServerMessageDecodesIntoItsRecord) {
    auto obs = NewMatchRoom();
    ASSERT_TRUE(obs);
    struct Case {
        const char* type;
        const char* json;  // nullptr: no payload
        std::function<void(const MsgPackValue&)> check;
    };
    // The server sends each message on request, so a record is tested on bytes encoded by the
    // server and not by our own encoder. The records hold floats, so checks compare with float
    // literals such as -3.05f.
    const Case cases[] = {
        {"strike_visual", R"({"forceX":1.5,"forceY":-22.25,"posX":0.5,"posY":-3.05})",
         [](const MsgPackValue& p) {
             auto m = StrikeVisualMsg::FromPayload(p);
             EXPECT_EQ(m.forceX, 1.5f);
             EXPECT_EQ(m.forceY, -22.25f);
             EXPECT_EQ(m.posX, 0.5f);
             EXPECT_EQ(m.posY, -3.05f);
         }},
        {"opponent_shot_replay",
         R"({"pieceIds":["piece_3"],"trackStart":[0],"trackLen":[2],"trackT":[0,0.02],"trackX":[1,1.1],)"
         R"("trackY":[2,2.1],"strikerT":[0],"strikerX":[0.5],"strikerY":[-3.05],"strikerSpeed":[20],)"
         R"("pt":[0.5],"pid":["piece_3"],"pex":[3.8],"pey":[3.79],"strikerPocketT":0.75,"strikerPocketX":-3.8,)"
         R"("strikerPocketY":3.8,"st":[0.1],"snd":[2],"sspd":[4.5],"duration":2.5})",
         [](const MsgPackValue& p) {
             auto m = OpponentShotReplayMsg::FromPayload(p);
             EXPECT_EQ(m.pieceIds, std::vector<std::string>{"piece_3"});
             EXPECT_EQ(m.trackLen, std::vector<std::int32_t>{2});
             EXPECT_EQ(m.trackT, (std::vector<float>{0, 0.02f}));
             EXPECT_EQ(m.trackY, (std::vector<float>{2, 2.1f}));
             EXPECT_EQ(m.strikerY, std::vector<float>{-3.05f});
             EXPECT_EQ(m.pid, std::vector<std::string>{"piece_3"});
             EXPECT_EQ(m.pey, std::vector<float>{3.79f});
             EXPECT_EQ(m.strikerPocketT, 0.75f);
             EXPECT_EQ(m.strikerPocketX, -3.8f);
             EXPECT_EQ(m.snd, std::vector<std::int32_t>{2});
             EXPECT_EQ(m.duration, 2.5f);
         }},
        {"sim_result", R"({"simDuration":3.25})",
         [](const MsgPackValue& p) { EXPECT_EQ(SimResultMsg::FromPayload(p).simDuration, 3.25f); }},
        {"opponent_striker_pos", R"({"x":-1.25,"y":3.05})",
         [](const MsgPackValue& p) {
             auto m = OpponentPosMsg::FromPayload(p);
             EXPECT_EQ(m.x, -1.25f);
             EXPECT_EQ(m.y, 3.05f);
         }},
        {"opponent_striker_aim", R"({"x":1,"y":3.05,"dx":-0.5,"dy":0.75,"aiming":true})",
         [](const MsgPackValue& p) {
             auto m = OpponentAimMsg::FromPayload(p);
             EXPECT_EQ(m.dx, -0.5f);
             EXPECT_EQ(m.dy, 0.75f);
             EXPECT_TRUE(m.aiming);
         }},
        {"invalidStrike", R"("not_your_turn")",
         [](const MsgPackValue& p) { EXPECT_EQ(InvalidStrikeReason(p), "not_your_turn"); }},
        {"chat_message", R"({"bySessionId":"abc","id":"well_played"})",
         [](const MsgPackValue& p) {
             auto m = ChatMessageMsg::FromPayload(p);
             EXPECT_EQ(m.bySessionId, "abc");
             EXPECT_EQ(m.id, "well_played");
         }},
        {"wallet", R"({"coins":1250000,"gems":7})",
         [](const MsgPackValue& p) {
             auto m = WalletMsg::FromPayload(p);
             EXPECT_EQ(m.coins, 1250000);
             EXPECT_EQ(m.gems, 7);
         }},
        {"foul", R"({"by":"sid-2"})",
         [](const MsgPackValue& p) { EXPECT_EQ(FoulMsg::FromPayload(p).by, "sid-2"); }},
        {"turn_timeout", R"({"sessionId":"sid-3"})",
         [](const MsgPackValue& p) { EXPECT_EQ(TurnTimeoutMsg::FromPayload(p).sessionId, "sid-3"); }},
        {"tiebreak_started", nullptr, [](const MsgPackValue& p) { EXPECT_TRUE(p.IsNil()); }},
        {"opponent_disconnected", R"({"seconds":20})",
         [](const MsgPackValue& p) {
             // A positive number of seconds is used as it is. The next case sends 0, for which
             // CountdownSeconds gives 30.
             EXPECT_EQ(OpponentDisconnectedMsg::FromPayload(p).CountdownSeconds(), 20);
         }},
        {"opponent_disconnected", R"({"seconds":0})",
         [](const MsgPackValue& p) {
             EXPECT_EQ(OpponentDisconnectedMsg::FromPayload(p).CountdownSeconds(), 30);
         }},
        {"opponent_reconnected", nullptr, [](const MsgPackValue& p) { EXPECT_TRUE(p.IsNil()); }},
        {"match_aborted", R"({"reason":"opponent_unavailable"})",
         [](const MsgPackValue& p) {
             EXPECT_EQ(MatchAbortedMsg::FromPayload(p).reason, "opponent_unavailable");
         }},
        {"maintenance", R"({})", [](const MsgPackValue& p) { EXPECT_TRUE(p.IsMap()); }},
        {"rematch_offered",
         R"({"fromSessionId":"sid-4","entryFee":500,"currency":"coins","timeoutMs":15000})",
         [](const MsgPackValue& p) {
             auto m = RematchOfferedMsg::FromPayload(p);
             EXPECT_EQ(m.fromSessionId, "sid-4");
             EXPECT_EQ(m.entryFee, 500);
             EXPECT_EQ(m.currency, "coins");
             EXPECT_EQ(m.timeoutMs, 15000);
         }},
        {"rematch_waiting", R"({"timeoutMs":9000})",
         [](const MsgPackValue& p) { EXPECT_EQ(RematchWaitingMsg::FromPayload(p).timeoutMs, 9000); }},
        {"rematch_go", R"({"roomId":"room-77"})",
         [](const MsgPackValue& p) { EXPECT_EQ(RematchGoMsg::FromPayload(p).roomId, "room-77"); }},
        {"rematch_declined", nullptr,
         [](const MsgPackValue& p) {
             // With no payload, the reason is the fallback text passed as the second argument.
             EXPECT_EQ(RematchInfoMsg::FromPayload(p, "declined").reason, "declined");
         }},
        {"rematch_unavailable", R"({"reason":"opponent_left","bySessionId":"sid-5"})",
         [](const MsgPackValue& p) {
             auto m = RematchInfoMsg::FromPayload(p, "unavailable");
             // A reason in the payload takes precedence over the fallback "unavailable".
             EXPECT_EQ(m.reason, "opponent_left");
             EXPECT_EQ(m.bySessionId, "sid-5");
         }},
        {"rematch_expired", nullptr, [](const MsgPackValue& p) { EXPECT_TRUE(p.IsNil()); }},
        {"matchFound", R"({"roomId":"room-88"})",
         [](const MsgPackValue& p) { EXPECT_EQ(MatchFoundMsg::FromPayload(p).roomId, "room-88"); }},
        {"searchError", R"({"message":"no opponent"})",
         [](const MsgPackValue& p) {
             auto m = SearchErrorMsg::FromPayload(p);
             // The payload has no reason, so the record falls back to join_failed and still keeps
             // the message text.
             EXPECT_EQ(m.reason, "join_failed");
             EXPECT_EQ(m.message, "no opponent");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MsgPackMap emit;
        emit.Set("type", c.type);
        // Leaving the key out asks the server to send the type with no payload, which arrives here
        // as nil.
        if (c.json) emit.Set("json", c.json);
        size_t from = obs->messages.size();
        obs->room->Send("emit", emit);
        auto got = obs->Next(c.type, from);
        ASSERT_TRUE(got);
        c.check(*got);
    }
}

TEST_F(RoomClientTest, ConsentedLeaveAndDroppedConnectionsReportTheirCloseCodes) {
    struct Case {
        const char* what;
        // Ends the connection in one particular way. It may act on our side or ask the server to
        // act, and the test loop then waits for the resulting close code.
        std::function<void(Room<CarromState>&)> end;
        int code;
    };
    // A deliberate leave reports Consented. A cut socket reports CloseAbnormal whichever side cut
    // it, so the code alone does not tell who did.
    const Case cases[] = {
        {"consented leave", [](Room<CarromState>& r) { r.Leave(); }, RoomCloseCode::Consented},
        {"server cuts the socket", [](Room<CarromState>& r) { r.Send("drop"); }, CloseAbnormal},
        {"we cut the socket", [](Room<CarromState>& r) { r.Drop(); }, CloseAbnormal},
        // Without a code the server's close frame carries no status at all.
        {"server removes us", [](Room<CarromState>& r) { r.Send("kick"); }, 1005},
        {"server closes with its own code",
         [](Room<CarromState>& r) { r.Send("kick", MsgPackMap().Set("code", 4321)); }, 4321},
        {"message type without a handler", [](Room<CarromState>& r) { r.Send("no_such_message"); },
         RoomCloseCode::WithError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case ends its room, so each needs a new one.
        auto obs = NewMatchRoom();
        ASSERT_TRUE(obs);
        c.end(*obs->room);
        ASSERT_TRUE(PumpUntil([&] { return obs->leaveCode.has_value(); }));
        EXPECT_EQ(*obs->leaveCode, c.code);
        EXPECT_FALSE(obs->room->IsConnected());
        // Once the room has been left, Send returns false instead of queueing the message, so
        // callers have to look at the result.
        EXPECT_FALSE(obs->room->Send("striker_pos", StrikerPosMsg{}.ToPayload()));
    }
}

TEST_F(RoomClientTest, ReconnectionWithTheTokenGivesTheSameRoomWithItsCurrentState) {
    auto obs = NewMatchRoom();
    ASSERT_TRUE(obs);
    obs->room->Send("mutate", Op("fields"));
    ASSERT_TRUE(obs->WaitStateChange());
    // Token and session id are copied while the room is still connected, because the checks after
    // the return compare with the old values.
    std::string token = obs->room->ReconnectionToken();
    std::string sid = obs->room->SessionId();

    obs->room->Drop();
    ASSERT_TRUE(PumpUntil([&] { return obs->leaveCode.has_value(); }));
    EXPECT_EQ(*obs->leaveCode, CloseAbnormal);

    // Listen from inside the join answer: the full state may be handled in the same poll.
    std::unique_ptr<Observed<CarromState>> again;
    auto back = Wait<CarromState>([&](auto cb) {
        client->Reconnect<CarromState>(token, [&, cb](RoomJoinResult<CarromState> r) {
            // The observer takes its own share of the room before r is moved into the callback.
            // The other order would leave it without a room.
            if (r.ok()) again = std::make_unique<Observed<CarromState>>(r.room);
            cb(std::move(r));
        });
    });
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.room->RoomId(), obs->room->RoomId());
    EXPECT_EQ(back.room->SessionId(), sid);
    // The return hands out a new token. The old one is then spent, which the stale attempt further
    // down confirms, so a caller must store the token again after each reconnection.
    EXPECT_NE(back.room->ReconnectionToken(), token);
    // The full state is authoritative; the server's reaction to the return follows as a patch.
    ASSERT_TRUE(PumpUntil([&] {
        // The player may be found but still marked as disconnected, or the match may still be
        // paused, until the server's patch arrives. Find gives null for an unknown session, so the
        // pointer is tested first.
        const auto* me = back.room->State().players.Find(sid);
        return me && me->connected && !back.room->State().paused;
    }));
    EXPECT_TRUE(again->firstSeen);
    // The phase was set by the "fields" change before the drop, so it shows that the state belongs
    // to the same match and not to a new room.
    EXPECT_EQ(back.room->State().phase, "playing");
    EXPECT_EQ(static_cast<int>(back.room->State().pieces.size()), ExpectedPieceCount);

    auto stale = Wait<CarromState>([&](auto cb) { client->Reconnect<CarromState>(token, cb); });
    EXPECT_FALSE(stale.ok());
    EXPECT_NE(stale.error.find("reconnection token"), std::string::npos) << stale.error;

    // A token has the form of a room id, a colon and more. Without the colon the attempt has to
    // fail through the callback like any other join.
    auto malformed = Wait<CarromState>([&](auto cb) { client->Reconnect<CarromState>("no-colon", cb); });
    EXPECT_FALSE(malformed.ok());
}

TEST_F(RoomClientTest, UnreadableJoinAnswersFailTheJoinAndTheClientJoinsAgain) {
    struct Case {
        const char* what;
        const char* joinAnswer;  // hex of the whole frame
        const char* errorHas;
    };
    const Case cases[] = {
        {"token longer than the frame", "0a05616263", "malformed join answer"},
        {"no serializer", "0a03746f6b", "malformed join answer"},
        {"another serializer", "0a03746f6b06666f7373696c", "unsupported state serializer \"fossil\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The joinAnswer option tells the server which bytes to send in place of its normal answer
        // to the join.
        auto r = Create("carrom_room", {{"token", "user-1"}, {"joinAnswer", c.joinAnswer}});
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
        // The same client is used again, so a join that failed halfway must not leave anything
        // behind that blocks the next one.
        auto again = Create("carrom_room", {{"token", "user-1"}});
        ASSERT_TRUE(again.ok()) << again.error;
        EXPECT_TRUE(again.room->IsConnected());
    }
}

TEST_F(RoomClientTest, ServerErrorsAndUnreadableFramesReachOnError) {
    struct Case {
        const char* what;
        const char* type;  // the control message that makes the server misbehave
        MsgPackMap payload;
        int code;
        const char* textHas;
        bool staysConnected;
    };
    // An unreadable message costs only that message and the room goes on. An unreadable state
    // patch ends the room, because later patches build on the state before them.
    const Case cases[] = {
        {"error frame", "error", MsgPackMap().Set("code", 4217).Set("message", "table closed"), 4217,
         "table closed", true},
        {"message frame without a type", "raw", MsgPackMap().Set("hex", "0d"), RoomErrorCode::Undecodable,
         "malformed message frame", true},
        {"bytes frame without a type", "raw", MsgPackMap().Set("hex", "11"), RoomErrorCode::Undecodable,
         "malformed message frame", true},
        {"payload cut short", "raw", MsgPackMap().Set("hex", "0da362616482a178"), RoomErrorCode::Undecodable,
         "bad payload of \"bad\"", true},
        {"state patch cut short", "raw", MsgPackMap().Set("hex", "0fff"), RoomErrorCode::Undecodable,
         "state decode failed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto obs = NewMatchRoom();
        ASSERT_TRUE(obs);
        std::vector<std::pair<int, std::string>> errors;
        obs->room->onError.Listen(
            [&](int code, const std::string& text) { errors.emplace_back(code, text); });
        // Remembered so the last case can show that no state change was announced for the broken
        // patch.
        const int states = obs->states;
        ASSERT_TRUE(obs->room->Send(c.type, c.payload));
        ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
        EXPECT_EQ(errors[0].first, c.code);
        EXPECT_NE(errors[0].second.find(c.textHas), std::string::npos) << errors[0].second;
        if (c.staysConnected) {
            // Still a working room: a round trip over the same connection.
            size_t from = obs->messages.size();
            ASSERT_TRUE(obs->room->Send("emit", MsgPackMap().Set("type", "still_here")));
            EXPECT_TRUE(obs->Next("still_here", from));
            EXPECT_FALSE(obs->leaveCode);
        } else {
            // What was applied of that state cannot be trusted: the room closes instead of showing it.
            ASSERT_TRUE(PumpUntil([&] { return obs->leaveCode.has_value(); }));
            EXPECT_EQ(*obs->leaveCode, CloseAbnormal);
            EXPECT_FALSE(obs->room->IsConnected());
            EXPECT_EQ(obs->states, states);
        }
        // One fault must give one error. This is checked at the end, after the round trip or the
        // close has given a second report time to arrive.
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(RoomClientTest, JoinExpectingAnotherStateTypeFailsWithTheMismatch) {
    // The client asks for a match room but expects the presence record. The difference must be
    // found during the join, before any field is decoded into the wrong member.
    auto r = Create<PresenceRoomState>("carrom_room");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.find("state schema mismatch"), std::string::npos) << r.error;
}

TEST_F(RoomClientTest, PresenceRoomStatusesAreKeyedByUser) {
    auto r = JoinOrCreate<PresenceRoomState>("lobby_presence", {{"token", "user-9"}, {"deviceId", "dev"}});
    ASSERT_TRUE(r.ok()) << r.error;
    // Waiting for two users comes first because the lines below use the result of Find without a
    // null check.
    ASSERT_TRUE(PumpUntil([&] { return r.room->State().users.size() >= 2; }));
    EXPECT_EQ(r.room->State().users.Find("user-9")->status, "online");
    EXPECT_EQ(r.room->State().users.Find("friend_1")->status, "in_game");
    r.room->Send("set_status", MsgPackMap().Set("userId", "user-9").Set("status", "in_game"));
    // The first state had user-9 online, so seeing in_game here means that the change came back
    // from the server as a patch.
    ASSERT_TRUE(PumpUntil([&] { return r.room->State().users.Find("user-9")->status == "in_game"; }));
}

TEST_F(RoomClientTest, EveryWireTypeAndCollectionDecodes) {
    auto r = JoinOrCreate<TypesState>("types_room");
    ASSERT_TRUE(r.ok()) << r.error;
    Observed<TypesState> obs(r.room);
    ASSERT_TRUE(PumpUntil([&] { return r.room->HasState(); }));
    // Settling matters here because the checks after each mutate wait for just one state change,
    // and a late join patch would be taken for it.
    ASSERT_TRUE(obs.Settle());
    const TypesState& s = r.room->State();
    EXPECT_EQ(s.item.name, "first");

    r.room->Send("mutate", Op("extremes"));
    ASSERT_TRUE(obs.WaitStateChange());
    EXPECT_EQ(s.i8, -128);
    EXPECT_EQ(s.u8, 255);
    EXPECT_EQ(s.i16, -32768);
    EXPECT_EQ(s.u16, 65535);
    EXPECT_EQ(s.i32, INT32_MIN);
    EXPECT_EQ(s.u32, UINT32_MAX);
    // The 64-bit values stop at 2 to the power 53 minus 1, the largest integer up to which a
    // JavaScript number holds every integer exactly.
    EXPECT_EQ(s.i64, -9007199254740991LL);
    EXPECT_EQ(s.u64, 9007199254740991ULL);
    EXPECT_EQ(s.f32, 0.1f);
    EXPECT_EQ(s.f64, 0.1);
    // Far outside the range of a 32-bit float, so the number has to travel and decode as a 64-bit
    // one.
    EXPECT_EQ(s.num, -1e300);
    // 300 characters do not fit a length of one byte, so the decoder has to read a longer length
    // prefix.
    EXPECT_EQ(s.str, std::string(300, 'x'));
    EXPECT_TRUE(s.flag);

    r.room->Send("mutate", Op("collections"));
    ASSERT_TRUE(obs.WaitStateChange());
    ASSERT_EQ(s.numbers.size(), 4u);
    // The elements differ in sign, fraction and size, so the array mixes several encodings of a
    // number, and a wrong length for one would spoil those after it.
    EXPECT_EQ(s.numbers[1], -2);
    EXPECT_EQ(s.numbers[2], 3.5);
    EXPECT_EQ(s.numbers[3], 70000);
    EXPECT_EQ(s.labels.KeyAt(1), "k2");
    ASSERT_EQ(s.byName.size(), 2u);
    EXPECT_EQ(s.byName.KeyAt(0), "z");  // insertion order, not key order
    EXPECT_EQ(s.items[1].name, "i1");

    r.room->Send("mutate", Op("edit"));
    ASSERT_TRUE(obs.WaitStateChange());
    std::vector<double> numbers(s.numbers.begin(), s.numbers.end());
    // Compared with the array before, the first element is now 42, and -2 is gone with the later
    // ones moved up. Reading through the iterators also checks that no gap remains.
    EXPECT_EQ(numbers, (std::vector<double>{42, 3.5, 70000}));
    std::vector<std::string> words(s.words.begin(), s.words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"first", "a", "bb"}));
    ASSERT_EQ(s.labels.size(), 1u);
    // Of the labels checked earlier, k2 stays with a new value. Its index has changed, so it is
    // looked up by key.
    EXPECT_EQ(*s.labels.Find("k2"), "changed");
    EXPECT_EQ(s.item.value, 2);
    EXPECT_EQ(s.items[1].name, "renamed");
    EXPECT_EQ(s.byName.Find("z")->value, -26);

    r.room->Send("mutate", Op("clear"));
    ASSERT_TRUE(obs.WaitStateChange());
    EXPECT_TRUE(s.numbers.empty());
    EXPECT_TRUE(s.labels.empty());
    EXPECT_TRUE(s.byName.empty());
    EXPECT_TRUE(s.items.empty());
    EXPECT_EQ(s.item.name, "");  // the nested record was removed: back to its default
    // The clear leaves out this array, so its three words must survive while the collections
    // around it are emptied.
    EXPECT_EQ(s.words.size(), 3u);
}

// The references are kept in the coroutine's frame, so the client and the three variables must
// outlive the task.
Task<> JoinAndLeave(RoomClient& client, std::string& sessionId, int& leaveCode, std::string& error) {
    // Built outside the co_await: g++ 12 fails on braced lists inside one.
    RoomOptions options = {{"token", "async"}};
    auto r = co_await client.JoinOrCreate<CarromState>("carrom_room", options);
    if (!r.ok()) {
        // After a failed join only error is written. sessionId and leaveCode keep the caller's
        // values, so the caller has to look at error first.
        error = r.error;
        co_return;
    }
    sessionId = r.room->SessionId();
    leaveCode = co_await r.room->LeaveAsync();
}

TEST_F(RoomClientTest, AwaitableJoinAndLeaveCompleteFromTheNetworkPump) {
    std::string sessionId, error;
    int leaveCode = 0;
    // Declared after the variables it refers to and so destroyed before them, even when an ASSERT
    // leaves the test early.
    Task<> task = JoinAndLeave(*client, sessionId, leaveCode, error);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // This loop runs the Scheduler's pumps and never calls RoomClient::Poll itself, so the task
    // can finish only if the client's polling is attached to those pumps.
    while (!task.Done() && std::chrono::steady_clock::now() < end) {
        Scheduler::Get().RunPumps();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(task.Done());
    EXPECT_EQ(error, "");
    EXPECT_FALSE(sessionId.empty());
    EXPECT_EQ(leaveCode, RoomCloseCode::Consented);
}

}  // namespace
}  // namespace carrom
