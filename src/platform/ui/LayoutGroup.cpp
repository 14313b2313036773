/*
 * Supplies the parts the layout groups share: choosing which children take part, reading their
 * sizes and stacking them along one axis. Stack works in canvas units, dividing the on-screen
 * frame by its scale. With a null frame it only measures and writes nothing to the children, which
 * lets a group learn its content's length before it has been placed; with a frame it also writes
 * anchors, size and position.
 */
#include "platform/ui/LayoutGroup.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace carrom {

void LayoutGroup::CollectChildren(std::vector<RectTransform*>& out) const {
    out.clear();
    for (auto& ch : gameObject()->children()) {
        if (!ch->activeSelf() || ch->IsDestroyPending()) continue;
        auto* rt = ch->GetComponent<RectTransform>();
        if (!rt) continue;
        // A disabled layout element is ignored, so its child takes part after all.
        if (auto* le = ch->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
        out.push_back(rt);
    }
}

float LayoutGroup::ChildSize(const RectTransform& child, bool vertical) {
    if (auto* le = child.GetComponent<LayoutElement>(); le && le->enabled()) {
        float p = vertical ? le->preferredHeight : le->preferredWidth;
        // Zero is a valid preference; only negative values fall back to the child's own size.
        if (p >= 0) return p;
    }
    return vertical ? child.sizeDelta.y : child.sizeDelta.x;
}

float LayoutGroup::Stack(const UIFrame* frame, bool vertical, float spacing, bool controlCrossSize) {
    // The buffer is reused by later calls on the same thread and refilled each time, so its
    // pointers must not be kept.
    static thread_local std::vector<RectTransform*> children;
    CollectChildren(children);
    float lead = vertical ? padding.top : padding.left;
    float crossLead = vertical ? padding.left : padding.bottom;
    float crossTrail = vertical ? padding.right : padding.top;
    float cross = 0;  // own size across the stack, canvas units
    if (frame && frame->scale.x > 0 && frame->scale.y > 0)
        cross = vertical ? frame->rect.width / frame->scale.x : frame->rect.height / frame->scale.y;
    // Across a row, positions count from the bottom while the vertical fraction counts from the
    // top, so it is reversed.
    float align = vertical ? HorizontalFraction(childAlignment) : 1 - VerticalFraction(childAlignment);
    float pos = lead;
    // Along the stack the alignment places the whole run: a centred row of two buttons stays
    // centred when one of them is hidden.
    if (frame && frame->scale.x > 0 && frame->scale.y > 0 && !children.empty()) {
        const float own = vertical ? frame->rect.height / frame->scale.y : frame->rect.width / frame->scale.x;
        const float mainAlign =
            vertical ? VerticalFraction(childAlignment) : HorizontalFraction(childAlignment);
        float run = lead + (vertical ? padding.bottom : padding.right) + spacing * (children.size() - 1);
        for (RectTransform* c : children) run += ChildSize(*c, vertical);
        // Two children of 100 with spacing 20 in a group of 500 leave 280 free, so a centred run
        // starts at 140. Content longer than the group starts at the leading padding and overflows
        // at the far end.
        if (own > run) pos += mainAlign * (own - run);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform& c = *children[i];
        float len = ChildSize(c, vertical);
        if (frame) {
            if (vertical) {
                // Top edge at `pos` below the group's top.
                c.anchorMin.y = c.anchorMax.y = 1;
                c.sizeDelta.y = len;
                // Anchored to the top with y pointing up, the offset is negative and reaches the
                // pivot: pos 20, length 100 and pivot 0.5 give -70.
                c.anchoredPosition.y = -(pos + (1 - c.pivot.y) * len);
            } else {
                c.anchorMin.x = c.anchorMax.x = 0;
                c.sizeDelta.x = len;
                c.anchoredPosition.x = pos + c.pivot.x * len;
            }
            float& aMin = vertical ? c.anchorMin.x : c.anchorMin.y;
            float& aMax = vertical ? c.anchorMax.x : c.anchorMax.y;
            float& sd = vertical ? c.sizeDelta.x : c.sizeDelta.y;
            float& ap = vertical ? c.anchoredPosition.x : c.anchoredPosition.y;
            float piv = vertical ? c.pivot.x : c.pivot.y;
            if (controlCrossSize) {
                aMin = 0;
                aMax = 1;
                sd = -(crossLead + crossTrail);
                // The pivot shift makes up for unequal padding: lead 10, trail 30 and pivot 0.5
                // give size -40 and position -10, which leaves exactly those margins.
                ap = crossLead - piv * (crossLead + crossTrail);
            } else {
                float w = sd;
                aMin = aMax = align;
                // Finds the child's near edge inside the padding, subtracts the anchor's place and
                // adds the pivot: a child of 100 centred in 200 without padding gives 50 - 100 +
                // 50 = 0.
                ap = crossLead + align * (cross - crossLead - crossTrail - w) - align * cross + piv * w;
            }
        }
        pos += len + (i + 1 < children.size() ? spacing : 0);
    }
    return pos + (vertical ? padding.bottom : padding.right);
}

}  // namespace carrom
