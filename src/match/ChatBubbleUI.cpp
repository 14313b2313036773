/*
 * Show fills the bubble and sets a deadline on unscaled time, and Update hides the bubble once
 * that passes; a negative deadline means none is pending.
 */
#include "match/ChatBubbleUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace carrom {

void ChatBubbleUI::Start() {
    // A Show made before Start has already set the deadline, and its bubble must stay up.
    if (_hideAt < 0)
        if (GameObject* r = root.get()) r->SetActive(false);
}

void ChatBubbleUI::Show(const std::string& display, const std::shared_ptr<Sprite>& iconSprite) {
    // Without an icon object, an item with a picture falls back to its text.
    bool withIcon = iconSprite && icon;
    if (Image* i = icon.get()) {
        i->gameObject()->SetActive(withIcon);
        if (withIcon) i->sprite = iconSprite;
    }
    if (Text* t = text.get()) {
        t->gameObject()->SetActive(!withIcon);
        if (!withIcon) t->text = display;
    }
    if (GameObject* r = root.get()) r->SetActive(true);
    _hideAt = Time::unscaledTime + displaySeconds;
}

bool ChatBubbleUI::Visible() const {
    GameObject* r = root.get();
    return r && r->activeSelf();
}

void ChatBubbleUI::Update() {
    if (_hideAt >= 0 && Time::unscaledTime >= _hideAt) {
        _hideAt = -1;
        if (GameObject* r = root.get()) r->SetActive(false);
    }
}

}  // namespace carrom
