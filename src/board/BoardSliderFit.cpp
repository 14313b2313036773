/*
 * Projects the striker's world range through the main camera into canvas units and lays its own
 * rectangle over it. Repeating this each LateUpdate picks up camera and window changes.
 */
#include "board/BoardSliderFit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace carrom {

void BoardSliderFit::Fit() {
    auto* rt = GetComponent<RectTransform>();
    Camera* camera = Camera::main();
    GameObject* root = gameObject();
    while (root->parent()) root = root->parent();
    Canvas* canvas = root->GetComponent<Canvas>();
    if (!rt || !camera || !canvas) return;
    float scale = std::max(1e-4f, canvas->scaleFactor());
    // Window pixels (y down) to canvas units (y up from the bottom).
    auto toCanvas = [&](Vector2 world) {
        Vector2 s = camera->WorldToScreenPoint(world);
        return Vector2{s.x / scale, (Screen::height - s.y) / scale};
    };
    Vector2 left = toCanvas({worldMinX, worldY}), right = toCanvas({worldMaxX, worldY});
    Vector2 mid = (left + right) * 0.5f;
    // Measured to the row's centre, hence the half height on top of the margin.
    mid.y = std::max(mid.y, minScreenMargin + rt->sizeDelta.y * 0.5f);
    // Anchoring to the bottom left corner makes the position and size below plain canvas units.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = mid;
    // A camera turned by 180 degrees swaps left and right, so the difference can be negative.
    rt->sizeDelta.x = std::fabs(right.x - left.x) + knobAllowance;
}

}  // namespace carrom
