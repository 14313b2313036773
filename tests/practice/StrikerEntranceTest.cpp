// The striker's first entrance at a match start comes in from the slider's knob under the
// baseline like every later one; the knob row is placed by a fit that has not run yet then.
#include <gtest/gtest.h>

#include <vector>

#include "PracticeSceneFixture.h"
#include "board/StrikerController.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom::test {
namespace {

struct Frame {
    Vector2 at;
    float alpha;
};

class StrikerEntrance : public PracticeScreen {
protected:
    // Every frame of an entrance, from the first one drawn until it stands on the baseline.
    std::vector<Frame> RecordEntrance(StrikerController& s) {
        std::vector<Frame> frames;
        auto* skin = s.GetComponent<SpriteRenderer>();
        for (int i = 0; i < 120 && (frames.empty() || s.entering()); ++i) {
            if (s.entering()) frames.push_back({s.transform().position().xy(), skin->color.a});
            app->Step(1);
        }
        return frames;
    }
};

TEST_F(StrikerEntrance, FirstEntranceComesFromTheKnobLikeEveryLaterOne) {
    // Open by hand: the first turn is staged during the screen's first frame.
    ResetMatchLinks();
    AudioBackend::SetCurrent(&audio);
    app = std::make_unique<HeadlessApp>(
        [](Application& a) { InstallPresentation(a, PresentationOptions{true}); });
    RegisterPracticeScene();
    PracticeBotSettings::Set(false, Difficulty::Medium);
    app->Load(PracticeSceneName);
    app->Step(1);
    match = PracticeMatchManager::Instance;
    ASSERT_NE(match, nullptr);
    StrikerController* s = Striker();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->entering()) << "the match's first turn starts with the striker entering";
    std::vector<Frame> first = RecordEntrance(*s);

    s->ParkAtKnob();
    app->StepSeconds(1);
    s->EnterFromKnob();
    std::vector<Frame> later = RecordEntrance(*s);

    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(later.empty());
    const float baseline = s->BaselineY();  // the white side: below the board's centre
    ASSERT_LT(baseline, 0);
    EXPECT_NEAR(first.front().at.x, later.front().at.x, 0.05f);
    EXPECT_NEAR(first.front().at.y, later.front().at.y, 0.05f) << "the first entrance starts elsewhere";
    size_t highest = 0;
    for (size_t i = 1; i < first.size(); ++i)
        if (first[i].at.y > first[highest].at.y) highest = i;
    EXPECT_LE(first[highest].at.y, baseline + 1e-3f)
        << "frame " << highest << " of the first entrance draws the striker at y " << first[highest].at.y
        << " (alpha " << first[highest].alpha << "), between the baseline and the board's centre";
    EXPECT_NEAR(s->transform().position().y, baseline, 1e-4f);
}

}  // namespace
}  // namespace carrom::test
