/*
 * Shows the chosen option as a caption and opens a list of all options on a click. Show builds a
 * cover and a list directly under the canvas's object, and Hide destroys both, so each opening
 * reflects the current options. A click on an item sets the value and then hides the list; a click
 * on the cover only hides it. One shared reference tracks the open dropdown, so opening one closes
 * the other.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {
namespace {
Ref<Dropdown>& OpenOne() {
    static Ref<Dropdown> open;
    return open;
}
constexpr float kListPadding = 12;
}  // namespace

Dropdown* Dropdown::Expanded() {
    return OpenOne().get();
}

// With no options the upper bound would be -1, below the lower one, which std::clamp doesn't
// allow. With three options, 5 becomes 2 and -1 becomes 0.
int Dropdown::Clamp(int v) const {
    if (options.empty()) return 0;
    return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int v) {
    v = Clamp(v);
    // Choosing the current value again raises no event, but the caption is still refreshed.
    if (v == _value) {
        RefreshShownValue();
        return;
    }
    // Stored before the event is raised, so listeners already see the new value and caption.
    _value = v;
    RefreshShownValue();
    onValueChanged.Raise(v);
}

void Dropdown::SetValueWithoutNotify(int v) {
    _value = Clamp(v);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

// Resets the value to 0 without raising onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    _value = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // Clamped again because options can be changed from outside and may have become shorter than
    // _value.
    if (auto* c = captionText.get()) c->text = options.empty() ? std::string{} : options[Clamp(_value)].text;
}

void Dropdown::Start() {
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    // The list hangs under the canvas, not under this object, so it would stay on screen if it
    // weren't closed here.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    if (IsExpanded() || options.empty() || !IsInteractable()) return;
    if (auto* other = Expanded()) other->Hide();
    Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
    auto* rt = GetComponent<RectTransform>();
    if (!canvas || !rt) return;
    GameObject* root = canvas->gameObject();
    float s = canvas->scaleFactor();
    // In window pixels; the divisions by s below turn it into canvas units.
    Rect me = rt->screenRect();

    // A transparent cover under the list: a press anywhere else closes it.
    GameObject* blocker = GameObject::Create("Blocker", root);
    blocker->AddComponent<RectTransform>()->Stretch();
    blocker->AddComponent<Image>()->color = Color{0, 0, 0, 0.25f};
    // The cover is not a child of the dropdown and may outlive it, hence the Ref that is tested
    // before use.
    blocker->AddComponent<Button>()->onClick.Listen([self = Ref<Dropdown>(this)] {
        if (self) self->Hide();
    });

    // At least one row is shown, even if maxVisibleItems is 0 or less. With 10 options, a maximum
    // of 6 and rows of 80, the height is 6 * 80 + 2 * 12 = 504.
    int visible = std::min<int>(static_cast<int>(options.size()), std::max(1, maxVisibleItems));
    float height = visible * itemHeight + 2 * kListPadding;
    float canvasHeight = canvas->size().y;
    float below = me.yMax() / s + 8;
    // Opens upward only if the list doesn't fit below and does fit above. On a canvas 1920 high, a
    // dropdown from 1500 to 1580 with that 504 list would end at 2092, while above it 1500 - 8 -
    // 504 = 988 leaves room.
    bool upward = below + height > canvasHeight && me.y / s - 8 - height >= 0;
    // Made after the cover under the same parent, so it is drawn over it and gets the pointer
    // first.
    GameObject* list = GameObject::Create("Dropdown List", root);
    auto* lrt = list->AddComponent<RectTransform>();
    lrt->anchorMin = lrt->anchorMax = {0, 1};
    // The pivot is the edge next to the dropdown: the list's bottom when it opens upward, its top
    // otherwise. Positions count from the canvas's top left with y negative downward, so the
    // example above gives -(1500 - 8) = -1492.
    lrt->pivot = {0, upward ? 0.0f : 1.0f};
    lrt->anchoredPosition = {me.x / s, upward ? -(me.y / s - 8) : -below};
    lrt->sizeDelta = {me.width / s, height};
    auto* bg = list->AddComponent<Image>();
    bg->color = listColor;
    bg->cornerRadius = 24;
    bg->shadowColor = {0, 0, 0, 0.45f};
    bg->shadowBlur = 24;
    list->AddComponent<RectMask2D>();
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->movementType = ScrollRect::MovementType::Clamped;

    GameObject* content = GameObject::Create("Content", list);
    auto* crt = content->AddComponent<RectTransform>();
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    crt->pivot = {0.5f, 1};
    // Tall enough for every row: 10 * 80 + 24 = 824 in the example, 320 more than the list shows.
    // That is also the furthest start position set below: for value 7, min(7, 4) * 80 = 320.
    crt->sizeDelta = {0, options.size() * itemHeight + 2 * kListPadding};
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    layout->padding = {kListPadding, kListPadding, kListPadding, kListPadding};
    layout->fitContentHeight = true;
    scroll->content = crt;
    BuildItems(content);
    // Show the selected item.
    if (static_cast<int>(options.size()) > visible)
        crt->anchoredPosition.y =
            std::min<float>(_value, static_cast<float>(options.size() - visible)) * itemHeight;

    _list = list;
    _blocker = blocker;
    // Set only once everything is built; the early returns above leave no dropdown marked as open.
    OpenOne() = this;
}

void Dropdown::BuildItems(GameObject* content) {
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = GameObject::Create("Item " + std::to_string(i), content);
        auto* irt = item->AddComponent<RectTransform>();
        irt->sizeDelta = {0, itemHeight};
        auto* img = item->AddComponent<Image>();
        bool selected = static_cast<int>(i) == _value;
        img->color = selected ? selectedItemColor : itemColor;
        img->cornerRadius = 18;
        auto* button = item->AddComponent<Button>();
        // The index is captured by value, so each row keeps its own number. Picking the selected
        // row raises no event but still closes the list.
        button->onClick.Listen([self = Ref<Dropdown>(this), index = static_cast<int>(i)] {
            if (!self) return;
            self->SetValue(index);
            self->Hide();
        });
        GameObject* label = GameObject::Create("Label", item);
        label->AddComponent<RectTransform>()->Stretch(28, 28, 0, 0);
        auto* t = label->AddComponent<Text>();
        t->text = options[i].text;
        t->fontSize = fontSize;
        t->color = itemTextColor;
        t->fontStyle = selected ? FontStyle::Bold : FontStyle::Normal;
        t->alignment = TextAnchor::MiddleLeft;
        t->wrap = false;
    }
}

// Does nothing when already closed. The shared reference is cleared only if it is this dropdown,
// so hiding a closed one leaves another's open list alone.
void Dropdown::Hide() {
    if (auto* l = _list.get()) GameObject::Destroy(l);
    if (auto* b = _blocker.get()) GameObject::Destroy(b);
    _list = nullptr;
    _blocker = nullptr;
    if (OpenOne() == this) OpenOne() = nullptr;
}

}  // namespace carrom
