#pragma once
// Camera: the orthographic view of the world. `orthographicSize` is half the view's
// height in world units; the view is centred on the object's position and turned with
// its rotation about the view axis. The main camera draws the world.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Color.h"

namespace carrom {

class Camera : public Component {
public:
    float orthographicSize = 5;  // world units
    Color backgroundColor = Color::Hex(0x14181f);

    // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
    static Camera* main();

    float aspect() const;         // view width / height
    float pixelsPerUnit() const;  // window pixels per world unit
    // Window pixels (origin top-left, y down) <-> world units.
    Vector2 WorldToScreenPoint(Vector2 world) const;
    Vector2 ScreenToWorldPoint(Vector2 screen) const;

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom
