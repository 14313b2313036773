#pragma once
// Canvas: the root of a screen-space UI. Its reference resolution (1080 x 1920,
// portrait) is scaled to the window: `Expand` keeps the whole reference area visible
// (the canvas grows along the longer side), `MatchWidthOrHeight` blends between fitting
// the width (0) and the height (1). Canvases draw over the world, lowest
// `sortingOrder` first; children draw after their parents.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/UIFrame.h"

namespace carrom {

class Painter;
class Graphic;
class GameObject;

enum class ScreenMatchMode { Expand, MatchWidthOrHeight };

struct UIRaycastHit {
    Graphic* graphic = nullptr;
    GameObject* object = nullptr;
};

class Canvas : public Component {
public:
    int sortingOrder = 0;
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.5f;

    // Window pixels per canvas unit.
    float scaleFactor() const;
    // Canvas size in canvas units (the window divided by the scale factor).
    Vector2 size() const;
    UIFrame RootFrame() const;

    // Applies layout groups, then draws the tree.
    void Draw(Painter& painter);
    // The top-most graphic under `point` that takes raycasts, honouring canvas groups
    // and masks; false if none.
    bool Raycast(Vector2 point, UIRaycastHit& hit);
    void UpdateLayout();

    // Enabled root canvases, lowest sorting order first (ties in enable order).
    static const std::vector<Canvas*>& Ordered();

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
