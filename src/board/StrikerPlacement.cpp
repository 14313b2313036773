/*
 * Keeps the striker, the slider and the ring in step while a spot is being chosen. A slider move
 * sets the striker's position at once through OnSliderMoved, while the ring, the block check and
 * the position report follow in Update, which is meant for frames where Holds is true; Leave
 * undoes the positioning state otherwise. Code that moves the slider itself does so without
 * notifying, so the striker does not follow. The block check and the search for a free spot share
 * one overlap buffer.
 */
#include "board/StrikerPlacement.h"

#include "board/BoardSliderFit.h"
#include "board/BoardVocabulary.h"
#include "board/MatchLinks.h"
#include "board/StrikerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace carrom {
namespace {

constexpr float kRestSpeed = 0.1f;             // the striker counts as still at or below this
constexpr float kDragSoundWindow = 0.1f;       // seconds after a slider move that the drag loop plays
constexpr float kPositionReportDelay = 0.12f;  // seconds the slider rests before the spot is sent

}  // namespace

void StrikerPlacement::BindRing() {
    _ring.Bind(_s.positionHighlight.get());
}

void StrikerPlacement::BindSlider() {
    // The Active test keeps a second call from subscribing twice, which would handle each slider
    // move twice.
    if (Slider* s = _s.slider.get(); s && !_sliderMoved.Active())
        _sliderMoved = s->onValueChanged.Subscribe([this](float) { OnSliderMoved(); });
}

void StrikerPlacement::UnbindSlider() {
    _sliderMoved.Reset();
}

void StrikerPlacement::Reset() {
    _blocked = false;
    // Clearing this makes the next positioning frame put the striker back on the baseline's
    // height.
    _wasPositioning = false;
}

// ---------------------------------------------------------------------------------------------
// The slider

float StrikerPlacement::SliderMaxValue() const {
    Slider* s = _s.slider.get();
    return s ? s->maxValue : kDefaultSliderMax;
}

float StrikerPlacement::SliderCentre() const {
    Slider* s = _s.slider.get();
    return s ? (s->minValue + s->maxValue) / 2 : 0.0f;
}

void StrikerPlacement::ResetSliderToCentre() const {
    if (Slider* s = _s.slider.get()) s->SetValueWithoutNotify(SliderCentre());
}

void StrikerPlacement::SetSliderInteractable(bool on) const {
    if (Slider* s = _s.slider.get()) s->interactable = on;
}

// On the turned view the knob must move the way the finger does.
float StrikerPlacement::SliderToWorldX(float value) const {
    // Mirrors the value about the slider's centre: on a range of 0 to 4 the centre is 2, so 1
    // becomes 3, and 3 becomes 1 again.
    return _s.Flipped() ? 2 * SliderCentre() - value : value;
}

Vector3 StrikerPlacement::KnobWorldPosition() const {
    Slider* s = _s.slider.get();
    RectTransform* knob = s ? s->handleRect.get() : nullptr;
    Camera* camera = _s.ViewCamera();
    if (!knob || !camera) return {s ? SliderToWorldX(s->value()) : 0.0f, _s._baselineY, 0};
    // The row under the board is placed by its fit, which has not run yet at a match's first turn
    // (its Start comes later, or the row is still hidden): place it now, or the knob reads as the
    // middle of the screen and the striker enters over the board's centre.
    if (auto* fit = knob->gameObject()->GetComponentInParent<BoardSliderFit>()) fit->Fit();
    UIFrame f = knob->ScreenFrame();
    // The knob is a UI element, so its centre is turned by its frame into a screen point before
    // the camera maps it to the board; z is dropped to keep the striker in the board's plane.
    Vector2 w = camera->ScreenToWorldPoint(f.Rotate(f.rect.center()));
    return {w.x, w.y, 0};
}

void StrikerPlacement::SetSliderToWorldX(float x) const {
    if (Slider* s = _s.slider.get())
        s->SetValueWithoutNotify(SliderToWorldX(x));  // the mapping is its own inverse
}

// Walks outwards from x = 0 in steps of 0.05, trying 0, 0.05, -0.05, 0.10 and so on up to the
// slider's maximum, so the first free spot is also the nearest, and the positive side wins a tie.
float StrikerPlacement::FreeBaselineX() {
    constexpr float kStep = 0.05f;
    const float reach = SliderMaxValue();
    // The striker, its ring and the power circle are left out of the search, or their own
    // colliders could count as blocking pieces.
    const GameObject* ignored[] = {_s.gameObject(), _s.positionHighlight.get(), _s.powerCircle.get()};
    for (int i = 0; i * kStep <= reach; ++i) {
        for (float x : {i * kStep, -i * kStep}) {
            if (!FindBlockingPiece({x, _s._baselineY}, _s.blockCheckRadius, _s.pieceLayers, _s.pieceTags,
                                   _overlaps, ignored))
                return x;
            // At step 0 both signs give the same spot, so the second test is skipped.
            if (i == 0) break;
        }
    }
    return 0;
}

void StrikerPlacement::OnSliderMoved() {
    const StrikerAim& aim = _s._aim;
    if (!_s.PlayerTurn() || aim.aiming() || aim.isCharging() || aim.shooting() || _s._staging.entering())
        return;
    // A striker still moving from a shot must not be pulled back to the baseline by the slider.
    if (_s.BodySpeed() > kRestSpeed) return;
    Slider* s = _s.slider.get();
    if (!s) return;
    _s.transform().SetPosition({SliderToWorldX(s->value()), _s._baselineY, 0});
    _lastSliderMove = Time::time;
    _positionChanged = true;
    // Each move restarts the wait, so a continuous drag sends no report until it pauses.
    _positionSettle = 0;
}

// ---------------------------------------------------------------------------------------------
// Each frame

bool StrikerPlacement::Holds() const {
    const StrikerAim& aim = _s._aim;
    const StrikerStaging& staging = _s._staging;
    return _s.PlayerTurn() && !_s.Paused() && !aim.aiming() && !aim.isCharging() && !aim.shooting() &&
           !staging.entering() && !staging.hiddenAfterPocket() && _s._body && _s.BodySpeed() <= kRestSpeed;
}

// Runs once per positioning frame, and the order matters: the striker is put on the baseline
// first, so that the ring and the block check both use its corrected position.
void StrikerPlacement::Update(float dt) {
    _s.SetPositioning(true);
    Transform& t = _s.transform();
    // Just the first frame after a break corrects the height; x is kept, so the striker stays
    // where a glide or the slider left it.
    if (!_wasPositioning) {
        Vector3 p = t.position();
        t.SetPosition({p.x, _s._baselineY, p.z});
    }
    _wasPositioning = true;
    _ring.SetVisible(true);
    _ring.Place(t.position().xy());
    _ring.Turn(_s.highlightRotateSpeed * dt);
    CheckBlocked();
    SetSliderInteractable(true);
    ReportWhenRested(dt);
}

void StrikerPlacement::Leave() {
    _wasPositioning = false;
    _s.SetPositioning(false);
    _ring.SetVisible(false);
    SetSliderInteractable(false);
}

// Sends one report per rest. With frames of 0.05 s the wait reaches 0.05, 0.10, then 0.15, so the
// third frame sends it. The flag is cleared even without a network link, so a local game does not
// retry each frame.
void StrikerPlacement::ReportWhenRested(float dt) {
    if (!_positionChanged) return;
    _positionSettle += dt;
    if (_positionSettle < kPositionReportDelay) return;
    _positionChanged = false;
    Vector3 p = _s.transform().position();
    if (BoardNetLink::Instance) BoardNetLink::Instance->SendStrikerPosition(p.x, p.y);
}

void StrikerPlacement::CheckBlocked() {
    const GameObject* ignored[] = {_s.gameObject(), _s.positionHighlight.get(), _s.powerCircle.get()};
    Collider2D* hit = FindBlockingPiece(_s.transform().position().xy(), _s.blockCheckRadius, _s.pieceLayers,
                                        _s.pieceTags, _overlaps, ignored);
    SetBlocked(hit != nullptr);
    // As triggers the colliders let the striker slide over pieces without pushing them; this is
    // set again on every positioning frame.
    _s._staging.SetCollidersTrigger(true);
    // A taken spot dims the striker and a free one restores full opacity, so a fade left by an
    // earlier stage does not last into placement.
    _s._staging.SetOpacity(hit ? _s.blockedStrikerOpacity : 1.0f);
}

void StrikerPlacement::SetBlocked(bool blocked) {
    _blocked = blocked;
    _ring.ShowBlocked(blocked, _s.blockedStyle, _s.blockedTint, _s.clearTint, _s.blockedSprite);
}

bool StrikerPlacement::DragSoundDue() const {
    // The last move starts at -10 and is put back there when forgotten, far outside the window, so
    // no sound is due before a real slider move.
    return _s.Positioning() && Time::time - _lastSliderMove < kDragSoundWindow;
}

}  // namespace carrom
