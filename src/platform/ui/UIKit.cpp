/*
 * Combines UIFactory's widgets into larger screen parts such as cards, dialogs, headers, tab bars,
 * form fields and lists. Parts with a fixed spot go through Put, while cards, forms and button
 * rows carry a layout group that positions whatever children the caller adds. Builders with
 * several useful parts return a small struct of pointers to them. TabBar and ListView are instead
 * components on the object they manage; the first keeps the selected index, the second counts its
 * rows afresh whenever Refresh runs and shows or hides its empty message to match.
 */
#include "platform/ui/UIKit.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom::UIKit {
namespace {

// Callers here use the result without a check, so the component's object must have a
// RectTransform. Everything UIFactory builds has one.
RectTransform* RectOf(Component* c) {
    return c->GetComponent<RectTransform>();
}

// Children keep their own heights, so differently sized buttons can share a row; align decides
// where they sit.
HorizontalLayoutGroup* Horizontal(GameObject* g, float spacing, TextAnchor align) {
    auto* h = g->AddComponent<HorizontalLayoutGroup>();
    h->spacing = spacing;
    h->childControlHeight = false;
    h->childAlignment = align;
    return h;
}

// The object's height follows from its children, which is why callers create such objects with a
// height of 0.
VerticalLayoutGroup* Vertical(GameObject* g, RectOffset padding, float spacing) {
    auto* v = g->AddComponent<VerticalLayoutGroup>();
    v->padding = padding;
    v->spacing = spacing;
    v->fitContentHeight = true;
    return v;
}

// Text meant for a vertical group: it gets a size but no position, because the group decides that.
// The explicit size replaces the 600-wide box CreateText starts with.
Text* StackedText(GameObject* parent, const std::string& name, const std::string& text, float size,
                  float width, float height, Color color, bool bold) {
    Text* t = UIFactory::CreateText(parent, name, text, size, TextAnchor::MiddleLeft, color);
    RectOf(t)->sizeDelta = {width, height};
    if (bold) t->fontStyle = FontStyle::Bold;
    return t;
}

// Both are compile-time constants, so UIStyle::Accent and Color::Hex have to remain constexpr.
constexpr Color kTabOn = UIStyle::Accent;
constexpr Color kTabOff = Color::Hex(0x283a6a);

}  // namespace

// The anchor is a fraction of the parent, with y counted upwards, and at is the offset from it:
// {0.5, 1} with {0, -120} is 120 below the middle of the top edge. Do not use it on children of a
// layout group, which positions them itself.
RectTransform* Put(Component* c, Vector2 anchor, Vector2 at, Vector2 size) {
    RectTransform* rt = RectOf(c);
    rt->Place(anchor, at, size);
    return rt;
}

// Placed from the parent's centre and kept on one line. The best-fit limit scales with the
// requested size: 42 gives a minimum of 25.2.
Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vector2 at,
            Vector2 box, TextAnchor align, Color color, bool bold) {
    Text* t = UIFactory::CreateText(parent, name, text, size, align, color);
    Put(t, {0.5f, 0.5f}, at, box);
    t->wrap = false;
    t->bestFit = true;
    t->minFontSize = size * 0.6f;
    if (bold) t->fontStyle = FontStyle::Bold;
    t->shadowColor = {0, 0, 0, 0.35f};
    return t;
}

Image* Picture(GameObject* parent, const std::string& name, std::shared_ptr<Sprite> sprite, Vector2 at,
               Vector2 size) {
    Image* i = UIFactory::CreateImage(parent, name, std::move(sprite), size);
    Put(i, {0.5f, 0.5f}, at, size);
    i->preserveAspect = true;
    // Pictures are decoration and often lie on a button, as the back icon in Header does, so they
    // must not take its presses.
    i->raycastTarget = false;
    return i;
}

// For buttons at a fixed spot, measured from the parent's centre. PrimaryButton and
// SecondaryButton set no position and suit parents with a layout group.
Button* PlacedButton(GameObject* parent, const std::string& name, const std::string& label, ButtonStyle style,
                     Vector2 at, Vector2 size) {
    Button* b = UIFactory::CreateButton(parent, name, label, style, size);
    Put(b, {0.5f, 0.5f}, at, size);
    return b;
}

Button* PrimaryButton(GameObject* parent, const std::string& name, const std::string& label, float width) {
    return UIFactory::CreateButton(parent, name, label, ButtonStyle::Primary, {width, UIStyle::ButtonHeight});
}

Button* SecondaryButton(GameObject* parent, const std::string& name, const std::string& label, float width) {
    return UIFactory::CreateButton(parent, name, label, ButtonStyle::Secondary,
                                   {width, UIStyle::ButtonHeight});
}

// Returns the empty row; the caller creates the buttons with it as their parent, and the group
// lines them up in that order.
GameObject* ButtonRow(GameObject* parent, const std::string& name, float width, float spacing, float height,
                      TextAnchor align) {
    auto* rt = UIFactory::CreateRect(parent, name, {width, height});
    Horizontal(rt->gameObject(), spacing, align);
    return rt->gameObject();
}

// The height starts at 0 and comes from the content. An empty title creates no "Title" object at
// all, so code that looks it up by path must allow for that.
GameObject* Card(GameObject* parent, const std::string& name, const std::string& title, float width) {
    Image* panel = UIFactory::CreatePanel(parent, name, UIStyle::Panel, 44);
    RectOf(panel)->sizeDelta = {width, 0};
    GameObject* card = panel->gameObject();
    Vertical(card, {50, 50, 36, 44}, 26);
    if (!title.empty()) {
        // The text is narrower than the card by the group's side padding of 50 + 50: a card 900
        // wide has room for 800. Keep the 100 in step with the padding above.
        Text* t = StackedText(card, "Title", title, 46, width - 100, 64, UIStyle::Accent, true);
        t->wrap = false;
        t->bestFit = true;
        t->minFontSize = 30;
    }
    return card;
}

Text* StatusLine(GameObject* parent, const std::string& name, const std::string& text, float width) {
    Text* t = StackedText(parent, name, text, 38, width, 60, UIStyle::TextSecondary, false);
    t->bestFit = true;
    t->minFontSize = 26;
    return t;
}

Text* FormStatus(GameObject* parent, const std::string& name, float width, int lines) {
    Text* t = StatusLine(parent, name, {}, width);
    t->alignment = TextAnchor::MiddleCenter;
    // One line, or any count below that, keeps the 60-high shrinking text from StatusLine. More
    // lines wrap at full font size instead, at 50 units each, so 3 lines reserve 150 and the form
    // does not jump when a message appears.
    if (lines > 1) {
        t->wrap = true;
        t->bestFit = false;
        RectOf(t)->sizeDelta = {width, 50.0f * static_cast<float>(lines)};
    }
    return t;
}

// A null line is ignored, so forms without a status text can call this freely. Each tone sets the
// colour again, so an earlier error's colour does not carry over to the next message.
void SetStatus(Text* line, const std::string& text, Tone tone) {
    if (!line) return;
    line->text = text;
    switch (tone) {
        case Tone::Info:
            line->color = UIStyle::TextSecondary;
            break;
        case Tone::Error:
            line->color = ErrorColor;
            break;
        case Tone::Success:
            line->color = UIStyle::Success;
            break;
    }
}

// Call it again after each change of text, since the height is measured once. The text is measured
// at sizeDelta.x, which is its real width only while its anchors are not stretched sideways.
void FitHeight(Text* text, float minHeight) {
    if (!text) return;
    RectTransform* rt = RectOf(text);
    // The 8 is slack below the text. With a minimum of 60, a preferred height of 40 gives 60 and
    // one of 100 gives 108.
    rt->sizeDelta.y = std::max(minHeight, text->PreferredSize(rt->sizeDelta.x).y + 8);
}

// The card is a child of the dimming layer, so hiding or destroying the returned root takes both
// away.
Overlay DimmedCard(GameObject* parent, const std::string& name, Vector2 cardSize) {
    Image* dim = UIFactory::CreatePanel(parent, name, DimColor, 0);
    // CreatePanel always adds a gradient and a shadow; the dimming layer has to be one even tone
    // to its edges, so both are switched off.
    dim->gradient = false;
    dim->shadowColor = Color::Clear();
    RectOf(dim)->Stretch();
    Image* card = UIFactory::CreatePanel(dim->gameObject(), "Card", UIStyle::Panel, 48);
    Put(card, {0.5f, 0.5f}, {0, 0}, cardSize);
    card->outlineWidth = 3;
    card->outlineColor = {1, 1, 1, 0.10f};
    return {dim->gameObject(), card->gameObject()};
}

// Title and message start out empty and are meant to be filled through the returned struct.
// Further content such as a button row goes into panel, whose height follows its children.
Modal ModalPanel(GameObject* parent, const std::string& name, float width) {
    // The width left between the side paddings of 50 each; a panel of 1000 gives its texts 900.
    const float inner = width - 100;
    auto* rootRt = UIFactory::CreateRect(parent, name);
    rootRt->Stretch();
    rootRt->gameObject()->AddComponent<Image>()->color = Color{0, 0, 0, 0.6f};
    Modal m;
    m.root = rootRt->gameObject();
    Image* panel = UIFactory::CreatePanel(m.root, "Panel", UIStyle::Panel, 44);
    RectOf(panel)->sizeDelta = {width, 0};
    panel->outlineWidth = 3;
    panel->outlineColor = {1, 1, 1, 0.10f};
    m.panel = panel->gameObject();
    Vertical(m.panel, {50, 50, 44, 50}, 26);
    m.title = StackedText(m.panel, "Title", "", 48, inner, 70, UIStyle::Accent, true);
    m.title->wrap = false;
    m.title->bestFit = true;
    m.title->minFontSize = 30;
    m.message = StackedText(m.panel, "Message", "", 38, inner, 60, UIStyle::TextSecondary, false);
    // Hidden until the caller activates the root, so an empty dialog never shows while the screen
    // is being built.
    m.root->SetActive(false);
    return m;
}

HeaderBar Header(GameObject* parent, const std::string& name, const std::string& title, bool withBack,
                 std::shared_ptr<Sprite> backIcon, float height) {
    HeaderBar h;
    Image* bar = UIFactory::CreatePanel(parent, name, UIStyle::PanelLight, 0);
    auto* rt = RectOf(bar);
    // Spans the parent's width and hangs from its top edge, so height alone decides how far down
    // it reaches.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, height};
    h.bar = bar->gameObject();
    float left = 48;
    if (withBack) {
        // The back button is a square 50 lower than the bar. For a height of 140 its side is 90,
        // and the title then starts at 32 + 90 + 28 = 150; without the button it starts at 48.
        const float side = height - 50;
        // The arrow character stands in only when no icon is given. The icon is moved away further
        // down, so this test has to come before that.
        h.back = UIFactory::CreateButton(h.bar, "Back", backIcon ? "" : "\u2190", ButtonStyle::Secondary,
                                         {side, side});
        Put(h.back, {0, 0.5f}, {32, 0}, {side, side});
        if (backIcon)
            Picture(h.back->gameObject(), "Icon", std::move(backIcon), {0, 4}, {side * 0.55f, side * 0.55f});
        left = 32 + side + 28;
    }
    h.title = UIFactory::CreateText(h.bar, "Title", title, UIStyle::FontTitle, TextAnchor::MiddleLeft);
    h.title->fontStyle = FontStyle::Bold;
    h.title->shadowColor = {0, 0, 0, 0.35f};
    h.title->wrap = false;
    h.title->bestFit = true;
    h.title->minFontSize = 36;
    // The right inset leaves room for the "Right" slot: 440 wide, 24 in from the edge, plus a gap
    // of 6. If the slot grows, this must too.
    RectOf(h.title)->Stretch(left, 470, 0, 0);
    auto* right = UIFactory::CreateRect(h.bar, "Right", {440, height - 40});
    Put(right, {1, 0.5f}, {-24, 0}, {440, height - 40});
    Horizontal(right->gameObject(), 20, TextAnchor::MiddleRight);
    h.right = right->gameObject();
    return h;
}

// An index out of range is ignored, and so is every index while there are no tabs. Selecting the
// current tab again repaints it but raises no event.
void TabBar::Select(int index, bool notify) {
    if (index < 0 || index >= static_cast<int>(tabs.size())) return;
    const bool changed = index != _selected;
    _selected = index;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        // An entry can be empty once its button is gone; skipping it keeps the indices of the
        // other tabs unchanged.
        if (!tabs[i]) continue;
        const bool on = i == index;
        if (auto* img = tabs[i]->GetComponent<Image>()) {
            img->color = on ? kTabOn : kTabOff;
            img->gradientColor = on ? UIStyle::AccentDark : kTabOff.Shade(-0.12f);
        }
        if (auto* label = tabs[i]->gameObject()->GetComponentInChildren<Text>(true))
            label->color = on ? UIStyle::TextPrimary : UIStyle::TextSecondary;
    }
    // Raised last, when the index and colours are already updated, so a listener sees the new
    // state and may itself call Select.
    if (changed && notify) onTabSelected.Raise(index);
}

TabBar* Tabs(GameObject* parent, const std::string& name, const std::vector<std::string>& labels,
             Vector2 size) {
    Image* back = UIFactory::CreatePanel(parent, name, UIStyle::Field, size.y * 0.5f);
    back->shadowColor = Color::Clear();
    RectOf(back)->sizeDelta = size;
    GameObject* g = back->gameObject();
    auto* row = Horizontal(g, 10, TextAnchor::MiddleCenter);
    row->padding = {10, 10, 10, 10};
    auto* bar = g->AddComponent<TabBar>();
    // Counts an empty list as one tab, which keeps the division below from dividing by zero.
    const float n = labels.empty() ? 1.0f : static_cast<float>(labels.size());
    // Takes off the padding of 10 on each side and the gaps of 10 between tabs: 3 tabs in 900 by
    // 100 are (900 - 20 - 20) / 3, about 286.7 wide, and 80 high.
    const Vector2 tabSize{(size.x - 20 - 10 * (n - 1)) / n, size.y - 20};
    for (size_t i = 0; i < labels.size(); ++i) {
        // The label is also the object's name, so a lookup by path uses the text shown on the tab.
        Button* tab = UIFactory::CreateButton(g, labels[i], labels[i], ButtonStyle::Ghost, tabSize);
        tab->GetComponent<Image>()->shadowColor = Color::Clear();
        tab->GetComponent<Image>()->bevelDepth = 0;
        bar->tabs.emplace_back(tab);
        // Holds a Ref instead of a raw pointer, so a click that arrives after the bar is destroyed
        // does nothing. The index is copied, as the loop variable is gone by then.
        tab->onClick.Listen([b = Ref<TabBar>(bar), i] {
            if (b) b->Select(static_cast<int>(i));
        });
    }
    // Has to follow the loop, since Select checks against the filled list. It paints the first tab
    // as chosen without an event, as nobody can be listening yet.
    bar->Select(0, false);
    return bar;
}

// The root's height of 0 is replaced by that of its content: the 48-high label, a gap of 10 and
// the input. Both children carry the full width themselves, because the group is told not to
// control it.
FormField Field(GameObject* parent, const std::string& name, const std::string& label,
                const std::string& placeholder, ContentType type, float width) {
    FormField f;
    auto* rt = UIFactory::CreateRect(parent, name, {width, 0});
    f.root = rt->gameObject();
    auto* v = Vertical(f.root, {0, 0, 0, 0}, 10);
    v->childControlWidth = false;
    v->childAlignment = TextAnchor::UpperLeft;
    f.label = StackedText(f.root, "Label", label, 34, width, 48, UIStyle::TextSecondary, true);
    f.label->wrap = false;
    f.field = UIFactory::CreateInputField(f.root, "Input", placeholder, type, {width, UIStyle::FieldHeight});
    return f;
}

// Rows waiting to be destroyed still hang under the content until the frame ends, so they are left
// out. Rows that are merely inactive do count.
int ListView::RowCount() const {
    if (!content) return 0;
    int n = 0;
    for (auto& child : content->children())
        if (!child->IsDestroyPending()) ++n;
    return n;
}

void ListView::Clear() {
    if (content)
        for (auto& child : content->children()) {
            child->SetActive(false);  // gone from the layout now, destroyed at the end of the frame
            GameObject::Destroy(child.get());
        }
    // Works in the same frame because RowCount skips the rows just marked, so the empty message
    // appears at once.
    Refresh();
}

// Call this after adding or removing rows directly under content, so that the message matches
// them.
void ListView::Refresh() {
    if (emptyState) emptyState->SetActive(RowCount() == 0);
}

void ListView::SetEmptyMessage(const std::string& message) {
    if (emptyText) emptyText->text = message;
}

ListView* ScrollList(GameObject* parent, const std::string& name, Vector2 size,
                     const std::string& emptyMessage) {
    auto* rt = UIFactory::CreateRect(parent, name, size);
    GameObject* g = rt->gameObject();
    ScrollRect* scroll = UIFactory::CreateScrollView(g, "Scroll", size, true, 20);
    RectOf(scroll)->Stretch();
    // Made a sibling of the scroll view and not a child of its content; otherwise it would count
    // as a row and Clear would destroy it.
    Text* empty = EmptyState(g, "Empty", emptyMessage, {size.x - 80, 200});
    Put(empty, {0.5f, 1}, {0, -120}, {size.x - 80, 200});
    auto* list = g->AddComponent<ListView>();
    list->scroll = scroll;
    list->content = scroll->content->gameObject();
    list->emptyState = empty->gameObject();
    list->emptyText = empty;
    // A new list has no rows, so this makes the message visible from the start.
    list->Refresh();
    return list;
}

ListRow Row(GameObject* parent, const std::string& name, const std::string& title,
            const std::string& subtitle, Vector2 size) {
    ListRow r;
    Image* back = UIFactory::CreatePanel(parent, name, UIStyle::PanelLight, 30);
    back->shadowColor = Color::Clear();
    back->outlineWidth = 2;
    back->outlineColor = {1, 1, 1, 0.06f};
    RectOf(back)->sizeDelta = size;
    r.root = back->gameObject();
    const float textWidth = size.x * 0.58f;
    // Labels are placed by their centre, so this is the centre of a text box that begins 40 in
    // from the left edge. At a width of 900 the box is 522 wide and centred at -450 + 40 + 261 =
    // -149.
    const float left = -size.x / 2 + 40 + textWidth / 2;
    const bool two = !subtitle.empty();
    r.title = Label(r.root, "Title", title, 42, {left, two ? 24.0f : 0.0f}, {textWidth, 56},
                    TextAnchor::MiddleLeft, UIStyle::TextPrimary, true);
    // Created even when the subtitle is empty, so the pointer can be used later. The title's
    // height was chosen above, though, and stays centred in that case.
    r.subtitle = Label(r.root, "Subtitle", subtitle, 32, {left, -30}, {textWidth, 44}, TextAnchor::MiddleLeft,
                       UIStyle::TextSecondary);
    // At a width of 900 this is 900 - 522 - 100 = 278. The 100 is made up of the left margin of
    // 40, the right margin of 30 and a gap of 30 between text and trailing items.
    const float trailWidth = size.x - textWidth - 100;
    auto* trail = UIFactory::CreateRect(r.root, "Trailing", {trailWidth, size.y - 30});
    Put(trail, {1, 0.5f}, {-30, 0}, {trailWidth, size.y - 30});
    Horizontal(trail->gameObject(), 16, TextAnchor::MiddleRight);
    r.trailing = trail->gameObject();
    return r;
}

Text* EmptyState(GameObject* parent, const std::string& name, const std::string& message, Vector2 size) {
    Text* t = UIFactory::CreateText(parent, name, message, 40, TextAnchor::MiddleCenter, UIStyle::TextMuted);
    RectOf(t)->sizeDelta = size;
    return t;
}

// Starts inactive; the caller activates the returned image's object while work is under way and
// hides it again afterwards.
Image* BusySlot(GameObject* parent, const std::string& name, std::shared_ptr<Sprite> icon, Vector2 at,
                float size) {
    Image* slot = Picture(parent, name, std::move(icon), at, {size, size});
    slot->color = UIStyle::Accent;
    slot->gameObject()->SetActive(false);
    return slot;
}

}  // namespace carrom::UIKit
