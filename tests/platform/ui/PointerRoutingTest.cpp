/*
 * Checks who receives a press: overlapping UI elements, world objects with colliders behind the
 * UI, or the handlers of the back key. Tests build a small scene, send window-pixel clicks, drags
 * or keys, and count the callbacks that result. Counters are locals captured by reference, so a
 * listener must not be called after its test or loop round ends. The final test uses BackKey
 * alone, without an app.
 */
#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask2D.h"

using namespace carrom;
using namespace carrom::test;

namespace {

using PointerRouting = UiTest;

TEST_F(PointerRouting, TopMostInteractableElementGetsTheClick) {
    // The setup function changes only the upper button or its canvas; the two counts say who
    // should hear one click. Counts of 0 and 0 mean that the upper button swallows the click
    // without reacting.
    struct Case {
        const char* name;
        std::function<void(Button* over, GameObject* overCanvas)> setup;
        int underClicks, overClicks;
    } cases[] = {
        {"later sibling is on top", [](Button*, GameObject*) {}, 0, 1},
        {"group that lets the pointer through",
         [](Button* over, GameObject*) {
             over->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         },
         1, 0},
        {"non-interactable group still blocks",
         [](Button* over, GameObject*) {
             over->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
         },
         0, 0},
        // Alpha only fades; a faded-out panel keeps the pointer until blocksRaycasts is off.
        {"transparent group still takes the pointer",
         [](Button* over, GameObject*) { over->gameObject()->AddComponent<CanvasGroup>()->alpha = 0; }, 0, 1},
        {"inactive element is not hit",
         [](Button* over, GameObject*) { over->gameObject()->SetActive(false); }, 1, 0},
        {"lower canvas order is below, whatever the creation order",
         [](Button*, GameObject* c) { c->GetComponent<Canvas>()->sortingOrder = -1; }, 1, 0},
        {"masked out where the point lies",
         [](Button* over, GameObject* c) {
             // The mask covers the bottom-left corner, window x 0..50, y 910..960, so the click at
             // (250, 510) is outside it and falls through to the lower button.
             RectTransform* mask = UIFactory::CreateRect(c, "Mask", {100, 100});
             mask->Place({0, 0}, {0, 0}, {100, 100});
             mask->gameObject()->AddComponent<RectMask2D>();
             over->transform().SetParent(&mask->transform(), false);
         },
         1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* under = UIFactory::CreateButton(canvas, "Under", "Under");
        Put(under, {300, 800}, {400, 200});
        GameObject* overCanvas = UIFactory::CreateCanvas("OverCanvas")->gameObject();
        Button* over = UIFactory::CreateButton(overCanvas, "Over", "Over");
        Put(over, {300, 800}, {400, 200});
        int underClicks = 0, overClicks = 0;
        under->onClick.Listen([&] { ++underClicks; });
        over->onClick.Listen([&] { ++overClicks; });
        c.setup(over, overCanvas);
        app->Step();
        Click({250, 510});  // inside both (window 150..350 x 460..560)
        EXPECT_EQ(underClicks, c.underClicks);
        EXPECT_EQ(overClicks, c.overClicks);
        // Both are removed before the next round, since they would cover its buttons and their
        // listeners refer to counters that end with this one.
        GameObject::Destroy(under->gameObject());
        GameObject::Destroy(overCanvas);
        app->Step();
    }
}

TEST_F(PointerRouting, ClickNeedsPressAndReleaseOnTheSameButton) {
    Button* a = UIFactory::CreateButton(canvas, "A", "A");
    Put(a, {0, 1000}, {400, 200});
    Button* b = UIFactory::CreateButton(canvas, "B", "B");
    Put(b, {600, 1000}, {400, 200});
    int clicks = 0;
    a->onClick.Listen([&] { ++clicks; });
    b->onClick.Listen([&] { ++clicks; });
    Vector2 ca = Centre(a), cb = Centre(b);
    // Dragging both ways shows that neither the button pressed nor the one released over counts
    // alone. The buttons are 200 px wide with a 100 px gap, so the two centres cannot hit the same
    // one.
    Drag(ca, cb);
    Drag(cb, ca);
    EXPECT_EQ(clicks, 0);
    Click(ca);
    EXPECT_EQ(clicks, 1);
    a->interactable = false;
    Click(ca);
    EXPECT_EQ(clicks, 1);
}

// Records the pointer callbacks a world object receives.
class PointerLog : public Component {
public:
    std::vector<std::string> events;
    Vector2 lastWorld;
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e); }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }

private:
    // Keeps the event names in order but only the latest world position, so after a drag
    // `lastWorld` is the point of release.
    void Note(const char* what, const PointerEventData& e) {
        events.emplace_back(what);
        lastWorld = e.worldPosition;
    }
};

// Builds a world object with a round collider and a PointerLog; a trigger differs from a solid one
// only in the flag set here.
GameObject* Puck(const char* name, Vector2 at, float radius, bool trigger) {
    GameObject* g = GameObject::Create(name);
    g->transform().SetPosition({at.x, at.y, 0});
    auto* c = g->AddComponent<CircleCollider2D>();
    c->SetRadius(radius);
    c->SetTrigger(trigger);
    g->AddComponent<PointerLog>();
    return g;
}

TEST_F(PointerRouting, ColliderUnderThePointerGetsPressDragAndReleaseWhenNoUiIsInFront) {
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->orthographicSize = 5;  // 96 px per unit
    GameObject* striker = Puck("Striker", {1, -2}, 0.5f, false);
    // Spans x 0.5..2.1 while the striker spans 0.5..1.5, so the press at x = 1.1 lies inside both
    // and only the trigger flag and creation order can decide.
    GameObject* pocket = Puck("Pocket", {1.3f, -2}, 0.8f, true);  // a trigger over the same spot
    app->Step();
    Vector2 at = cam->GetComponent<Camera>()->WorldToScreenPoint({1.1f, -2});
    auto* log = striker->GetComponent<PointerLog>();
    // Three moves give the three "drag" entries. 150 px is about 1.56 units, so the release at x =
    // 2.66 is past the striker's edge, yet it still gets the event because it was pressed.
    Drag(at, at + Vector2{150, 0}, 3);
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "drag", "drag", "drag", "up"}));
    EXPECT_NEAR(log->lastWorld.x, 1.1f + 150 / 96.0f, 1e-3f);
    EXPECT_NEAR(log->lastWorld.y, -2, 1e-3f);
    EXPECT_TRUE(pocket->GetComponent<PointerLog>()->events.empty());

    // A panel in front takes the press instead.
    log->events.clear();
    Image* panel = UIFactory::CreatePanel(canvas, "Panel");
    // Stretched over the whole canvas, so the point that reached the striker before is now covered
    // by UI.
    panel->GetComponent<RectTransform>()->Stretch();
    app->Step();
    Click(at);
    EXPECT_TRUE(log->events.empty());
}

TEST_F(PointerRouting, EscapeClosesFocusAndListsBeforeItIsTheBackKey) {
    int backs = 0;
    // The count stands for the key arriving as a back press; it has to stay at 0 while a field or
    // list uses up Escape.
    Subscription back = BackKey::onBack().Subscribe([&] { ++backs; });
    InputField* field = UIFactory::CreateInputField(canvas, "Field", "Name");
    Put(field, {100, 1400}, {800, 120});
    Dropdown* dropdown = UIFactory::CreateDropdown(canvas, "List", {"a", "b"});
    Put(dropdown, {100, 1000}, {800, 120});
    app->Step();

    Click(Centre(field));
    ASSERT_TRUE(field->isFocused());
    app->Key(KeyCode::Escape);
    app->Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(backs, 0);

    Click(Centre(dropdown));
    ASSERT_TRUE(dropdown->IsExpanded());
    app->Key(KeyCode::Escape);
    app->Step();
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(backs, 0);

    // With no field focused and no list expanded, the same key finally arrives as a back press.
    app->Key(KeyCode::Escape);
    app->Step();
    EXPECT_EQ(backs, 1);
}

// A form over a list over a screen: each press closes the newest open layer alone, and the
// screen hears the key only once none is open.
TEST(BackKeyLayers, TheNewestOpenLayerTakesEachPressAlone) {
    std::string heard;
    Subscription screen = BackKey::onBack().Subscribe([&] { heard += "screen "; });
    Subscription list = BackKey::Layer([&] { heard += "list "; });
    // Declared before it is assigned, because the handler captures it by reference to reset it.
    Subscription form;
    form = BackKey::Layer([&] {
        heard += "form ";
        // Removes the layer from within its own call, so Press must cope with its layers changing
        // while it runs one.
        form.Reset();  // closes itself while its handler runs
    });
    // The first press reaches the form, which closes itself. The next two reach the list, whose
    // handler leaves it open, and the screen hears the last one after the list is reset.
    BackKey::Press();
    BackKey::Press();
    BackKey::Press();  // the list is still open: the screen waits
    list.Reset();
    BackKey::Press();
    EXPECT_EQ(heard, "form list list screen ");
}

}  // namespace
