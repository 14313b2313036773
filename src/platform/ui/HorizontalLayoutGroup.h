#pragma once
// HorizontalLayoutGroup: children side by side from the left, `spacing` apart, each
// keeping its width; heights fill the group unless `childControlHeight` is off. With
// `fitContentWidth` the group's own width follows its content (carousels).
#include "platform/ui/LayoutGroup.h"

namespace carrom {

class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlHeight = true;
    bool fitContentWidth = false;

    HorizontalLayoutGroup() { childAlignment = TextAnchor::MiddleLeft; }
    void FitSelf() override;
    void Arrange(const UIFrame& frame) override { Stack(&frame, false, spacing, childControlHeight); }
    float ContentWidth() { return Stack(nullptr, false, spacing, childControlHeight); }
};

}  // namespace carrom
