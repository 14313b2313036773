#pragma once
// ArrowButtonController: the room carousel's arrows (previous and next card, each usable only
// where there is a card to go to) and its quick-play button (a search in any room).
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace carrom {

class Button;
class CardScrollSnap;

class ArrowButtonController : public Component {
public:
    Ref<CardScrollSnap> carousel;
    Ref<Button> leftArrow, rightArrow;

    void OnLeftClicked();
    void OnRightClicked();
    void OnPlayVsPlayer();

    void Update() override;
};

}  // namespace carrom
