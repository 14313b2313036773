#pragma once
// StrikerAim: aiming and launching, a part of StrikerController. A press on the resting
// striker starts a pull; the power circle, the arrow and the dotted line follow the finger;
// a release outside the cancel zone launches away from the finger. It also plays strikes
// that come from elsewhere: the opponent's (an impulse at a spot) and the bot's (a visible
// wind-up first).
#include "platform/core/Math.h"
#include "platform/core/Task.h"

namespace carrom {

class StrikerController;

class StrikerAim {
public:
    explicit StrikerAim(StrikerController& striker) : _s(striker) {}

    void PointerDown(Vector2 pointerScreen);
    void PointerDrag(Vector2 pointerScreen);
    void PointerUp(Vector2 pointerScreen);

    void ApplyOpponentStrike(Vector2 force, Vector2 worldPos);
    Task<> PlayBotWindupAndStrike(Vector2 force, Vector2 worldPos, float windupSeconds);

    void ShowVisuals(bool show) const;
    void HideForceField() const;
    bool aiming() const { return _aiming; }
    bool isCharging() const { return _isCharging; }
    bool shooting() const { return _shooting; }
    // Out of every gesture, as at the start of a staging.
    void Reset();
    // A pull in progress ends as a release in the cancel zone does.
    void Cancel();

private:
    Vector2 PullFrom(Vector2 pointerScreen) const;
    void DrawCharge(Vector2 pull) const;
    void PrepareBody(Vector2 worldPos);
    Task<> Launch();
    Task<> ImpulseAfterStep(Vector2 force);

    StrikerController& _s;
    bool _aiming = false, _isCharging = false, _shooting = false;
    double _lastAimSend = -10;
};

}  // namespace carrom
