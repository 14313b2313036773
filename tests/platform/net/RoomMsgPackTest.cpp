// MessagePack payloads: the exact bytes we send, and lenient, bounded reading.
#include <gtest/gtest.h>

#include "platform/net/MsgPack.h"
#include "platform/net/RoomFrame.h"
#include "platform/net/WebSocket.h"

namespace carrom {
namespace {

// Writes two lower-case digits per byte, high half first, so 0xca becomes "ca". The loop variable
// is unsigned because a negative char would shift to a negative index into digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Reads two digits at a time; a lone last digit is dropped by the loop bound. std::stoi throws on
// a pair that does not start with a digit, so spaces are not allowed here.
std::string Unhex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Compares whole encodings, so a change of width, key order or header byte shows up even if our
// own reader would still accept it.
TEST(RoomMsgPack, OutgoingValuesUseTheirWireWidths) {
    struct Case {
        const char* what;
        MsgPackMap map;
        const char* hex;
    };
    // Traced for the first case: 81 is a map of one entry, a1 78 the one-byte string "x", ca a
    // 32-bit float and 3fc00000 the big-endian bits of 1.5. -70000 does not fit 16 bits, so it
    // goes out as d2 with the two's complement fffeee90.
    const Case cases[] = {
        {"float is always 32-bit", MsgPackMap().Set("x", 1.5f), "81a178ca3fc00000"},
        {"small int is a fixint", MsgPackMap().Set("n", 5), "81a16e05"},
        {"negative int", MsgPackMap().Set("n", -70000), "81a16ed2fffeee90"},
        {"booleans", MsgPackMap().Set("a", true).Set("b", false), "82a161c3a162c2"},
        {"string", MsgPackMap().Set("id", "gg"), "81a26964a26767"},
        {"lists",
         MsgPackMap().Set("i", std::vector<std::int32_t>{1, 2}).Set("s", std::vector<std::string>{"a"}),
         "82a1699201 02a1739 1a161"},
        {"list of maps", MsgPackMap().Set("p", std::vector<MsgPackMap>{MsgPackMap().Set("id", "q")}),
         "81a1709181a26964a171"},
        {"a key set twice keeps its first place", MsgPackMap().Set("a", 1).Set("b", 2).Set("a", 3),
         "82a16103a16202"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected;
        // Spaces in the expected text may fall in the middle of a byte, so they are removed before
        // the comparison.
        for (const char* p = c.hex; *p; ++p)
            if (*p != ' ') expected.push_back(*p);
        EXPECT_EQ(Hex(c.map.Encode()), expected);
    }
}

// The lookups never fail outright: a field that is missing or has another type reads as zero,
// false or empty. Numbers are the looser case, since an integer can also be read as a float.
TEST(RoomMsgPack, FieldsReadByNameWithZeroForMissingOrMistyped) {
    // {"f": float64 2.5, "i": uint16 300, "neg": -3, "s": "txt", "b": true, "big": uint64 max, "wrong": "x"}
    auto v =
        MsgPackValue::Parse(Unhex("87a166cb4004000000000000a169cd012ca36e6567fda173a3747874a162c3a3626967"
                                  "cfffffffffffffffffa577726f6e67a178"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Float("f"), 2.5f);
    EXPECT_EQ(v->Int("i"), 300);
    EXPECT_EQ(v->Float("i"), 300.0f);
    EXPECT_EQ(v->Int("neg"), -3);
    EXPECT_EQ(v->String("s"), "txt");
    EXPECT_TRUE(v->Bool("b"));
    EXPECT_EQ(v->Int("big"), INT32_MAX);  // clamped, not wrapped
    EXPECT_EQ(v->Int("wrong"), 0);
    EXPECT_EQ(v->Float("missing"), 0.0f);
    // 300 is not taken as true: only a real boolean reads as one.
    EXPECT_FALSE(v->Bool("i"));
    EXPECT_EQ(v->String("i"), "");
    EXPECT_TRUE(v->FloatList("missing").empty());
    EXPECT_TRUE(v->MapList("s").empty());

    // A default-constructed value behaves like a message without a payload: it is nil, and looking
    // up a field in it gives zero.
    MsgPackValue absent;
    EXPECT_TRUE(absent.IsNil());
    EXPECT_EQ(absent.Int("coins"), 0);
    EXPECT_EQ(absent.AsString(), "");
}

// Sends nested data through Encode and Parse, so writer and reader are checked against each other
// rather than against fixed bytes.
TEST(RoomMsgPack, RoundTripOfNestedLists) {
    MsgPackMap m;
    m.Set("piecePositions",
          std::vector<MsgPackMap>{MsgPackMap().Set("id", "piece_1").Set("x", 0.5f).Set("pocketed", true)})
        .Set("t", std::vector<float>{0, 0.02f})
        .Set("flags", std::vector<bool>{true, false});
    auto v = MsgPackValue::Parse(m.Encode());
    ASSERT_TRUE(v);
    auto list = v->MapList("piecePositions");
    // This has to be an assertion that stops the test, because the next lines index the first
    // item.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].String("id"), "piece_1");
    EXPECT_EQ(list[0].Float("x"), 0.5f);
    EXPECT_TRUE(list[0].Bool("pocketed"));
    EXPECT_EQ(v->FloatList("t"), (std::vector<float>{0, 0.02f}));
    // The dump also pins key order, which stays as it was set. 0.02f prints as
    // 0.019999999552965164 because the 32-bit float is widened to a double without rounding.
    EXPECT_EQ(
        v->ToJson().dump(),
        R"({"piecePositions":[{"id":"piece_1","x":0.5,"pocketed":true}],"t":[0.0,0.019999999552965164],"flags":[true,false]})");
}

// An item of the wrong type becomes a zero or an empty string in its own place. Dropping it
// instead would shift later items and break lists that are matched up by index.
TEST(RoomMsgPack, ListsReadEachItemLeniently) {
    // {"f": [float32 1.5, float64 0.25, 7, -2, "x", nil, true], "i": [2.9, -2.9, uint32 4e9, "y", 5], "s":
    // ["a", 1, "b"]}
    auto v = MsgPackValue::Parse(
        Unhex("83a16697ca3fc00000cb3fd000000000000007fea178c0c3a16995cb4007333333333333cbc007333333333333"
              "ceee6b2800a17905a17393a16101a162"));
    ASSERT_TRUE(v);
    // The string, the nil and the boolean each read as 0, so all seven items are still there.
    EXPECT_EQ(v->FloatList("f"), (std::vector<float>{1.5f, 0.25f, 7, -2, 0, 0, 0}));
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, while 4e9 lies above the
    // 32-bit range and is held at INT32_MAX.
    EXPECT_EQ(v->IntList("i"), (std::vector<std::int32_t>{2, -2, INT32_MAX, 0, 5}));
    EXPECT_EQ(v->StringList("s"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(v->FloatList("s"), (std::vector<float>{0, 1, 0}));
    EXPECT_TRUE(v->IntList("missing").empty());

    // The reader used on unchecked bytes stops at their end instead of reading past it.
    std::string cut = Unhex("93ca3fc00000ca3f");
    // The header 93 promises three items. The first float is complete, but the second has only one
    // of its four bytes.
    MsgPackReader r(cut);
    std::vector<float> floats;
    EXPECT_FALSE(r.ReadFloats(floats));
    // dd carries a 32-bit count, here 4294967295, followed by a single byte.
    const std::string hugeCount = Unhex("ddffffffff01");
    MsgPackReader huge(hugeCount);
    EXPECT_FALSE(huge.ReadFloats(floats));  // a count its bytes cannot hold allocates nothing
}

TEST(RoomMsgPack, JsonViewSurvivesKeysThatAreNotText) {
    // {["\xff"]: 1, 2: "\xfe"}: a non-string key holding invalid UTF-8 once made the JSON view throw.
    auto v = MsgPackValue::Parse(Unhex("8291a1ff0102a1fe"));
    ASSERT_TRUE(v);
    // The array key and the integer key must both become text for a JSON object, and a size of 2
    // shows that neither entry was lost or merged. The value keeps its raw byte fe, which is not
    // valid UTF-8.
    nlohmann::ordered_json j;
    ASSERT_NO_THROW(j = v->ToJson());
    EXPECT_EQ(j.size(), 2u);
    EXPECT_EQ(j["2"], "\xfe");
}

// Each bad payload must give no value and also fill in the error text.
TEST(RoomMsgPack, MalformedOrOversizedPayloadsAreRejected) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Forty arrays of one item, each inside the last, around the integer 1. It costs one byte per
    // level, so only a depth limit stops it.
    std::string deep(40, '\x91');
    deep.push_back('\x01');
    // 82a178 announces two entries and ends after the first key. c0c0 is two complete nils, which
    // is refused because one value has to use up the whole payload.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", Unhex("82a178")},
        {"trailing bytes", Unhex("c0c0")},
        {"array claiming four billion items", Unhex("ddffffffff")},
        {"map claiming four billion entries", Unhex("dfffffffff")},
        {"string longer than the data", Unhex("dbffffff00")},
        {"nesting past the limit", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(MsgPackValue::Parse(c.bytes, &error));
        EXPECT_FALSE(error.empty());
    }

    // Right at the limits is still accepted.
    std::string limit(MsgPackValue::MaxDepth, '\x91');
    limit.push_back('\x01');
    EXPECT_TRUE(MsgPackValue::Parse(limit));
    // One more array around the accepted payload takes it a single level over MaxDepth.
    limit.insert(0, 1, '\x91');
    EXPECT_FALSE(MsgPackValue::Parse(limit));
    // 92 announces two items: c7 02 05 is an extension of type 5 with two data bytes, and d4 07
    // one of type 7 with a single byte. Skipping the wrong length would leave trailing bytes and
    // fail the parse.
    EXPECT_TRUE(MsgPackValue::Parse(Unhex("92c70205aabbd40701")));  // extensions are skipped whole
}

// A room message is the byte 0d, the type as a string, then the payload with no length of its own:
// it runs to the end of the frame.
TEST(RoomFrames, MessageFramesBothWays) {
    EXPECT_EQ(Hex(RoomFrame::BuildRoomData("strike", MsgPackMap().Set("x", 1).Encode())),
              "0da6737472696b6581a17801");
    EXPECT_EQ(Hex(RoomFrame::BuildRoomData("quit_match", {})), "0daa717569745f6d61746368");

    struct Case {
        const char* what;
        std::string frame;
        bool ok;
        const char* type;
        size_t payload;
    };
    // A numeric type is handed over as its decimal text, so 07 arrives as "7". A missing payload
    // is fine, a missing or cut type is not.
    const Case cases[] = {
        {"string type with payload", Unhex("0da3666f6f81a17801"), true, "foo", 4},
        {"numeric type", Unhex("0d07c0"), true, "7", 1},
        {"type without payload", Unhex("0da3666f6f"), true, "foo", 0},
        {"type cut short", Unhex("0da5666f"), false, "", 0},
        {"no type", Unhex("0d"), false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string type;
        std::string_view payload;
        EXPECT_EQ(RoomFrame::ParseRoomData(c.frame, type, payload), c.ok);
        // After a failed parse the outputs are not looked at, so callers should not count on their
        // contents.
        if (c.ok) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(payload.size(), c.payload);
        }
    }

    RoomFrame::JoinRoomInfo join;
    // Read as 0a, length 3 and "tok", length 6 and "schema", then length 2 and the reflection
    // bytes 8001. The bytes after that must not end up in the reflection.
    ASSERT_TRUE(RoomFrame::ParseJoinRoom(Unhex("0a03746f6b06736368656d610280010107aabbccddeeff00"), join));
    EXPECT_EQ(join.reconnectionToken, "tok");
    EXPECT_EQ(join.serializer, "schema");
    EXPECT_EQ(Hex(join.reflection), "8001");
    // The token claims five bytes and has two; in the next line the reflection claims 127 and has
    // one.
    EXPECT_FALSE(RoomFrame::ParseJoinRoom(Unhex("0a05746f"), join));
    EXPECT_FALSE(RoomFrame::ParseJoinRoom(Unhex("0a03746f6b06736368656d617f80"), join));

    int code = 0;
    std::string message;
    // The number after cd is little-endian here, unlike in MessagePack: 0b 02 is 0x020b, or 523.
    // Read the other way round it would be 2818.
    ASSERT_TRUE(RoomFrame::ParseError(Unhex("0bcd0b02a9736f6d655f776f7264"), code, message));
    EXPECT_EQ(code, 523);
    EXPECT_EQ(message, "some_word");
}

}  // namespace
}  // namespace carrom

namespace carrom {
namespace {

TEST(RoomUrls, AddressesAndPathSegments) {
    struct Case {
        const char* url;
        bool ok;
        bool tls;
        const char* host;
        const char* port;
        const char* target;
    };
    // Without a port, wss falls back to 443, and without a path the target is "/". The brackets of
    // an IPv6 address are removed from the host. User names, other schemes, an empty host and a
    // port with letters are refused.
    const Case cases[] = {
        {"ws://127.0.0.1:2567", true, false, "127.0.0.1", "2567", "/"},
        {"wss://rooms.example.com", true, true, "rooms.example.com", "443", "/"},
        {"http://h:80/matchmake/joinById/abc?x=1", true, false, "h", "80", "/matchmake/joinById/abc?x=1"},
        {"ws://[::1]:9/p/r?sessionId=s", true, false, "::1", "9", "/p/r?sessionId=s"},
        {"ftp://h", false, false, "", "", ""},
        {"ws://", false, false, "", "", ""},
        {"ws://user@h", false, false, "", "", ""},
        {"ws://h:12a", false, false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto u = ParseNetUrl(c.url);
        ASSERT_EQ(u.has_value(), c.ok);
        // Refused addresses have no fields to compare, and reading the empty optional would be
        // undefined.
        if (!u) continue;
        EXPECT_EQ(u->tls, c.tls);
        EXPECT_EQ(u->host, c.host);
        EXPECT_EQ(u->port, c.port);
        EXPECT_EQ(u->target, c.target);
    }
    // Server identifiers become single path segments, whatever they contain.
    EXPECT_EQ(PercentEncode("ab-C_9.~"), "ab-C_9.~");
    // Dots are left alone, but each slash becomes %2F, so "../" cannot climb out of its path
    // segment.
    EXPECT_EQ(PercentEncode("../x y/?#"), "..%2Fx%20y%2F%3F%23");
}

}  // namespace
}  // namespace carrom
