#include "match/MatchMessages.h"

namespace carrom {

// ---- the shot record ----

MsgPackMap ShotReplayData::ToPayload() const {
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

ShotReplayData ShotReplayData::FromPayload(const MsgPackValue& p) {
    ShotReplayData d;
    d.pieceIds = p.StringList("pieceIds");
    d.trackStart = p.IntList("trackStart");
    d.trackLen = p.IntList("trackLen");
    d.trackT = p.FloatList("trackT");
    d.trackX = p.FloatList("trackX");
    d.trackY = p.FloatList("trackY");
    d.strikerT = p.FloatList("strikerT");
    d.strikerX = p.FloatList("strikerX");
    d.strikerY = p.FloatList("strikerY");
    d.strikerSpeed = p.FloatList("strikerSpeed");
    d.pt = p.FloatList("pt");
    d.pid = p.StringList("pid");
    d.pex = p.FloatList("pex");
    d.pey = p.FloatList("pey");
    // Missing means the striker did not fall: 0 would claim it fell at the launch.
    d.strikerPocketT = p.Has("strikerPocketT") ? p.Float("strikerPocketT") : -1.0f;
    d.strikerPocketX = p.Float("strikerPocketX");
    d.strikerPocketY = p.Float("strikerPocketY");
    d.st = p.FloatList("st");
    d.snd = p.IntList("snd");
    d.sspd = p.FloatList("sspd");
    d.duration = p.Float("duration");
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
    for (const auto& id : pocketEvents) events.push_back(MsgPackMap().Set("id", id));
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
    return {p.Float("forceX"), p.Float("forceY"), p.Float("posX"), p.Float("posY")};
}

OpponentShotReplayMsg OpponentShotReplayMsg::FromPayload(const MsgPackValue& p) {
    OpponentShotReplayMsg m;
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
    if (p.IsNil()) return {fallbackReason, {}};
    return FromPayload(p);
}

MatchFoundMsg MatchFoundMsg::FromPayload(const MsgPackValue& p) {
    return {p.String("roomId")};
}

SearchErrorMsg SearchErrorMsg::FromPayload(const MsgPackValue& p) {
    SearchErrorMsg m{p.String("reason"), p.String("message")};
    if (m.reason.empty()) m.reason = "join_failed";
    return m;
}

}  // namespace carrom
