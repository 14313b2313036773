#pragma once
// StrikerGesture: plays a shot on the striker the way a finger does, through the pointer
// routing — the slider's knob dragged under the launch point, then the striker pressed, pulled
// back against the shot and let go. The programs' autoplayers (practice and online) share it,
// so both exercise the same input path a player uses.
#include "platform/core/Math.h"
#include "platform/core/Task.h"

namespace carrom {

class StrikerController;

namespace StrikerGesture {

// Pointer down at `from`, `steps` moves towards `to` one frame each, then up when `release`.
Task<> Drag(Vector2 fromScreen, Vector2 toScreen, int steps, bool release);

// Slides the knob so the striker stands at world `x` on its baseline; while that spot is
// blocked, a little further to either side (four tries). `frames` paces the whole drag.
Task<> Place(StrikerController& striker, float x, int frames);

// Presses the striker, pulls back against `force` (at least past the cancel zone) and lets go.
Task<> Shoot(StrikerController& striker, Vector2 force, int frames);

}  // namespace StrikerGesture
}  // namespace carrom
