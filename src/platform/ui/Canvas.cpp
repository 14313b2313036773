/*
 * Walks the canvas's object tree to lay it out, draw it and find what lies under a point. Each
 * walk hands the parent's frame down; drawing and raycasting also pass on alpha, blocking and
 * clip. Draw and Raycast both update the layout first and visit parents before children, so the
 * last hit found is the top one. Inactive objects and those waiting to be destroyed are skipped
 * with all below them. Enabled root canvases sit in a registry that Ordered sorts.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/Painter.h"
#include "platform/render/Screen.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace carrom {
namespace {

// Holds plain pointers without owning them; OnDisable must take a canvas out before it goes away.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> all;
    return all;
}

// What a node inherits from the nodes above it.
struct NodeState {
    UIFrame frame;
    float alpha = 1;
    bool blocks = true;
    bool clipped = false;
    // In window pixels, and meaningful only while clipped is true.
    Rect clip;
};

// A disabled component counts as missing, so switching off a group, mask or layout drops its
// effect.
template <typename T>
T* Enabled(const GameObject* g) {
    auto* c = g->GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// Starts from a copy of the parent's state, so an object without a RectTransform keeps its
// parent's frame. The root's frame is already final. The frame comes first because the mask below
// takes its bounds.
NodeState Enter(const GameObject* g, const NodeState& parent, bool isRoot, float extraScale) {
    NodeState s = parent;
    if (!isRoot)
        if (auto* rt = g->GetComponent<RectTransform>()) s.frame = rt->ComputeFrame(parent.frame, extraScale);
    if (auto* group = Enabled<CanvasGroup>(g)) {
        // Under a parent alpha of 0.5, a group of 0.5 gives 0.25, or 0.5 if it ignores its
        // parents.
        s.alpha = (group->ignoreParentGroups ? 1.0f : s.alpha) * group->alpha;
        s.blocks = (group->ignoreParentGroups ? true : s.blocks) && group->blocksRaycasts;
    }
    if (Enabled<RectMask2D>(g)) {
        Rect b = s.frame.Bounds();
        // Nested masks can only shrink the clip, never widen it.
        s.clip = s.clipped ? Rect::Intersect(s.clip, b) : b;
        s.clipped = true;
    }
    return s;
}

// Rectangles that only touch don't overlap: spans 0..10 and 10..20 fail on 10 < 10.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// Sizes first, from the leaves up, so a group that fits its content sees its children's
// fitted sizes; then places, from the root down.
void FitNode(GameObject* g) {
    if (!g->activeSelf() || g->IsDestroyPending()) return;
    for (size_t i = 0; i < g->children().size(); ++i) FitNode(g->children()[i].get());
    if (auto* layout = Enabled<LayoutGroup>(g)) layout->FitSelf();
}

void LayoutNode(GameObject* g, const UIFrame& parent, bool isRoot) {
    if (!g->activeSelf() || g->IsDestroyPending()) return;
    UIFrame f = parent;
    auto* rt = isRoot ? nullptr : g->GetComponent<RectTransform>();
    if (rt) f = rt->ComputeFrame(parent);
    // Must come before the children are visited, since their frames are computed from what the
    // group has just arranged.
    if (auto* layout = Enabled<LayoutGroup>(g)) layout->Arrange(f);
    for (size_t i = 0; i < g->children().size(); ++i) LayoutNode(g->children()[i].get(), f, false);
}

void DrawNode(GameObject* g, const NodeState& parent, bool isRoot, Painter& painter) {
    if (!g->activeSelf() || g->IsDestroyPending()) return;
    auto* sel = g->GetComponent<Selectable>();
    NodeState s = Enter(g, parent, isRoot, sel ? sel->visualScale() : 1.0f);
    if (s.alpha <= 0.002f) return;
    // Pushed only where the clip differs from the parent's; the same flag decides the pop at the
    // end, which keeps the painter's clip stack balanced.
    bool pushed = s.clipped && (!parent.clipped || !(s.clip == parent.clip));
    if (pushed) painter.PushClip(s.clip);
    // A node outside the clip draws nothing itself, but its children are still visited, as they
    // may reach back inside.
    bool visible = !s.clipped || Overlaps(s.frame.Bounds(), s.clip);
    UIDrawContext ctx{painter, s.frame, s.alpha, painter.backend().DrawsPixels()};
    const auto& comps = g->components();
    if (visible) {
        for (size_t i = 0; i < comps.size(); ++i)
            if (auto* d = dynamic_cast<UIDrawable*>(comps[i].get()); d && comps[i]->enabled()) d->DrawUI(ctx);
    }
    for (size_t i = 0; i < g->children().size(); ++i) DrawNode(g->children()[i].get(), s, false, painter);
    if (visible) {
        for (size_t i = 0; i < comps.size(); ++i)
            if (auto* d = dynamic_cast<UIDrawable*>(comps[i].get()); d && comps[i]->enabled())
                d->DrawUIAfterChildren(ctx);
    }
    // Clears any rotation left by the drawing above, so it doesn't carry over to the next node.
    painter.ClearRotation();
    if (pushed) painter.PopClip();
}

void RaycastNode(GameObject* g, const NodeState& parent, bool isRoot, Vector2 p, UIRaycastHit& hit) {
    if (!g->activeSelf() || g->IsDestroyPending()) return;
    // The scale is fixed at 1 here, so a selectable's visual scale changes its picture but not the
    // area that takes the pointer.
    NodeState s = Enter(g, parent, isRoot, 1.0f);
    if (s.clipped && !s.clip.Contains(p)) return;
    // A node that doesn't block is passed over, but its children are still tried: a group below
    // that ignores its parents can block again. Objects without a RectTransform have no area of
    // their own.
    if (s.blocks && (isRoot || g->GetComponent<RectTransform>()) && s.frame.Contains(p)) {
        for (auto& c : g->components()) {
            auto* graphic = dynamic_cast<Graphic*>(c.get());
            if (graphic && graphic->enabled() && graphic->raycastTarget) {
                hit = {graphic, g};  // later in draw order means on top
                break;
            }
        }
    }
    for (size_t i = 0; i < g->children().size(); ++i) RaycastNode(g->children()[i].get(), s, false, p, hit);
}

}  // namespace

// For a 540 x 1200 window and a 1080 x 1920 reference the ratios are 0.5 and 0.625. Expand takes
// 0.5, which makes the canvas 1080 x 2400 units.
float Canvas::scaleFactor() const {
    float w = static_cast<float>(Screen::width) / std::max(1.0f, referenceResolution.x);
    float h = static_cast<float>(Screen::height) / std::max(1.0f, referenceResolution.y);
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(w, h);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blends the logarithms, so halving and doubling cancel out: ratios 0.5 and 2 at m = 0.5 give
    // 1, where a plain average would give 1.25.
    return std::exp2(std::log2(w) * (1 - m) + std::log2(h) * m);
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {Screen::width / s, Screen::height / s};
}

// The rectangle is in window pixels while the scale turns canvas units into pixels for the nodes
// below.
UIFrame Canvas::RootFrame() const {
    UIFrame f;
    f.rect = {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    f.pivot = f.rect.center();
    float s = scaleFactor();
    f.scale = {s, s};
    return f;
}

void Canvas::UpdateLayout() {
    FitNode(gameObject());
    LayoutNode(gameObject(), RootFrame(), true);
}

void Canvas::Draw(Painter& painter) {
    UpdateLayout();
    NodeState root;
    root.frame = RootFrame();
    DrawNode(gameObject(), root, true, painter);
    painter.Flush();
}

bool Canvas::Raycast(Vector2 point, UIRaycastHit& hit) {
    UpdateLayout();
    hit = {};
    NodeState root;
    root.frame = RootFrame();
    RaycastNode(gameObject(), root, true, point, hit);
    return hit.graphic != nullptr;
}

// Returns the live registry, sorted in place: enabling or disabling a root canvas while looping
// over it changes the list.
const std::vector<Canvas*>& Canvas::Ordered() {
    // Insertion sort: stable, in place (std::stable_sort takes a buffer every frame) and
    // linear for the already sorted list of most frames.
    auto& all = Registry();
    for (size_t i = 1; i < all.size(); ++i)
        for (size_t j = i; j > 0 && all[j]->sortingOrder < all[j - 1]->sortingOrder; --j)
            std::swap(all[j], all[j - 1]);
    return all;
}

void Canvas::OnEnable() {
    // A canvas inside another draws as part of it.
    if (gameObject()->parent() && gameObject()->parent()->GetComponentInParent<Canvas>()) return;
    Registry().push_back(this);
}

// A nested canvas was never registered, and for it this does nothing.
void Canvas::OnDisable() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

}  // namespace carrom
