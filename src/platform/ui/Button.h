#pragma once
// Button: raises onClick when pressed and released over it while interactable.
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace carrom {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    // Clicks it as the pointer would (nothing while not interactable).
    bool Press();
    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace carrom
