/*
 * Drives one of three looping or one-shot motions from a single elapsed time, _t, which enabling
 * the object or a trigger sets back to zero.
 */
#include "match/UIAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace carrom {

void UIAnimation::SetPlaying(bool on) {
    gameObject()->SetActive(on);
}

void UIAnimation::SetTrigger(std::string_view) {
    _t = 0;
    // Scaled to nothing at once, so the object is not seen at full size before the next Update.
    if (motion == Motion::PopIn) gameObject()->transform().SetLocalScale({0, 0});
}

void UIAnimation::OnEnable() {
    _t = 0;
}

void UIAnimation::Update() {
    _t += Time::unscaledDeltaTime;
    Transform& t = gameObject()->transform();
    switch (motion) {
        case Motion::Spin:
            // Negative angles turn clockwise: at 180 degrees per second, 0.5 s gives -90.
            t.SetLocalEulerZ(static_cast<float>(std::fmod(-_t * speed, 360.0)));
            break;
        case Motion::Pulse: {
            const float s = 1 + amplitude * static_cast<float>(std::sin(_t * speed * 6.2831853));
            t.SetLocalScale({s, s});
            break;
        }
        case Motion::PopIn: {
            // Overshoots a little, then settles at full size.
            const float x = std::clamp(static_cast<float>(_t / popSeconds), 0.0f, 1.0f);
            // Scale is 0 at x = 0, 1 at x = 0.5, about 1.03 at x = 0.75 and 1 again at the end.
            const float s = 1 + 0.25f * std::sin(x * 3.14159265f) * (1 - x) - (1 - x) * (1 - x) * (1 - x);
            t.SetLocalScale({s, s});
            break;
        }
    }
}

}  // namespace carrom
