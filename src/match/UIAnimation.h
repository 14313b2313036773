#pragma once
// UIAnimation: the little motions of the screens around a match, on the unscaled clock — a
// ring that turns (searching), a picture that breathes, and a pop-in played by a trigger
// (opponent found). Nothing is allocated per frame.
#include <string_view>

#include "platform/core/Component.h"

namespace carrom {

class UIAnimation : public Component {
public:
    enum class Motion { Spin, Pulse, PopIn };
    Motion motion = Motion::Spin;
    float speed = 180;        // Spin: degrees per second; Pulse: cycles per second
    float amplitude = 0.06f;  // Pulse: scale swing around 1
    float popSeconds = 0.35f;

    // Shows the object and runs the motion, or hides it.
    void SetPlaying(bool on);
    // "Found" (or any name) restarts the pop-in.
    void SetTrigger(std::string_view name);

    void OnEnable() override;
    void Update() override;

private:
    double _t = 0;
};

}  // namespace carrom
