/*
 * Drives the picker with small shell scripts in place of desktop chooser programs, and with a fake
 * prompt where no chooser exists. Pick returns a future; a chooser's answer arrives while Await
 * runs the scheduler's pumps, whereas a refusal or a prompt's answer completes it without them. An
 * empty optional means no picture was chosen, whatever the cause. The last test covers loading the
 * picked file as a size-limited image.
 */
#include "platform/device/GalleryPicker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/device/TempDir.h"

namespace carrom {
namespace {

class GalleryPickerTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed. A prompt local to a test body is already gone by now,
    // so the picker's pointer to it is cleared first.
    ~GalleryPickerTest() override {
        picker.ClearChooserOverride();
        picker.SetPathPrompt(nullptr);
    }
    // Runs the frame pumps until the pick completes (the chooser is a separate process).
    PickResult Await(Future<PickResult> f) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!f.Ready() && std::chrono::steady_clock::now() < deadline) {
            Scheduler::Get().RunPumps();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(f.Ready());
        // The marker text keeps a timeout from passing as a cancelled pick, which is an empty
        // optional.
        return f.Ready() ? f.Value() : PickResult{"<timed out>"};
    }
    test::TempDir dir;
    GalleryPicker picker;
};

// Holds the callback instead of answering, so a test can look at the picker while the pick is
// still open.
struct FakePrompt : GalleryPathPrompt {
    void Ask(const std::string& t, const std::string&, std::function<void(PickResult)> d) override {
        title = t;
        done = std::move(d);
    }
    std::string title;
    std::function<void(PickResult)> done;
};

TEST_F(GalleryPickerTest, TheChoosersAnswerIsThePick) {
    struct Case {
        const char* script;
        PickResult expected;
    };
    // A path counts only with exit status 0 and some output. The first path contains a space and
    // must come back in one piece, without the newline that echo adds.
    const Case cases[] = {
        {"echo /home/me/Pictures/receipt one.jpg", "/home/me/Pictures/receipt one.jpg"},
        {"exit 1", std::nullopt},                // cancelled
        {"echo /x.png; exit 5", std::nullopt},   // failed
        {"sleep 0.2; printf ''", std::nullopt},  // closed without a choice
    };
    for (const Case& c : cases) {
        picker.SetChooser(dir.Script("zenity", c.script), ChooserKind::Zenity);
        EXPECT_EQ(Await(picker.Pick("Select an invoice photo", "image/*")), c.expected) << c.script;
        // The picker must be free again here, or the next round's Pick would be refused.
        EXPECT_FALSE(picker.busy());
    }
}

TEST_F(GalleryPickerTest, TitleAndFilterReachTheChooserAsSeparateArguments) {
    // The script writes its arguments, one per line, before it prints the path, so the file is
    // there once the pick completes. A title split at its spaces, quotes or semicolon would not
    // match the single line expected below.
    picker.SetChooser(dir.Script("zenity", "printf '%s\\n' \"$@\" > \"$0.args\"; echo /p.png"),
                      ChooserKind::Zenity);
    EXPECT_EQ(Await(picker.Pick("Select a \"profile\" picture; now", "image/*")), PickResult("/p.png"));
    const std::string args = test::TempDir::Read(dir.path / "zenity.args");
    EXPECT_EQ(args.substr(0, args.find("--file-filter")),
              "--file-selection\n--title=Select a \"profile\" picture; now\n");
    EXPECT_NE(args.find("*.jpg"), std::string::npos);

    auto kd = GalleryPicker::ChooserArgs("kdialog", ChooserKind::KDialog, "T", "image/png");
    // Stops the test on a wrong size, as the lines below index up to 5.
    ASSERT_EQ(kd.size(), 6u);
    EXPECT_EQ(kd[1], "--title");
    EXPECT_EQ(kd[2], "T");
    EXPECT_EQ(kd[3], "--getopenfilename");
    // The pattern is listed in both letter cases, so that PHOTO.PNG matches too.
    EXPECT_EQ(kd[5], "*.png *.PNG");
}

TEST_F(GalleryPickerTest, OnePickAtATime) {
    // The delay keeps the first pick open while the second is made. The second is refused at once
    // rather than queued, and must not disturb the first.
    picker.SetChooser(dir.Script("zenity", "sleep 0.3; echo /a.png"), ChooserKind::Zenity);
    auto first = picker.Pick("t", "image/*");
    auto second = picker.Pick("t", "image/*");
    ASSERT_TRUE(second.Ready());
    EXPECT_EQ(second.Value(), std::nullopt);
    EXPECT_EQ(Await(first), PickResult("/a.png"));
}

TEST_F(GalleryPickerTest, WithoutAChooserThePathPromptAnswers) {
    picker.SetChooser("", ChooserKind::Zenity);
    auto none = picker.Pick("Select a profile picture", "image/*");
    ASSERT_TRUE(none.Ready());  // neither chooser nor prompt: cancelled at once
    EXPECT_EQ(none.Value(), std::nullopt);

    FakePrompt prompt;
    picker.SetPathPrompt(&prompt);
    auto f = picker.Pick("Select a profile picture", "image/*");
    EXPECT_EQ(prompt.title, "Select a profile picture");
    EXPECT_TRUE(picker.busy());
    // Calling an empty std::function would throw, so the test stops here if Ask was never reached.
    ASSERT_TRUE(prompt.done);
    prompt.done(std::string("/tmp/me.png"));
    ASSERT_TRUE(f.Ready());
    EXPECT_EQ(f.Value(), PickResult("/tmp/me.png"));
    EXPECT_FALSE(picker.busy());
}

TEST_F(GalleryPickerTest, LoadImageLimitsTheLongestSideAndKeepsTheAspect) {
    DecodedImage img;
    img.width = 400;
    img.height = 200;
    img.pixels.assign(400 * 200 * 4, 200);
    const auto file = dir.path / "photo.jpg";
    std::ofstream(file, std::ios::binary) << img.EncodeJpeg(90);

    // The longest side goes from 400 to 100, a factor of 1/4, so the height goes from 200 to 50.
    auto small = GalleryPicker::LoadImage(file, 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 100);
    EXPECT_EQ(small->height, 50);
    auto whole = GalleryPicker::LoadImage(file, 1024);  // never enlarged
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 400);

    std::ofstream(dir.path / "junk.jpg") << "not an image";
    EXPECT_FALSE(GalleryPicker::LoadImage(dir.path / "junk.jpg", 100));
    EXPECT_FALSE(GalleryPicker::LoadImage(dir.path / "missing.jpg", 100));
}

}  // namespace
}  // namespace carrom
