#include "platform/ui/BackKey.h"

namespace carrom {

Event<>& BackKey::onBack() {
    static Event<> event;
    return event;
}

}  // namespace carrom
