#pragma once
// UIFactory: builds the standard widgets with the game's look, as object trees a screen
// can hold and find by path: a button is an image with a Button and a child "Label"; a
// switch has "Track/On" and "Track/KnobArea/Knob"; a slider "Background",
// "Fill Area/Fill" and "Handle Slide Area/Handle"; a field "Placeholder" and "Text"; a
// dropdown "Label" and "Arrow"; a scroll view holds its "Content". Each call returns the
// widget's main component; place it through the RectTransform on its object.
#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace carrom {

class Canvas;
class GameObject;

enum class ButtonStyle { Primary, Success, Secondary, Danger, Ghost };

class UIFactory {
public:
    // A root object with a Canvas (and its full-screen RectTransform).
    static Canvas* CreateCanvas(const std::string& name, int sortingOrder = 0);
    // An empty element: an object with a RectTransform of `size`.
    static RectTransform* CreateRect(GameObject* parent, const std::string& name, Vector2 size = {100, 100});
    static Image* CreatePanel(GameObject* parent, const std::string& name, Color color = Color::Hex(0x22305a),
                              float radius = 40);
    static Image* CreateImage(GameObject* parent, const std::string& name, std::shared_ptr<Sprite> sprite,
                              Vector2 size);
    static Text* CreateText(GameObject* parent, const std::string& name, const std::string& text,
                            float fontSize = 42, TextAnchor alignment = TextAnchor::MiddleLeft,
                            Color color = Color::White());
    static Button* CreateButton(GameObject* parent, const std::string& name, const std::string& label,
                                ButtonStyle style = ButtonStyle::Primary, Vector2 size = {560, 130});
    // A row with a label on the left and a sliding switch on the right.
    static Toggle* CreateSwitch(GameObject* parent, const std::string& name, const std::string& label,
                                bool on, Vector2 size = {900, 110});
    // A check box with a label to its right.
    static Toggle* CreateCheckbox(GameObject* parent, const std::string& name, const std::string& label,
                                  bool on, Vector2 size = {900, 100});
    static Slider* CreateSlider(GameObject* parent, const std::string& name, float minValue, float maxValue,
                                float value, Vector2 size = {900, 96});
    static Dropdown* CreateDropdown(GameObject* parent, const std::string& name,
                                    const std::vector<std::string>& options, Vector2 size = {900, 116});
    static InputField* CreateInputField(GameObject* parent, const std::string& name,
                                        const std::string& placeholder,
                                        ContentType type = ContentType::Standard, Vector2 size = {900, 116});
    // A clipped, draggable area; its "Content" gets a vertical (or horizontal) layout
    // that grows with the children added to it.
    static ScrollRect* CreateScrollView(GameObject* parent, const std::string& name, Vector2 size,
                                        bool vertical = true, float spacing = 24);
};

}  // namespace carrom
