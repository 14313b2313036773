#pragma once
// MatchChatUI: the quick-chat popup of preset emoji and phrases with its cool-down; received
// items show as bubbles at the sender's side.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

class Button;
class CanvasGroup;
class ChatBubbleUI;
class GameObject;
class Sprite;

struct ChatItemEntry {
    enum class Kind { Emoji = 0, Text = 1 };
    std::string id;  // sent on the wire; both players' clients use the same ids
    Kind kind = Kind::Text;
    std::shared_ptr<Sprite> icon;
    std::string text;
    bool hideBackground = false;
};

class MatchChatUI : public SingleInstance<MatchChatUI> {
public:
    Ref<Button> chatIconButton;
    Ref<GameObject> panelRoot;
    Ref<Button> outsideCatcherButton;  // full-screen invisible button behind the panel
    std::vector<ChatItemEntry> items;
    Ref<GameObject> emojiGridContainer, textListContainer;
    Ref<Button> itemTemplate;  // hidden; its child text is "Label"
    float cooldownSeconds = 3;
    Ref<CanvasGroup> itemsCanvasGroup;
    Ref<ChatBubbleUI> myBubble, opponentBubble;

    // The quick-chat items both players' clients know.
    static std::vector<ChatItemEntry> DefaultItems();

    void SendItem(const std::string& id);
    void OnChatMessageReceived(const std::string& bySessionId, const std::string& id);
    void Open();
    void Close();
    void Toggle();
    bool IsOpen() const;
    bool CoolingDown() const;

    void Awake() override { ClaimInstance(false); }
    void Start() override;
    void Update() override;
    void OnDestroy() override { ReleaseInstance(); }

private:
    void BuildItems();
    double _cooldownUntil = -1;
};

}  // namespace carrom
