#pragma once
// StrikerCell: one skin in the shop's grid — its picture and name, a checkmark or lock, the
// level lock over it, and the action button (price, "Equip" or "Using").
#include <memory>
#include <string>

#include "cosmetics/StrikerDto.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"

namespace carrom {

class Button;
class GameObject;
class Image;
class Sprite;
class Text;

class StrikerCell : public Component {
public:
    Ref<Image> icon;
    Ref<Text> nameText;
    Ref<GameObject> selectionHighlight;
    Ref<Image> statusIcon;
    std::shared_ptr<Sprite> checkmarkSprite, lockSprite;
    Ref<GameObject> lockOverlay;
    Ref<Text> lockText;
    Ref<Button> actionButton;
    Ref<Image> actionBackground;
    // The button's looks (top and bottom of its gradient): on sale or "Equip", "Using", and on
    // sale for more than the wallet holds or locked by level.
    Color defaultBackground[2], usingBackground[2], unaffordableBackground[2];
    Ref<Text> actionLabel;
    Ref<GameObject> coinIcon;

    Event<StrikerCell*> OnClicked;
    Event<StrikerCell*> OnActionClicked;

    const std::string& Code() const { return _data.code; }
    const StrikerDto& Data() const { return _data; }

    void Bind(const StrikerDto& entry, const std::shared_ptr<Sprite>& image);
    void SetSelected(bool on);
    // A skin on sale the wallet cannot pay for shows a muted button; the server still decides.
    void SetAffordable(bool affordable);

    // The cell's objects under `parent`, named `name`; its presses raise the events.
    static StrikerCell* Create(GameObject* parent, const std::string& name);

    bool WantsUpdate() const override { return false; }

private:
    void Paint(const Color (&look)[2]);
    StrikerDto _data;
};

}  // namespace carrom
