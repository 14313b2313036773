#pragma once
// PracticeHud: answers the back key on the practice screen by asking before leaving (or
// closing that question again).
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace carrom {

class PracticeHud : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdate() const override { return false; }

private:
    Subscription _back;
};

}  // namespace carrom
