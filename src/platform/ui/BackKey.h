#pragma once
// BackKey: the device's back key (Escape on the desktop). Screens subscribe to onBack;
// the event system raises it when no text field or open list takes the key first.
#include "platform/core/Event.h"

namespace carrom {

class BackKey {
public:
    static Event<>& onBack();
    static void Press() { onBack().Raise(); }
};

}  // namespace carrom
