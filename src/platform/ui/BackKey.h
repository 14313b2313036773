#pragma once
// BackKey: the device's back key (Escape on the desktop). The event system presses it when no
// text field or open list takes the key first. A panel drawn over its screen takes the key as
// a layer while it is open: each press goes to the newest open layer alone, so a form over a
// list closes before the list and the list before its screen hears anything; onBack, where
// screens subscribe, is raised only while no layer is open.
//
//     void Open()  { _back = BackKey::Layer([this] { Close(); }); ... }
//     void Close() { _back.Reset(); ... }
#include <functional>

#include "platform/core/Event.h"

namespace carrom {

class BackKey {
public:
    static Event<>& onBack();
    // Holds the layer until the subscription is reset or destroyed.
    static Subscription Layer(std::function<void()> onPress);
    static void Press();
};

}  // namespace carrom
