#pragma once
// UIDrawable: what a UI component draws, in the canvas's draw order.
#include "platform/render/Painter.h"
#include "platform/ui/UIFrame.h"

namespace carrom {

struct UIDrawContext {
    Painter& painter;
    UIFrame frame;    // the element's frame
    float alpha = 1;  // canvas-group alpha over it
    bool drawsPixels = true;
};

class UIDrawable {
public:
    virtual ~UIDrawable() = default;
    // Before the children.
    virtual void DrawUI(UIDrawContext& ctx) {}
    // After the children (carets, overlays).
    virtual void DrawUIAfterChildren(UIDrawContext& ctx) {}
};

}  // namespace carrom
