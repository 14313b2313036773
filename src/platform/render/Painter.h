#pragma once
// Painter: turns shapes (rounded rectangles with gradients, soft shadows, outlines,
// circles, pies, radially filled images) into anti-aliased triangles and batches them
// for the backend; textures are drawn in order between the batches. All coordinates are
// window pixels. The buffers are reused from frame to frame.
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/render/ShapeCache.h"
#include "platform/render/Sprite.h"

namespace carrom {

class Painter {
public:
    explicit Painter(RenderBackend& backend) : _backend(backend) {}

    RenderBackend& backend() { return _backend; }
    // Once per frame, before the first shape.
    void BeginFrame() { _shapes.BeginFrame(); }
    // Sends what is batched to the backend (also done by every texture draw and clip change).
    void Flush();

    // Rounded rectangle with a vertical gradient; `feather` is the width in pixels over
    // which the edge fades (1 for a crisp anti-aliased edge, more for soft shadows).
    void FillRoundedRect(const Rect& r, float radius, Color32 top, Color32 bottom, float feather = 1.0f);
    void FillRoundedRect(const Rect& r, float radius, Color32 c) { FillRoundedRect(r, radius, c, c); }
    void StrokeRoundedRect(const Rect& r, float radius, float width, Color32 c);
    // A drop shadow under a rounded rectangle: `blur` pixels of soft edge.
    void Shadow(const Rect& r, float radius, float blur, Color32 c);
    void FillCircle(Vector2 center, float radius, Color32 c) {
        FillRoundedRect({center.x - radius, center.y - radius, 2 * radius, 2 * radius}, radius, c, c);
    }
    // Part of the ellipse inscribed in `r`: from `startDeg` (0 = right, 90 = up) turning
    // `sweepDeg` (positive counter-clockwise on screen).
    void FillPie(const Rect& r, float startDeg, float sweepDeg, Color32 c);
    // A texture region drawn into `r`, keeping only the part swept from `startDeg` by
    // `sweepDeg` around the centre of `r` (the radial fill of an image). `uv` is 0..1.
    void FillRadialTextured(const Texture& t, const Rect& uv, const Rect& r, float startDeg, float sweepDeg,
                            Color32 tint);
    // A texture region drawn into the ellipse inscribed in `r`, its rim anti-aliased (a round
    // picture from a square one). `uv` is 0..1.
    void FillEllipseTextured(const Texture& t, const Rect& uv, const Rect& r, Color32 tint);
    // A texture region stretched into `r` with its 9-slice borders (pixels of the
    // texture, drawn at `borderScale` screen pixels per texture pixel) kept.
    void DrawSliced(const Texture& t, const Rect& source, const SpriteBorder& border, float borderScale,
                    const Rect& r, Color32 tint);
    void DrawTexture(const Texture& t, const TextureDraw& d);

    // Rotation applied to the shapes that follow: `degrees` counter-clockwise on screen
    // about `pivot`. Textures take their own angle.
    void SetRotation(Vector2 pivot, float degrees);
    void ClearRotation() { _rotating = false; }

    void PushClip(const Rect& clip);
    void PopClip();
    const Rect* currentClip() const { return _clips.empty() ? nullptr : &_clips.back(); }

private:
    void BeginBatch(const Texture* texture);
    // Draws `shape` at `r` from the shape cache; false when it is not cached (yet).
    bool DrawCachedShape(const Rect& r, const ShapeCache::Shape& shape);
    int AddVertex(Vector2 p, Color32 c, Vector2 uv = {});
    void AddTriangle(int a, int b, int c);
    // Outline of a rounded rectangle: points and outward normals, clockwise from the
    // top-left corner's start.
    void Outline(const Rect& r, float radius, int segments, std::vector<Vector2>& points,
                 std::vector<Vector2>& normals);

    RenderBackend& _backend;
    ShapeCache _shapes;
    std::vector<Vertex> _vertices;
    std::vector<int> _indices;
    const Texture* _batchTexture = nullptr;
    std::vector<Rect> _clips;
    std::vector<Vector2> _points, _normals, _points2, _normals2;
    bool _rotating = false;
    Vector2 _pivot;
    float _cos = 1, _sin = 0;
};

}  // namespace carrom
