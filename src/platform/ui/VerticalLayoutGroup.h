#pragma once
// VerticalLayoutGroup: children stacked from the top, `spacing` apart, each keeping its
// height; widths fill the group unless `childControlWidth` is off. With
// `fitContentHeight` the group's own height follows its content (scroll contents).
#include "platform/ui/LayoutGroup.h"

namespace carrom {

class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true;
    bool fitContentHeight = false;

    void FitSelf() override;
    void Arrange(const UIFrame& frame) override { Stack(&frame, true, spacing, childControlWidth); }
    // Height of the content in canvas units, padding included.
    float ContentHeight() { return Stack(nullptr, true, spacing, childControlWidth); }
};

}  // namespace carrom
