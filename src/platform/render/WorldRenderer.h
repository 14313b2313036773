#pragma once
// WorldRenderer: draws the enabled sprite renderers through the main camera, lowest
// sorting order first.
#include <vector>

namespace carrom {

class Painter;
class SpriteRenderer;
class Camera;

class WorldRenderer {
public:
    // Returns the number of sprites drawn; nothing without a main camera.
    int Draw(Painter& painter);

private:
    void DrawOne(Painter& painter, const Camera& camera, const SpriteRenderer& r);
    std::vector<SpriteRenderer*> _order;  // reused every frame
};

}  // namespace carrom
