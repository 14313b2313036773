#pragma once
// ChatBubbleUI: a speech bubble beside a player that shows a quick-chat item for a few seconds.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace carrom {

class GameObject;
class Image;
class Sprite;
class Text;

class ChatBubbleUI : public Component {
public:
    Ref<GameObject> root;
    Ref<Text> text;
    Ref<Image> icon;           // shown instead of the text for an item with a picture
    float displaySeconds = 6;  // real time after the last Show

    void Show(const std::string& display, const std::shared_ptr<Sprite>& iconSprite);
    bool Visible() const;

    void Start() override;
    void Update() override;

private:
    double _hideAt = -1;
};

}  // namespace carrom
