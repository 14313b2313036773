/*
 * Replays one recorded shot against its own clock, which each Render call advances by dt. Problem
 * vets a record, but Begin does not call it: a received record has to pass it first, because
 * PlaceFor indexes the sample arrays without further checks. Render fires the sounds and pocket
 * events that have come due, then places the pieces and the striker by interpolating their samples
 * with ValueAt. The replay ends by itself at the record's duration, or early through End.
 */
#include "match/ShotPlayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "board/GameAudio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace carrom {
namespace {

bool Finite(float v) {
    return std::isfinite(v);
}
bool OnBoardScale(float v) {
    return Finite(v) && std::fabs(v) <= ShotPlayer::MaxCoordinate;
}
bool AllOf(const std::vector<float>& v, bool (*ok)(float)) {
    return std::all_of(v.begin(), v.end(), ok);
}

}  // namespace

std::string ShotPlayer::Problem(const ShotReplayData& r) {
    // Finiteness is asked first because a NaN duration would pass a plain <= 0 comparison
    // unnoticed.
    if (!Finite(r.duration) || r.duration <= 0) return fmt::format("non-positive duration {}", r.duration);
    if (r.duration > 600) return fmt::format("duration {} s is no shot", r.duration);
    size_t n = r.pieceIds.size();
    if (r.trackStart.size() != n || r.trackLen.size() != n) return "track index arrays differ in length";
    size_t samples = r.trackT.size();
    if (r.trackX.size() != samples || r.trackY.size() != samples)
        return "track sample arrays differ in length";
    for (size_t i = 0; i < n; ++i) {
        // Summed in 64 bits, so that a start and length near the int32 limit cannot wrap to a
        // value that looks in range. With 5 samples, start 3 and length 2 pass; start 4 and length
        // 2 do not.
        std::int64_t start = r.trackStart[i], len = r.trackLen[i];
        if (start < 0 || len < 0 || start + len > static_cast<std::int64_t>(samples))
            return fmt::format("track of {} lies outside the samples", r.pieceIds[i]);
    }
    size_t s = r.strikerT.size();
    if (r.strikerX.size() != s || r.strikerY.size() != s || r.strikerSpeed.size() != s)
        return "striker arrays differ in length";
    size_t p = r.pt.size();
    if (r.pid.size() != p || r.pex.size() != p || r.pey.size() != p) return "pocket arrays differ in length";
    if (r.snd.size() != r.st.size() || r.sspd.size() != r.st.size()) return "sound arrays differ in length";
    if (!AllOf(r.trackT, Finite) || !AllOf(r.strikerT, Finite) || !AllOf(r.pt, Finite) ||
        !AllOf(r.st, Finite) || !AllOf(r.strikerSpeed, Finite) || !AllOf(r.sspd, Finite) ||
        !Finite(r.strikerPocketT))
        return "a time or speed is not a number";
    if (!AllOf(r.trackX, OnBoardScale) || !AllOf(r.trackY, OnBoardScale) ||
        !AllOf(r.strikerX, OnBoardScale) || !AllOf(r.strikerY, OnBoardScale) || !AllOf(r.pex, OnBoardScale) ||
        !AllOf(r.pey, OnBoardScale) || !OnBoardScale(r.strikerPocketX) || !OnBoardScale(r.strikerPocketY))
        return "a coordinate is not a number or far off the board";
    return {};
}

// Expects ascending times. With times 0, 1, 3 and values 0, 10, 30, t = 2 falls halfway into the
// second segment and gives 20. No samples give 0.
float ShotPlayer::ValueAt(std::span<const float> T, std::span<const float> V, float t) {
    size_t n = std::min(T.size(), V.size());
    if (n == 0) return 0;
    if (t <= T[0]) return V[0];
    if (t >= T[n - 1]) return V[n - 1];
    // The first segment with T[i] <= t <= T[i+1].
    size_t i = static_cast<size_t>(std::upper_bound(T.begin(), T.begin() + n, t) - T.begin());
    // upper_bound lands just past the last time <= t, so one step back is the segment's start. The
    // loop below then walks back over equal times: for times 0, 1, 1, 2 and t = 1 the first sample
    // taken at 1 supplies the value.
    i = i == 0 ? 0 : i - 1;
    while (i > 0 && T[i - 1] <= t && T[i] >= t) --i;
    if (i + 1 >= n) return V[n - 1];
    float span = T[i + 1] - T[i];
    // Two samples at almost the same time would divide by nearly zero, so the earlier value is
    // used.
    float f = span < 0.00001f ? 0.0f : std::clamp((t - T[i]) / span, 0.0f, 1.0f);
    return V[i] + (V[i + 1] - V[i]) * f;
}

void ShotPlayer::Begin(ShotReplayData record, Host host) {
    _record = std::move(record);
    _host = std::move(host);
    _clock = 0;
    _nextPocket = _nextSound = 0;
    _strikerPocketFired = false;
    _trackOf.clear();
    for (size_t i = 0; i < _record.pieceIds.size(); ++i) _trackOf.emplace(_record.pieceIds[i], i);
    _active = _record.duration > 0;
}

// Events go before placement: the striker's fall sets _strikerPocketFired, which PlaceFor and
// UpdateRollingSound read in the same frame.
bool ShotPlayer::Render(float dt, GameObject* striker) {
    if (!_active) return false;
    _clock += dt;
    const ShotReplayData& r = _record;
    // The cursor passes each sound once, and a long frame catches up on several. This relies on
    // ascending times, the order in which the recorder appends them.
    for (; _nextSound < r.st.size() && r.st[_nextSound] <= _clock; ++_nextSound) {
        auto sound = static_cast<GameAudio::Sound>(r.snd[_nextSound]);
        if (r.sspd[_nextSound] >= 0)
            GameAudio::PlayHit(sound, r.sspd[_nextSound]);
        else
            GameAudio::Play(sound);
    }
    for (; _nextPocket < r.pt.size() && r.pt[_nextPocket] <= _clock; ++_nextPocket)
        if (_host.piecePocketed)
            _host.piecePocketed(r.pid[_nextPocket], r.pex[_nextPocket], r.pey[_nextPocket]);
    // Without the >= 0 test, the -1 of a striker that did not fall would count as due in the first
    // frame.
    if (!_strikerPocketFired && r.strikerPocketT >= 0 && r.strikerPocketT <= _clock) {
        _strikerPocketFired = true;
        if (_host.strikerPocketed) _host.strikerPocketed(r.strikerPocketX, r.strikerPocketY);
    }
    // The last placement uses the duration, not the clock: with a duration of 2 s and a clock of
    // 2.01 the pieces get their positions at 2.
    if (_clock >= r.duration) {
        PlaceFor(r.duration, striker);
        End();
        return false;
    }
    PlaceFor(_clock, striker);
    UpdateRollingSound(_clock);
    return true;
}

void ShotPlayer::PlaceFor(float t, GameObject* striker) {
    const ShotReplayData& r = _record;
    for (size_t i = 0; i < r.pieceIds.size(); ++i) {
        // ValueAt gives 0 for an empty track, which would throw the piece to x = 0, y = 0.
        if (r.trackLen[i] <= 0) continue;
        GameObject* g = _host.piece ? _host.piece(r.pieceIds[i]) : nullptr;
        if (!g || !g->activeSelf()) continue;
        std::span<const float> T(r.trackT.data() + r.trackStart[i], r.trackLen[i]);
        std::span<const float> X(r.trackX.data() + r.trackStart[i], r.trackLen[i]);
        std::span<const float> Y(r.trackY.data() + r.trackStart[i], r.trackLen[i]);
        Vector3 p = g->transform().position();
        g->transform().SetPosition({ValueAt(T, X, t), ValueAt(T, Y, t), p.z});
    }
    // Once the fall has been reported, the striker's position is no longer written here, so the
    // replay does not fight what the host does with it.
    if (striker && !_strikerPocketFired && !r.strikerT.empty()) {
        Vector3 p = striker->transform().position();
        striker->transform().SetPosition(
            {ValueAt(r.strikerT, r.strikerX, t), ValueAt(r.strikerT, r.strikerY, t), p.z});
    }
}

float ShotPlayer::StrikerSpeedAt(float t) const {
    return ValueAt(_record.strikerT, _record.strikerSpeed, t);
}

// _rolling pairs the start and stop calls: the loop starts when the speed rises above 0.3 and
// stops when it drops back or the striker falls.
void ShotPlayer::UpdateRollingSound(float t) {
    float speed = StrikerSpeedAt(t);
    if (!_strikerPocketFired && speed > 0.3f) {
        if (!_rolling) GameAudio::StartStrikerMoving();
        _rolling = true;
        GameAudio::UpdateStrikerMovingSpeed(speed);
    } else if (_rolling) {
        GameAudio::StopStrikerMoving();
        _rolling = false;
    }
}

// Can be called again when idle, since _rolling guards the stop call. The record and the clock
// stay readable afterwards.
void ShotPlayer::End() {
    if (_rolling) GameAudio::StopStrikerMoving();
    _rolling = false;
    _active = false;
}

}  // namespace carrom
