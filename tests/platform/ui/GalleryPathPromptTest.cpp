/*
 * Drives the path prompt with simulated typing, clicks and keys, and checks that a question gets
 * one answer: the chosen path or none. The fixture creates a real file to choose and collects
 * answers in a vector, so a test can tell a missing answer from a repeated one. Input is followed
 * by app steps before the visible state is checked. The last test reaches the same prompt through
 * GalleryPicker, where the answer arrives in a future or in the gallery screen's text.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "UiFixture.h"
#include "gallery/WidgetGalleryScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/device/GalleryPicker.h"
#include "platform/ui/GalleryPathPromptUI.h"

using namespace carrom;
using namespace carrom::test;

namespace {

namespace fs = std::filesystem;

class PathPrompt : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("carrom_prompt_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The space in the name takes a path with a blank through typing and answering. The
        // content is plain text, so a pass depends on the file existing and not on it being an
        // image.
        picture = (dir / "photo one.png").string();
        std::ofstream(picture) << "not really a png";
        prompt = GalleryPathPromptUI::Get();
        app->Step();
    }
    void TearDown() override {
        UiTest::TearDown();
        // The picker is reached through a global accessor, so an override set by one test would
        // carry over into the next.
        GalleryPicker::Get().ClearChooserOverride();
        fs::remove_all(dir);
    }

    // Asks the prompt; every answer is appended to `answers`.
    void Ask(const std::string& mime = "image/*") {
        prompt->Ask("Choose a picture", mime, [this](PickResult r) { answers.push_back(std::move(r)); });
        app->Step();
    }
    void Type(const std::string& text) {
        // Text goes to the focused field, so the prompt's field must have focus before this is
        // called.
        app->Text(text);
        app->Step();
    }
    void ClickButton(Button* b) { Click(Centre(b)); }
    // Both halves are needed: an open flag with hidden objects, or the reverse, counts as not
    // shown.
    bool Shown() const { return prompt->isOpen() && prompt->pathField->gameObject()->activeInHierarchy(); }

    fs::path dir;
    std::string picture;
    GalleryPathPromptUI* prompt = nullptr;
    std::vector<PickResult> answers;
};

TEST_F(PathPrompt, TypedPathOfAnExistingFileIsAnsweredOnOpen) {
    Ask("image/png");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(prompt->titleText->text, "Choose a picture");
    EXPECT_NE(prompt->hintText->text.find("PNG"), std::string::npos);
    // The field takes typing at once; the prompt's canvas is above the screen's.
    EXPECT_TRUE(prompt->pathField->isFocused());
    EXPECT_GT(prompt->GetComponent<Canvas>()->sortingOrder, canvas->GetComponent<Canvas>()->sortingOrder);

    Type(picture);
    ClickButton(prompt->openButton.get());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], PickResult(picture));
    EXPECT_FALSE(prompt->isOpen());
    EXPECT_FALSE(prompt->pathField->gameObject()->activeInHierarchy());

    // Opened again, it starts empty and answers the new question.
    Ask();
    EXPECT_TRUE(prompt->pathField->text().empty());
    EXPECT_TRUE(prompt->errorText->text.empty());
}

TEST_F(PathPrompt, OpenStaysOpenUntilThePathNamesAFile) {
    Ask();
    ClickButton(prompt->openButton.get());  // empty field: nothing happens
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(prompt->errorText->text.empty());

    for (const fs::path& bad : {dir / "missing.png", dir}) {  // a folder is no file either
        SCOPED_TRACE(bad.string());
        // Replaces the whole text, so the second bad path is not appended to the first.
        prompt->pathField->SetTextWithoutNotify(bad.string());
        ClickButton(prompt->openButton.get());
        EXPECT_TRUE(Shown());
        EXPECT_EQ(prompt->errorText->text, "No such file");
        EXPECT_EQ(prompt->errorText->color, Color::Hex(0xff6b6b));
        EXPECT_TRUE(answers.empty());
    }

    // Editing the path clears the error; Enter in the field opens like the button.
    Click(Centre(prompt->pathField.get()));
    // Shortens the folder path left by the loop. Open is not pressed again before the check, so
    // the edit alone has to clear the error.
    for (int i = 0; i < 3; ++i) app->Key(KeyCode::Backspace);
    app->Step();
    EXPECT_TRUE(prompt->errorText->text.empty());
    // Emptied first, otherwise the typed path would be added to what is left of the folder path.
    prompt->pathField->SetTextWithoutNotify("");
    Type(picture);
    app->Key(KeyCode::Enter);
    app->Step();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], PickResult(picture));
}

TEST_F(PathPrompt, EveryOtherWayOutAnswersNone) {
    struct Case {
        const char* name;
        // The lambdas capture the fixture and read `prompt` when they run, so they use the pointer
        // fetched for their own case.
        std::function<void()> act;
    } cases[] = {
        {"Cancel", [this] { ClickButton(prompt->cancelButton.get()); }},
        // The first Escape ends editing of the focused field, the next one is the back key.
        {"Escape",
         [this] {
             app->Key(KeyCode::Escape);
             app->Step();
             EXPECT_TRUE(Shown());
             app->Key(KeyCode::Escape);
             app->Step();
         }},
        {"destroyed",
         [this] {
             GameObject::Destroy(prompt->gameObject());
             app->Step();
         }},
    };
    // Order matters: the destroying case has to stay last, because the check after the loop
    // expects no prompt to exist.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt = GalleryPathPromptUI::Get();
        answers.clear();
        Ask();
        Type(picture);  // a valid path typed, yet not chosen
        c.act();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], std::nullopt);
        // The count stays at 1 only if closing also gave up the back key and the stored callback.
        app->Key(KeyCode::Escape);  // a later back key is not answered again
        app->Step();
        EXPECT_EQ(answers.size(), 1u);
    }
    EXPECT_EQ(GalleryPathPromptUI::Existing(), nullptr);  // the last case destroyed it
}

TEST_F(PathPrompt, ASecondAskIsAnsweredNoneAtOnceAndTheFirstStaysOpen) {
    Ask();
    std::vector<PickResult> second;
    // Calls the prompt directly and takes no app step, so the refusal has to arrive before Ask
    // returns. The fixture's own Ask would put it into `answers`, mixed with the first question's.
    prompt->Ask("Another", "image/*", [&](PickResult r) { second.push_back(std::move(r)); });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], std::nullopt);
    EXPECT_TRUE(Shown());
    // The refused question must not have overwritten the text of the open one.
    EXPECT_EQ(prompt->titleText->text, "Choose a picture");
    Type(picture);
    ClickButton(prompt->openButton.get());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], PickResult(picture));
}

TEST_F(PathPrompt, BlocksPressesOnTheScreenBelow) {
    Button* below = UIFactory::CreateButton(canvas, "Below", "Below");
    // Covers the whole 1080 x 1920 canvas, so a click near the window corner would hit it if the
    // prompt let it through.
    Put(below, {0, 0}, {1080, 1920});
    int presses = 0;
    below->onClick.Listen([&] { ++presses; });
    Ask();
    Click({20, 20});
    EXPECT_EQ(presses, 0);
    prompt->Cancel();
    app->Step();
    // The same click now counts, which shows that the earlier miss came from the prompt and not
    // from the position.
    Click({20, 20});
    EXPECT_EQ(presses, 1);
}

TEST_F(PathPrompt, PickerWithoutAChooserAsksThePromptAndSurvivesAScreenChange) {
    RegisterWidgetGallery();
    app->Load("WidgetGallery");
    app->Step();
    GalleryPicker::Get().SetChooser("", ChooserKind::Zenity);

    // Both pointers belong to the screen loaded above, so they are not used after the second Load
    // further down.
    auto* pick = app->Find("GalleryCanvas/Scroll/Content/Inputs/PickPicture")->GetComponent<Button>();
    auto* shown = app->Find("GalleryCanvas/Scroll/Content/Inputs/PickedPath")->GetComponent<Text>();
    ASSERT_TRUE(pick->Press());
    app->Step();
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(GalleryPicker::Get().busy());
    Type(picture);
    ClickButton(prompt->openButton.get());
    EXPECT_EQ(shown->text, picture);
    EXPECT_FALSE(GalleryPicker::Get().busy());

    ASSERT_TRUE(pick->Press());
    app->Step();
    // Two presses, because the first one only ends editing of the focused field.
    app->Key(KeyCode::Escape);
    app->Key(KeyCode::Escape);
    app->Step();
    EXPECT_EQ(shown->text, "Cancelled");

    // Asked from one screen, answered on the next: the picker's own caller still gets it.
    auto future = GalleryPicker::Get().Pick("Choose a picture", "image/*");
    app->Load("WidgetGallery");
    app->Step();
    // The same object must survive the load, since it holds the callback that completes the
    // future.
    ASSERT_EQ(GalleryPathPromptUI::Existing(), prompt);
    ASSERT_TRUE(Shown());
    Type(picture);
    ClickButton(prompt->openButton.get());
    ASSERT_TRUE(future.Ready());
    EXPECT_EQ(future.Value(), PickResult(picture));

    // Through the picker, a second pick while one is open gets none at once.
    auto first = GalleryPicker::Get().Pick("Choose a picture", "image/*");
    auto again = GalleryPicker::Get().Pick("Choose a picture", "image/*");
    ASSERT_TRUE(again.Ready());
    EXPECT_EQ(again.Value(), std::nullopt);
    // Refusing the second pick must leave the first one pending; it completes only at the Cancel
    // below.
    EXPECT_FALSE(first.Ready());
    prompt->Cancel();
    ASSERT_TRUE(first.Ready());
    EXPECT_EQ(first.Value(), std::nullopt);
}

}  // namespace
