#pragma once
// Dropdown: shows the selected option in `captionText`; a click opens a list of the
// options over the whole canvas (a scrolling one when they don't fit), and picking an
// item selects it and closes the list. A press outside the list, or the back key,
// closes it without a change. The list's objects are "Blocker" and "Dropdown List"
// (with "Content/Item <i>") under the canvas, made on opening and destroyed on closing.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace carrom {

struct DropdownOption {
    std::string text;
    std::shared_ptr<Sprite> image;
};

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    std::vector<DropdownOption> options;
    Ref<Text> captionText;
    Event<int> onValueChanged;
    // The list's look, canvas units.
    float itemHeight = 100;
    int maxVisibleItems = 5;
    Color listColor = Color::Hex(0x24325a);
    Color itemColor = Color::Hex(0x2e3f6e);
    Color selectedItemColor = Color::Hex(0xff9f2e);
    Color itemTextColor = Color::White();
    float fontSize = 40;

    int value() const { return _value; }
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(_list); }
    // The dropdown whose list is open, if any.
    static Dropdown* Expanded();

    void Start() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    int Clamp(int v) const;
    void BuildItems(GameObject* content);
    int _value = 0;
    Ref<GameObject> _list;
    Ref<GameObject> _blocker;
};

}  // namespace carrom
