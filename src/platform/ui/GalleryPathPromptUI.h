#pragma once
// GalleryPathPromptUI: the in-app fallback of the gallery picker, a modal panel on its
// own top-most canvas where the player types the path of a picture. It lives on a
// persistent object so a pick survives screen changes; every Ask is answered exactly
// once (none on Cancel, the back key, a second Ask while open, or destruction).
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/device/GalleryPicker.h"

namespace carrom {

class Button;
class InputField;
class Text;

class GalleryPathPromptUI : public Component, public GalleryPathPrompt {
public:
    static constexpr int kSortingOrder = 1000;  // over every screen's canvases

    // Registers with the gallery picker a prompt that builds this panel on first use.
    static void Install();
    // The prompt's component, built (on a persistent object) if there is none.
    static GalleryPathPromptUI* Get();
    // The existing one, or null.
    static GalleryPathPromptUI* Existing() { return _instance; }

    void Ask(const std::string& title, const std::string& mimeFilter,
             std::function<void(PickResult)> done) override;
    bool isOpen() const { return static_cast<bool>(_done); }

    // What the buttons do.
    void Open();
    void Cancel();

    Ref<Text> titleText;
    Ref<Text> hintText;
    Ref<InputField> pathField;
    Ref<Text> errorText;
    Ref<Button> cancelButton;
    Ref<Button> openButton;

    // The line naming the accepted types of a MIME filter.
    static std::string HintFor(const std::string& mimeFilter);

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    void Build();
    void Close(PickResult result);

    static inline GalleryPathPromptUI* _instance = nullptr;
    Ref<GameObject> _blocker;
    std::function<void(PickResult)> _done;
    Subscription _back;
};

}  // namespace carrom
