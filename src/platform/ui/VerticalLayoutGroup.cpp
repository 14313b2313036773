/*
 * Sizes a vertical group to its stacked children when asked to.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace carrom {

void VerticalLayoutGroup::FitSelf() {
    if (!fitContentHeight) return;
    auto* rt = GetComponent<RectTransform>();
    // With split anchors sizeDelta.y is relative to the parent's span, so it is left alone.
    if (rt && rt->anchorMin.y == rt->anchorMax.y) rt->sizeDelta.y = ContentHeight();
}

}  // namespace carrom
