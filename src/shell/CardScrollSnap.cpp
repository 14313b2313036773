/*
 * Turns a scroll view into a card carousel by easing its normalized position towards one chosen
 * card. InitializeCards derives the snap positions from the content's children, GoToCard picks a
 * target, and Update moves the view until it arrives. Dragging suspends the glide, and releasing
 * picks the nearest card as the new target.
 */
#include "shell/CardScrollSnap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace carrom {

std::vector<float> CardScrollSnap::SnapPositions(int count) {
    std::vector<float> out;
    // Also keeps count - 1 from being zero below. Five cards give 0, 0.25, 0.5, 0.75 and 1.
    if (count < 2) return out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<float>(i) / static_cast<float>(count - 1));
    return out;
}

int CardScrollSnap::NearestCard(const std::vector<float>& positions, float position) {
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < static_cast<int>(positions.size()); ++i) {
        const float d = std::fabs(positions[i] - position);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

float CardScrollSnap::SnapStep(float position, float target, float deltaTime, float snapSpeed) {
    // At speed 10 a 0.02 s frame covers a fifth of the remaining way; the clamp makes frames of
    // 0.1 s or longer land on the target instead of overshooting.
    return position + (target - position) * std::clamp(deltaTime * snapSpeed, 0.0f, 1.0f);
}

ScrollRect* CardScrollSnap::View() {
    if (!scroll) scroll = GetComponent<ScrollRect>();
    return scroll.get();
}

void CardScrollSnap::Start() {
    InitializeCards();
    if (ScrollRect* s = View()) {
        _begin = s->onBeginDrag.Subscribe([this](const PointerEventData&) { OnDragBegan(); });
        _end = s->onEndDrag.Subscribe([this](const PointerEventData&) { OnDragEnded(); });
    }
}

void CardScrollSnap::InitializeCards() {
    ScrollRect* s = View();
    _count = s && s->content ? static_cast<int>(s->content->gameObject()->children().size()) : 0;
    _positions = SnapPositions(_count);
    // Keeps the current card when the list is counted again, or falls back to the last one if
    // there are now fewer.
    _target = std::clamp(_target, 0, std::max(0, _count - 1));
    _snapping = false;
}

void CardScrollSnap::GoToCard(int index) {
    // With a single card there are no positions, so every request is ignored.
    if (index < 0 || index >= static_cast<int>(_positions.size())) return;
    _target = index;
    _snapping = true;
}

void CardScrollSnap::OnDragBegan() {
    _snapping = false;
}

void CardScrollSnap::OnDragEnded() {
    ScrollRect* s = View();
    if (!s || _positions.empty()) return;
    GoToCard(NearestCard(_positions, s->horizontalNormalizedPosition()));
}

void CardScrollSnap::Update() {
    ScrollRect* s = View();
    if (!_snapping || !s) return;
    // The index is valid here: GoToCard checks it before setting _snapping, and InitializeCards
    // clears the flag when it rebuilds the positions.
    const float target = _positions[_target];
    float p =
        SnapStep(s->horizontalNormalizedPosition(), target, static_cast<float>(Time::deltaTime), snapSpeed);
    // Each step covers only part of the way, so the glide is ended by snapping once it is this
    // close.
    if (std::fabs(p - target) < 0.001f) {
        p = target;
        _snapping = false;
    }
    s->StopMovement();  // the glide, not the fling, moves it now
    s->SetHorizontalNormalizedPosition(p);
}

}  // namespace carrom
