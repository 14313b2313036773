// The cost of keeping a match state in sync: one turn's patch, a whole state, a shot record.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "match/CarromState.h"
#include "match/MatchMessages.h"
#include "platform/net/SchemaDecoder.h"
#include "platform/net/SchemaWire.h"

using namespace carrom;

namespace {

// Keeps the low eight bits of `b`, so op bytes above 0x7f, indexes and small refs can all be
// passed as plain ints.
void Op(std::string& s, int b) {
    s.push_back(static_cast<char>(b));
}
// Writes the marker 0xca and then the float's four bytes, lowest first. MessagePack puts the
// highest first, so the two are not interchangeable: 0.5f (bits 0x3f000000) goes out as ca 00 00
// 00 3f.
void Float32(std::string& s, float v) {
    Op(s, 0xca);
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // Shifting the bits out gives the same byte order whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) Op(s, (bits >> (8 * i)) & 0xff);
}

// A match as a room sends it at join: two players (refs 23, 24), 19 pieces (3..21), striker 22.
std::string FullState() {
    std::string s;
    // The op byte 0x80 | field adds a value to a field. Fields 0, 1 and 2 hold objects, so only a
    // ref follows (players 1, pieces 2, striker 22); their contents come later, after an 0xff byte
    // naming that ref.
    Op(s, 0x80), Op(s, 1), Op(s, 0x81), Op(s, 2), Op(s, 0x82), Op(s, 22);
    const char* root[] = {"sid_a", "playing", "ranked"};
    Op(s, 0x83), WriteString(s, root[0]);
    Op(s, 0x84), WriteString(s, root[1]);
    Op(s, 0x85), WriteString(s, root[2]);
    Op(s, 0x86), WriteNumber(s, 30);
    Op(s, 0x87), WriteNumber(s, 30);
    Op(s, 0x88), WriteString(s, "");
    Op(s, 0x89), WriteNumber(s, 190);
    Op(s, 0x8a), Op(s, 1);
    Op(s, 0x8b), WriteString(s, "sid_a");
    // The value's type has to fit the field: 14 and 15 take empty strings, 16 a text, 17 a number,
    // and 12, 13, 18 and 19 a single zero byte.
    for (int f = 12; f <= 19; ++f) {
        Op(s, 0x80 | f);
        if (f == 14 || f == 15)
            WriteString(s, "");
        else if (f == 16)
            WriteString(s, "CLASSIC");
        else if (f == 17)
            WriteNumber(s, 120);
        else
            Op(s, 0);
    }
    // 0xff and a ref switch the target of the ops that follow. Refs 1 and 2 are filled before the
    // players and pieces themselves, so each ref is introduced before a switch names it.
    Op(s, 0xff), Op(s, 1);
    for (int p = 0; p < 2; ++p) {
        // A map entry carries an index, a key and a ref: the second player is 80 01, "sid_b", 18
        // (ref 24).
        Op(s, 0x80), Op(s, p), WriteString(s, p ? "sid_b" : "sid_a"), Op(s, 23 + p);
    }
    Op(s, 0xff), Op(s, 2);
    // List entries have no key, just index and ref. Index 5 gets ref 8, which TurnPatch and the
    // check after it rely on.
    for (int i = 0; i < 19; ++i) Op(s, 0x80), Op(s, i), Op(s, 3 + i);
    for (int p = 0; p < 2; ++p) {
        Op(s, 0xff), Op(s, 23 + p);
        const char* strings[] = {p ? "sid_b" : "sid_a", "user-123456", "Player Name",
                                 "https://cdn.example/avatars/1.png"};
        for (int f = 0; f < 4; ++f) Op(s, 0x80 | f), WriteString(s, strings[f]);
        Op(s, 0x84), WriteNumber(s, p);
        Op(s, 0x85), WriteNumber(s, 3);
        Op(s, 0x86), Op(s, 0);
        Op(s, 0x87), Op(s, 1);
        Op(s, 0x88), WriteNumber(s, 1234);
        Op(s, 0x89), WriteString(s, p ? "black" : "white");
        Op(s, 0x8a), Op(s, 1);
        Op(s, 0x8b), WriteString(s, "classic_gold");
        Op(s, 0x8c), WriteNumber(s, 7);
    }
    for (int i = 0; i < 19; ++i) {
        Op(s, 0xff), Op(s, 3 + i);
        Op(s, 0x80), WriteString(s, "piece_" + std::to_string(i));
        // Five pieces to a row: i = 7 is column 2 of row 1, so x = 0.62 - 0.6 = 0.02 and y = 0.27
        // - 0.5 = -0.23.
        Op(s, 0x81), Float32(s, 0.31f * (i % 5) - 0.6f);
        Op(s, 0x82), Float32(s, 0.27f * (i / 5) - 0.5f);
        Op(s, 0x83), WriteString(s, i == 0 ? "red" : (i % 2 ? "white" : "black"));
        Op(s, 0x84), Op(s, 0);
    }
    Op(s, 0xff), Op(s, 22);
    Op(s, 0x80), Float32(s, 0.5f), Op(s, 0x81), Float32(s, -3.05f), Op(s, 0x82), Op(s, 0);
    return s;
}

// What one turn changes: six pieces moved (one pocketed), the shooter's score, the striker, the turn.
std::string TurnPatch() {
    std::string s;
    // Ops without the 0x80 bit replace a value that is already there, so the patch needs the refs
    // FullState set up. It touches refs 4, 6, 8, 10, 12 and 14, which are the odd piece indexes 1
    // to 11.
    for (int i = 0; i < 6; ++i) {
        Op(s, 0xff), Op(s, 4 + i * 2);
        Op(s, 0x01), Float32(s, 0.123f * i + 0.5f);
        Op(s, 0x02), Float32(s, -0.271f * i + 1.25f);
        // i = 2 is ref 4 + 2 * 2 = 8, the piece at index 5.
        if (i == 2) Op(s, 0x04), Op(s, 1);
    }
    Op(s, 0xff), Op(s, 23), Op(s, 0x05), WriteNumber(s, 4);
    Op(s, 0xff), Op(s, 22), Op(s, 0x00), Float32(s, -1.25f), Op(s, 0x01), Float32(s, 3.05f);
    // Ref 0 is the root. A full state starts there without a switch, but here the ops before have
    // left the target on the striker.
    Op(s, 0xff), Op(s, 0), Op(s, 0x03), WriteString(s, "sid_b"), Op(s, 0x07), WriteNumber(s, 30);
    return s;
}

// The full state is decoded once, outside the timing, to create the refs. Every pass then applies
// the same patch to the same state, so from the second pass on the values written equal those
// already there.
void BM_ApplyTurnPatch(benchmark::State& st) {
    CarromState state;
    SchemaDecoder decoder(SchemaOf<CarromState>(), &state);
    if (!decoder.Apply(FullState()).ok) return st.SkipWithError("full state did not decode");
    const std::string patch = TurnPatch();
    for (auto _ : st) {
        OpResult r = decoder.Apply(patch);
        benchmark::DoNotOptimize(r.ok);
    }
    // Looks at the state itself, not just at `ok`: the turn began as "sid_a", and index 5 is the
    // piece that the patch pockets.
    if (state.currentTurn != "sid_b" || !state.pieces[5].pocketed)
        st.SkipWithError("the patch did not apply");
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * patch.size()));
    st.counters["patch_bytes"] = static_cast<double>(patch.size());
}
BENCHMARK(BM_ApplyTurnPatch);

void BM_ApplyFullState(benchmark::State& st) {
    CarromState state;
    SchemaDecoder decoder(SchemaOf<CarromState>(), &state);
    const std::string full = FullState();
    for (auto _ : st) {
        // Reset runs inside the loop, so its cost is part of the measured time.
        decoder.Reset();
        OpResult r = decoder.Apply(full);
        benchmark::DoNotOptimize(r.ok);
    }
    // Exact counts also show that repeated passes did not pile up entries.
    if (state.pieces.size() != 19 || state.players.size() != 2) st.SkipWithError("full state did not decode");
    st.counters["state_bytes"] = static_cast<double>(full.size());
}
BENCHMARK(BM_ApplyFullState);

// A 4 s shot with five moving pieces, sampled every physics step, one pocketing and its sounds.
ShotReplayData Shot() {
    ShotReplayData shot;
    // The samples of all pieces lie end to end in shared arrays, and start and length cut out one
    // piece's part: piece 3 owns 600 to 799. Time starts again at 0 for each piece.
    for (int p = 0; p < 5; ++p) {
        shot.pieceIds.push_back("piece_" + std::to_string(p));
        shot.trackStart.push_back(p * 200);
        shot.trackLen.push_back(200);
        for (int i = 0; i < 200; ++i) {
            shot.trackT.push_back(i * 0.02f);
            shot.trackX.push_back(i * 0.01f);
            shot.trackY.push_back(-i * 0.01f);
        }
    }
    // The striker's four arrays run in parallel, one entry per sample. The last time is 199 * 0.02
    // = 3.98, just inside the duration of 4.
    for (int i = 0; i < 200; ++i) {
        shot.strikerT.push_back(i * 0.02f);
        shot.strikerX.push_back(0.5f);
        shot.strikerY.push_back(-3.05f + i * 0.01f);
        shot.strikerSpeed.push_back(20 - i * 0.1f);
    }
    shot.pt = {2.5f};
    shot.pid = {"piece_3"};
    shot.pex = {1.1f};
    shot.pey = {-1.1f};
    // Twelve entries from 0.1 to 3.4, within the duration; the second list cycles through 0, 1, 2
    // and the third falls from 8 to 2.5.
    for (int i = 0; i < 12; ++i) {
        shot.st.push_back(0.1f + i * 0.3f);
        shot.snd.push_back(i % 3);
        shot.sspd.push_back(8 - i * 0.5f);
    }
    shot.duration = 4;
    return shot;
}

void BM_EncodeShotReplay(benchmark::State& st) {
    const ShotReplayData shot = Shot();
    for (auto _ : st) {
        // Building the payload and encoding it are timed together; the record itself is built
        // once.
        std::string bytes = shot.ToPayload().Encode();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeShotReplay);

// What the client does with an "opponent_shot_replay" payload: check it, read it into the record.
void BM_DecodeShotReplay(benchmark::State& st) {
    const std::string bytes = Shot().ToPayload().Encode();
    size_t samples = 0;
    for (auto _ : st) {
        auto value = MsgPackValue::Parse(bytes);
        if (!value) return st.SkipWithError("the shot record did not parse");
        OpponentShotReplayMsg shot = OpponentShotReplayMsg::FromPayload(*value);
        samples = shot.trackT.size() + shot.strikerT.size();
        benchmark::DoNotOptimize(shot.trackX.data());
    }
    // Five pieces and the striker with 200 samples each make 1200. The count comes from the last
    // pass.
    if (samples != 1200) st.SkipWithError("the shot record lost samples");
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * bytes.size()));
    st.counters["record_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeShotReplay);

// ROOM_BENCH_BYTES=DIR writes the inputs above (full.bin, patch.bin, shot.bin) so that
// bench/sdk_decode_bench.mjs times the official decoders on the very same bytes.
const bool dumped = [] {
    // Runs while the program's globals are initialised, before main and so before any benchmark.
    // The folder must exist already, since std::ofstream creates files but not folders.
    const char* dir = std::getenv("ROOM_BENCH_BYTES");
    if (!dir) return false;
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary) << bytes;
    };
    write("full.bin", FullState());
    write("patch.bin", TurnPatch());
    write("shot.bin", Shot().ToPayload().Encode());
    return true;
}();

}  // namespace
