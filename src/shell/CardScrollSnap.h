#pragma once
// CardScrollSnap: a horizontal scroll view whose content holds one child per card; releasing
// a drag glides to the nearest card, and GoToCard glides to a chosen one (the room cards'
// arrow buttons).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/ScrollRect.h"

namespace carrom {

class CardScrollSnap : public Component {
public:
    Ref<ScrollRect> scroll;  // null: the ScrollRect on this object
    float snapSpeed = 10;    // fraction of the remaining way per second

    // Counts the content's cards and spreads their positions over 0..1.
    void InitializeCards();
    void GoToCard(int index);
    int GetCurrentIndex() const { return _target; }
    int GetCardCount() const { return _count; }
    bool isSnapping() const { return _snapping; }
    const std::vector<float>& positions() const { return _positions; }

    // Drag notifications (wired to the scroll view's drag events).
    void OnDragBegan();
    void OnDragEnded();

    // Card i of n sits at i / (n − 1); none with fewer than two cards.
    static std::vector<float> SnapPositions(int count);
    // The card whose position is nearest `position`, the first on a tie; -1 without cards.
    static int NearestCard(const std::vector<float>& positions, float position);
    // One frame of the glide towards `target`.
    static float SnapStep(float position, float target, float deltaTime, float snapSpeed);

    void Start() override;
    void Update() override;

private:
    ScrollRect* View();
    int _count = 0;
    std::vector<float> _positions;
    int _target = 0;
    bool _snapping = false;
    Subscription _begin, _end;
};

}  // namespace carrom
