// Match-room records: refusal reasons, payload defaults, the shot record on the wire.
#include <gtest/gtest.h>

#include "match/JoinRefusal.h"
#include "match/MatchMessages.h"

namespace carrom {
namespace {

// The reason comes from walking a list of known words, one list per kind of join, and taking the
// first that occurs anywhere in the message. List order decides, not position in the text:
// "server_error: maintenance window" gives "maintenance" although "server_error" stands first. A
// message with no word of its list, an empty one included, becomes "join_failed".
TEST(JoinRefusal, FirstReasonWordOfTheJoinsListWins) {
    struct Case {
        JoinKind kind;
        const char* message;
        const char* reason;
    };
    // The first two rows share one message and differ only in kind, so they show that the two
    // lists are not interchangeable. "maintenance" likewise counts for a matchmaking room but
    // falls through to "join_failed" for a match room.
    const Case cases[] = {
        {JoinKind::MatchmakingRoom, "elo_too_low and insufficient_funds", "elo_too_low"},
        {JoinKind::MatchRoom, "elo_too_low and insufficient_funds", "insufficient_funds"},
        {JoinKind::MatchmakingRoom, "server_error: maintenance window", "maintenance"},
        {JoinKind::MatchmakingRoom, "room_unavailable", "room_unavailable"},
        {JoinKind::MatchmakingRoom, "oops server_error", "server_error"},
        {JoinKind::MatchmakingRoom, "already_in_room", "join_failed"},  // not a word of this list
        {JoinKind::MatchRoom, "you are already_in_room", "already_in_room"},
        {JoinKind::MatchRoom, "already_in_match, already_in_room", "already_in_match"},
        {JoinKind::MatchRoom, "maintenance", "join_failed"},
        {JoinKind::MatchRoom, "", "join_failed"},
        {JoinKind::MatchRoom, "join_timeout", "join_failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(JoinRefusalReason(c.kind, c.message), c.reason);
    }
}

// Two kinds of absence are kept apart here: no payload at all, and a payload that is a map without
// the wanted field. Both must give usable values, but not always the same ones.
TEST(MatchMessages, MissingFieldsTakeTheDocumentedFallbacks) {
    // A default-constructed value stands for a message that came without a payload.
    MsgPackValue none;
    // An empty map is sent through the encoder and parser, so the fallbacks are tried on a value
    // read from real bytes.
    auto empty = MsgPackValue::Parse(MsgPackMap().Encode());
    ASSERT_TRUE(empty);
    EXPECT_EQ(SearchErrorMsg::FromPayload(*empty).reason, "join_failed");
    EXPECT_EQ(OpponentDisconnectedMsg::FromPayload(*empty).CountdownSeconds(), 30);
    // A present but negative count is treated like a missing one: -4 gives 30, so the countdown
    // cannot start below zero.
    auto negative = MsgPackValue::Parse(MsgPackMap().Set("seconds", -4).Encode());
    EXPECT_EQ(OpponentDisconnectedMsg::FromPayload(*negative).CountdownSeconds(), 30);
    // The second argument is the reason to use when there is no payload. It does not fill in for a
    // map that lacks the field, which is why the empty map below gives "" with the same argument.
    EXPECT_EQ(RematchInfoMsg::FromPayload(none, "declined").reason, "declined");
    EXPECT_EQ(RematchInfoMsg::FromPayload(none, "unavailable").reason, "unavailable");
    EXPECT_EQ(RematchInfoMsg::FromPayload(*empty, "declined").reason,
              "");  // a payload without a reason is kept
    EXPECT_EQ(RematchGoMsg::FromPayload(none).roomId, "");
    EXPECT_EQ(WalletMsg::FromPayload(none).coins, 0);
    // The striker did not fall unless the record says when it did.
    EXPECT_EQ(OpponentShotReplayMsg::FromPayload(*empty).strikerPocketT, -1.0f);
    EXPECT_TRUE(OpponentShotReplayMsg::FromPayload(*empty).trackT.empty());
}

// Each field gets a value that differs from the others of its type, so a field dropped, or swapped
// with a neighbour under the wrong key, fails its own comparison. A field added to the record
// needs a value and a comparison here too.
TEST(MatchMessages, ShotRecordSurvivesTheWire) {
    ShotReplayData shot;
    shot.pieceIds = {"piece_3", "piece_0"};
    // Start and length cut the shared track arrays into one run per piece: piece_3 has samples 0
    // and 1 (start 0, length 2), piece_0 has sample 2 (start 2, length 1). The lengths add up to
    // the three entries of trackT, trackX and trackY.
    shot.trackStart = {0, 2};
    shot.trackLen = {2, 1};
    shot.trackT = {0, 0.02f, 0.04f};
    shot.trackX = {1, 2, 3};
    shot.trackY = {-1, -2, -3};
    shot.strikerT = {0, 0.02f};
    shot.strikerX = {0.5f, 0.6f};
    shot.strikerY = {-3.05f, -2.9f};
    shot.strikerSpeed = {20, 18.5f};
    shot.pt = {0.3f};
    shot.pid = {"piece_0"};
    shot.pex = {3.83f};
    shot.pey = {-3.83f};
    // Any value other than -1 will do here, since -1 is what a record without this field reads as.
    shot.strikerPocketT = 1.5f;
    shot.strikerPocketX = -3.8f;
    shot.strikerPocketY = 3.8f;
    shot.st = {0.1f, 0.2f};
    shot.snd = {2, 6};
    shot.sspd = {4, 1};
    shot.duration = 2.75f;
    auto parsed = MsgPackValue::Parse(shot.ToPayload().Encode());
    ASSERT_TRUE(parsed);
    ShotReplayData back = ShotReplayData::FromPayload(*parsed);
    EXPECT_EQ(back.pieceIds, shot.pieceIds);
    EXPECT_EQ(back.trackStart, shot.trackStart);
    EXPECT_EQ(back.trackLen, shot.trackLen);
    // Floats are compared exactly, so the encoding must bring back the same float, not one merely
    // close to it.
    EXPECT_EQ(back.trackT, shot.trackT);
    EXPECT_EQ(back.trackX, shot.trackX);
    EXPECT_EQ(back.trackY, shot.trackY);
    EXPECT_EQ(back.strikerT, shot.strikerT);
    EXPECT_EQ(back.strikerX, shot.strikerX);
    EXPECT_EQ(back.strikerY, shot.strikerY);
    EXPECT_EQ(back.strikerSpeed, shot.strikerSpeed);
    EXPECT_EQ(back.pt, shot.pt);
    EXPECT_EQ(back.pid, shot.pid);
    EXPECT_EQ(back.pex, shot.pex);
    EXPECT_EQ(back.pey, shot.pey);
    EXPECT_EQ(back.strikerPocketT, shot.strikerPocketT);
    EXPECT_EQ(back.strikerPocketX, shot.strikerPocketX);
    EXPECT_EQ(back.strikerPocketY, shot.strikerPocketY);
    EXPECT_EQ(back.st, shot.st);
    EXPECT_EQ(back.snd, shot.snd);
    EXPECT_EQ(back.sspd, shot.sspd);
    EXPECT_EQ(back.duration, shot.duration);
}

TEST(MatchMessages, ShotRecordReadsLeniently) {
    // Fields in any order, unknown ones skipped, a repeated one keeps its first value,
    // a mistyped one reads as empty or zero, a list's odd item as zero.
    const nlohmann::json entries[] = {{{"future", {{"x", {1, 2}}}}}, {{"trackT", {0.5, 1, "late", nullptr}}},
                                      {{"duration", "long"}},        {{"pieceIds", "piece_3"}},
                                      {{"snd", {2, 3.7, -1}}},       {{"trackT", {9}}},
                                      {{"strikerPocketT", 0.75}}};
    // The map header is written by hand, because a JSON object could not hold trackT twice. In
    // MessagePack a small map is one byte, 0x80 plus the entry count, so seven entries give 0x87.
    // This form holds at most 15 entries.
    std::string bytes(1, static_cast<char>(0x80 | std::size(entries)));
    // Each element is a map of one entry, whose header is a single byte. Cutting that byte leaves
    // the bare key and value to append.
    for (const auto& e : entries) bytes += JsonToMsgPack(e).substr(1);  // each one's entry, repeats kept
    auto p = MsgPackValue::Parse(bytes);
    ASSERT_TRUE(p);
    ShotReplayData d = OpponentShotReplayMsg::FromPayload(*p);
    // Odd items become zero instead of being dropped, so later samples keep their index and still
    // line up with the parallel arrays. The second trackT, {9}, leaves no trace.
    EXPECT_EQ(d.trackT, (std::vector<float>{0.5f, 1, 0, 0}));
    EXPECT_EQ(d.duration, 0);
    EXPECT_TRUE(d.pieceIds.empty());
    // A fraction in an integer list is cut, not rounded: 3.7 reads as 3. Negative items pass
    // unchanged.
    EXPECT_EQ(d.snd, (std::vector<std::int32_t>{2, 3, -1}));
    EXPECT_EQ(d.strikerPocketT, 0.75f);
    EXPECT_TRUE(d.trackX.empty());
    // Not a map at all: nothing moved, the striker did not fall.
    auto text = MsgPackValue::Parse(JsonToMsgPack("shot"));
    ASSERT_TRUE(text);
    EXPECT_EQ(OpponentShotReplayMsg::FromPayload(*text).strikerPocketT, -1.0f);
}

TEST(MatchMessages, SimDoneListsEveryPieceAndThePocketOrder) {
    SimDoneMsg done;
    // Only piece 4 is marked pocketed, so the checks below can tell a flag kept with its piece
    // from one that slipped to another.
    for (int i = 0; i < 19; ++i)
        done.piecePositions.push_back({"piece_" + std::to_string(i), 0.1f * i, 0, i == 4});
    done.pocketEvents = {"piece_4"};
    auto p = MsgPackValue::Parse(done.ToPayload().Encode());
    ASSERT_TRUE(p);
    auto pieces = p->MapList("piecePositions");
    ASSERT_EQ(pieces.size(), 19u);
    EXPECT_TRUE(pieces[4].Bool("pocketed"));  // pieces already off the board are listed too
    EXPECT_EQ(pieces[18].String("id"), "piece_18");
    // The pocket order is filled with plain ids but travels as a list of maps, each with its id
    // under "id".
    auto events = p->MapList("pocketEvents");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].String("id"), "piece_4");
    EXPECT_FALSE(p->Bool("strikerFoul"));
}

}  // namespace
}  // namespace carrom
