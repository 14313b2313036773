/*
 * Sets the group's width to its measured content, but only while its horizontal anchors coincide,
 * since with stretched anchors sizeDelta.x is not the width.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace carrom {

void HorizontalLayoutGroup::FitSelf() {
    if (!fitContentWidth) return;
    auto* rt = GetComponent<RectTransform>();
    if (rt && rt->anchorMin.x == rt->anchorMax.x) rt->sizeDelta.x = ContentWidth();
}

}  // namespace carrom
