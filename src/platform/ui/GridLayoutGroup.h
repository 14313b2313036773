#pragma once
// GridLayoutGroup: children in cells of `cellSize`, rows filled left to right from the
// top; `FixedColumnCount` uses `constraintCount` columns, `Flexible` as many as fit. The
// grid is aligned horizontally by `childAlignment`. With `fitContentHeight` the group's
// height follows its rows.
#include "platform/ui/LayoutGroup.h"

namespace carrom {

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount };
    Vector2 cellSize{200, 200};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    bool fitContentHeight = false;

    void FitSelf() override;
    void Arrange(const UIFrame& frame) override;
    int ColumnCount(float width) const;

private:
    float _lastWidth = 0;  // canvas units, from the last arrangement
};

}  // namespace carrom
