/*
 * Lays a row of pooled dots along a shot. Show turns the pull into a count, grows the pool to
 * match, then places, fades or hides each slot; Hide only deactivates, so the dots are reused by
 * the next Show.
 */
#include "board/AimLineDots.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {

void AimLineDots::Hide() {
    for (auto& d : _pool)
        if (GameObject* g = d.get(); g && g->activeSelf()) g->SetActive(false);
}

int AimLineDots::VisibleDots() const {
    int n = 0;
    for (auto& d : _pool)
        if (GameObject* g = d.get(); g && g->activeSelf()) ++n;
    return n;
}

// Sprite, colour and order are copied only here, so later changes to them do not reach existing
// dots.
void AimLineDots::Grow(int count) {
    while (static_cast<int>(_pool.size()) < count) {
        GameObject* dot = GameObject::Create("Dot" + std::to_string(_pool.size()), gameObject());
        dot->SetActive(false);
        auto* r = dot->AddComponent<SpriteRenderer>();
        r->sprite = dotSprite;
        r->color = dotColor;
        r->sortingOrder = dotSortingOrder;
        _pool.emplace_back(dot);
    }
}

// The length of dir is the pull's strength as well as its direction, so callers must not normalize
// it.
void AimLineDots::Show(Vector2 start, Vector2 dir, float back) {
    float len = dir.magnitude();
    if (!dotSprite || len < 0.0001f) {
        Hide();
        return;
    }
    float L = minLength;
    if (lengthFromPower)
        L += (maxLength - minLength) * std::clamp(len / std::max(powerForMax, 0.01f), 0.0f, 1.0f);
    float spacing = std::max(dotSpacing, 0.01f);
    back = std::max(back, 0.0f);
    int nb = 0;
    float step = 0;
    if (back > 0.001f && backDotCount > 0) {
        nb = backDotCount;
        step = back / nb;
    }
    // With length 5, offset 0.3 and spacing 0.4 this gives 11 + 1 = 12 dots, the last at 4.7.
    int nf = static_cast<int>(std::floor((L - startOffset) / spacing)) + 1;
    if (nf < 0) nf = 0;
    int shown = std::clamp(nb + nf, 0, std::max(maxDots, 0));
    Grow(shown);

    Vector2 unit = dir / len;
    for (int i = 0; i < static_cast<int>(_pool.size()); ++i) {
        GameObject* dot = _pool[i].get();
        if (!dot) continue;
        if (i >= shown) {
            if (dot->activeSelf()) dot->SetActive(false);
            continue;
        }
        // Back dots fill the first slots, from -back to one step short of the centre, so the
        // maxDots cap drops the farthest forward dots first.
        float e = i < nb ? -(back - step * i) : spacing * (i - nb) + startOffset;
        Vector2 p = start + unit * e;
        if (clipHalfSize > 0 && (std::fabs(p.x) > clipHalfSize || std::fabs(p.y) > clipHalfSize)) {
            if (dot->activeSelf()) dot->SetActive(false);
            continue;
        }
        dot->transform().SetPosition({p.x, p.y, 0});
        // Back dots have a negative e and clamp to the start of both curves.
        float u = L > 0.001f ? std::clamp(e / L, 0.0f, 1.0f) : 0.0f;
        float s = dotBaseScale * dotScaleCurve.Evaluate(u);
        dot->transform().SetLocalScale({s, s});
        if (auto* r = dot->GetComponent<SpriteRenderer>()) r->color.a = dotAlphaCurve.Evaluate(u);
        if (!dot->activeSelf()) dot->SetActive(true);
    }
}

}  // namespace carrom
