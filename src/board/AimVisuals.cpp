/*
 * Draws one pull as a circle, an arrow and a dotted line that share one scale, so all three agree
 * on its strength. DrawAim places the circle but never shows it; ShowCircle does that. Each part
 * may be missing and is then skipped.
 */
#include "board/AimVisuals.h"

#include <algorithm>
#include <cmath>

#include "board/AimLineDots.h"
#include "board/SceneQuery.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {
namespace {

void SetShown(GameObject* g, bool shown) {
    if (g && g->activeSelf() != shown) g->SetActive(shown);
}

}  // namespace

// With the default settings a pull of 2 gives scale 2, and a pull of 5 stops at 3.
float AimVisuals::CircleScale(float length) const {
    return std::min(length * powerCircleScalePerUnit, powerCircleMaxScale);
}

void AimVisuals::DrawAim(Vector2 at, Vector2 pull, float minDrawn) const {
    float len = pull.magnitude();
    float s = CircleScale(len);
    if (GameObject* c = powerCircle.get()) {
        c->transform().SetPosition({at.x, at.y, 0});
        c->transform().SetLocalScale({s, s});
    }
    bool drawn = len >= minDrawn;
    GameObject* arrow = aimArrow.get();
    SetShown(arrow, drawn);
    if (arrow && drawn) {
        arrow->transform().SetPosition({at.x, at.y, 0});
        // atan2 measures from the x axis while the art points up, hence the 90: an upward pull
        // gives 0 when the offset is 0.
        arrow->transform().SetEulerZ(std::atan2(pull.y, pull.x) * kRad2Deg - 90 - aimArrowSpriteOffset);
        float length = powerCircleBaseRadius * s;
        // Size stretches a sliced sprite; without a sprite the transform's scale has to carry the
        // length.
        if (auto* r = arrow->GetComponent<SpriteRenderer>(); r && r->sprite) {
            r->drawMode = SpriteDrawMode::Sliced;
            r->size = {aimArrowThickness, length};
        } else {
            arrow->transform().SetLocalScale({aimArrowThickness, length});
        }
    }
    if (AimLineDots* line = aimLine.get()) {
        // The circle's radius is passed as the back length, so the rear dots start at its rim.
        if (drawn)
            line->Show(at, pull, powerCircleBaseRadius * s);
        else
            line->Hide();
    }
}

void AimVisuals::ShowCircle(bool shown) const {
    SetShown(powerCircle.get(), shown);
}

void AimVisuals::HideAim() const {
    SetShown(powerCircle.get(), false);
    SetShown(aimArrow.get(), false);
    if (AimLineDots* line = aimLine.get()) line->Hide();
}

bool AimVisuals::IsAimPart(const GameObject* g, bool withArrowAndLine) const {
    if (IsUnder(g, powerCircle.get())) return true;
    return withArrowAndLine && (IsUnder(g, aimArrow.get()) || (aimLine && IsUnder(g, aimLine->gameObject())));
}

}  // namespace carrom
