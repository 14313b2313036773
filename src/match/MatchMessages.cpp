/*
 * Turns typed match messages into MessagePack maps for sending and turns received payloads back
 * into structs. Outgoing messages build their maps field by field, and incoming ones mostly look
 * fields up by key. The shot record has both directions: its reader makes a single pass and uses
 * the expected field order as a shortcut. Key strings are the contract with the other end, so a
 * renamed key must change there too.
 */
#include "match/MatchMessages.h"

#include <string_view>

namespace carrom {

// ---- the shot record ----

MsgPackMap ShotReplayData::ToPayload() const {
    // Writing in ShotField order lets the reader match each key on its first comparison; another
    // order still reads correctly, but through the search over the names.
    MsgPackMap m;
    m.Set("pieceIds", pieceIds).Set("trackStart", trackStart).Set("trackLen", trackLen);
    m.Set("trackT", trackT).Set("trackX", trackX).Set("trackY", trackY);
    m.Set("strikerT", strikerT)
        .Set("strikerX", strikerX)
        .Set("strikerY", strikerY)
        .Set("strikerSpeed", strikerSpeed);
    m.Set("pt", pt).Set("pid", pid).Set("pex", pex).Set("pey", pey);
    m.Set("strikerPocketT", strikerPocketT)
        .Set("strikerPocketX", strikerPocketX)
        .Set("strikerPocketY", strikerPocketY);
    m.Set("st", st).Set("snd", snd).Set("sspd", sspd);
    m.Set("duration", duration);
    return m;
}

namespace {
// The record's fields in the order ToPayload writes them, which is how they usually arrive.
enum ShotField {
    // Each value is an index into ShotFieldNames and a bit number in the reader's 32-bit seen
    // mask, so the 21 fields fit and the list may not grow past 32.
    PieceIds,
    TrackStart,
    TrackLen,
    TrackT,
    TrackX,
    TrackY,
    StrikerT,
    StrikerX,
    StrikerY,
    StrikerSpeed,
    Pt,
    Pid,
    Pex,
    Pey,
    StrikerPocketT,
    StrikerPocketX,
    StrikerPocketY,
    St,
    Snd,
    Sspd,
    Duration,
    ShotFieldCount
};
// Must stay in enum order. A new field also needs its case in FromPayload: without one its value
// would stay unread and be taken for the next key.
constexpr std::string_view ShotFieldNames[ShotFieldCount] = {
    "pieceIds",       "trackStart",     "trackLen",       "trackT", "trackX", "trackY", "strikerT",
    "strikerX",       "strikerY",       "strikerSpeed",   "pt",     "pid",    "pex",    "pey",
    "strikerPocketT", "strikerPocketX", "strikerPocketY", "st",     "snd",    "sspd",   "duration"};

int ShotFieldOf(std::string_view key, int expected) {
    // After Duration expected is 21, equal to ShotFieldCount, so the bound is tested before the
    // array is read.
    if (expected < ShotFieldCount && ShotFieldNames[expected] == key) return expected;
    for (int f = 0; f < ShotFieldCount; ++f)
        if (ShotFieldNames[f] == key) return f;
    return -1;
}
}  // namespace

// One pass over the map, each list read straight into its vector. A field given twice keeps
// its first value, a mistyped one reads as zero or empty.
ShotReplayData ShotReplayData::FromPayload(const MsgPackValue& p) {
    ShotReplayData d;
    MsgPackReader r = p.Reader();
    std::uint32_t entries;
    // A payload that is not a map gives a record of defaults.
    if (!r.Map(entries)) return d;
    std::uint32_t seen = 0;
    int expected = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::string_view key;
        // Results: 0 or more is a known field, -1 an unknown or non-string key whose value must
        // still be passed over, -2 a key that could not even be skipped, which ends the reading.
        int f = r.String(key) ? ShotFieldOf(key, expected) : (r.Skip() ? -1 : -2);
        if (f == -2) break;
        // The negative test comes first because shifting by -1 is undefined. The value is skipped
        // so that the reader stands on the next key.
        if (f < 0 || (seen >> f & 1)) {
            if (!r.Skip()) break;
            continue;
        }
        // Marked before the value is read, so a first occurrence of the wrong type still counts
        // and a later one is skipped.
        seen |= 1u << f;
        // After trackLen, field 2, the next guess is 3, trackT. A missing field costs one search,
        // after which the guesses line up again.
        expected = f + 1;
        bool ok = true;
        switch (ShotField(f)) {
            case PieceIds:
                ok = r.ReadTexts(d.pieceIds);
                break;
            case TrackStart:
                ok = r.ReadInts(d.trackStart);
                break;
            case TrackLen:
                ok = r.ReadInts(d.trackLen);
                break;
            case TrackT:
                ok = r.ReadFloats(d.trackT);
                break;
            case TrackX:
                ok = r.ReadFloats(d.trackX);
                break;
            case TrackY:
                ok = r.ReadFloats(d.trackY);
                break;
            case StrikerT:
                ok = r.ReadFloats(d.strikerT);
                break;
            case StrikerX:
                ok = r.ReadFloats(d.strikerX);
                break;
            case StrikerY:
                ok = r.ReadFloats(d.strikerY);
                break;
            case StrikerSpeed:
                ok = r.ReadFloats(d.strikerSpeed);
                break;
            case Pt:
                ok = r.ReadFloats(d.pt);
                break;
            case Pid:
                ok = r.ReadTexts(d.pid);
                break;
            case Pex:
                ok = r.ReadFloats(d.pex);
                break;
            case Pey:
                ok = r.ReadFloats(d.pey);
                break;
            case StrikerPocketT:
                ok = r.ReadFloat(d.strikerPocketT);
                break;
            case StrikerPocketX:
                ok = r.ReadFloat(d.strikerPocketX);
                break;
            case StrikerPocketY:
                ok = r.ReadFloat(d.strikerPocketY);
                break;
            case St:
                ok = r.ReadFloats(d.st);
                break;
            case Snd:
                ok = r.ReadInts(d.snd);
                break;
            case Sspd:
                ok = r.ReadFloats(d.sspd);
                break;
            case Duration:
                ok = r.ReadFloat(d.duration);
                break;
            // Not reached, since ShotFieldOf returns values below the count; it completes the
            // switch over the enum.
            case ShotFieldCount:
                break;
        }
        // A failed read ends the loop with the fields read so far; the rest keep their defaults.
        if (!ok) break;
    }
    // Missing means the striker did not fall (d's -1): 0 would claim it fell at the launch.
    return d;
}

// ---- outgoing ----

MsgPackMap StrikerPosMsg::ToPayload() const {
    return MsgPackMap().Set("x", x).Set("y", y);
}

MsgPackMap StrikerAimMsg::ToPayload() const {
    return MsgPackMap().Set("x", x).Set("y", y).Set("dx", dx).Set("dy", dy).Set("aiming", aiming);
}

MsgPackMap StrikeMsg::ToPayload() const {
    return MsgPackMap().Set("forceX", forceX).Set("forceY", forceY).Set("posX", posX).Set("posY", posY);
}

MsgPackMap SimDoneMsg::ToPayload() const {
    std::vector<MsgPackMap> pieces;
    pieces.reserve(piecePositions.size());
    for (const auto& p : piecePositions)
        pieces.push_back(
            MsgPackMap().Set("id", p.id).Set("x", p.x).Set("y", p.y).Set("pocketed", p.pocketed));
    std::vector<MsgPackMap> events;
    events.reserve(pocketEvents.size());
    // Each event is a map holding one id, not a bare string.
    for (const auto& id : pocketEvents) events.push_back(MsgPackMap().Set("id", id));
    // Both lists are moved in, as they are not used again.
    return MsgPackMap()
        .Set("piecePositions", std::move(pieces))
        .Set("strikerX", strikerX)
        .Set("strikerY", strikerY)
        .Set("pocketEvents", std::move(events))
        .Set("strikerFoul", strikerFoul);
}

MsgPackMap InitPositionsMsg::ToPayload() const {
    std::vector<MsgPackMap> list;
    list.reserve(positions.size());
    for (const auto& p : positions) list.push_back(MsgPackMap().Set("id", p.id).Set("x", p.x).Set("y", p.y));
    return MsgPackMap().Set("positions", std::move(list));
}

MsgPackMap StrikerBaselineMsg::ToPayload() const {
    return MsgPackMap().Set("magnitude", magnitude).Set("sliderMax", sliderMax);
}

MsgPackMap BoardGeometryMsg::ToPayload() const {
    std::vector<MsgPackMap> list;
    list.reserve(pockets.size());
    for (const auto& p : pockets) list.push_back(MsgPackMap().Set("x", p.x).Set("y", p.y));
    return MsgPackMap()
        .Set("coinRadius", coinRadius)
        .Set("strikerRadius", strikerRadius)
        .Set("pockets", std::move(list))
        .Set("maxForce", maxForce)
        .Set("boardHalf", boardHalf);
}

MsgPackMap ChatSendMsg::ToPayload() const {
    return MsgPackMap().Set("id", id);
}

// ---- incoming ----

StrikeVisualMsg StrikeVisualMsg::FromPayload(const MsgPackValue& p) {
    // The values fill the struct by position, here and in most readers below, so their order must
    // follow the member declarations; swapping two floats would still compile.
    return {p.Float("forceX"), p.Float("forceY"), p.Float("posX"), p.Float("posY")};
}

OpponentShotReplayMsg OpponentShotReplayMsg::FromPayload(const MsgPackValue& p) {
    OpponentShotReplayMsg m;
    // The shared reader returns the base type, so only the base part of m is assigned.
    static_cast<ShotReplayData&>(m) = ShotReplayData::FromPayload(p);
    return m;
}

SimResultMsg SimResultMsg::FromPayload(const MsgPackValue& p) {
    return {p.Float("simDuration")};
}

OpponentPosMsg OpponentPosMsg::FromPayload(const MsgPackValue& p) {
    return {p.Float("x"), p.Float("y")};
}

OpponentAimMsg OpponentAimMsg::FromPayload(const MsgPackValue& p) {
    return {p.Float("x"), p.Float("y"), p.Float("dx"), p.Float("dy"), p.Bool("aiming")};
}

std::string InvalidStrikeReason(const MsgPackValue& p) {
    // The payload is the reason string itself, not a map with a key.
    return p.AsString();
}

ChatMessageMsg ChatMessageMsg::FromPayload(const MsgPackValue& p) {
    return {p.String("bySessionId"), p.String("id")};
}

WalletMsg WalletMsg::FromPayload(const MsgPackValue& p) {
    return {p.Int("coins"), p.Int("gems")};
}

FoulMsg FoulMsg::FromPayload(const MsgPackValue& p) {
    return {p.String("by")};
}

TurnTimeoutMsg TurnTimeoutMsg::FromPayload(const MsgPackValue& p) {
    return {p.String("sessionId")};
}

OpponentDisconnectedMsg OpponentDisconnectedMsg::FromPayload(const MsgPackValue& p) {
    return {p.Int("seconds")};
}

MatchAbortedMsg MatchAbortedMsg::FromPayload(const MsgPackValue& p) {
    return {p.String("reason")};
}

RematchOfferedMsg RematchOfferedMsg::FromPayload(const MsgPackValue& p) {
    return {p.String("fromSessionId"), p.Int("entryFee"), p.String("currency"), p.Int("timeoutMs")};
}

RematchWaitingMsg RematchWaitingMsg::FromPayload(const MsgPackValue& p) {
    return {p.Int("timeoutMs")};
}

RematchGoMsg RematchGoMsg::FromPayload(const MsgPackValue& p) {
    return {p.String("roomId")};
}

RematchInfoMsg RematchInfoMsg::FromPayload(const MsgPackValue& p) {
    return {p.String("reason"), p.String("bySessionId")};
}

RematchInfoMsg RematchInfoMsg::FromPayload(const MsgPackValue& p, const std::string& fallbackReason) {
    // The fallback serves a nil payload only; a map whose reason is empty goes through the plain
    // reader unchanged.
    if (p.IsNil()) return {fallbackReason, {}};
    return FromPayload(p);
}

MatchFoundMsg MatchFoundMsg::FromPayload(const MsgPackValue& p) {
    return {p.String("roomId")};
}

SearchErrorMsg SearchErrorMsg::FromPayload(const MsgPackValue& p) {
    SearchErrorMsg m{p.String("reason"), p.String("message")};
    // A payload carrying only the message "full" yields reason join_failed with that message, so
    // callers find a non-empty reason.
    if (m.reason.empty()) m.reason = "join_failed";
    return m;
}

}  // namespace carrom
