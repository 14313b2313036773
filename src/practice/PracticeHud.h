#pragma once
// PracticeHud: marks whose turn it is on the two player cards, and answers the back key by
// asking before leaving (or closing that question again).
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace carrom {

class Image;

class PracticeHud : public Component {
public:
    Ref<Image> whiteCard, blackCard;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Subscription _back;
    int _shown = -1;  // 0 white, 1 black, 2 neither
};

}  // namespace carrom
