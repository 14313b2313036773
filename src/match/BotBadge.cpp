/*
 * Builds the badge as a panel with a centred label and returns it inactive, so the caller has to
 * activate it.
 */
#include "match/BotBadge.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UIStyle.h"

namespace carrom {

GameObject* BotBadge::Create(GameObject* parent, Vector2 at, float height) {
    // The width follows the height: a height of 20 gives a width of 54.
    const Vector2 size{height * 2.7f, height};
    Image* pill = UIFactory::CreatePanel(parent, Name, UIStyle::Accent, height / 2);
    UIKit::Put(pill, {0.5f, 0.5f}, at, size);
    pill->outlineWidth = 3;
    pill->outlineColor = Color::Hex(0x1b2340);
    pill->raycastTarget = false;
    Text* label = UIKit::Label(pill->gameObject(), "Label", Caption, height * 0.62f, {0, 0}, size,
                               TextAnchor::MiddleCenter, Color::Hex(0x1b2340), true);
    label->shadowColor = Color::Clear();
    // The label is a child of the pill, so this hides both.
    pill->gameObject()->SetActive(false);
    return pill->gameObject();
}

}  // namespace carrom
