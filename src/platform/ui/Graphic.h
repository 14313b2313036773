#pragma once
// Graphic: a UI component that draws something in its rectangle and, with
// `raycastTarget`, catches the pointer there. Selectables tint their target graphic
// through `SetTint` without touching `color`.
#include "platform/core/Component.h"
#include "platform/render/Color.h"
#include "platform/ui/UIDrawable.h"

namespace carrom {

class Canvas;

class Graphic : public Component, public UIDrawable {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    void SetTint(const Color& tint) { _tint = tint; }
    const Color& tint() const { return _tint; }
    // color x tint x canvas-group alpha, as drawn.
    Color32 DrawColor(const Color& base, float alpha) const {
        Color c = base * _tint;
        c.a *= alpha;
        return c.ToColor32();
    }
    Canvas* canvas() const;
    bool WantsUpdate() const override { return false; }

private:
    Color _tint = Color::White();
};

}  // namespace carrom
