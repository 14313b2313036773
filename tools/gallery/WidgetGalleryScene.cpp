/*
 * Builds a demo scene with a carrom board in the upper half of the screen and a scrolling column
 * of widget cards in the lower half. RegisterWidgetGallery hands the builder to the scene manager
 * under a name; the builder makes the canvas, then the world, then one card per widget group. Most
 * cards pair their widgets with a status line that event handlers rewrite, and small components do
 * the work that needs updates, pointer events, the back key or a coroutine. Handlers keep a Ref to
 * what they touch and test it before use, because they outlive the function that made them.
 */
#include "gallery/WidgetGalleryScene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "art/ArtNames.h"
#include "art/SoundLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/GalleryPicker.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UIStyle.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {
namespace {

// Contents are 100 narrower than the card, which leaves 50 on either side when centred. Widgets
// that span a card use kInner as their width.
constexpr float kCardWidth = 1000;
constexpr float kInner = 900;

// Runs the demo timer ring round every `period` seconds.
class GalleryTimer : public Component {
public:
    Ref<Image> ring;
    Ref<Image> pie;
    Ref<Text> seconds;
    float period = 10;
    // The number now on screen. -1 matches no countdown value, so the first Update always writes
    // the text.
    int _shown = -1;
    void Update() override {
        // The fraction of the current round that has passed: at 13.2 s with a period of 10, t is
        // 0.32. The ring then shows 0.68 and drains while the pie fills.
        float t = static_cast<float>(std::fmod(Time::unscaledTime, period)) / period;
        if (ring) ring->fillAmount = 1 - t;
        if (pie) pie->fillAmount = t;
        // Rounding up makes the count start at the full period: at t = 0.32, 6.8 seconds are left
        // and 7 is shown.
        int left = static_cast<int>(std::ceil((1 - t) * period));
        // The text is assigned only when the whole second changes, not on every frame.
        if (seconds && left != _shown) seconds->text = std::to_string(_shown = left);
    }
};

// The striker slides along its baseline under the pointer (a collider's press, drag and
// release).
class GalleryStriker : public Component {
public:
    Ref<Text> status;
    void OnPointerDown(const PointerEventData& e) override { Show("Striker pressed", e); }
    void OnDrag(const PointerEventData& e) override {
        // Only x follows the pointer, and it is held within 2.7 units of the middle; y and z keep
        // their values, so the striker stays on its baseline however the pointer moves.
        Vector3 p = transform().position();
        p.x = std::clamp(e.worldPosition.x, -2.7f, 2.7f);
        transform().SetPosition(p);
        Show("Striker dragged", e);
    }
    void OnPointerUp(const PointerEventData& e) override { Show("Striker released", e); }

private:
    // Reads the position from the transform, not from the event, so the text shows the clamped x:
    // a pointer at 4.0 reports 2.70.
    void Show(const char* what, const PointerEventData&) {
        if (status) status->text = fmt::format("{} at x = {:.2f}", what, transform().position().x);
    }
};

// Counts back-key presses while the screen is up.
class GalleryBack : public Component {
public:
    Ref<Text> status;
    void OnEnable() override {
        // The handler captures `this`, so the subscription must not outlast the component's active
        // time; OnDisable drops it. The count is a member and carries on if the object is enabled
        // again.
        _back = BackKey::onBack().Subscribe([this] {
            ++_count;
            if (status)
                status->text = fmt::format("Back key pressed {} time{}", _count, _count == 1 ? "" : "s");
        });
    }
    void OnDisable() override { _back.Reset(); }
    // This component works from the back-key event alone and has no Update of its own.
    bool WantsUpdate() const override { return false; }

private:
    Subscription _back;
    int _count = 0;
};

// Picks a picture through the device's picker and shows the chosen path.
class GalleryPick : public Component {
public:
    Ref<Text> status;
    // The choice arrives later, so the work runs as a coroutine that this component starts.
    void Pick() { StartCoroutine(Run()); }
    bool WantsUpdate() const override { return false; }

private:
    Task<> Run() {
        PickResult picked = co_await GalleryPicker::Get().Pick("Choose a picture", "image/*");
        // Tested after the wait, since the text may be gone by the time the picker answers. An
        // empty result is shown as a cancelled choice.
        if (status) status->text = picked ? *picked : "Cancelled";
    }
};

// Makes an object with one sprite. `at` is relative to the parent when there is one, so a child
// such as a shadow moves with its piece. A higher `order` is drawn in front.
GameObject* WorldSprite(const std::string& name, const char* art, Vector2 at, int order,
                        GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform().SetLocalPosition({at.x, at.y, 0});
    auto* r = g->AddComponent<SpriteRenderer>();
    r->sprite = ArtSprites::Get(art);
    r->sortingOrder = order;
    return g;
}

// The board with the opening layout and a draggable striker.
void BuildWorld(Text* status) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    // Half the height of the view in world units: 24.8 units are visible from top to bottom.
    camera->orthographicSize = 12.4f;
    camera->backgroundColor = Color::Hex(0x101833);
    // Looking 5.6 units below the board's centre moves the board up the screen. The view spans y
    // from -18 to 6.8, and the board at 0 sits in the upper half, clear of the cards.
    cam->transform().SetPosition({0, -5.6f, 0});
    // The table cloth behind the board fills the view and moves with the camera.
    GameObject* cloth = WorldSprite("Background", art::UiBackground, {0, 0}, -10, cam);
    // Without a sprite there is no size to divide by, so the scaling is skipped.
    if (auto& sprite = cloth->GetComponent<SpriteRenderer>()->sprite) {
        // Fits the cloth to the view's height, with one factor for both axes to keep its
        // proportions. A sprite 6.2 units tall would get k = 24.8 / 6.2 = 4.
        float k = 2 * camera->orthographicSize / sprite->worldSize().y;
        cloth->transform().SetLocalScale({k, k});
    }

    GameObject* board = WorldSprite("Board", art::Board, {0, 0}, 0);
    // Radius of a coin; the layout below is measured in it, so that neighbouring coins touch.
    const float r = 0.31f;
    int index = 0;
    // Each piece is three sprites: shadow behind at order 1, coin at 2 and gloss in front at 3.
    // Shadow and gloss are children of the coin, and the shadow sits slightly to the right and
    // below. The names count up from piece_0, the queen.
    auto piece = [&](const char* art, Vector2 at) {
        GameObject* g = WorldSprite("piece_" + std::to_string(index++), art, at, 2, board);
        WorldSprite("Shadow", art::PieceShadow, {0.05f, -0.06f}, 1, g);
        WorldSprite("Gloss", art::PieceGloss, {0, 0}, 3, g);
    };
    piece(art::Queen, {0, 0});
    // The inner ring has six coins 60 degrees apart, at 2r = 0.62 from the centre. Each touches
    // the queen and both neighbours, and the colours alternate, starting with white at the top.
    for (int k = 0; k < 6; ++k) {
        float a = (90 + 60 * k) * kDeg2Rad;
        piece(k % 2 ? art::CoinBlack : art::CoinWhite, {2 * r * std::cos(a), 2 * r * std::sin(a)});
    }
    // The outer ring has twelve coins 30 degrees apart. Even ones lie straight behind an inner
    // coin at 4r = 1.24; odd ones fill the gaps between two inner coins at 2r times the root of 3,
    // about 1.07. With the inner ring this makes nine coins of each colour.
    for (int k = 0; k < 12; ++k) {
        float a = (90 + 30 * k) * kDeg2Rad;
        float d = k % 2 ? 2 * r * std::sqrt(3.0f) : 4 * r;
        piece(k % 2 ? art::CoinWhite : art::CoinBlack, {d * std::cos(a), d * std::sin(a)});
    }
    GameObject* striker = WorldSprite("Striker", art::StrikerFallback, {0, -3.05f}, 4, board);
    WorldSprite("Ring", art::StrikerRing, {0, 0}, 3, striker);
    // The collider is what lets the striker receive the pointer events that GalleryStriker
    // handles.
    striker->AddComponent<CircleCollider2D>()->SetRadius(0.45f);
    striker->AddComponent<GalleryStriker>()->status = status;
}

GameObject* Card(GameObject* content, const std::string& name, const std::string& title) {
    return UIKit::Card(content, name, title, kCardWidth);
}

// Height comes before spacing here, the reverse of UIKit::ButtonRow, because callers usually keep
// the default spacing.
GameObject* Row(GameObject* parent, const std::string& name, float height, float spacing = 30) {
    return UIKit::ButtonRow(parent, name, kInner, spacing, height, TextAnchor::MiddleLeft);
}

Text* Status(GameObject* parent, const std::string& name, const std::string& text, float width = kInner) {
    return UIKit::StatusLine(parent, name, text, width);
}

void ButtonsCard(GameObject* content) {
    GameObject* card = Card(content, "Buttons", "Buttons");
    GameObject* row = Row(card, "Row", 150);
    Button* press = UIFactory::CreateButton(row, "PressMe", "Press me", ButtonStyle::Primary, {430, 130});
    Text* count = Status(row, "PressCount", "Not pressed yet", 440);
    count->color = UIStyle::TextPrimary;
    // The press count lives inside the handler as `n`, which is why the lambda is mutable. The
    // ending is chosen by number: "1 time", "2 times".
    press->onClick.Listen([count = Ref<Text>(count), n = 0]() mutable {
        ++n;
        if (count) count->text = fmt::format("Pressed {} time{}", n, n == 1 ? "" : "s");
    });
    GameObject* row2 = Row(card, "Row2", 150, 30);
    UIFactory::CreateButton(row2, "Play", "Play", ButtonStyle::Success, {280, 130});
    UIFactory::CreateButton(row2, "Shop", "Shop", ButtonStyle::Secondary, {280, 130});
    // Shows the look of a button that cannot be pressed.
    UIFactory::CreateButton(row2, "Locked", "Locked", ButtonStyle::Ghost, {280, 130})->interactable = false;
}

void TogglesCard(GameObject* content) {
    GameObject* card = Card(content, "Toggles", "Switches and check boxes");
    Toggle* sound = UIFactory::CreateSwitch(card, "Sound", "Sound effects", true, {kInner, 110});
    Toggle* music = UIFactory::CreateSwitch(card, "Music", "Music", false, {kInner, 110});
    UIFactory::CreateCheckbox(card, "Remember", "Remember me", true, {kInner, 100});
    // This first text is written by hand and must agree with the starting values passed to the two
    // switches above.
    Text* status = Status(card, "ToggleStatus", "Sound on, music off");
    // One handler serves both switches. It ignores the value it is given, which could come from
    // either, and reads the state of both.
    auto refresh = [s = Ref<Toggle>(sound), m = Ref<Toggle>(music), t = Ref<Text>(status)](bool) {
        if (s && m && t)
            t->text = fmt::format("Sound {}, music {}", s->isOn() ? "on" : "off", m->isOn() ? "on" : "off");
    };
    sound->onValueChanged.Listen(refresh);
    music->onValueChanged.Listen(refresh);
}

void SliderCard(GameObject* content) {
    GameObject* card = Card(content, "Sliders", "Sliders");
    // Made before the slider so that it stands above it in the card; its 60 repeats the slider's
    // starting value.
    Text* label = Status(card, "VolumeLabel", "Volume 60%");
    Slider* volume = UIFactory::CreateSlider(card, "Volume", 0, 100, 60, {kInner, 96});
    // With whole steps the cast to int in the handler below drops no fraction.
    volume->wholeNumbers = true;
    volume->onValueChanged.Listen([t = Ref<Text>(label)](float v) {
        if (t) t->text = fmt::format("Volume {}%", static_cast<int>(v));
    });
    Status(card, "LockedLabel", "Locked slider");
    UIFactory::CreateSlider(card, "Locked", 0, 1, 0.3f, {kInner, 96})->interactable = false;
}

void DropdownCard(GameObject* content) {
    GameObject* card = Card(content, "Dropdowns", "Dropdown");
    Dropdown* d =
        UIFactory::CreateDropdown(card, "Difficulty", {"Easy", "Medium", "Hard", "Expert"}, {kInner, 116});
    // Selects "Medium", the entry at index 1, without raising the change event; the status line
    // below is therefore given the matching text directly.
    d->SetValueWithoutNotify(1);
    Text* status = Status(card, "DifficultyStatus", "Bot level: Medium");
    d->onValueChanged.Listen([t = Ref<Text>(status), dd = Ref<Dropdown>(d)](int v) {
        // `v` is the index of the chosen entry: 2 gives "Bot level: Hard". The text is looked up
        // in the dropdown itself, so the list is not repeated here.
        if (t && dd) t->text = "Bot level: " + dd->options[v].text;
    });
}

void InputsCard(GameObject* content) {
    GameObject* card = Card(content, "Inputs", "Input fields");
    InputField* user = UIFactory::CreateInputField(card, "Username", "Username (16 characters)");
    // The hint in the field promises 16 characters, so the two must be changed together.
    user->characterLimit = 16;
    UIFactory::CreateInputField(card, "Password", "Password", ContentType::Password);
    InputField* phone =
        UIFactory::CreateInputField(card, "Phone", "Mobile number (digits only)", ContentType::DigitsOnly);
    phone->characterLimit = 10;
    Text* echo = Status(card, "Echo", "Hello, player");
    // An emptied field falls back to "player", the same greeting as at the start.
    user->onValueChanged.Listen([t = Ref<Text>(echo)](const std::string& s) {
        if (t) t->text = "Hello, " + (s.empty() ? std::string("player") : s);
    });
    Button* pick = UIFactory::CreateButton(card, "PickPicture", "Pick a picture\u2026",
                                           ButtonStyle::Secondary, {kInner, 120});
    Text* picked = Status(card, "PickedPath", "No picture chosen");
    // The component sits on the card and owns the coroutine; the button only asks it to begin.
    auto* picker = card->AddComponent<GalleryPick>();
    picker->status = picked;
    pick->onClick.Listen([p = Ref<GalleryPick>(picker)] {
        if (p) p->Pick();
    });
}

void ImagesCard(GameObject* content) {
    GameObject* card = Card(content, "Images", "Images and fills");
    GameObject* row = Row(card, "Fills", 220, 40);
    Image* ring = UIFactory::CreateImage(row, "TimerRing", ArtSprites::Get(art::UiTimerRing), {200, 200});
    ring->type = ImageType::Filled;
    ring->color = UIStyle::Accent;
    // A child of the ring, stretched over it, so the number stays centred in the ring. The "10"
    // stands until GalleryTimer writes its first value.
    Text* secs = UIFactory::CreateText(ring->gameObject(), "Seconds", "10", 64, TextAnchor::MiddleCenter);
    secs->fontStyle = FontStyle::Bold;
    secs->GetComponent<RectTransform>()->Stretch();
    auto* pieRt = UIFactory::CreateRect(row, "Pie", {200, 200});
    auto* pieBack = pieRt->gameObject()->AddComponent<Image>();
    pieBack->color = UIStyle::Field;
    // Half of the 200 x 200 box, which turns the square into a disc.
    pieBack->cornerRadius = 100;
    auto* pieFillRt = UIFactory::CreateRect(pieRt->gameObject(), "Fill");
    // An inset of 12 on every side leaves a 176 x 176 area, so the back disc shows as a rim around
    // the fill.
    pieFillRt->Stretch(12, 12, 12, 12);
    auto* pie = pieFillRt->gameObject()->AddComponent<Image>();
    pie->type = ImageType::Filled;
    pie->fillOrigin = 2;
    pie->color = UIStyle::Success;
    // The box is twice as wide as it is high, to show that preserveAspect keeps the picture from
    // being stretched to fill it.
    Image* wide = UIFactory::CreateImage(row, "Aspect", ArtSprites::Get(art::Board), {400, 200});
    wide->preserveAspect = true;
    // A single timer drives the ring, the pie and the number, so they keep in step.
    auto* timer = card->AddComponent<GalleryTimer>();
    timer->ring = ring;
    timer->pie = pie;
    timer->seconds = secs;

    Status(card, "IconsLabel", "Icons");
    auto* icons = UIFactory::CreateRect(card, "Icons", {kInner, 130});
    auto* grid = icons->gameObject()->AddComponent<GridLayoutGroup>();
    // Six cells fit across: 6 x 120 plus 5 gaps of 30 is 870 of the 900 available. The twelve
    // icons need two rows, more than the 130 given above, so the height is fitted to the content.
    grid->cellSize = {120, 120};
    grid->spacing = {30, 30};
    grid->childAlignment = TextAnchor::UpperLeft;
    grid->fitContentHeight = true;
    for (const char* name : {art::IconCoin, art::IconGem, art::IconLock, art::IconCheck, art::IconChat,
                             art::IconSettings, art::IconTrophy, art::IconMusic, art::IconSoundOn,
                             art::IconSoundOff, art::IconBack, art::IconClose})
        UIFactory::CreateImage(icons->gameObject(), name, ArtSprites::Get(name), {120, 120});

    Status(card, "UiArtLabel", "Game interface pieces");
    auto* pieces = UIFactory::CreateRect(card, "UiArt", {kInner, 130});
    auto* pgrid = pieces->gameObject()->AddComponent<GridLayoutGroup>();
    pgrid->cellSize = {120, 120};
    pgrid->spacing = {30, 30};
    pgrid->childAlignment = TextAnchor::UpperLeft;
    pgrid->fitContentHeight = true;
    // These pieces are tinted with the accent colour after creation, unlike the icons above, which
    // keep their own colours.
    for (const char* name : {art::UiGlowRing, art::UiPowerCircle, art::UiArrow, art::UiAimDot, art::UiKnob,
                             art::UiButtonRound, art::QueenHighlight, art::StrikerRing})
        UIFactory::CreateImage(pieces->gameObject(), name, ArtSprites::Get(name), {120, 120})->color =
            UIStyle::Accent;

    Status(card, "AvatarsLabel", "Avatars");
    auto* avatars = UIFactory::CreateRect(card, "Avatars", {kInner, 130});
    auto* agrid = avatars->gameObject()->AddComponent<GridLayoutGroup>();
    // Larger cells than above: five take 5 x 150 plus 4 x 34 = 886 of the 900 available, so a
    // sixth avatar starts a new row.
    agrid->cellSize = {150, 150};
    agrid->spacing = {34, 30};
    agrid->childAlignment = TextAnchor::UpperLeft;
    agrid->fitContentHeight = true;
    for (int i = 0; i < art::AvatarCount; ++i) {
        std::string name = art::AvatarSprite(i);
        UIFactory::CreateImage(avatars->gameObject(), name, ArtSprites::Get(name), {150, 150});
    }
}

void StrikersCard(GameObject* content) {
    GameObject* card = Card(content, "Strikers", "Striker skins (drag sideways)");
    // The `false` makes this a sideways scroll view, where the page's own scroll view passes
    // `true`.
    ScrollRect* carousel = UIFactory::CreateScrollView(card, "Carousel", {kInner, 300}, false, 30);
    GameObject* items = carousel->content->gameObject();
    for (const char* code : art::StrikerCodes) {
        Image* tile = UIFactory::CreatePanel(items, code, UIStyle::PanelLight, 36);
        tile->GetComponent<RectTransform>()->sizeDelta = {240, 280};
        tile->shadowColor = Color::Clear();
        UIFactory::CreateImage(tile->gameObject(), "Skin", ArtSprites::Get(art::StrikerSprite(code)),
                               {180, 180})
            ->GetComponent<RectTransform>()
            ->anchoredPosition = {0, 26};
        // Works on a copy, since the code itself is still the object's name and the key to its
        // sprite. Only the first letter is changed, so a code must not be empty.
        std::string label(code);
        label[0] = static_cast<char>(std::toupper(label[0]));
        Text* t = UIFactory::CreateText(tile->gameObject(), "Name", label, 36, TextAnchor::MiddleCenter);
        t->GetComponent<RectTransform>()->Place({0.5f, 0}, {0, 40}, {230, 50});
    }
    Text* status = Status(card, "CarouselStatus", "Carousel at the left end");
    carousel->onBeginDrag.Listen([t = Ref<Text>(status)](const PointerEventData&) {
        if (t) t->text = "Dragging...";
    });
    // The position can run past either end while the list is pulled beyond its edge, so it is
    // clamped before it is shown: 0.374 reads 37% and -0.05 reads 0%.
    carousel->onEndDrag.Listen(
        [t = Ref<Text>(status), c = Ref<ScrollRect>(carousel)](const PointerEventData&) {
            if (t && c)
                t->text = fmt::format("Released at {:.0f}%",
                                      std::clamp(c->horizontalNormalizedPosition(), 0.0f, 1.0f) * 100);
        });
}

void SoundsCard(GameObject* content) {
    GameObject* card = Card(content, "Sounds", "Sounds");
    // Static because the play handler uses the list long after this function has returned. Its
    // order is also the order of the dropdown, so the chosen index leads straight to the name.
    static const std::vector<std::string> names = {
        sound::ButtonClick,  sound::CoinHitCoin,  sound::StrikerHit,   sound::CoinHitEdge,
        sound::Pot,          sound::Foul,         sound::QueenCovered, sound::MyTurn,
        sound::OpponentTurn, sound::MatchFound,   sound::CoinFall,     sound::CoinTick,
        sound::TimerTick,    sound::TimerWarning, sound::Win,          sound::Lose};
    GameObject* row = Row(card, "Row", 130);
    std::vector<std::string> labels;
    // Each name is copied on purpose: the label loses its underscores, while `names` keeps the
    // exact form that the sound library is asked for. "a_b" would be shown as "A b".
    for (std::string label : names) {
        std::replace(label.begin(), label.end(), '_', ' ');
        label[0] = static_cast<char>(std::toupper(label[0]));
        labels.push_back(std::move(label));
    }
    Dropdown* pick = UIFactory::CreateDropdown(row, "Sound", labels, {560, 116});
    Button* play = UIFactory::CreateButton(row, "Play", "Play", ButtonStyle::Success, {310, 116});
    // One source serves both the single sounds and the music loop.
    auto* source = card->AddComponent<AudioSource>();
    play->onClick.Listen([d = Ref<Dropdown>(pick), src = Ref<AudioSource>(source)] {
        // The dropdown's value is an index into `names`, not into the altered labels.
        if (d && src) src->PlayOneShot(SoundLibrary::Get().Find(names[d->value()]));
    });
    Toggle* music = UIFactory::CreateSwitch(card, "Music", "Calm music loop", false, {kInner, 110});
    music->onValueChanged.Listen([src = Ref<AudioSource>(source)](bool on) {
        if (!src) return;
        if (!on) {
            src->Stop();
            return;
        }
        // The clip, looping and volume are set each time the switch goes on, before Play, so the
        // music does not depend on what the source was used for earlier.
        src->clip = SoundLibrary::Get().Find(sound::MusicCalm);
        src->loop = true;
        src->volume = 0.6f;
        src->Play();
    });
}

void GroupCard(GameObject* content) {
    GameObject* card = Card(content, "Group", "Canvas group");
    Toggle* enable =
        UIFactory::CreateSwitch(card, "EnableGroup", "Enable the panel below", false, {kInner, 110});
    Image* panel = UIFactory::CreatePanel(card, "Panel", UIStyle::PanelLight, 32);
    panel->shadowColor = Color::Clear();
    panel->GetComponent<RectTransform>()->sizeDelta = {kInner, 170};
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    // The starting state is set by hand to match the switch, which begins off. The handler below
    // uses the same pair of values, 0.4 and 1, so keep them equal.
    group->alpha = 0.4f;
    group->interactable = false;
    Button* inner = UIFactory::CreateButton(panel->gameObject(), "Inner", "Press me too",
                                            ButtonStyle::Secondary, {500, 120});
    Text* status = Status(card, "GroupStatus", "The panel is disabled");
    // The button's own interactable flag is never touched; the group around it decides whether a
    // press gets through, and so whether this count grows.
    inner->onClick.Listen([t = Ref<Text>(status), n = 0]() mutable {
        ++n;
        if (t) t->text = fmt::format("Inner button pressed {} time{}", n, n == 1 ? "" : "s");
    });
    enable->onValueChanged.Listen([g = Ref<CanvasGroup>(group), t = Ref<Text>(status)](bool on) {
        if (!g) return;
        g->interactable = on;
        g->alpha = on ? 1.0f : 0.4f;
        if (t) t->text = on ? "The panel is enabled" : "The panel is disabled";
    });
}

// The screen kit: tabs over a list with its empty state, a labelled field, and a modal.
void KitCard(GameObject* content, GameObject* canvas) {
    GameObject* card = Card(content, "Kit", "Screen kit");
    UIKit::TabBar* tabs = UIKit::Tabs(card, "Tabs", {"Friends", "Requests"}, {kInner, 110});
    UIKit::ListView* list = UIKit::ScrollList(card, "List", {kInner, 480}, "No requests yet");
    // Fills the list for a tab. It clears first, so choosing the same tab again does not add its
    // rows twice. Only tab 0 has sample rows; the other tab is left empty to show the list's empty
    // state.
    auto fill = [l = Ref<UIKit::ListView>(list)](int tab) {
        if (!l) return;
        l->Clear();
        if (tab != 0) return;
        const char* rows[][2] = {{"amir", "Online"}, {"kavya", "In a match"}, {"tomas", "Last seen 2 h ago"}};
        for (auto& r : rows) {
            // The name serves as both the object's name and the row's title; the second string is
            // the line beneath it.
            UIKit::ListRow row = UIKit::Row(l->content.get(), r[0], r[0], r[1], {kInner, 140});
            UIFactory::CreateButton(row.trailing, "Challenge", "Play", ButtonStyle::Success, {200, 100});
        }
        l->Refresh();
    };
    // Draws the first tab directly, before the listener is attached; later changes of tab go
    // through the same function.
    fill(0);
    tabs->onTabSelected.Listen(fill);
    UIKit::FormField code =
        UIKit::Field(card, "RoomCode", "Room code", "6 digits", ContentType::DigitsOnly, kInner);
    code.field->characterLimit = 6;
    Button* ask = UIKit::SecondaryButton(card, "ShowModal", "Show a modal", kInner);

    // The modal hangs from the canvas and not from the card, so it lies over the whole screen and
    // does not scroll with the page.
    UIKit::Modal modal = UIKit::ModalPanel(canvas, "KitModal", 900);
    modal.title->text = "Leave the room?";
    modal.message->text = "Your seat is kept for a minute, then the match is forfeited.";
    UIKit::FitHeight(modal.message);
    GameObject* buttons = UIKit::ButtonRow(modal.panel, "Buttons", 800);
    // The three handlers below share this reference. Stay and Leave both just hide the modal, as
    // there is no room to leave in the gallery.
    Ref<GameObject> root = modal.root;
    UIFactory::CreateButton(buttons, "Stay", "Stay", ButtonStyle::Ghost, {360, 120})->onClick.Listen([root] {
        if (root) root->SetActive(false);
    });
    UIFactory::CreateButton(buttons, "Leave", "Leave", ButtonStyle::Danger, {360, 120})
        ->onClick.Listen([root] {
            if (root) root->SetActive(false);
        });
    ask->onClick.Listen([root] {
        if (root) root->SetActive(true);
    });
}

void Header(GameObject* canvas) {
    UIKit::HeaderBar header = UIKit::Header(canvas, "Header", "Widget Gallery", false);
    // Builds one rounded counter with an icon at the left and an amount at the right. The amounts
    // are fixed samples.
    auto counter = [&](const char* name, const char* icon, const char* amount, float width) {
        Image* pill = UIFactory::CreatePanel(header.right, name, UIStyle::Field, 40);
        pill->shadowColor = Color::Clear();
        pill->GetComponent<RectTransform>()->sizeDelta = {width, 80};
        // The icon's centre is 43 from the pill's left edge whatever the width: 240 gives x = -77.
        // Being 70 wide, the icon ends 78 from that edge.
        UIKit::Picture(pill->gameObject(), "Icon", ArtSprites::Get(icon), {-width / 2 + 43, 0}, {70, 70});
        Text* t = UIFactory::CreateText(pill->gameObject(), "Amount", amount, 36, TextAnchor::MiddleRight);
        t->fontStyle = FontStyle::Bold;
        t->wrap = false;
        // The left inset of 80 starts the text just past the icon, and wrapping is off so an
        // amount stays on one line.
        t->GetComponent<RectTransform>()->Stretch(80, 22, 0, 0);
    };
    counter("Coins", art::IconCoin, "12,500", 240);
    counter("Gems", art::IconGem, "48", 170);
}

void BuildWidgetGallery() {
    Canvas* canvas = UIFactory::CreateCanvas("GalleryCanvas");
    GameObject* root = canvas->gameObject();
    Header(root);
    // Created before the world because BuildWorld passes it to the striker, which reports its
    // moves here.
    Text* worldStatus = UIFactory::CreateText(root, "WorldStatus", "Drag the striker along its baseline", 38,
                                              TextAnchor::MiddleCenter, UIStyle::TextSecondary);
    auto* wsRt = worldStatus->GetComponent<RectTransform>();
    // Anchored to a line across the middle of the screen at full width, then raised by 74, so it
    // sits just above the cards at any screen height.
    wsRt->anchorMin = {0, 0.5f};
    wsRt->anchorMax = {1, 0.5f};
    wsRt->sizeDelta = {0, 60};
    wsRt->anchoredPosition = {0, 74};
    BuildWorld(worldStatus);

    ScrollRect* scroll = UIFactory::CreateScrollView(root, "Scroll", {0, 0}, true, 36);
    auto* srt = scroll->GetComponent<RectTransform>();
    srt->anchorMin = {0, 0};
    srt->anchorMax = {1, 0.5f};
    // The anchors cover the lower half of the screen. This trims 20 from each side and 20 from the
    // height; together with the shift of 10 upwards, the gap falls at the bottom and the top edge
    // stays on the middle line.
    srt->sizeDelta = {-40, -20};
    srt->anchoredPosition = {0, 10};
    GameObject* content = scroll->content->gameObject();
    // The vertical scroll view supplies this layout group on its content. The larger value at the
    // end keeps the last card clear of the bottom edge.
    content->GetComponent<VerticalLayoutGroup>()->padding = {0, 0, 24, 60};
    // Cards appear from top to bottom in the order of these calls.
    ButtonsCard(content);
    TogglesCard(content);
    SliderCard(content);
    DropdownCard(content);
    InputsCard(content);
    ImagesCard(content);
    StrikersCard(content);
    SoundsCard(content);
    GroupCard(content);
    KitCard(content, root);

    Text* back = Status(content, "BackStatus", "Press Escape: the back key", kCardWidth);
    back->alignment = TextAnchor::MiddleCenter;
    // The component sits on the very text it updates.
    back->gameObject()->AddComponent<GalleryBack>()->status = back;
}

}  // namespace

void RegisterWidgetGallery() {
    // Only the builder is stored here; the objects are made when it is called. This must run
    // before the scene is asked for by that name.
    SceneManager::Register("WidgetGallery", BuildWidgetGallery);
}

}  // namespace carrom
