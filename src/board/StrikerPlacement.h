#pragma once
// StrikerPlacement: the striker's placement on its baseline, a part of StrikerController. The
// slider's value is the striker's world x (mirrored on the turned view) and its knob is where
// the striker parks; while the striker may be placed, the ring follows it and shows whether
// the spot is free, and the spot is reported once the slider has rested.
#include <array>

#include "board/PlacementRing.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace carrom {

class Collider2D;
class StrikerController;

class StrikerPlacement {
public:
    explicit StrikerPlacement(StrikerController& striker) : _s(striker) {}

    void BindRing();    // with the striker's parts
    void BindSlider();  // at the striker's start
    void UnbindSlider();

    // --- The slider -----------------------------------------------------------------------------
    float SliderMaxValue() const;
    void ResetSliderToCentre() const;
    void SetSliderInteractable(bool on) const;
    // The knob's place in the world (x from the slider's value without a knob on screen).
    Vector3 KnobWorldPosition() const;
    // The free spot on the baseline nearest its centre (the centre when none is free), and the
    // knob moved under it.
    float FreeBaselineX();
    void SetSliderToWorldX(float x) const;

    // --- Each frame -----------------------------------------------------------------------------
    // Placing while it is the local turn and the striker rests out of every gesture and glide.
    bool Holds() const;
    void Update(float dt);  // a positioning frame
    void Leave();           // not positioning: ring hidden, slider locked
    bool DragSoundDue() const;

    // The slider moved: the striker follows it along the baseline.
    void OnSliderMoved();
    void SetBlocked(bool blocked);
    bool blocked() const { return _blocked; }
    void HideRing() { _ring.SetVisible(false); }
    // Out of every placement, as at the start of a staging.
    void Reset();
    void ForgetSliderMove() { _lastSliderMove = -10; }

private:
    float SliderCentre() const;
    float SliderToWorldX(float value) const;
    void CheckBlocked();
    void ReportWhenRested(float dt);

    StrikerController& _s;
    PlacementRing _ring;
    bool _blocked = false;
    bool _wasPositioning = false;
    double _lastSliderMove = -10;
    bool _positionChanged = false;
    float _positionSettle = 0;
    std::array<Collider2D*, 16> _overlaps{};
    Subscription _sliderMoved;
};

}  // namespace carrom
