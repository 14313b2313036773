/*
 * Lays children out in equal cells and can size the group's height to the rows they need. FitSelf
 * runs before Arrange and both derive the column count from a width, so FitSelf uses the width
 * Arrange stored last time. A changed width therefore reaches the height one pass later.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace carrom {

int GridLayoutGroup::ColumnCount(float width) const {
    if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
    float inner = width - padding.left - padding.right;
    // The last column needs no spacing after it, so one spacing is added to the width: inner 620,
    // cells 200 and spacing 10 give 630 / 210 = 3 columns.
    return std::max(
        1, static_cast<int>(std::floor((inner + spacing.x) / std::max(1.0f, cellSize.x + spacing.x))));
}

void GridLayoutGroup::FitSelf() {
    if (!fitContentHeight) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt || rt->anchorMin.y != rt->anchorMax.y) return;
    static thread_local std::vector<RectTransform*> children;
    CollectChildren(children);
    float width = _lastWidth > 0 ? _lastWidth : rt->RectSize().x;
    int cols = ColumnCount(width);
    // Rounds up, so 7 children in 3 columns take 3 rows.
    int rows = (static_cast<int>(children.size()) + cols - 1) / cols;
    rt->sizeDelta.y = padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::Arrange(const UIFrame& frame) {
    static thread_local std::vector<RectTransform*> children;
    CollectChildren(children);
    float width = frame.scale.x > 0 ? frame.rect.width / frame.scale.x : 0;
    _lastWidth = width;
    int cols = ColumnCount(width);
    // A single row that is not full is aligned by the cells it has, not by the empty columns.
    int used = std::min<int>(cols, static_cast<int>(children.size()));
    float gridWidth = used * cellSize.x + std::max(0, used - 1) * spacing.x;
    float align = HorizontalFraction(childAlignment);
    float startX = padding.left + align * (width - padding.left - padding.right - gridWidth);
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform& c = *children[i];
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        float x = startX + col * (cellSize.x + spacing.x);
        float y = padding.top + row * (cellSize.y + spacing.y);
        c.anchorMin = c.anchorMax = {0, 1};
        c.sizeDelta = cellSize;
        c.anchoredPosition = {x + c.pivot.x * cellSize.x, -(y + (1 - c.pivot.y) * cellSize.y)};
    }
}

}  // namespace carrom
