// The screen kit's pieces that carry behaviour: tabs, the list's empty state, the modal's
// press blocking and the labelled field.
#include <vector>

#include "UiFixture.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace carrom;
using namespace carrom::test;

namespace {

using Kit = UiTest;

// The listener is told when a press changes the selection: pressing tab 2 twice and then tab 1
// gives {2, 1}. The two direct Select calls add nothing, the first because index 7 does not exist
// and the second because its flag asks for silence, yet the second still moves the selection to 0.
TEST_F(Kit, TabsSelectOneAtATimeAndReportOnlyChanges) {
    UIKit::TabBar* tabs = UIKit::Tabs(canvas, "Tabs", {"Home", "Friends", "Shop"});
    Put(tabs, {40, 1500}, {1000, 120});
    std::vector<int> seen;
    tabs->onTabSelected.Listen([&](int i) { seen.push_back(i); });
    app->Step();
    EXPECT_EQ(tabs->selected(), 0);
    ASSERT_NE(app->Find("Canvas/Tabs/Friends"), nullptr);

    Click(Centre(tabs->tabs[2].get()));
    Click(Centre(tabs->tabs[2].get()));  // already selected: no second report
    Click(Centre(tabs->tabs[1].get()));
    tabs->Select(7);  // out of range: ignored
    tabs->Select(0, false);
    EXPECT_EQ(seen, (std::vector<int>{2, 1}));
    EXPECT_EQ(tabs->selected(), 0);
    // The selected tab is the one drawn in the accent colour.
    EXPECT_EQ(tabs->tabs[0]->GetComponent<Image>()->color, UIStyle::Accent);
    EXPECT_NE(tabs->tabs[1]->GetComponent<Image>()->color, UIStyle::Accent);
}

TEST_F(Kit, ListShowsItsEmptyStateOnlyWithoutRows) {
    UIKit::ListView* list = UIKit::ScrollList(canvas, "List", {1000, 900}, "No friends yet");
    app->Step();
    GameObject* empty = app->Find("Canvas/List/Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->activeInHierarchy());
    EXPECT_EQ(list->emptyText->text, "No friends yet");

    // Rows are parented straight to the list's content and take the given name as their object
    // name, which is what makes the Content/kavya path below resolve. Refresh is called before the
    // count and the empty state are read.
    for (const char* name : {"amir", "kavya"}) UIKit::Row(list->content.get(), name, name, "Online");
    list->Refresh();
    app->Step();
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_FALSE(empty->activeInHierarchy());
    ASSERT_NE(app->Find("Canvas/List/Scroll/Content/kavya/Trailing"), nullptr);

    // Cleared rows stop counting at once, before they are destroyed at the end of the frame.
    list->Clear();
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_TRUE(empty->activeSelf());
    app->Step();
    EXPECT_EQ(list->content->children().size(), 0u);
}

// The same window point is pressed with the modal hidden, shown and hidden again, so the count
// goes 1, 1, 2 and the modal's state is what makes the difference.
TEST_F(Kit, AnOpenModalTakesThePressesMeantForTheScreenBelow) {
    Button* below = UIFactory::CreateButton(canvas, "Below", "Below");
    Put(below, {260, 900}, {560, 130});
    int presses = 0;
    below->onClick.Listen([&] { ++presses; });
    UIKit::Modal modal = UIKit::ModalPanel(canvas, "Modal");
    app->Step();
    EXPECT_FALSE(modal.root->activeSelf());  // starts hidden
    Vector2 at = Centre(below);
    Click(at);
    EXPECT_EQ(presses, 1);

    modal.root->SetActive(true);
    app->Step();
    Click(at);
    // In window pixels the button spans x 130 to 410, so this press lands beside it and must leave
    // the count alone too.
    Click({20, 20});
    EXPECT_EQ(presses, 1);
    modal.root->SetActive(false);
    app->Step();
    Click(at);
    EXPECT_EQ(presses, 2);
}

TEST_F(Kit, FieldStacksItsCaptionOverAnInputThatTakesTyping) {
    auto* form = UIFactory::CreateRect(canvas, "Form", {900, 600});
    Put(form, {90, 600}, {900, 600});
    form->gameObject()->AddComponent<VerticalLayoutGroup>();
    UIKit::FormField phone =
        UIKit::Field(form->gameObject(), "Phone", "Mobile number", "07X XXX XXXX", ContentType::DigitsOnly);
    app->Step();
    EXPECT_EQ(app->Find("Canvas/Form/Phone/Label")->GetComponent<Text>()->text, "Mobile number");
    Rect label = phone.label->GetComponent<RectTransform>()->screenRect();
    Rect input = phone.field->GetComponent<RectTransform>()->screenRect();
    EXPECT_LE(label.yMax(), input.y + 0.5f);  // caption above the box (y grows downwards)
    Click(Centre(phone.field));
    // DigitsOnly drops the x and keeps the digits around it, so seven typed characters become the
    // six of 077123.
    app->Text("0771x23");
    app->Step();
    EXPECT_EQ(phone.field->text(), "077123");
}

}  // namespace

namespace {

// The row spans window x 90 to 450 and a button is 180 pixels wide. With Cancel hidden, OK has to
// sit as if it were alone: centred at 270, with its left edge at 90 (centre 180) or with its right
// edge at 450 (centre 360).
TEST_F(Kit, ARowKeepsItsAlignmentWhenAButtonIsHidden) {
    struct Case {
        TextAnchor align;
        float centreX;  // window pixels of the visible button (canvas units / 2)
    } cases[] = {{TextAnchor::MiddleCenter, 270},
                 {TextAnchor::MiddleLeft, 90 + 90},
                 {TextAnchor::MiddleRight, 450 - 90}};
    for (auto& c : cases) {
        GameObject* row = UIKit::ButtonRow(canvas, "Row", 720, 40, 150, c.align);
        Put(row->GetComponent<RectTransform>(), {180, 900}, {720, 150});
        Button* cancel = UIFactory::CreateButton(row, "Cancel", "Cancel", ButtonStyle::Ghost, {360, 120});
        Button* ok = UIFactory::CreateButton(row, "OK", "OK", ButtonStyle::Primary, {360, 120});
        cancel->gameObject()->SetActive(false);
        app->Step();
        EXPECT_NEAR(Centre(ok).x, c.centreX, 0.5f) << static_cast<int>(c.align);
        GameObject::Destroy(row);
        // Destruction completes at the end of a frame, so one is run before the next case adds
        // another Row to the same canvas.
        app->Step();
    }
}

}  // namespace
