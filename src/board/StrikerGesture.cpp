/*
 * Turns a planned move into pointer events on the application's queue, spread over frames so that
 * each press, move and release is seen in a frame of its own. Drag is the primitive; Place and
 * Shoot work out its screen points, from the knob's frame and from the main camera, and wait for
 * it to end. A caller runs Place before Shoot, since Shoot presses wherever the striker stands.
 */
#include "board/StrikerGesture.h"

#include <algorithm>

#include "board/StrikerController.h"
#include "platform/app/Application.h"
#include "platform/app/InputEvent.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace carrom::StrikerGesture {
namespace {

void Push(InputEventType type, Vector2 screen) {
    InputEvent e;
    e.type = type;
    e.x = screen.x;
    e.y = screen.y;
    if (Application* app = Application::Instance) app->PushEvent(e);
}

Vector2 Centre(const RectTransform& rt) {
    UIFrame f = rt.ScreenFrame();
    return f.Rotate(f.rect.center());
}

}  // namespace

Task<> Drag(Vector2 from, Vector2 to, int steps, bool release) {
    Push(InputEventType::PointerDown, from);
    co_await NextFrame();
    // Counting from 1 makes the last move land exactly on the end point: with 10 steps the first
    // goes a tenth of the way.
    for (int i = 1; i <= steps; ++i) {
        Push(InputEventType::PointerMove, from + (to - from) * (static_cast<float>(i) / steps));
        co_await NextFrame();
    }
    if (release) {
        Push(InputEventType::PointerUp, to);
        co_await NextFrame();
    }
}

Task<> Place(StrikerController& striker, float x, int frames) {
    // The striker may be destroyed while the drag is awaited, so this reference is tested before
    // its blocked state is read.
    Ref<StrikerController> alive = &striker;
    Slider* slider = striker.slider.get();
    RectTransform* knob = slider ? slider->handleRect.get() : nullptr;
    for (int attempt = 0; knob && attempt < 4; ++attempt) {
        Camera* camera = Camera::main();
        if (!camera) co_return;
        // Tries x, then x + 0.35, x - 0.35 and x + 0.70, each held within the slider's range; the
        // integer division makes the offset grow on every second try.
        float at =
            std::clamp(x + (attempt == 0 ? 0.0f : (attempt % 2 ? 0.35f : -0.35f) * ((attempt + 1) / 2)),
                       slider->minValue, slider->maxValue);
        Vector2 grab = Centre(*knob);
        Vector2 target{camera->WorldToScreenPoint({at, striker.BaselineY()}).x, grab.y};
        co_await Drag(grab, target, frames / 2, true);
        // One more frame lets the striker's own update check the new spot before the result is
        // read.
        co_await NextFrame();
        if (!alive || !striker.blocked()) break;
    }
}

Task<> Shoot(StrikerController& striker, Vector2 force, int frames) {
    Camera* camera = Camera::main();
    if (!camera) co_return;
    Vector2 at = striker.transform().position().xy();
    Vector2 pull = force / std::max(striker.strikerSpeed, 0.01f);
    // A short pull would count as a cancel. With speed 100 and a cancel radius of 0.5, a force of
    // 20 gives a pull of 0.2, which is lengthened to 0.6 in the same direction.
    if (pull.magnitude() <= striker.cancelZoneRadius + 0.05f)
        pull = pull.normalized() * (striker.cancelZoneRadius + 0.1f);
    co_await Drag(camera->WorldToScreenPoint(at), camera->WorldToScreenPoint(at - pull), frames, true);
}

}  // namespace carrom::StrikerGesture
