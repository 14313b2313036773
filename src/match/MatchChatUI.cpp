/*
 * Runs a popup of preset chat items: one button is built per item, a click sends that item's id
 * through NetManager, and the panel then closes. An incoming id is looked up in the same item
 * list, so ids travel and the text or icon is drawn from local data. Sending sets one deadline,
 * _cooldownUntil, which blocks further sends and which Update turns into dimmed, non-interactable
 * buttons.
 */
#include "match/MatchChatUI.h"

#include "match/ChatBubbleUI.h"
#include "match/NetManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"

namespace carrom {

std::vector<ChatItemEntry> MatchChatUI::DefaultItems() {
    using K = ChatItemEntry::Kind;
    return {
        {"emoji_smile", K::Emoji, nullptr, "\u263A"},
        {"emoji_sad", K::Emoji, nullptr, "\u2639"},
        {"emoji_love", K::Emoji, nullptr, "\u2665"},
        {"emoji_star", K::Emoji, nullptr, "\u2605"},
        {"emoji_peace", K::Emoji, nullptr, "\u270C"},
        {"emoji_wow", K::Emoji, nullptr, "!!"},
        {"txt_good_shot", K::Text, nullptr, "Good shot!"},
        {"txt_well_played", K::Text, nullptr, "Well played!"},
        {"txt_hurry", K::Text, nullptr, "Hurry up!"},
        {"txt_oops", K::Text, nullptr, "Oops!"},
        {"txt_gg", K::Text, nullptr, "Good game!"},
        {"txt_thanks", K::Text, nullptr, "Thanks!"},
    };
}

void MatchChatUI::Start() {
    // The buttons are built once, here, so items must be filled before Start; entries added later
    // can still be received but get no button.
    BuildItems();
    if (Button* b = chatIconButton.get())
        b->onClick.Listen([self = Ref<MatchChatUI>(this)] {
            if (self) self->Toggle();
        });
    if (Button* b = outsideCatcherButton.get())
        b->onClick.Listen([self = Ref<MatchChatUI>(this)] {
            if (self) self->Close();
        });
    Close();
}

void MatchChatUI::BuildItems() {
    Button* tpl = itemTemplate.get();
    if (!tpl) return;
    RectTransform* tplRect = tpl->GetComponent<RectTransform>();
    // The template supplies only the size; without a RectTransform each button is 200 by 120.
    Vector2 size = tplRect ? tplRect->sizeDelta : Vector2{200, 120};
    for (const ChatItemEntry& e : items) {
        GameObject* parent =
            (e.kind == ChatItemEntry::Kind::Emoji ? emojiGridContainer : textListContainer).get();
        if (!parent) continue;
        // A copy of the template: a button with a "Label" child.
        Button* b = UIFactory::CreateButton(parent, "Item_" + e.id, e.text, ButtonStyle::Secondary, size);
        if (auto* img = b->GetComponent<Image>()) {
            if (e.icon) img->sprite = e.icon;
            img->color.a = e.hideBackground ? 0.0f : 1.0f;
        }
        if (GameObject* label = b->gameObject()->FindChild("Label")) {
            label->SetActive(!e.icon);
            if (auto* t = label->GetComponent<Text>()) {
                t->text = e.text;
                if (e.kind == ChatItemEntry::Kind::Emoji) t->fontSize = 64;
            }
        }
        b->gameObject()->SetActive(true);
        // The id is copied into the handler because e refers to a list element the handler may
        // outlast; self is tested in case the popup is gone by the time of the click.
        b->onClick.Listen([self = Ref<MatchChatUI>(this), id = e.id] {
            if (self) self->SendItem(id);
        });
    }
}

bool MatchChatUI::IsOpen() const {
    GameObject* p = panelRoot.get();
    return p && p->activeSelf();
}

void MatchChatUI::Open() {
    if (GameObject* p = panelRoot.get()) p->SetActive(true);
    if (Button* c = outsideCatcherButton.get()) c->gameObject()->SetActive(true);
}

void MatchChatUI::Close() {
    if (GameObject* p = panelRoot.get()) p->SetActive(false);
    if (Button* c = outsideCatcherButton.get()) c->gameObject()->SetActive(false);
}

void MatchChatUI::Toggle() {
    if (IsOpen())
        Close();
    else
        Open();
}

bool MatchChatUI::CoolingDown() const {
    // Unscaled time keeps the wait the same when game time is slowed or stopped. A send at 10 with
    // the default 3 seconds blocks until 13, and at 13 exactly the next send passes.
    return Time::unscaledTime < _cooldownUntil;
}

void MatchChatUI::SendItem(const std::string& id) {
    if (CoolingDown()) return;
    _cooldownUntil = Time::unscaledTime + cooldownSeconds;
    if (NetManager::Instance) NetManager::Instance->SendChatMessage(id);
    Close();
}

void MatchChatUI::Update() {
    if (CanvasGroup* g = itemsCanvasGroup.get()) {
        bool cooling = CoolingDown();
        g->interactable = !cooling;
        g->alpha = cooling ? 0.4f : 1.0f;
    }
}

void MatchChatUI::OnChatMessageReceived(const std::string& by, const std::string& id) {
    for (const ChatItemEntry& e : items) {
        if (e.id != id) continue;
        std::string me = NetManager::Instance ? NetManager::Instance->MySessionId() : std::string();
        // An empty sender goes to the opponent's bubble: without the first test it would equal the
        // empty session id used when there is no NetManager.
        ChatBubbleUI* bubble = (!by.empty() && by == me ? myBubble : opponentBubble).get();
        if (bubble) bubble->Show(e.text, e.icon);
        return;
    }
}

}  // namespace carrom
