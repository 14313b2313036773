#pragma once
// Selectable: the base of the interactive widgets. It tints its target graphic for the
// normal, pressed and disabled states and shrinks slightly while pressed. It is
// interactable when `interactable` is set and every canvas group above allows it.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"

namespace carrom {

struct ColorBlock {
    Color normalColor = Color::White();
    Color pressedColor{0.8f, 0.8f, 0.8f, 1};
    Color disabledColor{0.62f, 0.62f, 0.66f, 0.7f};
    float fadeDuration = 0.08f;  // seconds
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    float pressedScale = 0.96f;  // drawn size while pressed

    bool IsInteractable() const;
    bool isPressed() const { return _pressed; }
    // Drawing-only scale of the element now.
    float visualScale() const { return _visualScale; }
    // Text of the first Text under this element (a button's label), or empty.
    std::string LabelText() const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

protected:
    // Snaps the visual state (tint, scale) without fading.
    void SnapVisuals();

private:
    Color TargetTint() const;
    bool _pressed = false;
    float _visualScale = 1;
    Color _tint = Color::White();
};

}  // namespace carrom
