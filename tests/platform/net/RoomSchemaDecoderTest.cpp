// The state decoder on hand-made bytes: every operation kind, and malformed input.
#include <gtest/gtest.h>

#include <functional>

#include "match/CarromState.h"
#include "platform/net/SchemaDecoder.h"
#include "platform/net/SchemaJson.h"
#include "platform/net/SchemaReflection.h"
#include "platform/net/SchemaWire.h"

namespace carrom {

// Collections of plain values, where CarromState has collections of records. Here the value itself
// follows the index in the bytes, with no reference id and no structure to switch to.
struct NumbersState {
    SchemaArray<double> numbers;
    SchemaMap<std::string> labels;
};
// The numbers 0 and 1 are the field indices on the wire: 80 adds numbers and 81 adds labels.
CARROM_SCHEMA(NumbersState, MakeField(0, "numbers", &NumbersState::numbers),
              MakeField(1, "labels", &NumbersState::labels))

namespace {

// Bytes from a readable form: hex pairs, and "text" written as a schema string.
std::string B(std::string_view pattern) {
    // B("83 \"x\"") gives 83 a1 78: the quoted part gets its length prefix from WriteString. Hex
    // digits must come in pairs and every quote needs its partner.
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == ' ') continue;
        if (c == '"') {
            size_t end = pattern.find('"', i + 1);
            WriteString(out, pattern.substr(i + 1, end - i - 1));
            // Leaves i on the closing quote, and the loop's own step moves past it.
            i = end;
            continue;
        }
        out.push_back(static_cast<char>(std::stoi(std::string(pattern.substr(i, 2)), nullptr, 16)));
        // Together with the loop's step this moves on by two digits.
        ++i;
    }
    return out;
}

// A match state as a room sends it at join: players 1, pieces 2, piece i = 3 + i, striker 22.
std::string FullState() {
    // On a record, the top two bits of a byte are the operation and the low six the field: 80 adds
    // field 0, 84 adds field 4. A record or collection is given by its reference id, so 82 16
    // makes structure 22 the striker.
    std::string s = B("80 01 81 02 82 16 84 \"waiting\"");
    s += B("ff 02");
    // On a collection, the operation byte is followed by an index and then the value, here a
    // reference id. The largest id is 21, so each number fits in one byte.
    for (int i = 0; i < 19; ++i) s += B("80") + std::string(1, char(i)) + std::string(1, char(3 + i));
    // ff and an id switch to that structure. The pieces are filled only after the array has
    // introduced their ids, because data for an unknown id is skipped.
    for (int i = 0; i < 19; ++i) {
        s += B("ff") + std::string(1, char(3 + i)) + B("80");
        WriteString(s, "piece_" + std::to_string(i));
        s += B("81");
        WriteNumber(s, i * 0.5);
        s += B("83");
        WriteString(s, i == 0 ? "red" : (i % 2 ? "white" : "black"));
    }
    // 0x16 is the striker, 81 its field y and cb a 64-bit float, whose bytes come lowest first.
    s += B("ff 16 81 cb") + std::string("\x66\x66\x66\x66\x66\x66\x08\xc0", 8);  // y = -3.05
    return s;
}

class SchemaDecoderTest : public ::testing::Test {
protected:
    // Starts every test from the full state, so patches can refer to ids 1 to 22.
    void SetUp() override {
        OpResult r = decoder.Apply(FullState());
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(state.pieces.size(), 19u);
    }
    OpResult Patch(std::string_view pattern) { return decoder.Apply(B(pattern)); }

    // Declared before the decoder, which holds its address, so that it is built first and
    // destroyed last.
    CarromState state;
    SchemaDecoder decoder{SchemaOf<CarromState>(), &state};
};

TEST_F(SchemaDecoderTest, FullStateFillsRecordsInServerOrder) {
    EXPECT_EQ(state.phase, "waiting");
    EXPECT_EQ(state.pieces[0].id, "piece_0");
    EXPECT_EQ(state.pieces[0].color, "red");
    // The last piece was written with x = 18 * 0.5.
    EXPECT_EQ(state.pieces[18].x, 9);
    EXPECT_EQ(state.pieces[3].color, "white");  // fields the state did not send keep their defaults
    EXPECT_EQ(state.striker.y, -3.05);
    EXPECT_EQ(state.turnTimeLimit, 30);
    // The root, the players map, the pieces array, 19 pieces and the striker: 23 in all.
    EXPECT_EQ(decoder.References(), 1u + 1 + 1 + 19 + 1);
}

TEST_F(SchemaDecoderTest, PatchesOfEveryKind) {
    struct Case {
        const char* what;
        const char* bytes;
        std::function<void(const CarromState&)> check;
    };
    // The operations used are 80 add, 00 replace, 40 delete and c0 delete and add. In the first
    // case ff 06 selects piece 3, whose id is 3 + 3, and 0000803e is 0.25 as a little-endian
    // float.
    const Case cases[] = {
        {"piece position and root fields", "ff 06 81 ca 0000803e 82 ca d122ab3f ff 00 84 \"aiming\" 87 1d",
         [](const CarromState& s) {
             EXPECT_EQ(s.pieces[3].x, 0.25);
             EXPECT_NEAR(s.pieces[3].y, 1.337, 1e-6);
             EXPECT_EQ(s.phase, "aiming");
             EXPECT_EQ(s.turnTimeRemaining, 29);
         }},
        {"a piece pocketed", "ff 08 84 01", [](const CarromState& s) { EXPECT_TRUE(s.pieces[5].pocketed); }},
        {"map entries added, then one changed by index",
         "ff 01 80 00 \"sid_a\" 1a 80 01 \"bot_1\" 1b ff 1a 82 \"Ann\" ff 1b 82 \"Bot\" 86 01 ff 01 00 01 1b",
         [](const CarromState& s) {
             // The last operation, 00 01 1b, names index 1 without its key, and the entry must
             // stay under "bot_1".
             ASSERT_EQ(s.players.size(), 2u);
             EXPECT_EQ(s.players.KeyAt(1), "bot_1");
             EXPECT_TRUE(s.players.ValueAt(1).isBot);
             EXPECT_EQ(s.players.Find("sid_a")->username, "Ann");
         }},
        {"map entry deleted by index", "ff 01 80 00 \"a\" 1a 80 01 \"b\" 1b 80 02 \"c\" 1c ff 01 40 01",
         [](const CarromState& s) {
             // "b" had index 1. The entries around it keep their order and close the gap.
             ASSERT_EQ(s.players.size(), 2u);
             EXPECT_EQ(s.players.KeyAt(0), "a");
             EXPECT_EQ(s.players.KeyAt(1), "c");
         }},
        {"array slot replaced by a new record", "ff 02 c0 07 1b ff 1b 80 \"piece_7b\" 84 01",
         [](const CarromState& s) {
             // c0 puts the new record in the place of the old one, so the size does not change and
             // piece_8 does not move.
             ASSERT_EQ(s.pieces.size(), 19u);
             EXPECT_EQ(s.pieces[7].id, "piece_7b");
             EXPECT_TRUE(s.pieces[7].pocketed);
             EXPECT_EQ(s.pieces[8].id, "piece_8");
         }},
        {"elements removed by reference, compacted after the block", "ff 02 21 05 21 08 ff 00 83 \"x\"",
         [](const CarromState& s) {
             // Ids 5 and 8 are piece_2 and piece_5, which leaves 0, 1, 3, 4, 6 at the front.
             ASSERT_EQ(s.pieces.size(), 17u);
             EXPECT_EQ(s.pieces[2].id, "piece_3");
             EXPECT_EQ(s.pieces[4].id, "piece_6");
             EXPECT_EQ(s.currentTurn, "x");
         }},
        {"delete by index leaves a hole that later indices still count", "ff 02 40 00 00 01 05",
         [](const CarromState& s) {
             // Slot 0 becomes a hole and slot 1 is set to id 5, which is piece_2. With the hole
             // closed, piece_2 is there twice, and 18 pieces remain.
             ASSERT_EQ(s.pieces.size(), 18u);
             EXPECT_EQ(s.pieces[0].id, "piece_2");  // slot 1 was piece_1's, not the compacted layout's
             EXPECT_EQ(s.pieces[1].id, "piece_2");
         }},
        {"an add onto an occupied slot inserts", "ff 02 80 00 1c ff 1c 80 \"first\"",
         [](const CarromState& s) {
             // Slot 0 was taken, so the other pieces move up by one and none is overwritten.
             ASSERT_EQ(s.pieces.size(), 20u);
             EXPECT_EQ(s.pieces[0].id, "first");
             EXPECT_EQ(s.pieces[1].id, "piece_0");
         }},
        {"additions repeated for objects we have are upserts", "80 01 81 02 ff 02 80 00 03 ff 03 81 05",
         [](const CarromState& s) {
             // Id 3 already sits in slot 0, so this add must not insert a second time as in the
             // case before. The field change that follows still applies.
             ASSERT_EQ(s.pieces.size(), 19u);
             EXPECT_EQ(s.pieces[0].id, "piece_0");
             EXPECT_EQ(s.pieces[0].x, 5);
         }},
        {"nested record replaced by a new instance", "82 17 ff 17 80 01",
         [](const CarromState& s) {
             // Only x is sent for the new striker; keeping y = -3.05 would mean the old record had
             // been reused.
             EXPECT_EQ(s.striker.x, 1);
             EXPECT_EQ(s.striker.y, 0);  // a new instance starts from defaults
         }},
        {"root fields deleted return to their defaults", "84 \"playing\" 86 05 44 46",
         [](const CarromState& s) {
             // Both fields are changed first, so the test cannot pass just because they were still
             // at their defaults.
             EXPECT_EQ(s.phase, "waiting");
             EXPECT_EQ(s.turnTimeLimit, 30);
         }},
        {"array cleared", "ff 02 0a", [](const CarromState& s) { EXPECT_TRUE(s.pieces.empty()); }},
        {"array reversed", "ff 02 0f", [](const CarromState& s) { EXPECT_EQ(s.pieces[0].id, "piece_18"); }},
        {"a record's fields after one of its children was replaced",
         "82 17 83 \"after\" 41 85 \"x\" ff 17 80 01",
         [](const CarromState& s) {
             // The new striker is named at the start, but the bytes still belong to the root until
             // ff 17. Taking on a child must not end the reading of its parent.
             EXPECT_EQ(s.currentTurn, "after");
             EXPECT_EQ(s.matchType, "x");
             EXPECT_TRUE(s.pieces.empty());
             EXPECT_EQ(s.striker.x, 1);
         }},
        {"reference ids far past the first ones",
         "ff 01 80 00 \"far\" ce 70110100 ff ce 70110100 82 \"Far\" ff 00 83 \"t\" ff ce 70110100 85 07",
         [](const CarromState& s) {
             // ce marks a 32-bit number, and 70110100 read lowest byte first is 70000.
             ASSERT_EQ(s.players.size(), 1u);
             EXPECT_EQ(s.players.Find("far")->username, "Far");
             EXPECT_EQ(s.players.Find("far")->score, 7);
             EXPECT_EQ(s.currentTurn, "t");
         }},
        {"unknown structure skipped up to the next known one", "ff 63 81 00 ca 00 ff 00 83 \"ok\"",
         [](const CarromState& s) { EXPECT_EQ(s.currentTurn, "ok"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ids from the last case would otherwise still be known, and resending the full state
        // would be taken as changes to them.
        decoder.Reset();  // each case starts from a fresh full state
        ASSERT_TRUE(decoder.Apply(FullState()).ok);
        OpResult r = Patch(c.bytes);
        ASSERT_TRUE(r.ok) << r.message;
        c.check(state);
    }
}

TEST_F(SchemaDecoderTest, RemovedStructuresReleaseTheirReferences) {
    // A reference count that does not come back to this value means removed structures are being
    // kept.
    size_t before = decoder.References();
    ASSERT_TRUE(Patch("ff 01 80 00 \"a\" 1a ff 1a 82 \"Ann\"").ok);
    EXPECT_EQ(decoder.References(), before + 1);
    ASSERT_TRUE(Patch("ff 01 40 00").ok);
    EXPECT_EQ(decoder.References(), before);
    ASSERT_TRUE(Patch("ff 01 80 00 \"far\" ce 70110100 80 01 \"near\" 1a").ok);  // ids 70000 and 26
    EXPECT_EQ(decoder.References(), before + 2);
    // Both players are deleted, then the same patch writes to one of them. The patch must still
    // succeed, without bringing the player back.
    ASSERT_TRUE(Patch("ff 01 40 00 40 01 ff ce 70110100 82 \"gone\"").ok);
    EXPECT_EQ(decoder.References(), before);
    EXPECT_TRUE(state.players.empty());
    // Deleting the pieces field drops the array and all 19 pieces.
    ASSERT_TRUE(Patch("41").ok);
    EXPECT_TRUE(state.pieces.empty());
    // The array and its 19 pieces make 20, which leaves the root, the players map and the striker.
    EXPECT_EQ(decoder.References(), before - 20);
    // A patch naming a released piece is skipped; the rest of it still applies.
    ASSERT_TRUE(Patch("ff 06 81 05 ff 00 83 \"still\"").ok);
    EXPECT_EQ(state.currentTurn, "still");
}

TEST_F(SchemaDecoderTest, MalformedInputFailsCleanlyAndLeavesAUsableDecoder) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Some cases are well formed but do not fit the state: bf is an add to field 63, 80 02 gives
    // the players field the pieces array, and id 6 in the players map is a piece. The index ce
    // 00000100 is 65536.
    const Case cases[] = {
        {"string cut short", B("83 a5 6162")},
        {"string longer than the data", B("83 db ffffffff 61")},
        {"field index the type does not have", B("bf 01")},
        {"number with an unknown prefix", B("86 c1")},
        {"number cut short", B("86 cb 0000")},
        {"reference id that is a float", B("80 ca 00000000")},
        {"negative reference id", B("80 e0")},
        {"switch to a malformed id", B("ff ca 0000")},
        {"array index past the bound", B("ff 02 80 ce 00000100 05")},
        {"array index cut short", B("ff 02 80 cd 01")},
        {"map key missing", B("ff 01 80 00")},
        {"one reference in two fields", B("80 02")},
        {"a piece put into the players map", B("ff 01 80 00 \"p\" 06")},
        {"the root inside a collection", B("ff 02 80 13 00")},
        {"operation byte alone", B("ff 02 80")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        decoder.Reset();
        ASSERT_TRUE(decoder.Apply(FullState()).ok);
        // The fields read before the error may already have been applied. The checks below
        // therefore ask for a consistent state, not for the old one.
        OpResult r = decoder.Apply(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.empty());
        // Still structurally sound, and the next good patch applies.
        EXPECT_EQ(SchemaToJson(state)["pieces"].size(), state.pieces.size());
        // The failed patch must leave no half-read position or current structure behind for the
        // next one.
        ASSERT_TRUE(Patch("ff 00 83 \"after\"").ok);
        EXPECT_EQ(state.currentTurn, "after");
    }
}

TEST(SchemaDecoderPrimitives, ArrayHolesAndMapIndexTable) {
    NumbersState s;
    SchemaDecoder d(SchemaOf<NumbersState>(), &s);
    ASSERT_TRUE(
        d.Apply(
             B("80 01 81 02 ff 01 80 00 01 80 01 02 80 02 03 ff 02 80 00 \"k1\" \"v1\" 80 01 \"k2\" \"v2\""))
            .ok);
    // Delete index 0, then replace index 1: indices within a block count the hole.
    ASSERT_TRUE(d.Apply(B("ff 01 40 00 00 01 2a")).ok);
    // The array held 1, 2, 3. Deleting index 0 leaves a hole, so index 1 is still the 2, which 2a
    // turns into 42.
    std::vector<double> n(s.numbers.begin(), s.numbers.end());
    EXPECT_EQ(n, (std::vector<double>{42, 3}));
    // Map replace and delete name only the index.
    ASSERT_TRUE(d.Apply(B("ff 02 00 01 \"changed\" 40 00")).ok);
    // Index 1 was "k2" and index 0 "k1", so the replaced entry is the only one left.
    ASSERT_EQ(s.labels.size(), 1u);
    EXPECT_EQ(*s.labels.Find("k2"), "changed");
    // After a clear, indices start again.
    ASSERT_TRUE(d.Apply(B("ff 02 0a 80 00 \"k3\" \"v3\" 00 01 \"ignored\"")).ok);
    // After the clear, index 1 has no key. Its value is still read, to keep the position in the
    // bytes right, but it is stored nowhere.
    ASSERT_EQ(s.labels.size(), 1u);
    EXPECT_EQ(s.labels.KeyAt(0), "k3");
    // Deleting a key and adding it again puts it at the end, as the peer's map does.
    ASSERT_TRUE(d.Apply(B("ff 02 80 01 \"k4\" \"v4\" 40 00 80 02 \"k3\" \"again\"")).ok);
    // "k4" was added while "k3" was still first; deleting "k3" and adding it again under index 2
    // moves it behind.
    EXPECT_EQ(s.labels.KeyAt(0), "k4");
    EXPECT_EQ(s.labels.KeyAt(1), "k3");
}

TEST(SchemaReflectionCheck, NamesTheFirstDifference) {
    // Reflection of a root with one field "searching" of type number (type ids as a room sends them).
    std::string matching =
        B("80 01 ff 01 80 00 02 ff 02 80 00 82 03 ff 03 80 00 04 ff 04 80 \"searching\" 81 \"number\"");
    // NumbersState has neither the field name nor the field count that the reflection describes.
    EXPECT_FALSE(CheckReflection(matching, SchemaOf<NumbersState>()).ok);
    struct Searching {
        double searching = 0;
    };
    // Same field name as Searching but text instead of a number, so only the type check can tell
    // them apart.
    struct Other {
        std::string searching;
    };
    static const SchemaType searchingType =
        MakeSchemaType<Searching>("Searching", {MakeField(0, "searching", &Searching::searching)});
    static const SchemaType otherType =
        MakeSchemaType<Other>("Other", {MakeField(0, "searching", &Other::searching)});
    EXPECT_TRUE(CheckReflection(matching, searchingType).ok);
    OpResult mismatch = CheckReflection(matching, otherType);
    EXPECT_FALSE(mismatch.ok);
    // The message has to name the field, so that a changed server schema can be traced from the
    // log.
    EXPECT_NE(mismatch.message.find("searching"), std::string::npos) << mismatch.message;
    // A reflection that cannot be read counts as a mismatch, not as nothing to compare.
    EXPECT_FALSE(CheckReflection(B("80 ca"), searchingType).ok);
}

}  // namespace
}  // namespace carrom
