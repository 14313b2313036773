/*
 * Turns a running shot into flat arrays that ShotPlayer can replay. Begin clears the buffers and
 * starts sound capture, Tick stamps events with the step clock and passes control to Sample at a
 * lower rate, and EndAndBuild stops the capture and packs the tracks one after another. The
 * overload that takes the pieces first adds their resting places, which it can do only while
 * recording is still active. Sounds and the striker's fall are checked every step, piece falls
 * only when a sample is taken.
 */
#include "match/ShotRecorder.h"

#include <algorithm>

#include "board/GameAudio.h"
#include "board/PocketAnimator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom {

// The plain Begin has to run first, because it empties _starts.
void ShotRecorder::Begin(std::span<const Piece> pieces) {
    Begin();
    for (const Piece& p : pieces)
        if (p.id && p.object && p.object->activeSelf())
            _starts.emplace_back(*p.id, p.object->transform().position().xy());
}

void ShotRecorder::Begin() {
    _tracks.clear();
    _starts.clear();
    for (auto* v : {&_strikerT, &_strikerX, &_strikerY, &_strikerSpeed, &_pt, &_pex, &_pey, &_st, &_sspd})
        v->clear();
    _pid.clear();
    _snd.clear();
    _strikerT.reserve(128), _strikerX.reserve(128), _strikerY.reserve(128), _strikerSpeed.reserve(128);
    _pt.reserve(32), _pid.reserve(32), _pex.reserve(32), _pey.reserve(32);
    _st.reserve(64), _snd.reserve(64), _sspd.reserve(64);
    _tracks.reserve(19);
    _clock = 0;
    _accumulator = 0;
    // Negative means no fall yet; Tick uses this to record the first fall only.
    _strikerPocketT = -1;
    _strikerPocketX = _strikerPocketY = 0;
    _active = true;
    GameAudio::BeginShotSoundCapture();
}

// The reference points into _tracks and holds only until another track is added. Callers push a
// sample at once, so no track stays empty and EndAndBuild may call back() on it.
ShotRecorder::Track& ShotRecorder::TrackFor(const std::string& id) {
    for (Track& t : _tracks)
        if (t.id == id) return t;
    Track& t = _tracks.emplace_back();
    t.id = id;
    t.t.reserve(64), t.x.reserve(64), t.y.reserve(64);
    return t;
}

void ShotRecorder::Tick(std::span<const Piece> pieces, const Transform* strikerTf,
                        const Rigidbody2D* strikerRb, bool strikerFalling, float step) {
    if (!_active) return;
    // The clock moves before anything is stamped, so events of the first step carry the time of
    // one step, not 0.
    _clock += step;
    GameAudio::DrainCapturedSounds(_drainIds, _drainSpeeds);
    for (size_t i = 0; i < _drainIds.size(); ++i) {
        _st.push_back(_clock);
        _snd.push_back(_drainIds[i]);
        _sspd.push_back(_drainSpeeds[i]);
    }
    if (_strikerPocketT < 0 && strikerFalling && strikerTf) {
        Vector3 p = strikerTf->position();
        _strikerPocketT = _clock;
        _strikerPocketX = p.x;
        _strikerPocketY = p.y;
    }
    _accumulator += step;
    if (_accumulator < SAMPLE_INTERVAL) return;
    // Reset to zero rather than reduced by the interval, so samples fall on whole steps and the
    // rate stays under the limit: with steps of 0.02 s every second step samples, at 0.04 s, or 25
    // times a second.
    _accumulator = 0;
    Sample(pieces, strikerTf, strikerRb);
}

void ShotRecorder::Sample(std::span<const Piece> pieces, const Transform* strikerTf,
                          const Rigidbody2D* strikerRb) {
    for (const Piece& piece : pieces) {
        GameObject* g = piece.object;
        if (!g || !piece.id || !g->activeSelf()) continue;
        Vector3 p = g->transform().position();
        auto* anim = g->GetComponent<PocketAnimator>();
        if (anim && anim->IsPocketing()) {
            // A falling piece is seen in several samples, but its pocket event is written once.
            // The continue below keeps the fall itself out of the track.
            if (std::find(_pid.begin(), _pid.end(), *piece.id) == _pid.end()) {
                _pt.push_back(_clock);
                _pid.push_back(*piece.id);
                _pex.push_back(p.x);
                _pey.push_back(p.y);
            }
            continue;
        }
        // Compares squares to avoid a root: 0.05 units/s gives 0.0025, below 0.01, and the piece
        // is skipped.
        if (!piece.body || piece.body->velocity().sqrMagnitude() < MOVING_SPEED_SQR) continue;
        Track& t = TrackFor(*piece.id);
        t.t.push_back(_clock);
        t.x.push_back(p.x);
        t.y.push_back(p.y);
    }
    // Unlike the pieces, the striker is sampled even at rest, so its arrays grow together on every
    // sample.
    Vector3 s = strikerTf ? strikerTf->position() : Vector3{};
    _strikerT.push_back(_clock);
    _strikerX.push_back(s.x);
    _strikerY.push_back(s.y);
    _strikerSpeed.push_back(strikerRb ? strikerRb->velocity().magnitude() : 0.0f);
}

std::optional<ShotReplayData> ShotRecorder::EndAndBuild(std::span<const Piece> pieces,
                                                        const Transform* strikerTf) {
    if (_active) {
        for (Track& t : _tracks) {
            for (const Piece& p : pieces) {
                if (!p.id || *p.id != t.id || !p.object || !p.object->activeSelf()) continue;
                Vector3 at = p.object->transform().position();
                // A piece still at its last sample needs no end point, because ValueAt holds the
                // last value.
                if (t.x.back() != at.x || t.y.back() != at.y) {
                    t.t.push_back(_clock);
                    t.x.push_back(at.x);
                    t.y.push_back(at.y);
                }
            }
        }
        // Pieces without a track may still have crept below the sampling speed. Adding tracks is
        // fine here, as the loop runs over _starts and not over _tracks.
        for (const auto& [id, start] : _starts) {
            if (std::any_of(_tracks.begin(), _tracks.end(), [&](const Track& t) { return t.id == id; }))
                continue;
            for (const Piece& p : pieces) {
                if (!p.id || *p.id != id || !p.object || !p.object->activeSelf()) continue;
                Vector2 at = p.object->transform().position().xy();
                // Squared distance: a shift of up to 0.001 units counts as not moved. A larger one
                // gets a track of one sample, which ValueAt returns for every time, so the piece
                // stands at its resting place from the replay's first frame.
                if ((at - start).sqrMagnitude() <= 1e-6f) continue;
                Track& t = TrackFor(id);
                t.t.push_back(_clock);
                t.x.push_back(at.x);
                t.y.push_back(at.y);
            }
        }
        if (strikerTf && !_strikerT.empty()) {
            Vector3 s = strikerTf->position();
            _strikerT.push_back(_clock);
            _strikerX.push_back(s.x);
            _strikerY.push_back(s.y);
            _strikerSpeed.push_back(0);
        }
    }
    return EndAndBuild();
}

// Sound capture ends even when there is nothing to return. The buffers are copied and stay filled
// until the next Begin.
std::optional<ShotReplayData> ShotRecorder::EndAndBuild() {
    _active = false;
    GameAudio::EndShotSoundCapture();
    if (_strikerT.empty() && _tracks.empty()) return std::nullopt;
    ShotReplayData d;
    for (const Track& t : _tracks) {
        d.pieceIds.push_back(t.id);
        // The start is the shared array's size before this track is appended: tracks of 3 and 2
        // samples get starts 0 and 3.
        d.trackStart.push_back(static_cast<std::int32_t>(d.trackT.size()));
        d.trackLen.push_back(static_cast<std::int32_t>(t.t.size()));
        d.trackT.insert(d.trackT.end(), t.t.begin(), t.t.end());
        d.trackX.insert(d.trackX.end(), t.x.begin(), t.x.end());
        d.trackY.insert(d.trackY.end(), t.y.begin(), t.y.end());
    }
    d.strikerT = _strikerT, d.strikerX = _strikerX, d.strikerY = _strikerY, d.strikerSpeed = _strikerSpeed;
    d.pt = _pt, d.pid = _pid, d.pex = _pex, d.pey = _pey;
    d.strikerPocketT = _strikerPocketT, d.strikerPocketX = _strikerPocketX,
    d.strikerPocketY = _strikerPocketY;
    d.st = _st, d.snd = _snd, d.sspd = _sspd;
    d.duration = _clock;
    return d;
}

}  // namespace carrom
