#pragma once
// UIKit: the pieces every screen is made of — labels, pictures, cards, rows, status lines,
// overlays and modals, header and tab bars, form fields, buttons, scroll lists with their
// empty state, and a slot for a busy indicator — built on UIFactory with the game's look,
// so all screens read as one app and a new panel is a few dozen lines. Object names are the
// automation paths. Pictures come in as sprites: the caller picks them from the art.
//
//   Canvas* canvas = UIFactory::CreateCanvas("FriendsCanvas");
//   GameObject* root = canvas->gameObject();
//   UIKit::HeaderBar header = UIKit::Header(root, "Header", "Friends", backIcon);
//   UIKit::TabBar* tabs = UIKit::Tabs(root, "Tabs", {"Friends", "Requests"});
//   UIKit::Put(tabs, {0.5f, 1}, {0, -200}, {1000, 120});
//   UIKit::ListView* list = UIKit::ScrollList(root, "List", {1000, 1200}, "No friends yet");
//   UIKit::ListRow row = UIKit::Row(list->content.get(), "amir", "amir", "Online");
//   UIKit::PrimaryButton(row.trailing, "Challenge", "Challenge", 300);
//   list->Refresh();  // hides "No friends yet" now that a row is in
//
// Placed helpers (Label, Picture, PlacedButton) take a centre point and a box in canvas
// units from the parent's centre; stacked ones (Card, ButtonRow, Field, StatusLine, Row)
// take only a size and are arranged by the layout of the object they are added to.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIStyle.h"

namespace carrom {
class Canvas;
class GameObject;
}  // namespace carrom

namespace carrom::UIKit {

inline constexpr Color DimColor{0.02f, 0.03f, 0.08f, 0.72f};
inline constexpr Color ErrorColor = Color::Hex(0xff6b6b);
inline constexpr float FormWidth = 900;

// Fixed size at an anchor of the parent (anchor == pivot); returns the element's rectangle.
RectTransform* Put(Component* c, Vector2 anchor, Vector2 at, Vector2 size);

// One line of text centred on `at` in a `box`, shrunk to fit, with a soft shadow.
Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vector2 at,
            Vector2 box, TextAnchor align = TextAnchor::MiddleLeft, Color color = UIStyle::TextPrimary,
            bool bold = false);
// A picture that lets presses through; its aspect is kept.
Image* Picture(GameObject* parent, const std::string& name, std::shared_ptr<Sprite> sprite, Vector2 at,
               Vector2 size);
Button* PlacedButton(GameObject* parent, const std::string& name, const std::string& label, ButtonStyle style,
                     Vector2 at, Vector2 size = {400, UIStyle::ButtonHeight});

// Runs `handler` on `owner` at each click of `button` for as long as the owner lives; a
// missing button is skipped. `handler` is a member function of the owner or a callable that
// takes it:
//   UIKit::OnClick(closeButton, this, &WithdrawPanelUI::Close);
//   UIKit::OnClick(button, this, [](StrikerCell& c) { c.OnClicked.Raise(&c); });
template <class Owner, class Handler>
void OnClick(Button* button, Owner* owner, Handler handler) {
    if (!button) return;
    button->onClick.Listen([self = Ref<Owner>(owner), handler] {
        if (Owner* o = self.get()) std::invoke(handler, *o);
    });
}
template <class Owner, class Handler>
void OnClick(const Ref<Button>& button, Owner* owner, Handler handler) {
    OnClick(button.get(), owner, std::move(handler));
}

// Stacked buttons of the standard height: the main action and the others.
Button* PrimaryButton(GameObject* parent, const std::string& name, const std::string& label,
                      float width = FormWidth);
Button* SecondaryButton(GameObject* parent, const std::string& name, const std::string& label,
                        float width = FormWidth);
// A row of buttons (or other widgets) laid out left to right.
GameObject* ButtonRow(GameObject* parent, const std::string& name, float width = FormWidth,
                      float spacing = 40, float height = UIStyle::ButtonHeight + 20,
                      TextAnchor align = TextAnchor::MiddleCenter);

// A rounded panel that stacks what is added to it under an optional title and grows to fit.
GameObject* Card(GameObject* parent, const std::string& name, const std::string& title, float width = 1000);

// A status line: one line of secondary text, reserved even when empty so nothing jumps.
enum class Tone { Info, Error, Success };
Text* StatusLine(GameObject* parent, const std::string& name, const std::string& text = {},
                 float width = FormWidth);
void SetStatus(Text* line, const std::string& text, Tone tone = Tone::Info);
// A panel's status line under its form or action: what the last press did, centred like the
// buttons around it. `lines` 2 wraps a long message at the normal size instead of shrinking it.
Text* FormStatus(GameObject* parent, const std::string& name, float width = FormWidth, int lines = 1);
// Grows or shrinks a stacked text's height to its wrapped lines (at least `minHeight`).
void FitHeight(Text* text, float minHeight = 0);

// A dimmed full-screen layer that takes every press, with a card of `cardSize` in its middle.
// The layer starts shown; screens hide it until needed.
struct Overlay {
    GameObject* root = nullptr;  // the dimmed layer: show and hide this
    GameObject* card = nullptr;  // place content in it (fixed size, nothing stacked)
};
Overlay DimmedCard(GameObject* parent, const std::string& name, Vector2 cardSize);

// A modal: a dimmed layer over everything with a centred card that stacks its content
// (title, message, fields, a button row) and grows to fit. Starts hidden.
struct Modal {
    GameObject* root = nullptr;   // the dimmed layer: show and hide this
    GameObject* panel = nullptr;  // stacked content goes here
    Text* title = nullptr;
    Text* message = nullptr;  // secondary text under the title; wraps
};
Modal ModalPanel(GameObject* parent, const std::string& name, float width = 960);

// The bar across the top of a screen: an optional back button on the left, the title, and
// a "Right" slot for counters or buttons.
struct HeaderBar {
    GameObject* bar = nullptr;
    Text* title = nullptr;
    Button* back = nullptr;       // "Back"; null when none was asked for
    GameObject* right = nullptr;  // "Right": right-aligned row
};
HeaderBar Header(GameObject* parent, const std::string& name, const std::string& title, bool withBack,
                 std::shared_ptr<Sprite> backIcon = nullptr, float height = 170);

// A row of tabs (one button per label, named by the label); exactly one is selected.
class TabBar : public Component {
public:
    std::vector<Ref<Button>> tabs;
    Event<int> onTabSelected;  // index, raised when the selection changes by a press or Select

    int selected() const { return _selected; }
    // Selects a tab (out-of-range indexes are ignored); `notify` false only restyles.
    void Select(int index, bool notify = true);
    bool WantsUpdate() const override { return false; }

private:
    int _selected = -1;
};
TabBar* Tabs(GameObject* parent, const std::string& name, const std::vector<std::string>& labels,
             Vector2 size = {1000, 120});

// A labelled input: the caption above the field.
struct FormField {
    GameObject* root = nullptr;
    Text* label = nullptr;
    InputField* field = nullptr;  // "Input" under the root
};
FormField Field(GameObject* parent, const std::string& name, const std::string& label,
                const std::string& placeholder, ContentType type = ContentType::Standard,
                float width = FormWidth);

// A vertical scroll list whose "Empty" state shows while the list holds no rows.
class ListView : public Component {
public:
    Ref<ScrollRect> scroll;
    Ref<GameObject> content;     // rows go here
    Ref<GameObject> emptyState;  // shown while there are no rows
    Ref<Text> emptyText;

    // Rows now in the list (rows being destroyed do not count).
    int RowCount() const;
    // Removes every row and shows the empty state.
    void Clear();
    // Shows or hides the empty state after rows were added or removed.
    void Refresh();
    void SetEmptyMessage(const std::string& message);
    bool WantsUpdate() const override { return false; }
};
ListView* ScrollList(GameObject* parent, const std::string& name, Vector2 size,
                     const std::string& emptyMessage);

// One row of a list: a title over a subtitle on the left and a "Trailing" slot on the right
// for an amount, a badge or a button.
struct ListRow {
    GameObject* root = nullptr;
    Text* title = nullptr;
    Text* subtitle = nullptr;
    GameObject* trailing = nullptr;
};
ListRow Row(GameObject* parent, const std::string& name, const std::string& title,
            const std::string& subtitle = {}, Vector2 size = {960, 150});

// A centred message for a list or panel with nothing to show.
Text* EmptyState(GameObject* parent, const std::string& name, const std::string& message,
                 Vector2 size = {900, 200});

// Where a screen's busy indicator sits: a square slot holding `icon` (a spinner picture),
// hidden until the screen is busy. A spinner component attached to it turns the icon.
Image* BusySlot(GameObject* parent, const std::string& name, std::shared_ptr<Sprite> icon, Vector2 at,
                float size = 110);

}  // namespace carrom::UIKit
