/*
 * Climbs from the object to the top; an enabled group that is not interactable refuses at once,
 * even if it also ignores its parents.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace carrom {

bool CanvasGroup::AllowsInteraction(const GameObject* object) {
    for (const GameObject* g = object; g; g = g->parent()) {
        auto* group = g->GetComponent<CanvasGroup>();
        if (!group || !group->enabled()) continue;
        if (!group->interactable) return false;
        if (group->ignoreParentGroups) return true;
    }
    return true;
}

}  // namespace carrom
