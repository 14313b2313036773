/*
 * Builds the widgets as GameObject trees in code, with colours and sizes taken from UIStyle and
 * from literals here. CreateRect makes the object and its RectTransform for everything except the
 * root canvas, and the other builders put Images, Texts and child rects on top of it. Toggles,
 * sliders, dropdowns and input fields build their visible parts first, then add the behaviour
 * component and hand it pointers to those parts. Starting values and options go in last, when the
 * parts they may affect are already wired. The helpers in the unnamed namespace hold looks that
 * several widgets share.
 */
#include "platform/ui/UIFactory.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/UIStyle.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {
namespace {

// The colours that vary with a button's style. CreateButton uses top as the image colour, bottom
// as its gradient colour and bevel for the edge beneath, while text goes to the label.
struct ButtonColors {
    Color top, bottom, bevel, text;
};

ButtonColors ColorsFor(ButtonStyle style) {
    switch (style) {
        case ButtonStyle::Primary:
            return {Color::Hex(0xffc14d), Color::Hex(0xf47a1f), Color::Hex(0xa9450c), Color::White()};
        case ButtonStyle::Success:
            return {Color::Hex(0x6fe07a), Color::Hex(0x2aa84a), Color::Hex(0x17702f), Color::White()};
        case ButtonStyle::Secondary:
            return {Color::Hex(0x62b0ff), Color::Hex(0x2f6fe4), Color::Hex(0x1b3f9a), Color::White()};
        case ButtonStyle::Danger:
            return {Color::Hex(0xff7a7a), Color::Hex(0xe0343f), Color::Hex(0x8f1a22), Color::White()};
        case ButtonStyle::Ghost:
            return {Color::Hex(0x33467c), Color::Hex(0x283a6a), Color::Hex(0x141f40), UIStyle::TextSecondary};
    }
    // Reached only by a value outside the enumerators, since each case returns. Leaving out a
    // default label lets a compiler that checks switches point at a new style that has no colours
    // yet.
    return {};
}

// A rounded input-like box.
Image* FieldBox(GameObject* g) {
    // Callers may adjust the result: CreateCheckbox lowers the radius for its smaller box.
    // CreateInputField repeats the radius of 30 on its highlight, so change both together or the
    // two outlines part at the corners.
    auto* img = g->AddComponent<Image>();
    img->color = UIStyle::Field;
    img->cornerRadius = 30;
    img->outlineWidth = 3;
    img->outlineColor = UIStyle::FieldOutline;
    img->shadowColor = {0, 0, 0, 0.22f};
    img->shadowOffset = {0, -4};
    img->shadowBlur = 10;
    return img;
}

// Shared by the switch and the slider. The radius of 1000 is far beyond half of either knob (38
// and 42), so it asks for full rounding whatever size the caller picks.
Image* Knob(GameObject* g) {
    auto* img = g->AddComponent<Image>();
    img->color = Color::White();
    img->gradient = true;
    img->gradientColor = Color::Hex(0xdfe5f2);
    img->cornerRadius = 1000;
    img->shadowColor = {0, 0, 0, 0.4f};
    img->shadowOffset = {0, -5};
    img->shadowBlur = 12;
    return img;
}

}  // namespace

// The canvas object is created without a parent. Its rect is stretched rather than sized, so no
// dimensions are passed in.
Canvas* UIFactory::CreateCanvas(const std::string& name, int sortingOrder) {
    GameObject* g = GameObject::Create(name);
    g->AddComponent<RectTransform>()->Stretch();
    auto* c = g->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
}

// Sets the size only; anchors, pivot and position keep the RectTransform's defaults until the
// caller changes them. If the anchors are later spread apart, sizeDelta no longer means the size
// but the difference from the anchored span, so callers that do this set it again.
RectTransform* UIFactory::CreateRect(GameObject* parent, const std::string& name, Vector2 size) {
    GameObject* g = GameObject::Create(name, parent);
    auto* rt = g->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    return rt;
}

// The rect keeps CreateRect's default size of 100 by 100, so the caller has to size or stretch the
// panel. The second gradient colour is computed once from color; code that recolours the panel
// later must set gradientColor too, or the old shade stays.
Image* UIFactory::CreatePanel(GameObject* parent, const std::string& name, Color color, float radius) {
    auto* rt = CreateRect(parent, name);
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->color = color;
    img->gradient = true;
    img->gradientColor = color.Shade(-0.18f);
    img->cornerRadius = radius;
    img->shadowColor = UIStyle::Shadow;
    img->shadowOffset = {0, -10};
    img->shadowBlur = 28;
    return img;
}

Image* UIFactory::CreateImage(GameObject* parent, const std::string& name, std::shared_ptr<Sprite> sprite,
                              Vector2 size) {
    auto* rt = CreateRect(parent, name, size);
    auto* img = rt->gameObject()->AddComponent<Image>();
    // The pointer was taken by value, so moving it here saves a second reference count change; a
    // caller that passed a copy still holds its own share.
    img->sprite = std::move(sprite);
    img->preserveAspect = true;
    return img;
}

Text* UIFactory::CreateText(GameObject* parent, const std::string& name, const std::string& text,
                            float fontSize, TextAnchor alignment, Color color) {
    // A starting box only: 600 wide and 1.6 times the font size high, so size 42 gives 67.2.
    // Callers that know their layout stretch, place or resize it.
    auto* rt = CreateRect(parent, name, {600, fontSize * 1.6f});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = color;
    return t;
}

// The image and the Button share one object, and the label is a child stretched over it, so
// resizing the button's rect also resizes the label's box.
Button* UIFactory::CreateButton(GameObject* parent, const std::string& name, const std::string& label,
                                ButtonStyle style, Vector2 size) {
    ButtonColors c = ColorsFor(style);
    auto* rt = CreateRect(parent, name, size);
    GameObject* g = rt->gameObject();
    auto* img = g->AddComponent<Image>();
    img->color = c.top;
    img->gradient = true;
    img->gradientColor = c.bottom;
    // Half the height is the most a corner can use, so low buttons end in half circles: a height
    // of 60 caps the radius at 30, the default 130 at 65.
    img->cornerRadius = std::min(UIStyle::Radius + 6, size.y * 0.5f);
    img->bevelDepth = style == ButtonStyle::Ghost ? 6 : 10;
    img->bevelColor = c.bevel;
    img->gloss = style == ButtonStyle::Ghost ? 0.25f : 0.7f;
    img->shadowColor = UIStyle::Shadow;
    img->shadowOffset = {0, -14};
    img->shadowBlur = 22;
    auto* button = g->AddComponent<Button>();
    button->targetGraphic = img;
    Text* t = CreateText(g, "Label", label, UIStyle::FontButton, TextAnchor::MiddleCenter, c.text);
    t->fontStyle = FontStyle::Bold;
    t->bestFit = true;
    t->minFontSize = 24;
    // Ghost buttons get a shadow alpha of 0, which leaves their label without a shadow, in keeping
    // with their shallower bevel and weaker gloss.
    t->shadowColor = {0, 0, 0, style == ButtonStyle::Ghost ? 0.0f : 0.3f};
    t->GetComponent<RectTransform>()->Stretch(24, 24, 0, 10);
    return button;
}

// The Toggle sits on the row, not on the track, so the label belongs to the pressable area as
// well. The track's image serves as the target graphic, since the row's own image is invisible.
Toggle* UIFactory::CreateSwitch(GameObject* parent, const std::string& name, const std::string& label,
                                bool on, Vector2 size) {
    auto* rt = CreateRect(parent, name, size);
    GameObject* row = rt->gameObject();
    auto* hit = row->AddComponent<Image>();  // the whole row takes the press
    hit->color = Color::Clear();
    Text* t =
        CreateText(row, "Label", label, UIStyle::FontBody, TextAnchor::MiddleLeft, UIStyle::TextPrimary);
    // The 200 units kept free on the right hold the 170-wide track and a gap of 30. Widen this
    // inset if the track grows.
    t->GetComponent<RectTransform>()->Stretch(0, 200, 0, 0);

    auto* track = CreateRect(row, "Track", {170, 92});
    track->Place({1, 0.5f}, {0, 0}, {170, 92});
    auto* trackImg = track->gameObject()->AddComponent<Image>();
    trackImg->color = Color::Hex(0x34426c);
    trackImg->gradient = true;
    trackImg->gradientColor = Color::Hex(0x29355a);
    // Half of the track's height of 92, which makes the ends round. The "On" image covers the same
    // rect and needs the same radius, or the track would show at its corners.
    trackImg->cornerRadius = 46;
    trackImg->outlineWidth = 2;
    trackImg->outlineColor = Color{1, 1, 1, 0.08f};
    auto* onRt = CreateRect(track->gameObject(), "On");
    onRt->Stretch();
    auto* onImg = onRt->gameObject()->AddComponent<Image>();
    onImg->color = Color::Hex(0x5fe07a);
    onImg->gradient = true;
    onImg->gradientColor = Color::Hex(0x25a848);
    onImg->cornerRadius = 46;
    // The coloured overlay and the knob lie over the row, so they opt out of raycasts and leave
    // the press to what is beneath them.
    onImg->raycastTarget = false;
    auto* area = CreateRect(track->gameObject(), "KnobArea");
    // An inset of 8 on each side turns the 170 by 92 track into an area of 154 by 76. That is
    // exactly the knob's height and leaves it 154 - 76 = 78 units of sideways travel.
    area->Stretch(8, 8, 8, 8);
    auto* knob = CreateRect(area->gameObject(), "Knob", {76, 76});
    // Both anchors sit at the middle of the area's left edge, so the knob keeps its own 76 by 76
    // size instead of stretching with the area.
    knob->anchorMin = {0, 0.5f};
    knob->anchorMax = {0, 0.5f};
    Knob(knob->gameObject())->raycastTarget = false;

    auto* toggle = row->AddComponent<Toggle>();
    toggle->targetGraphic = trackImg;
    toggle->graphic = onImg;
    toggle->knob = knob;
    // Comes after graphic and knob are assigned, so the starting state can reach both. The variant
    // without notification is used because building the widget is not a change by the player.
    toggle->SetIsOnWithoutNotify(on);
    return toggle;
}

Toggle* UIFactory::CreateCheckbox(GameObject* parent, const std::string& name, const std::string& label,
                                  bool on, Vector2 size) {
    auto* rt = CreateRect(parent, name, size);
    GameObject* row = rt->gameObject();
    // An invisible image over the whole row, so that a press on the label or the gap counts as
    // well as one on the box.
    row->AddComponent<Image>()->color = Color::Clear();
    auto* box = CreateRect(row, "Box", {84, 84});
    box->Place({0, 0.5f}, {0, 0}, {84, 84});
    Image* boxImg = FieldBox(box->gameObject());
    boxImg->cornerRadius = 22;
    auto* mark = CreateRect(box->gameObject(), "Checkmark");
    // Inset by 10 on every side, the mark is 64 by 64 inside the 84 box, which leaves the box's
    // outline visible when checked.
    mark->Stretch(10, 10, 10, 10);
    auto* markImg = mark->gameObject()->AddComponent<Image>();
    markImg->color = UIStyle::Accent;
    markImg->gradient = true;
    markImg->gradientColor = UIStyle::AccentDark;
    markImg->cornerRadius = 14;
    markImg->raycastTarget = false;
    // The tick below is a Text child whose own raycast setting is not touched. The group covers
    // the mark and its children together, so neither takes the press from the row.
    mark->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Text* tick =
        CreateText(mark->gameObject(), "Tick", "\u2714", 48, TextAnchor::MiddleCenter, Color::White());
    tick->fontStyle = FontStyle::Bold;
    tick->GetComponent<RectTransform>()->Stretch();
    Text* t =
        CreateText(row, "Label", label, UIStyle::FontBody, TextAnchor::MiddleLeft, UIStyle::TextPrimary);
    // The left inset is the box's 84 plus a gap of 28.
    t->GetComponent<RectTransform>()->Stretch(112, 0, 0, 0);

    auto* toggle = row->AddComponent<Toggle>();
    toggle->targetGraphic = boxImg;
    toggle->graphic = markImg;
    toggle->SetIsOnWithoutNotify(on);
    return toggle;
}

// The bar, the fill area and the handle area are separate siblings. The last two are shorter than
// the bar by one knob width, so the knob's edge, not its centre, stops at the ends of the bar.
Slider* UIFactory::CreateSlider(GameObject* parent, const std::string& name, float minValue, float maxValue,
                                float value, Vector2 size) {
    constexpr float kKnob = 84;
    auto* rt = CreateRect(parent, name, size);
    GameObject* g = rt->gameObject();
    g->AddComponent<Image>()->color = Color::Clear();
    auto* bg = CreateRect(g, "Background");
    bg->anchorMin = {0, 0.5f};
    bg->anchorMax = {1, 0.5f};
    bg->sizeDelta = {0, 30};
    auto* bgImg = bg->gameObject()->AddComponent<Image>();
    bgImg->color = Color::Hex(0x0e1630);
    bgImg->cornerRadius = 15;
    bgImg->outlineWidth = 2;
    bgImg->outlineColor = Color{1, 1, 1, 0.07f};

    auto* fillArea = CreateRect(g, "Fill Area");
    fillArea->anchorMin = {0, 0.5f};
    fillArea->anchorMax = {1, 0.5f};
    // With anchors at 0 and 1 the width is the parent's plus this delta: a 900-wide slider gets a
    // fill area of 900 - 84 = 816, the same span as the handle area below.
    fillArea->sizeDelta = {-kKnob, 30};
    auto* fill = CreateRect(fillArea->gameObject(), "Fill");
    // With the pivot on the right edge, the extra 42 units of width extend to the left. They cover
    // the half knob between the bar's left end and the start of the fill area, while the right
    // edge stays at the knob's centre.
    fill->pivot = {1, 0.5f};
    fill->sizeDelta = {kKnob * 0.5f, 0};
    auto* fillImg = fill->gameObject()->AddComponent<Image>();
    fillImg->color = UIStyle::Accent;
    fillImg->gradient = true;
    fillImg->gradientColor = UIStyle::AccentDark;
    fillImg->cornerRadius = 15;
    fillImg->raycastTarget = false;

    auto* slide = CreateRect(g, "Handle Slide Area");
    slide->Stretch(kKnob * 0.5f, kKnob * 0.5f, 0, 0);
    // For the default row height of 96 the vertical delta is 84 - 96 = -12, and the stretched
    // height of 96 - 12 gives back the knob's 84.
    auto* handle = CreateRect(slide->gameObject(), "Handle");
    // The slider stretches the knob over the row's height; the negative delta keeps it round.
    handle->sizeDelta = {kKnob, kKnob - size.y};
    Image* knob = Knob(handle->gameObject());
    auto* dot = CreateRect(handle->gameObject(), "Dot", {30, 30});
    auto* dotImg = dot->gameObject()->AddComponent<Image>();
    dotImg->color = UIStyle::AccentDark;
    dotImg->cornerRadius = 15;
    dotImg->raycastTarget = false;

    auto* slider = g->AddComponent<Slider>();
    slider->targetGraphic = knob;
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->minValue = minValue;
    slider->maxValue = maxValue;
    // The limits are set first, so the value is never taken against the range the Slider started
    // with.
    slider->SetValueWithoutNotify(value);
    return slider;
}

Dropdown* UIFactory::CreateDropdown(GameObject* parent, const std::string& name,
                                    const std::vector<std::string>& options, Vector2 size) {
    auto* rt = CreateRect(parent, name, size);
    GameObject* g = rt->gameObject();
    Image* box = FieldBox(g);
    Text* caption =
        CreateText(g, "Label", "", UIStyle::FontBody, TextAnchor::MiddleLeft, UIStyle::TextPrimary);
    // The right inset of 110 clears the arrow, which takes 70 units starting 24 in from the edge,
    // 94 in total, and leaves a gap of 16.
    caption->GetComponent<RectTransform>()->Stretch(40, 110, 0, 0);
    caption->wrap = false;
    Text* arrow = CreateText(g, "Arrow", "\u25BC", 34, TextAnchor::MiddleCenter, UIStyle::Accent);
    arrow->GetComponent<RectTransform>()->Place({1, 0.5f}, {-24, 0}, {70, 70});
    auto* d = g->AddComponent<Dropdown>();
    d->targetGraphic = box;
    d->captionText = caption;
    // Options are added after the caption is assigned, so the dropdown already has a text to show
    // its choice in.
    d->AddOptions(options);
    return d;
}

InputField* UIFactory::CreateInputField(GameObject* parent, const std::string& name,
                                        const std::string& placeholder, ContentType type, Vector2 size) {
    auto* rt = CreateRect(parent, name, size);
    GameObject* g = rt->gameObject();
    Image* box = FieldBox(g);
    // The focus ring is a separate image with a clear fill, so only its outline shows. It starts
    // disabled and is handed to the field as focusHighlight.
    auto* hl = CreateRect(g, "Highlight");
    hl->Stretch();
    auto* hlImg = hl->gameObject()->AddComponent<Image>();
    hlImg->color = Color::Clear();
    hlImg->cornerRadius = 30;
    hlImg->outlineWidth = 5;
    hlImg->outlineColor = UIStyle::Accent;
    hlImg->raycastTarget = false;
    hlImg->SetEnabled(false);
    Text* ph = CreateText(g, "Placeholder", placeholder, UIStyle::FontBody, TextAnchor::MiddleLeft,
                          UIStyle::TextMuted);
    ph->GetComponent<RectTransform>()->Stretch(40, 40, 0, 0);
    ph->wrap = false;
    Text* text = CreateText(g, "Text", "", UIStyle::FontBody, TextAnchor::MiddleLeft, UIStyle::TextPrimary);
    // The same insets, font size and alignment as the placeholder, so typed text starts exactly
    // where the hint stood. Change the two together.
    text->GetComponent<RectTransform>()->Stretch(40, 40, 0, 0);
    text->wrap = false;
    auto* field = g->AddComponent<InputField>();
    field->targetGraphic = box;
    field->textComponent = text;
    field->placeholder = ph;
    field->focusHighlight = hlImg;
    field->contentType = type;
    field->caretColor = UIStyle::Accent;
    return field;
}

// The image, the mask and the ScrollRect share the outer object, and the "Content" child is what
// moves. Callers add their items to scroll->content, not to the returned object.
ScrollRect* UIFactory::CreateScrollView(GameObject* parent, const std::string& name, Vector2 size,
                                        bool vertical, float spacing) {
    auto* rt = CreateRect(parent, name, size);
    GameObject* g = rt->gameObject();
    auto* bg = g->AddComponent<Image>();
    bg->color = Color{0, 0, 0, 0.001f};  // catches drags between the children
    g->AddComponent<RectMask2D>();
    auto* scroll = g->AddComponent<ScrollRect>();
    scroll->vertical = vertical;
    // Exactly one axis scrolls, the same one along which the content's layout grows.
    scroll->horizontal = !vertical;
    auto* content = CreateRect(g, "Content");
    if (vertical) {
        // The content spans the view's width and hangs from its top edge. With the pivot at the
        // top, added children make it grow downwards and the first one stays in place.
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 0};
        auto* layout = content->gameObject()->AddComponent<VerticalLayoutGroup>();
        layout->spacing = spacing;
        layout->fitContentHeight = true;
        // Children keep the widths they were given and are centred, rather than being resized to
        // the view.
        layout->childControlWidth = false;
        layout->childAlignment = TextAnchor::UpperCenter;
    } else {
        // The sideways twin: full height, fixed to the left edge, growing to the right, with the
        // children's own heights kept.
        content->anchorMin = {0, 0};
        content->anchorMax = {0, 1};
        content->pivot = {0, 0.5f};
        content->sizeDelta = {0, 0};
        auto* layout = content->gameObject()->AddComponent<HorizontalLayoutGroup>();
        layout->spacing = spacing;
        layout->fitContentWidth = true;
        layout->childControlHeight = false;
        layout->childAlignment = TextAnchor::MiddleLeft;
    }
    scroll->content = content;
    return scroll;
}

}  // namespace carrom
