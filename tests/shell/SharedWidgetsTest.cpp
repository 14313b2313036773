// The shared dialogs and widgets: the one confirm dialog across screens, the counted busy
// overlay, the spinner's steps and the card carousel's snapping.
#include <string>
#include <vector>

#include "../platform/ui/UiFixture.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/ScreenSleep.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shell/CardScrollSnap.h"
#include "shell/ConfirmDialog.h"
#include "shell/KeepAwake.h"
#include "shell/LoadingOverlay.h"
#include "shell/PersistentCanvas.h"
#include "shell/UISpinner.h"

using namespace carrom;
using namespace carrom::test;

namespace {

using SharedWidgets = UiTest;

// Both scenes build nothing, so a dialog present after the change can only have been carried over
// from the first screen.
TEST_F(SharedWidgets, ConfirmDialogIsOneInstanceThatSurvivesScreenChanges) {
    SceneManager::Register("First", [] {});
    SceneManager::Register("Second", [] {});
    app->Load("First");
    app->Step();
    ConfirmDialog* dialog = ConfirmDialog::Ensure();
    EXPECT_EQ(ConfirmDialog::Ensure(), dialog);
    // A second copy made by a later screen removes itself.
    GameObject* copy = GameObject::Create("AnotherDialog");
    copy->AddComponent<ConfirmDialog>();
    // The copy is looked for after a frame has run, which gives it the chance to remove itself.
    app->Step();
    EXPECT_EQ(ConfirmDialog::Instance, dialog);
    EXPECT_EQ(app->Find("AnotherDialog"), nullptr);
    EXPECT_FALSE(dialog->isOpen());  // starts closed

    dialog->ShowInfo("Signed In Elsewhere", "Your account is signed in on another device.", "OK");
    app->Load("Second");
    app->Step(2);
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Second");
    // This stops the test if another dialog has taken the place of the first, because the lines
    // below read through the old pointer.
    ASSERT_EQ(ConfirmDialog::Instance, dialog);
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(dialog->titleText->text, "Signed In Elsewhere");
    EXPECT_FALSE(dialog->cancelButton->gameObject()->activeSelf());  // info: no cancel
    EXPECT_EQ(dialog->confirmLabel->text, "OK");
    Click(Centre(dialog->confirmButton.get()));
    EXPECT_FALSE(dialog->isOpen());
}

// Show replaces whatever the dialog held before, texts and action alike. The actions append to one
// list that is not cleared, so each check also proves that nothing ran twice.
TEST_F(SharedWidgets, ConfirmRunsOnlyTheLastActionAndCancelRunsNone) {
    ConfirmDialog* dialog = ConfirmDialog::Ensure();
    std::vector<std::string> ran;
    dialog->Show(
        "Leave?", "first", "Leave", [&] { ran.push_back("first"); }, true);
    // No frame and no answer comes between the two calls, so the second question overwrites one
    // that is still open. Had the actions been queued, the click below would have left "first" in
    // the list as well.
    dialog->Show(
        "Delete account?", "second", "Delete", [&] { ran.push_back("second"); }, true);
    app->Step();
    EXPECT_EQ(dialog->messageText->text, "second");
    EXPECT_TRUE(dialog->cancelButton->gameObject()->activeSelf());
    Click(Centre(dialog->confirmButton.get()));
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    EXPECT_FALSE(dialog->isOpen());

    dialog->Show(
        "Again?", "third", "Yes", [&] { ran.push_back("third"); }, true);
    app->Step();
    Click(Centre(dialog->cancelButton.get()));
    EXPECT_FALSE(dialog->isOpen());
    // A notice carries no action of its own. If Cancel had left the third action stored, pressing
    // OK here would run it and the list would end with "third".
    dialog->ShowInfo("Note", "fourth", "OK");  // the cancelled action is gone for good
    app->Step();
    Click(Centre(dialog->confirmButton.get()));
    EXPECT_EQ(ran, std::vector<std::string>{"second"});

    // An action may open the dialog again: it shows, with the new texts.
    dialog->Show(
        "One", "", "Next", [&] { ConfirmDialog::Instance->ShowInfo("Two", "", "OK"); }, false);
    // The action runs inside Confirm and reopens the same dialog. Were the dialog closed after its
    // action instead of before it, "Two" would be hidden as soon as it appeared.
    dialog->Confirm();
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(dialog->titleText->text, "Two");
}

// The last argument of Show decides what the back key means: with true the question has a cancel
// button and the key cancels it, with false the key confirms and the action runs.
TEST_F(SharedWidgets, TheBackKeyAnswersTheOpenDialogAndNotThePanelUnderIt) {
    ConfirmDialog* dialog = ConfirmDialog::Ensure();
    std::vector<std::string> ran;
    // The panel's layer is added after the dialog was created but before it is shown. The open
    // dialog must still get the key first, so its turn depends on when it opened and not on when
    // it was made.
    Subscription panel = BackKey::Layer([&] { ran.push_back("panel closed"); });
    dialog->Show(
        "Leave?", "", "Leave", [&] { ran.push_back("left"); }, true);
    BackKey::Press();
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(ran, std::vector<std::string>{}) << "a question is cancelled, the panel stays";

    dialog->Show(
        "Signed In Elsewhere", "", "OK", [&] { ran.push_back("to login"); }, false);
    BackKey::Press();
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(ran, std::vector<std::string>{"to login"}) << "a notice is dismissed as by its button";

    // With the dialog closed the same key reaches the panel. The list still holds the entry from
    // the notice, which is why two are expected.
    BackKey::Press();
    EXPECT_EQ(ran, (std::vector<std::string>{"to login", "panel closed"}));
}

// Show and Hide work as a pair on a counter, so the overlay goes away with the last of several
// overlapping tasks and not with the first one to finish.
TEST_F(SharedWidgets, BusyOverlayCountsNestedShows) {
    LoadingOverlay* overlay = LoadingOverlay::Ensure();
    EXPECT_FALSE(overlay->isShown());
    // The steps run in order on one overlay, so each expected count builds on the one before. The
    // second Hide at zero must leave 0 and not -1, or the next Show would bring the count to 0 and
    // the overlay would stay hidden. The forced hide drops from 2 to 0 at once.
    struct Step {
        const char* what;
        int count;
        bool shown;
    } steps[] = {{"show", 1, true},  {"show", 2, true}, {"hide", 1, true}, {"hide", 0, false},
                 {"hide", 0, false}, {"show", 1, true}, {"show", 2, true}, {"force", 0, false}};
    for (auto& s : steps) {
        const std::string what = s.what;
        if (what == "show") overlay->Show();
        if (what == "hide") overlay->Hide();
        if (what == "force") overlay->ForceHide();
        EXPECT_EQ(overlay->count(), s.count) << what;
        EXPECT_EQ(overlay->isShown(), s.shown) << what;
    }
    overlay->Show("Uploading invoice...");
    overlay->Show();  // no message keeps the text
    EXPECT_EQ(overlay->statusText->text, "Uploading invoice...");

    // Without a separate root it warns and leaves its object as it is.
    overlay->ForceHide();
    // The count was brought to zero first, so the Show below is the step from hidden to shown and
    // has to deal with the missing root.
    overlay->root = nullptr;
    overlay->Show();
    EXPECT_TRUE(overlay->gameObject()->activeSelf());
    EXPECT_TRUE(app->log().Contains("[LoadingOverlay]"));
}

// The cases follow from a speed of 200° a second. With 0 steps the angle is drawn as it is;
// otherwise it is rounded down to a whole step. Eight steps are 45° each: 0.25 s gives 50°, drawn
// as 45°, and 1 s gives 200°, drawn as 180°. Three steps are 120° each, so 200° is drawn as 120°.
TEST_F(SharedWidgets, SpinnerTurnsSmoothlyOrInWholeSteps) {
    struct Case {
        int steps;
        bool clockwise;
        float seconds;
        float shown;  // degrees drawn
    } cases[] = {
        {0, true, 0.1f, 20},   {0, false, 0.1f, 20}, {8, true, 0.2f, 0},  // 40° is below the first 45° step
        {8, true, 0.25f, 45},  {8, true, 1.0f, 180}, {0, true, 1.9f, 20},  // 380° wraps to 20°
        {3, false, 1.0f, 120},
    };
    for (auto& c : cases) {
        GameObject* g = GameObject::Create("Spinner", canvas);
        // A new spinner for each case starts at angle 0, so the time advanced in one case does not
        // add to the next.
        auto* s = g->AddComponent<UISpinner>();
        s->stepsPerRevolution = c.steps;
        s->clockwise = c.clockwise;
        s->Advance(c.seconds);
        // Clockwise on the screen is a negative rotation about z.
        const float expected = c.clockwise ? -c.shown : c.shown;
        EXPECT_NEAR(g->transform().localEulerZ(), expected, 1e-3f)
            << c.steps << " steps, " << c.seconds << " s";
        // Re-enabling starts again from 0.
        g->SetActive(false);
        g->SetActive(true);
        EXPECT_EQ(s->angle(), 0);
        GameObject::Destroy(g);
    }
    // Just short of a full turn is still the last step: 359.9 / 45 is 7.99, rounded down to 7, and
    // 7 × 45 is 315. Rounding to the nearest step would give 360.
    EXPECT_EQ(UISpinner::DisplayedAngle(359.9f, 8), 315);
}

TEST_F(SharedWidgets, CarouselSnapsToTheNearestCardAndToTheChosenOne) {
    // Positions are index / (count - 1), so four cards lie at 0, 1/3, 2/3 and 1. A single card
    // would divide by zero and has nowhere to scroll, hence the empty list.
    EXPECT_TRUE(CardScrollSnap::SnapPositions(1).empty());
    const auto four = CardScrollSnap::SnapPositions(4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_FLOAT_EQ(four[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(four[3], 1);
    struct Case {
        float released;
        // Releases beyond either end fall to the end card, being nearest to it. 0.45 is 0.12 from
        // card 1 and 0.22 from card 2; 0.5 lies midway between them and goes to the lower index.
        int card;
    } cases[] = {{0.45f, 1}, {0.5f, 1}, {0.51f, 2},
                 {-0.2f, 0}, {1.3f, 3}, {1.0f / 6, 0}};  // a tie: the first
    for (auto& c : cases) EXPECT_EQ(CardScrollSnap::NearestCard(four, c.released), c.card) << c.released;

    // A real carousel: four cards in a horizontal scroll view, released at 0.45, glides to 1/3.
    ScrollRect* view = UIFactory::CreateScrollView(canvas, "Rooms", {900, 400}, false, 0);
    // The view is as wide as one card. Four cards are 3600 wide, which leaves 2700 to scroll, so
    // one card's width is 900 / 2700, the 1/3 between snap positions.
    Put(view, {90, 800}, {900, 400});
    for (int i = 0; i < 4; ++i)
        UIFactory::CreateRect(view->content->gameObject(), "Card" + std::to_string(i), {900, 400});
    auto* snap = view->gameObject()->AddComponent<CardScrollSnap>();
    app->Step();
    EXPECT_EQ(snap->GetCardCount(), 4);
    view->SetHorizontalNormalizedPosition(0.45f);
    snap->OnDragEnded();
    // The index changes as soon as the drag ends, before a frame has moved the view.
    EXPECT_EQ(snap->GetCurrentIndex(), 1);
    EXPECT_TRUE(app->StepUntil([&] { return !snap->isSnapping(); }, 3));
    EXPECT_NEAR(view->horizontalNormalizedPosition(), 1.0f / 3, 1e-4f);

    snap->GoToCard(3);
    // No frame runs between the two calls, so the glide to card 3 is stopped before it has moved
    // and the view stays at card 1.
    snap->OnDragBegan();  // a drag stops the glide where it is
    app->Step(5);
    EXPECT_NEAR(view->horizontalNormalizedPosition(), 1.0f / 3, 1e-4f);
    snap->GoToCard(9);  // not a card: nothing
    EXPECT_FALSE(snap->isSnapping());
    snap->GoToCard(3);
    EXPECT_TRUE(app->StepUntil([&] { return !snap->isSnapping(); }, 3));
    EXPECT_NEAR(view->horizontalNormalizedPosition(), 1, 1e-4f);
    EXPECT_EQ(snap->GetCurrentIndex(), 3);
}

}  // namespace

namespace {

// The component acts as soon as it is added: the checks come with no frame in between. Its pause
// and focus handlers are called directly, in place of real system events.
TEST_F(SharedWidgets, KeepAwakeHoldsTheScreenOnOnlyInFront) {
    // Both settings start at the values the component must change, so the checks below cannot pass
    // on what an earlier test left behind.
    app->app().SetTargetFrameRate(30);
    ScreenSleep::SetNeverSleep(false);
    auto* awake = GameObject::Create("KeepAwake")->AddComponent<KeepAwake>();
    EXPECT_TRUE(ScreenSleep::NeverSleep());
    EXPECT_EQ(app->app().targetFrameRate(), 60);
    awake->OnApplicationPause(true);  // to the background: the system's setting again
    EXPECT_FALSE(ScreenSleep::NeverSleep());
    awake->OnApplicationPause(false);
    EXPECT_TRUE(ScreenSleep::NeverSleep());
    awake->OnApplicationPause(true);
    // Gaining the focus is enough to hold the screen on again, even though no resume followed the
    // last pause.
    awake->OnApplicationFocus(true);
    EXPECT_TRUE(ScreenSleep::NeverSleep());
}

// The second canvas is the control: its disappearance proves that the screen change really clears
// the old screen, so the first one was kept by its component.
TEST_F(SharedWidgets, PersistentCanvasOutlivesItsScreen) {
    SceneManager::Register("A", [] {
        UIFactory::CreateCanvas("Kept")->gameObject()->AddComponent<PersistentCanvas>();
        UIFactory::CreateCanvas("Dropped");
    });
    SceneManager::Register("B", [] {});
    app->Load("A");
    app->Step();
    app->Load("B");
    app->Step(2);
    EXPECT_NE(app->Find("Kept"), nullptr);
    EXPECT_EQ(app->Find("Dropped"), nullptr);
}

}  // namespace
