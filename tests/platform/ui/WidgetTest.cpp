/*
 * Drives sliders, input fields, toggles, scroll views and a dropdown through simulated pointer,
 * text and key input, and checks both the resulting state and the events that reach listeners. A
 * test builds its widget on the fixture's canvas, registers listeners that append to local lists
 * or counters, and steps the app so that layout and queued input take effect before positions are
 * read. Widgets are placed in canvas units but pointed at in window pixels, so a drag of 100
 * pixels moves content by 200 units.
 */
#include <string>
#include <vector>

#include "UiFixture.h"

using namespace carrom;
using namespace carrom::test;

namespace {

using Widgets = UiTest;

TEST_F(Widgets, SliderFollowsThePointerWithNotifications) {
    Slider* s = UIFactory::CreateSlider(canvas, "S", 0, 100, 0, {900, 96});
    Put(s, {90, 900}, {900, 96});
    std::vector<float> seen;
    s->onValueChanged.Listen([&](float v) { seen.push_back(v); });
    app->Step();
    // The knob travels over the row inset by its radius (42 units): window x 66..474.
    auto at = [&](float t) { return Vector2{66 + 408 * t, Centre(s).y}; };
    app->PointerDown(at(0.25f).x, at(0.25f).y);
    app->Step();
    EXPECT_NEAR(s->value(), 25, 0.5f);
    for (float t : {0.5f, 0.75f, 1.3f}) {
        app->PointerMove(at(t).x, at(t).y);
        app->Step();
    }
    app->PointerUp(at(1.3f).x, at(1.3f).y);
    app->Step();
    // Four changes, four reports: 25 on the press, then 50, 75 and the clamped 100. The release
    // happens where the last move ended and adds none.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[1], 50, 0.5f);
    EXPECT_NEAR(seen[2], 75, 0.5f);
    EXPECT_EQ(seen[3], 100);  // clamped at the end
    EXPECT_EQ(s->value(), 100);

    // Pressing the knob off its centre does not make it jump.
    Click(at(1) - Vector2{12, 0});
    // The press is 12 pixels left of the knob's centre, inside its 21 pixel radius. Taken as a
    // track position it would read 396 / 408, about 97, so an unchanged 100 shows that the grab
    // offset is kept.
    EXPECT_EQ(s->value(), 100);
    EXPECT_EQ(seen.size(), 4u);

    s->interactable = false;
    Drag(at(0.5f), at(0.1f));
    EXPECT_EQ(s->value(), 100);
    EXPECT_EQ(seen.size(), 4u);
    s->SetValueWithoutNotify(30);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Widgets, InputFieldFiltersMasksAndLimitsTypedText) {
    struct Case {
        ContentType type;
        // A limit of 0 means no limit. Characters the content type rejects do not use it up: with
        // a limit of 3 the tab and newline vanish, a, b and c fill the field, and the space and d
        // are cut off.
        int limit;
        const char* typed;
        const char* text;
        // What is drawn, which differs from the stored text in the Password and Pin cases, where a
        // bullet stands for each character.
        const char* shown;
    } cases[] = {
        {ContentType::Standard, 0, "h\xC3\xA9llo", "h\xC3\xA9llo", "h\xC3\xA9llo"},
        {ContentType::Password, 0, "abc1", "abc1", "\u2022\u2022\u2022\u2022"},
        {ContentType::DigitsOnly, 0, "0a7-7 5", "0775", "0775"},
        {ContentType::Pin, 4, "12345", "1234", "\u2022\u2022\u2022\u2022"},
        {ContentType::IntegerNumber, 0, "-12-3", "-123", "-123"},
        // The limit counts UTF-16 units: the emoji takes two.
        {ContentType::Standard, 5,
         "ab\xF0\x9F\x98\x80"
         "cd",
         "ab\xF0\x9F\x98\x80"
         "c",
         "ab\xF0\x9F\x98\x80"
         "c"},
        {ContentType::Standard, 3, "a\tb\nc d", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        InputField* f = UIFactory::CreateInputField(canvas, "F", "placeholder", c.type);
        f->characterLimit = c.limit;
        Put(f, {100, 1200}, {880, 116});
        app->Step();
        Click(Centre(f));
        ASSERT_TRUE(f->isFocused());
        app->Text(c.typed);
        app->Step();
        EXPECT_EQ(f->text(), c.text);
        EXPECT_EQ(f->displayText(), c.shown);
        EXPECT_EQ(f->textComponent->text, c.shown);
        GameObject::Destroy(f->gameObject());
        app->Step();
    }
}

TEST_F(Widgets, InputFieldEditingFocusAndSubmit) {
    InputField* f = UIFactory::CreateInputField(canvas, "F", "Name");
    Put(f, {100, 1200}, {880, 116});
    std::vector<std::string> changed, ended, submitted;
    f->onValueChanged.Listen([&](const std::string& s) { changed.push_back(s); });
    f->onEndEdit.Listen([&](const std::string& s) { ended.push_back(s); });
    f->onSubmit.Listen([&](const std::string& s) { submitted.push_back(s); });
    app->Text("ignored while not focused");
    app->Step();
    EXPECT_EQ(f->text(), "");
    EXPECT_TRUE(f->placeholder->enabled());

    Click(Centre(f));
    // Text delivered in one go counts as a single change, emoji included, which is why `changed`
    // ends up with two entries: this one and the backspace.
    app->Text("ab\xF0\x9F\x98\x80");
    app->Step();
    EXPECT_FALSE(f->placeholder->enabled());
    app->Key(KeyCode::Backspace);  // removes the whole emoji
    app->Step();
    EXPECT_EQ(f->text(), "ab");
    // Enter submits and also ends the edit, so both listeners get the text; the press outside
    // further down ends the edit without submitting.
    app->Key(KeyCode::Enter);
    app->Step();
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(submitted, (std::vector<std::string>{"ab"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
    EXPECT_EQ(changed, (std::vector<std::string>{"ab\xF0\x9F\x98\x80", "ab"}));

    Click(Centre(f));
    ASSERT_TRUE(f->isFocused());
    Click({10, 10});  // a press elsewhere ends editing
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(submitted.size(), 1u);
}

// Of the first four ways the state is touched, two are heard: the press that turns the silently
// set switch off, and the SetIsOn(true) after it. Setting the value it already has is no change.
TEST_F(Widgets, ToggleSetWithoutNotifyIsSilent) {
    Toggle* t = UIFactory::CreateSwitch(canvas, "T", "Sound", false);
    Put(t, {90, 1000}, {900, 110});
    std::vector<bool> seen;
    t->onValueChanged.Listen([&](bool on) { seen.push_back(on); });
    app->Step();
    t->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(seen.empty());
    Click(Centre(t));
    EXPECT_FALSE(t->isOn());
    t->SetIsOn(false);  // no change, no event
    t->SetIsOn(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    app->StepSeconds(0.3);
    EXPECT_FLOAT_EQ(t->knob->anchorMin.x, 1);  // the knob has slid to the "on" end
    t->interactable = false;
    Click(Centre(t));
    EXPECT_TRUE(t->isOn());
}

struct ScrollFixture {
    ScrollRect* scroll;
    std::vector<Button*> rows;
};

// Builds the list without stepping the app, so callers must run a frame before they read
// positions. The scrollable range is 2216 - 600 = 1616 units, the figure behind the offset checks
// below.
ScrollFixture MakeList(GameObject* canvas) {
    ScrollFixture f;
    // 600 units tall view over ten 200-unit rows, 24 apart: 2216 units of content.
    f.scroll = UIFactory::CreateScrollView(canvas, "Scroll", {800, 600}, true, 24);
    f.scroll->GetComponent<RectTransform>()->Place({0, 0}, {140, 600}, {800, 600});
    for (int i = 0; i < 10; ++i)
        f.rows.push_back(UIFactory::CreateButton(f.scroll->content->gameObject(), "Row" + std::to_string(i),
                                                 "Row", ButtonStyle::Primary, {800, 200}));
    return f;
}

// With inertia off, the offset after the drag is exactly the pointer's travel. The drag starts in
// the middle of the view, on row 1, whose press must be dropped once it turns into a scroll.
TEST_F(Widgets, ScrollDragBeginsAndEndsOnceAndCancelsTheRowPress) {
    ScrollFixture f = MakeList(canvas);
    f.scroll->inertia = false;
    int begins = 0, ends = 0, clicks = 0;
    f.scroll->onBeginDrag.Listen([&](const PointerEventData&) { ++begins; });
    f.scroll->onEndDrag.Listen([&](const PointerEventData&) { ++ends; });
    for (Button* b : f.rows) b->onClick.Listen([&] { ++clicks; });
    app->Step();
    Vector2 start = Centre(f.scroll);
    Drag(start, start - Vector2{0, 100});
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(clicks, 0);
    // 100 pixels at half scale: the content went up 200 units, following the finger.
    EXPECT_NEAR(f.scroll->content->anchoredPosition.y, 200, 0.01f);
    EXPECT_NEAR(f.scroll->verticalNormalizedPosition(), 1 - 200.0f / 1616, 1e-4f);
    // Row 2 is centred 548 units down the content; with 200 scrolled away that is 348 units below
    // the view's top, still visible and pressable.
    Click(Centre(f.rows[2]));
    EXPECT_EQ(clicks, 1);  // a press without a drag still clicks
    EXPECT_EQ(begins, 1);
}

// Both drags cover 60 pixels, which is 120 units, and the second starts from where the first left
// the content, hence 120 and then 240. The centre is read anew per case because the content has
// moved.
TEST_F(Widgets, ListDragsOverFieldsAndLockedSlidersWithoutTakingThem) {
    ScrollRect* list = UIFactory::CreateScrollView(canvas, "List", {900, 600}, true, 20);
    list->GetComponent<RectTransform>()->Place({0, 0}, {90, 600}, {900, 600});
    list->inertia = false;
    InputField* field = UIFactory::CreateInputField(list->content->gameObject(), "Field", "Name");
    Slider* locked = UIFactory::CreateSlider(list->content->gameObject(), "Locked", 0, 1, 0.5f);
    locked->interactable = false;
    for (int i = 0; i < 6; ++i) UIFactory::CreateRect(list->content->gameObject(), "Spacer", {900, 200});
    app->Step();
    struct Case {
        Component* start;
        float expectedOffset;  // canvas units the content moved
    } cases[] = {{field, 120}, {locked, 240}};
    for (const Case& c : cases) {
        Vector2 from = Centre(c.start);
        Drag(from, from - Vector2{0, 60});
        EXPECT_FALSE(field->isFocused());
        EXPECT_FLOAT_EQ(locked->value(), 0.5f);
        EXPECT_NEAR(list->content->anchoredPosition.y, c.expectedOffset, 0.01f);
    }
    list->SetNormalizedPosition({0, 1});
    Click(Centre(field));  // a plain click still focuses
    EXPECT_TRUE(field->isFocused());
}

TEST_F(Widgets, ScrollGlidesAfterAFlingAndSpringsBackFromTheEnds) {
    ScrollFixture f = MakeList(canvas);
    app->Step();
    Vector2 start = Centre(f.scroll);
    Drag(start, start - Vector2{0, 150}, 3);
    float released = f.scroll->content->anchoredPosition.y;
    app->StepSeconds(0.5);
    EXPECT_GT(f.scroll->content->anchoredPosition.y, released + 50);  // inertia

    f.scroll->SetNormalizedPosition({0, 1});
    EXPECT_NEAR(f.scroll->content->anchoredPosition.y, 0, 0.01f);
    // Followed one to one, 200 pixels would pull the content to -400, so the two bounds below
    // require that it moves past the end but lags behind the finger.
    Drag(start, start + Vector2{0, 200}, 4);  // pulled down past the top
    EXPECT_LT(f.scroll->content->anchoredPosition.y, -20);
    EXPECT_GT(f.scroll->content->anchoredPosition.y, -400);  // resisted, not 1:1
    app->StepSeconds(1.0);
    EXPECT_NEAR(f.scroll->content->anchoredPosition.y, 0, 0.5f);

    f.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(f.scroll->content->anchoredPosition.y, 1616, 0.01f);
    EXPECT_NEAR(f.scroll->verticalNormalizedPosition(), 0, 1e-4f);
}

// Item indices start at 0, so Item 2 is Hard. The list object exists on the canvas while the
// dropdown is expanded, which is why it is looked up after the press and must be gone after the
// pick.
TEST_F(Widgets, DropdownSelectsThePickedItemAndClosesWithoutChangeOutside) {
    Dropdown* d = UIFactory::CreateDropdown(canvas, "D", {"Easy", "Medium", "Hard", "Expert"});
    Put(d, {100, 1200}, {880, 116});
    std::vector<int> seen;
    d->onValueChanged.Listen([&](int v) { seen.push_back(v); });
    app->Step();
    EXPECT_EQ(d->captionText->text, "Easy");
    Click(Centre(d));
    ASSERT_TRUE(d->IsExpanded());
    GameObject* item = GameObject::Find("Canvas/Dropdown List/Content/Item 2");
    ASSERT_NE(item, nullptr);
    Click(Centre(item->GetComponent<Button>()));
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(seen, (std::vector<int>{2}));
    EXPECT_EQ(d->captionText->text, "Hard");
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(GameObject::Find("Canvas/Dropdown List"), nullptr);

    Click(Centre(d));
    ASSERT_TRUE(d->IsExpanded());
    Click({20, 20});  // on the blocker
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->value(), 2);
    d->SetValueWithoutNotify(0);
    EXPECT_EQ(d->captionText->text, "Easy");
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
