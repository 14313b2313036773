/*
 * Turns a pointer gesture into a launch and also plays strikes supplied by others. PointerDown
 * opens a pull, PointerDrag redraws and reports it, and PointerUp either drops it or starts the
 * Launch coroutine. The flags here guard the order of these steps, while the body, turn state,
 * slider and visuals belong to the StrikerController. Supplied strikes bypass the gesture flags
 * and go through PrepareBody to an impulse at a physics step.
 */
#include "board/StrikerAim.h"

#include <algorithm>
#include <cmath>

#include "board/MatchLinks.h"
#include "board/PhysicsManager.h"
#include "board/PocketFall.h"
#include "board/StrikerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"

namespace carrom {
namespace {

constexpr float kRestSpeed = 0.1f;         // the striker counts as still at or below this
constexpr float kLaunchDelay = 0.05f;      // seconds between the release and the impulse
constexpr float kMinImpulse = 0.1f;        // a weaker launch gives the turn back
constexpr float kMinDrawnPull = 0.0001f;   // a shorter pull shows only the circle
constexpr float kBotReleasePause = 0.12f;  // real seconds the bot holds its full pull

void SetShown(const Ref<GameObject>& g, bool shown) {
    if (GameObject* o = g.get(); o && o->activeSelf() != shown) o->SetActive(shown);
}

}  // namespace

void StrikerAim::Reset() {
    // Only the flags change. Visuals still on screen have to be hidden separately, as OnEnable
    // does.
    _aiming = _isCharging = _shooting = false;
}

void StrikerAim::Cancel() {
    if (!_isCharging) return;
    _isCharging = _aiming = false;
    ShowVisuals(false);
    Vector3 p = _s.transform().position();
    // A zero pull with the aiming flag off tells the other side that the aim has ended.
    if (BoardNetLink::Instance) BoardNetLink::Instance->SendStrikerAim(p.x, p.y, 0, 0, false);
    _s._placement.SetSliderInteractable(true);
}

// ---------------------------------------------------------------------------------------------
// Visuals

void StrikerAim::ShowVisuals(bool show) const {
    SetShown(_s.strikerForceField, show);
    if (!show) {
        _s.HideAim();
        return;
    }
    _s.ShowCircle(true);
    SetShown(_s.aimArrow, true);
}

void StrikerAim::HideForceField() const {
    if (GameObject* f = _s.strikerForceField.get()) {
        f->SetActive(false);
        // ShowVisuals(false) only deactivates the circle. Zeroing the scale as well keeps an old
        // pull's size from flashing up when it is next shown.
        f->transform().SetLocalScale({0, 0});
    }
}

void StrikerAim::DrawCharge(Vector2 pull) const {
    float len = pull.magnitude();
    if (GameObject* f = _s.strikerForceField.get()) {
        // The 90 degrees make the circle's local up axis follow the pull: a pull of (0, 1) gives
        // an angle of 0. A zero pull has no direction, so the last angle stays.
        if (len > 0) f->transform().SetEulerZ(std::atan2(pull.y, pull.x) * kRad2Deg - 90);
        // The circle grows by a quarter unit per unit of pull up to maxScale: a pull of 2 gives
        // 0.5 if the cap allows it.
        float s = std::min(0.25f * len, _s.maxScale);
        f->transform().SetLocalScale({s, s});
    }
    _s.DrawAim(_s.transform().position().xy(), pull, kMinDrawnPull);
}

// ---------------------------------------------------------------------------------------------
// Press, pull and release

Vector2 StrikerAim::PullFrom(Vector2 pointerScreen) const {
    Camera* camera = Camera::main();
    Vector2 world = camera ? camera->ScreenToWorldPoint(pointerScreen) : pointerScreen;
    // The vector runs from the finger to the striker, which is the launch direction. With the
    // striker at (0, -3) and the finger at (0, -4), the pull is (0, 1).
    return _s.transform().position().xy() - world;
}

void StrikerAim::PointerDown(Vector2 pointerScreen) {
    // This case has to come before the general guard, which also rejects a blocked spot but does
    // so without raising the event.
    if (_s.PlayerTurn() && !_s.Paused() && _s._placement.blocked() && !_isCharging && !_shooting) {
        _s.onBlockedPress.Raise();
        return;
    }
    // A press while gliding in or while a release is being launched would fight that motion.
    if (!_s.PlayerTurn() || _s.Paused() || !_s._body || _s.BodySpeed() > kRestSpeed ||
        _s._placement.blocked() || _s._staging.entering() || _shooting || _isCharging)
        return;
    Vector3 p = _s.transform().position();
    // The shot starts exactly on the baseline, whatever small drift the body had.
    _s.transform().SetPosition({p.x, _s._baselineY, 0});
    _isCharging = _aiming = true;
    // Until now the striker may have been a trigger that passes through pieces; from here it must
    // collide.
    _s._staging.SetCollidersTrigger(false);
    _s._staging.SetOpacity(1);
    _s._placement.SetSliderInteractable(false);
    _s._placement.HideRing();
    ShowVisuals(true);
    DrawCharge(PullFrom(pointerScreen));
}

void StrikerAim::PointerDrag(Vector2 pointerScreen) {
    if (!_s.PlayerTurn() || _s.Paused() || !_isCharging || !_s.strikerForceField) return;
    Vector2 v = PullFrom(pointerScreen);
    DrawCharge(v);
    // Drawing follows every drag event, but the network gets at most one message per
    // AimSendInterval.
    if (Time::time - _lastAimSend >= StrikerController::AimSendInterval) {
        _lastAimSend = Time::time;
        Vector3 p = _s.transform().position();
        if (BoardNetLink::Instance) BoardNetLink::Instance->SendStrikerAim(p.x, p.y, v.x, v.y, true);
    }
}

void StrikerAim::PointerUp(Vector2 pointerScreen) {
    if (!_s.PlayerTurn() || _s.Paused() || !_isCharging) return;
    _isCharging = _aiming = false;
    ShowVisuals(false);
    Vector3 p = _s.transform().position();
    if (BoardNetLink::Instance) BoardNetLink::Instance->SendStrikerAim(p.x, p.y, 0, 0, false);
    // Letting go this close to the striker calls the shot off. The turn is kept and the slider
    // works again.
    if (PullFrom(pointerScreen).magnitude() <= _s.cancelZoneRadius) {
        _s._placement.SetSliderInteractable(true);
        return;
    }
    // Blocks new presses during the launch delay and the shot. Launch clears it only when the shot
    // is too weak; otherwise it stays set until Reset.
    _shooting = true;
    _s._staging.SetCollidersTrigger(false);
    _s._staging.SetOpacity(1);
    _s._placement.SetSliderInteractable(false);
    if (BoardMatchController::Instance) BoardMatchController::Instance->HideQueenHighlight();
    _s._placement.ResetSliderToCentre();
    _s.StartCoroutine(Launch());
}

// The pull is read again as the impulse is given, so the finger's last move counts.
Task<> StrikerAim::Launch() {
    co_await WaitForSeconds(kLaunchDelay);
    Vector2 v = PullFrom(EventSystem::Get().pointerPosition());
    float L = v.magnitude();
    // Force grows with the pull up to a cap. With a speed of 10 and a cap of 25, a pull of 2 gives
    // 20 and a pull of 3 gives 25.
    float F = std::min(L * _s.strikerSpeed, _s.maxForceMagnitude);
    // A pull of almost no length gets a zero direction instead of a division by nearly zero.
    Vector2 dir = L > 0.00001f ? v / L : Vector2{};
    if (F < kMinImpulse) {
        _shooting = false;
        _s.SetPlayerTurn(true);
        _s._placement.SetSliderInteractable(true);
        co_return;
    }
    Vector3 p = _s.transform().position();
    // The spot travels with the force because ApplyOpponentStrike needs both to play the shot.
    if (BoardNetLink::Instance) BoardNetLink::Instance->SendStrike(F * dir.x, F * dir.y, p.x, p.y);
    _s.SetPlayerTurn(false);
    if (Rigidbody2D* rb = _s._body.get()) {
        // Leftover motion is removed first, so the impulse alone sets the speed.
        StopBody(rb);
        rb->AddForce(dir * F, ForceMode2D::Impulse);
    }
    if (BoardMatchController::Instance) BoardMatchController::Instance->SetPiecesDynamic();
    if (PhysicsManager::Instance) PhysicsManager::Instance->StartWatching();
}

// ---------------------------------------------------------------------------------------------
// Strikes from elsewhere

void StrikerAim::PrepareBody(Vector2 worldPos) {
    if (!_s._body) _s._body = _s.GetComponent<Rigidbody2D>();
    // Activating a hidden striker runs OnEnable, which can move it to the baseline centre and
    // makes its colliders triggers. The position and the solid colliders must therefore be set
    // after this line.
    _s.gameObject()->SetActive(true);
    _s.transform().SetPosition({worldPos.x, worldPos.y, 0});
    if (Rigidbody2D* rb = _s._body.get()) {
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        rb->SetGravityScale(0);
        StopBody(rb);
    }
    _s._staging.SetCollidersTrigger(false);
    _s._staging.SetOpacity(1);
}

Task<> StrikerAim::ImpulseAfterStep(Vector2 force) {
    co_await WaitForFixedUpdate();
    if (Rigidbody2D* rb = _s._body.get()) rb->AddForce(force, ForceMode2D::Impulse);
}

void StrikerAim::ApplyOpponentStrike(Vector2 force, Vector2 worldPos) {
    PrepareBody(worldPos);
    _s.StartCoroutine(ImpulseAfterStep(force));
}

Task<> StrikerAim::PlayBotWindupAndStrike(Vector2 force, Vector2 worldPos, float windupSeconds) {
    PrepareBody(worldPos);
    float magnitude = force.magnitude();
    // The inverse of the force formula in Launch: a force of 20 at a speed of 10 shows a pull of
    // 2. The floor of 0.01 prevents division by zero.
    Vector2 fullPull =
        magnitude > 0.0001f ? force / magnitude * (magnitude / std::max(_s.strikerSpeed, 0.01f)) : Vector2{};
    ShowVisuals(true);
    float dur = std::max(windupSeconds, 0.05f);
    float t = 0;
    DrawCharge({});
    // A pause holds the pull where it is.
    while (t < dur + kBotReleasePause) {
        co_await NextFrame();
        if (_s.Paused()) continue;
        t += static_cast<float>(Time::unscaledDeltaTime);
        DrawCharge(fullPull * std::clamp(t / dur, 0.0f, 1.0f));
    }
    // The pause is checked once more after the wind-up, so that a strike is not released into a
    // paused game.
    ShowVisuals(false);
    while (_s.Paused()) co_await NextFrame();
    co_await WaitForFixedUpdate();
    if (Rigidbody2D* rb = _s._body.get()) rb->AddForce(force, ForceMode2D::Impulse);
}

}  // namespace carrom
